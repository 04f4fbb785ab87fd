#include "common/FnctsUpdate.h"

#include "common/Fncts.h"
#include "platform/core/System.h"

#include <QUrl>

#include <algorithm>

namespace Fncts {

namespace {

bool StartsWithNoCase(const QString& text, const QString& prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Pages named by the reply open only over https.
void OpenPage(const QString& address) {
  const QUrl url(address);
  if (url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
    ShowAddress(address);
  else
    BeepNbT(1);
}

// What the new-version dialog shows of the notes: a version file's notes are a few lines,
// and a dialog of a whole long reply would hold the program while it is laid out.
constexpr int kNotesShownChars = 2000;
constexpr int kNotesShownLines = 40;

QString ShownNotes(const QString& notes) {
  qsizetype keep = std::min<qsizetype>(notes.size(), kNotesShownChars);
  qsizetype at = -1;
  for (int line = 0; line < kNotesShownLines; ++line) {
    at = notes.indexOf(QLatin1Char('\n'), at + 1);
    if (at < 0) break;
  }
  if (at >= 0) keep = std::min(keep, at);
  if (keep == notes.size()) return notes;
  // Never half a surrogate pair.
  if (keep > 0 && notes[keep - 1].isHighSurrogate()) --keep;
  return notes.left(keep) + QStringLiteral("\n…");
}

}  // namespace

bool VrfVerMaJ(const QString& version, const QString& upToDate, const QString& newVersion,
               const QString& impossible, const QString& okCaption, const QString& historyCaption,
               const QString& webCaption, const QString& closeCaption) {
  if (!DrapMenu) return true;
  DrapMenu = false;
  const bool userAsked = AlertVerAjour;

  QString text = TexteVerMaJ;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

  const auto impossibleDialog = [&](const QString& explanation) {
    if (userAsked) {
      BeepNbT(1);
      MyDialogBox(impossible, explanation, okCaption, QString(), QString(), 1, nullptr, true);
    }
  };

  const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
  if (firstLf < 0) {
    impossibleDialog(QStringLiteral("Server Error ") + text);
  } else {
    const QString address = text.left(firstLf);
    QString content = text.mid(firstLf + 1);
    const qsizetype older = content.indexOf(QLatin1String("Older versions"), 0, Qt::CaseInsensitive);
    if (older >= 0) content.truncate(older);

    const QStringList lines = content.split(QLatin1Char('\n'));
    const auto line = [&](int n) { return n <= lines.size() ? lines[n - 1] : QString(); };
    const int versionLine = StartsWithNoCase(line(3), QStringLiteral("NextVers:")) ? 5 : 3;
    const QString versionText = line(versionLine);
    // The notes: everything after the version line, without the line ends at its end.
    QString notes = lines.size() > versionLine ? lines.mid(versionLine).join(QLatin1Char('\n')) : QString();
    while (notes.endsWith(QLatin1Char('\n'))) notes.chop(1);
    notes.replace(QLatin1String(" -- "), QStringLiteral("\n• "));
    if (const qsizetype bullet = notes.indexOf(QLatin1String("-- ")); bullet >= 0)
      notes.replace(bullet, 3, QStringLiteral("• "));

    const bool expected = StartsWithNoCase(line(1), QStringLiteral("Release Notes")) &&
                          StartsWithNoCase(line(2), QStringLiteral("https://")) &&
                          StartsWithNoCase(versionText, QStringLiteral("v."));
    // The release history lies beside the version file: "..._V.txt" gives "..._AffV.html".
    const QString historyPage = address.left(address.size() - 6) + QStringLiteral("_AffV.html");

    if (!expected) {
      impossibleDialog(QString());
    } else if (versionText.compare(QStringLiteral("v.") + version, Qt::CaseInsensitive) != 0) {
      if (!userAsked) BeepNbT(1);
      const int answer = MyDialogBox(newVersion, ShownNotes(versionText + QLatin1Char('\n') + notes), webCaption, closeCaption,
                                     historyCaption, 0, nullptr, true);
      if (answer == 1)
        OpenPage(line(2));
      else if (answer == 3)
        OpenPage(historyPage);
    } else if (userAsked) {
      const AfterWait wait;
      const int answer = MyDialogBox(upToDate, versionText, okCaption, historyCaption, QString(), 0, nullptr, true);
      // Its Cancel opens a page: not during a forced quit.
      if (answer == 2 && wait.GoOn()) OpenPage(historyPage);
    }
  }

  AlertVerAjour = true;
  TexteVerMaJ.clear();
  DrapMenu = true;
  return false;
}

}  // namespace Fncts
