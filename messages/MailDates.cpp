// Mail dates: the Date header value read into a local date and time, the date shown in
// the list and the summary, and the table of time-zone names.

#include "app/Resources.h"
#include "decoding/TextSearch.h"
#include "mainwindow/WinMain.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(QStringView s) {
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (!isDigit(c)) return false;
  return true;
}

// The number at the start of a text: optional sign, digits, a decimal point; 0 when none.
double val(QStringView s) {
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
  const QRegularExpressionMatch m = number.match(s.toString());
  return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

const QString kMonths[12] = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                             QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                             QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

QDateTime failureDate() { return QDateTime(QDate(1600, 1, 1), QTime(12, 0, 0)); }

// "HH:MM" or "HH:MM:SS"; a leap second reads as :59.
QTime timeOf(const QString& text) {
  const QStringList parts = text.split(u':');
  if (parts.size() < 2 || parts.size() > 3) return {};
  int v[3] = {0, 0, 0};
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (!allDigits(parts[i]) || parts[i].size() > 2) return {};
    v[i] = parts[i].toInt();
  }
  if (v[2] == 60) v[2] = 59;
  return QTime(v[0], v[1], v[2]);
}

// The first character that is not a digit of a formatted date or time, from `from` on.
QString separatorOf(const QString& formatted, qsizetype from) {
  for (qsizetype i = from; i < formatted.size(); ++i)
    if (!isDigit(formatted[i])) return QString(formatted[i]);
  return {};
}

// Splits at the separator and writes every part on at least two characters.
QString padded(const QString& text, const QString& sep) {
  if (sep.isEmpty()) return text;
  QStringList parts = text.split(sep);
  for (QString& p : parts)
    while (p.size() < 2) p.prepend(u'0');
  return parts.join(sep);
}

// The medium time style: the long one without its zone name.
QString mediumTime(const QLocale& locale, const QTime& t) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
  format.remove(zone);
  return locale.toString(t, format.trimmed());
}

}  // namespace

void WinMain::CreerTabDecHor() {
  QString text = QString::fromUtf8(Z_Tab_Dec_Hor());
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  const QStringList lines = text.split(u'\n');
  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    const qsizetype tab = line.indexOf(u'\t');
    QString hours = tab < 0 ? QString() : line.mid(tab + 1).section(u'\t', 0, 0);
    const qsizetype comma = hours.indexOf(u',');
    if (comma >= 0) hours[comma] = u'.';
    DecHorTexte.append(tab < 0 ? line : line.left(tab));
    DecHorNbre.append(val(hours) * 3600.0);
  }
}

QDateTime WinMain::Date_fd(const QString& text) {
  QString t = text.trimmed();
  if (t.size() <= 3) return failureDate();

  // Day name.
  const qsizetype comma = t.indexOf(u',');
  if (comma >= 0) {
    t = t.mid(comma + 1).trimmed();
  } else {
    qsizetype k = 0;
    while (k < t.size() && !isDigit(t[k])) ++k;
    t = t.mid(k);
  }
  if (t.isEmpty()) return failureDate();

  // Zone: a numeric offset, else a name of the table, after the time.
  const qsizetype b = t.lastIndexOf(u':') + 1;
  double zone = 0;
  qsizetype p = t.indexOf(u'+', b);
  if (p < 0) p = t.indexOf(u'-', b);
  if (p >= 0) {
    const int sign = t[p] == u'+' ? 1 : -1;
    const QString y = t.mid(p + 1, 4);
    t = t.left(p).trimmed();
    if (y.size() == 4) zone = sign * (val(QStringView(y).left(2)) * 3600 + val(QStringView(y).right(2)) * 60);
  } else {
    bool found = false;
    for (qsizetype i = 0; i < DecHorTexte.size() && i < DecHorNbre.size(); ++i) {
      if (DecHorTexte[i].isEmpty()) continue;
      const qsizetype q = Decodage::ChercheSansCasse(t, DecHorTexte[i], b);
      if (q >= 0) {
        zone = DecHorNbre[i];
        t = t.left(q).trimmed();
        found = true;
        break;
      }
    }
    if (!found) {
      const qsizetype blank = t.indexOf(u' ', b);
      if (blank >= 0) t = t.left(blank).trimmed();
    }
  }

  // Time: the last word when it holds a colon (seconds may be missing), else the last 8
  // characters.
  QString time;
  const qsizetype lastBlank = t.lastIndexOf(u' ');
  if (t.mid(lastBlank + 1).contains(u':')) {
    time = t.mid(lastBlank + 1);
    t = lastBlank < 0 ? QString() : t.left(lastBlank).trimmed();
  } else {
    time = t.right(8).trimmed();
    t = t.left(std::max<qsizetype>(0, t.size() - 8)).trimmed();
  }

  // Day, month and year; the last month name found (in month order) counts.
  QString day, year;
  int month = 0;
  for (int i = 0; i < 12; ++i) {
    const QString& name = MoisTexte.value(i).isEmpty() ? kMonths[i] : MoisTexte[i];
    const qsizetype at = Decodage::ChercheSansCasse(t, name, 0);
    if (at < 0) continue;
    qsizetype k = at + name.size();
    while (k < t.size() && !isDigit(t[k])) ++k;
    day = t.left(at).trimmed();
    year = t.mid(k).trimmed();
    month = i + 1;
  }
  if (month == 0 || !allDigits(day) || day.size() > 2 || !allDigits(year) || year.size() > 4) return failureDate();
  int y = year.toInt();
  if (year.size() == 2) y += y < 50 ? 2000 : 1900;  // RFC 5322 two-digit years
  else if (year.size() == 3) y += 1900;
  const QDate date(y, month, day.toInt());
  const QTime clock = timeOf(time);
  if (!date.isValid() || !clock.isValid()) return failureDate();

  // The sender's clock less its offset is the instant; shown with the local zone rules
  // of that instant.
  const QDateTime utc = QDateTime(date, clock, Qt::UTC).addSecs(-qint64(zone));
  return utc.toLocalTime();
}

QString WinMain::Date_ft(const QDateTime& d, bool longForm, bool withTime) {
  const QLocale locale = QLocale::system();
  if (longForm) {
    QString s = locale.toString(d.date(), QLocale::LongFormat);
    if (withTime) s += u' ' + mediumTime(locale, d.time());
    return s;
  }
  QString dateSep = ShortDateSep;
  if (dateSep.isEmpty()) dateSep = separatorOf(locale.toString(QDate::currentDate(), QLocale::ShortFormat), 0);
  QString s = padded(locale.toString(d.date(), QLocale::ShortFormat), dateSep);
  if (withTime) {
    QString timeSep = ShortTimeSep;
    if (timeSep.isEmpty()) timeSep = separatorOf(mediumTime(locale, QTime::currentTime()), 1);
    s += u' ' + padded(locale.toString(d.time(), QLocale::ShortFormat), timeSep);
  }
  return s;
}
