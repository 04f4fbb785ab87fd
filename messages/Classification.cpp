// Classification of a listed message against the pass list, the block list and the
// account's own addresses, with the hits coloured when the message is shown; the display
// of one message and the re-classification of the whole list.

#include "app/App.h"
#include "app/Resources.h"
#include "common/Fncts.h"
#include "decoding/TextSearch.h"
#include "mainwindow/WinMain.h"
#include "messages/MailText.h"
#include "messages/MessagesShared.h"
#include "messages/WordMatcher.h"
#include "platform/core/MessageDialog.h"
#include "platform/mail/EmailMessage.h"
#include "texts/Localisation.h"

#include <QColor>
#include <algorithm>

namespace {

const QColor kBlockColour(0xFF, 0x00, 0x00);
const QColor kPassColour(0x00, 0xC8, 0x00);

// The text of a message as searched and shown, with the spans that hold the message's
// own data: only those are searched, never the labels of the summary.
struct Composed {
  QString text;
  QList<QPair<int, int>> data;  // start, end
  QString to, cc;
  int toPos = 0, ccPos = 0;

  void label(const QString& l) { text += l; }
  int value(const QString& v) {
    const int start = int(text.size());
    text += v;
    data.append({start, int(text.size())});
    return start;
  }
  bool inData(int pos, int length) const {
    for (const auto& [s, e] : data)
      if (pos >= s && pos + length <= e) return true;
    return false;
  }
};

// A header field of the text's header block, at a line start ("Name:" then the value up
// to the line end); position of its value, -1 when there is none.
int headerValue(const QString& text, const QString& name, QString& value) {
  qsizetype lineStart = 0;
  while (lineStart < text.size()) {
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
    if (line.isEmpty()) break;  // end of the header block
    if (line.size() > name.size() && line.startsWith(name, Qt::CaseInsensitive) && line[name.size()] == u':') {
      qsizetype v = name.size() + 1;
      while (v < line.size() && (line[v] == u' ' || line[v] == u'\t')) ++v;
      value = line.mid(v).toString();
      return int(lineStart + v);
    }
    lineStart = lineEnd + 1;
  }
  value.clear();
  return -1;
}

}  // namespace

int WinMain::isSpam(int row, bool display, bool source, bool raw) {
  auto* list = ListBoxMessages();
  const int k = list->CellTextAt(row, 1).trimmed().toInt() - 1;
  if (k < 0 || k >= EmailNo.size() || !EmailNo[k]) return 1;
  const platform::EmailMessage& msg = *EmailNo[k];

  Composed c;
  if (source) {
    QByteArray bytes = raw ? msg.RawSource() : msg.Source();
    QString t = MailText::ToText(bytes, QString());
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    c.value(t);
    const int toAt = headerValue(c.text, QStringLiteral("To"), c.to);
    c.toPos = toAt < 0 ? 0 : toAt;
    const int ccAt = headerValue(c.text, QStringLiteral("Cc"), c.cc);
    c.ccPos = ccAt < 0 ? 0 : ccAt;
  } else {
    const QString& html = EmailTHtml.value(k);
    const QString& plain = EmailPText.value(k);
    const QString body = (plain.isEmpty() || (raw && !html.isEmpty())) ? html : plain;
    c.to = EmailDestA.value(k);
    c.cc = EmailDestCC.value(k);
    const QString eol = QStringLiteral("\n");
    c.label(Localisation::Txt_Date());
    c.value(Date_ft(EmailDate.value(k), true, true));
    c.label(eol + Localisation::StText_Exped());
    c.value(list->CellTextAt(row, 4));
    c.label(eol + Localisation::StText_Destinat());
    c.toPos = c.value(c.to);
    if (!c.cc.isEmpty()) {
      c.label(eol + Localisation::StText_DestCc());
      c.ccPos = c.value(c.cc);
    }
    c.label(eol + Localisation::StText_Objet());
    c.value(list->CellTextAt(row, 5));
    c.label(eol + Localisation::Txt_Taille());
    c.value(EmailTaille.value(k));
    c.label(Localisation::Txt_octets() + eol + Localisation::Txt_PiecesJointes());
    const QString& names = EmailPJ.value(k);
    if (names.isEmpty()) c.label(Localisation::Txt_Aucune());
    else c.value(names);
    c.label(eol + eol);
    c.value(body);
  }

  auto* area = TxtAreaSource();
  const bool bold = App::instance().MotsGras;
  std::vector<platform::DesktopTextArea::Run> runs;  // the colouring, applied in one pass
  if (display) {
    area->setVerticalScrollPosition(0);
    area->setText(c.text);
  }

  // The word search: 2 when a pass entry occurs, else 0 when a block entry occurs, else 1.
  int result = 1;
  Messages::WordMatcher& matcher = Messages::SharedWordMatcher(*this);
  std::vector<Messages::WordMatcher::Hit> hits = matcher.findAll(c.text);
  hits.erase(std::remove_if(hits.begin(), hits.end(), [&](const auto& h) { return !c.inData(h.pos, h.length); }),
             hits.end());
  for (const auto& h : hits) {
    if (h.pass) result = 2;
    else if (result != 2) result = 0;
  }
  if (display && !hits.empty()) {
    // Coloured in list order, block entry j before pass entry j, each in text order, so
    // that where hits overlap the later one shows.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
      if (a.index != b.index) return a.index < b.index;
      if (a.pass != b.pass) return !a.pass;
      return a.pos < b.pos;
    });
    runs.reserve(hits.size() + 1);
    for (const auto& h : hits) runs.push_back({h.pos, h.length, h.pass ? kPassColour : kBlockColour, bold});
  }

  // The recipient check: one of the account's own addresses in To or Cc. A header cut
  // short may hold them in the part that was dropped: the word lists decide alone.
  if (CheckBoxVerifDest()->Value() && !msg.HeaderCut()) {
    const int account = list->CellTextAt(row, 9).trimmed().toInt();
    const QStringList fields = UserEmail.value(account).toLower().split(u' ');
    bool found = false;
    for (const QString& field : fields) {
      if (field.isEmpty()) continue;  // an empty field matches nothing
      qsizetype at = Decodage::ChercheSansCasse(c.to, field, 0);
      int base = c.toPos;
      if (at < 0) {
        at = Decodage::ChercheSansCasse(c.cc, field, 0);
        base = c.ccPos;
      }
      if (at >= 0) {
        if (display) runs.push_back({base + int(at), int(field.size()), kPassColour, bold});
        found = true;
        break;
      }
    }
    if (!found) {
      result = 0;
      if (display && !c.to.isEmpty()) runs.push_back({c.toPos, int(c.to.size()), kBlockColour, bold});
    }
  }
  if (display) {
    area->StyleRuns(runs);
    area->setSelectionStart(0);
  }
  return result;
}

void WinMain::ClicMessage(int row, bool source, bool raw) {
  QString cls;
  if (row == -1) {
    TxtAreaSource()->setText(QString());
    auto* list = ListBoxMessages();
    for (int r = 0; r < list->RowCount(); ++r) list->setRowSelectedAt(r, false);
    cls = QStringLiteral("inco");
  } else {
    isSpam(row, true, source, raw);
    cls = ListBoxMessages()->CellTextAt(row, 10);
  }
  const int code = Messages::ClassCode(cls);
  if (code >= 0) {
    PtitRond = std::int16_t(code);
  } else {
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nClicMessage Which Case CoulPtitRond ? ") + cls);
  }
  RefreshPtitRond();
}

void WinMain::VerifierMessages() {
  const bool idle = Fncts::DrapMenu;  // put back as found, not forced on
  Fncts::DrapMenu = false;
  App::instance().EnableMenuBoutons();
  auto* list = ListBoxMessages();
  const int count = std::min(NbTousMess, list->RowCount());
  int m = -1;
  for (int r = 0; r < count; ++r)
    if (list->RowSelectedAt(r)) m = r;
  int selectedClass = 1;
  for (int j = 0; j < count; ++j) {
    const int r = isSpam(j, j == m, false, false);
    list->setCellTextAt(j, 11, Messages::ClassName(r));
    if (j == m) selectedClass = r;
  }
  for (int r = 0; r < count; ++r) list->setRowSelectedAt(r, false);
  if (m == -1) {
    PtitRond = 1;
    TxtAreaSource()->setText(QString());
  } else {
    list->setRowSelectedAt(m, true);
    PtitRond = std::int16_t(selectedClass);
    list->setCellTextAt(m, 10, Messages::ClassName(selectedClass));
  }
  RefreshPtitRond();
  Fncts::DrapMenu = idle;
  list->Sort();
  CompterMessages(true);
  App::instance().EnableMenuBoutons();
}

bool WinMain::SiLignesSel(int row, bool exactlyOne) {
  if (!exactlyOne) return row >= 0 && row < NbTousMess;
  auto* list = ListBoxMessages();
  const int count = std::min(NbTousMess, list->RowCount());
  bool one = false;
  for (int r = 0; r < count; ++r) {
    if (!list->RowSelectedAt(r)) continue;
    if (one) return false;
    one = true;
  }
  return one;
}
