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
#include "messages/ShownTexts.h"
#include "messages/WordMatcher.h"
#include "platform/core/MessageDialog.h"
#include "platform/mail/EmailMessage.h"
#include "texts/Localisation.h"

#include <QColor>
#include <algorithm>
#include <limits>
#include <memory>

namespace {

const QColor kBlockColour(0xFF, 0x00, 0x00);
const QColor kPassColour(0x00, 0xC8, 0x00);

using Messages::ShownText;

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

// The source form: the message as received, in the default mail charset, with its
// line ends made LF.
QString SourceText(const platform::EmailMessage& msg, bool raw) {
  QString t = MailText::ToText(raw ? msg.RawSource() : msg.Source(), QString());
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

// The body the summary form shows: the plain text, the HTML where there is none or in
// the raw form.
QString SummaryBody(const WinMain& w, int k, bool raw) {
  QString html = w.EmailTHtml.value(k);
  QString plain = w.EmailPText.value(k);
  return (plain.isEmpty() || (raw && !html.isEmpty())) ? html : plain;
}

// The source form, with To and Cc from its header block.
void ComposeSource(ShownText& c, const platform::EmailMessage& msg, bool raw) {
  c.value(SourceText(msg, raw));
  const int toAt = headerValue(c.text, QStringLiteral("To"), c.to);
  c.toPos = toAt < 0 ? 0 : toAt;
  const int ccAt = headerValue(c.text, QStringLiteral("Cc"), c.cc);
  c.ccPos = ccAt < 0 ? 0 : ccAt;
}

// The summary form up to its body (the head), and the body that follows it.
void ComposeHead(ShownText& c, QString& body, WinMain& w, int row, int k, bool raw) {
  auto* list = w.ListBoxMessages();
  body = SummaryBody(w, k, raw);
  c.to = w.EmailDestA.value(k);
  c.cc = w.EmailDestCC.value(k);
  const QString eol = QStringLiteral("\n");
  c.label(Localisation::Txt_Date());
  c.value(w.Date_ft(w.EmailDate.value(k), true, true));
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
  c.value(w.EmailTaille.value(k));
  c.label(Localisation::Txt_octets() + eol + Localisation::Txt_PiecesJointes());
  const QString& names = w.EmailPJ.value(k);
  if (names.isEmpty()) c.label(Localisation::Txt_Aucune());
  else c.value(names);
  c.label(eol + eol);
}

void AddBody(ShownText& c, const QString& body) {
  c.text.reserve(c.text.size() + body.size());
  c.value(body);
}

// The word search: 2 when a pass entry occurs in the message's data, else 0 when a block
// entry does, else 1. It stops at the first pass entry found (at the first block entry
// when the pass list is empty), and once a block entry was found only pass entries are
// looked at; nothing is gathered. For a text shown, where some entry is too long to be
// looked for around each stretch drawn, it goes on to the end for the hits of those.
void Search(ShownText& c, const Messages::WordMatcher& matcher, bool shown) {
  c.wordClass = 1;
  Messages::LongHits longHits;
  const bool whole = shown && matcher.longest() > longHits.reach();
  matcher.forEach(c.text, [&](const Messages::WordMatcher::Hit& h) {
    const bool longer = whole && h.length > longHits.reach();
    const bool counts = c.wordClass == 1 || (h.pass && c.wordClass == 0);
    if (!longer && !counts) return true;
    if (!Messages::InData(c.data, h.pos, h.length)) return true;
    if (longer) longHits.add(h);
    if (counts) c.wordClass = h.pass ? 2 : 0;
    return whole || (c.wordClass == 0 && matcher.hasPass());  // a pass entry decides the class
  });
  if (shown) {
    longHits.finish();
    c.longHits = std::make_shared<const Messages::LongHits>(std::move(longHits));
  }
  c.words = matcher.generation();
}

// The colours of the list words in a shown text, found for each stretch as the view draws
// it: the source holds the text (shared with the view, not copied), where its data lies,
// and the lists it was shown with.
platform::DesktopTextArea::RunSource WordColours(const ShownText& c,
                                                 std::shared_ptr<const Messages::WordMatcher> matcher, bool bold) {
  // Without the long entries' hits, each stretch is searched as far as the longest entry reaches.
  auto longHits = c.longHits ? c.longHits : std::make_shared<const Messages::LongHits>(std::numeric_limits<int>::max());
  return [text = c.text, data = c.data, matcher = std::move(matcher), longHits = std::move(longHits), bold](int start,
                                                                                                           int end) {
    std::vector<platform::DesktopTextArea::Run> runs;
    for (const Messages::Mark& m : Messages::MarksIn(*matcher, *longHits, text, data, start, end))
      runs.push_back({m.start, int(m.length), m.pass ? kPassColour : kBlockColour, bold});
    return runs;
  };
}

}  // namespace

struct WinMain::ShownTexts : Messages::ShownTexts {};

QString WinMain::TexteClasse(int index) const {
  const auto form = EmailFormeClasse.find(index);
  if (form == EmailFormeClasse.end()) return SummaryBody(*this, index, false);
  const auto [source, raw] = *form;
  if (source && index < EmailNo.size() && EmailNo[index]) return SourceText(*EmailNo[index], raw);
  return SummaryBody(*this, index, raw);
}

int WinMain::isSpam(int row, bool display, bool source, bool raw) {
  auto* list = ListBoxMessages();
  const int k = list->CellTextAt(row, 1).trimmed().toInt() - 1;
  if (k < 0 || k >= EmailNo.size() || !EmailNo[k]) return 1;
  const platform::EmailMessage& msg = *EmailNo[k];
  const std::shared_ptr<const Messages::WordMatcher> matcherHeld = Messages::SharedWordMatcher(*this);
  const Messages::WordMatcher& matcher = *matcherHeld;

  // Shown, the text and its class are those kept from the last showing of the message
  // while they still hold: the body is neither copied nor searched again.
  ShownText composed;
  QString body;
  if (!source) ComposeHead(composed, body, *this, row, k, raw);
  ShownText* c = nullptr;
  if (display) {
    if (!shownTexts_) shownTexts_ = std::make_shared<ShownTexts>();
    c = shownTexts_->find(EmailNo, k, source, raw, composed.text, body);
  }
  if (!c || c->text.isNull()) {
    const QString head = composed.text;
    if (source) ComposeSource(composed, msg, raw);
    else AddBody(composed, body);
    if (!display) {
      c = &composed;
    } else {
      Messages::CountComposed();
      if (c) {
        // Only the text had gone: its class still holds.
        c->text = std::move(composed.text);
        shownTexts_->fit();
      } else {
        c = &shownTexts_->keep(EmailNo, k, source, raw, std::move(composed), body, head);
      }
    }
  }
  if (c->words != matcher.generation() || c->words == 0) {
    Search(*c, matcher, display);
    if (display) Messages::CountSearched();
  }
  // A block word makes a message spam only where the text the view shows holds it; every
  // other reading can only keep. Where the header reads more than one way, a pass entry
  // found in any reading (its summary fields and its text, all but a relay's fields) keeps
  // the message, and so does the own address in any reading's To or Cc (below); a block
  // entry counts only in the shown summary fields and the shown text, so a message deleted
  // for a word has that word in its view and its history record.
  int result = c->wordClass;
  if (result != 2 && k < EmailAutresTextes.size() && !EmailAutresTextes[k].isEmpty()) {
    std::pair<std::uint64_t, int>& found = EmailAutresClasse[k];
    if (found.first != matcher.generation() || found.first == 0) {
      int cls = 1;
      matcher.forEach(EmailAutresTextes[k], [&](const Messages::WordMatcher::Hit& h) {
        if (h.pass) cls = 2;
        return !h.pass;
      });
      found = {matcher.generation(), cls};
    }
    if (found.second == 2) result = 2;
  }

  auto* area = TxtAreaSource();
  const bool bold = App::instance().MotsGras;
  std::vector<platform::DesktopTextArea::Run> runs;  // the recipient check's, over the words'
  if (display) {
    area->setVerticalScrollPosition(0);
    area->setText(c->text);
    area->setRunSource(WordColours(*c, matcherHeld, bold));
  }

  // The recipient check: one of the account's own addresses in To or Cc. A header cut
  // short may hold them in the part that was dropped: the word lists decide alone.
  if (CheckBoxVerifDest()->Value() && !msg.HeaderCut()) {
    const int account = list->CellTextAt(row, 9).trimmed().toInt();
    const QStringList fields = UserEmail.value(account).toLower().split(u' ');
    bool found = false;
    for (const QString& field : fields) {
      if (field.isEmpty()) continue;  // an empty field matches nothing
      qsizetype at = Decodage::ChercheSansCasse(c->to, field, 0);
      int base = c->toPos;
      if (at < 0) {
        at = Decodage::ChercheSansCasse(c->cc, field, 0);
        base = c->ccPos;
      }
      if (at >= 0) {
        if (display) runs.push_back({base + int(at), int(field.size()), kPassColour, bold});
        found = true;
        break;
      }
    }
    // The own address in the To or Cc of any reading of the header will do.
    if (!found) {
      const QString othersDest = EmailAutresDest.value(k);
      for (const QString& field : fields)
        if (!field.isEmpty() && Decodage::ChercheSansCasse(othersDest, field, 0) >= 0) found = true;
    }
    if (!found) {
      result = 0;
      if (display && !c->to.isEmpty()) runs.push_back({c->toPos, int(c->to.size()), kBlockColour, bold});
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
    EmailFormeClasse.remove(list->CellTextAt(m, 1).trimmed().toInt() - 1);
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
