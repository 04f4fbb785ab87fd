// The message table: one fetched message decoded into the per-message arrays, and the
// emptying of the message list, which lets them go.

#include "app/App.h"
#include "mainwindow/WinMain.h"
#include "messages/MailText.h"
#include "platform/core/Memory.h"
#include "platform/mail/EmailMessage.h"
#include "pop3/WinSocket.h"

namespace {

// Letting go of this much hands the memory back to the system: a few large messages, or
// many ordinary ones.
constexpr qint64 kLargeBytes = qint64(4) << 20;

QString oneLine(QString text) {
  for (QChar& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

// HTML text: its own line ends are blanks (the line structure comes from its tags), then
// the tag rules, then the entities. Quoted-printable was undone with the part, not here.
QString htmlText(App& app, const platform::EmailMessage& msg) {
  QString t = MailText::PartText(msg.BodyHTML(), msg.HTMLInfo(), true);
  if (t.isEmpty()) return t;
  t.replace(u'\n', u' ');
  t = app.NettoieHtml(t, false, false);
  return app.DecodeTexte(t, 1);
}

// Plain text: its line ends kept; line-break and b/u/i/s tags handled, then entities.
QString plainText(App& app, const platform::EmailMessage& msg) {
  QString p = MailText::PartText(msg.BodyPlainText(), msg.PlainInfo(), false);
  if (p.isEmpty()) return p;
  p = app.NettoieHtml(p, false, true);
  return app.DecodeTexte(p, 1);
}

// One reading of a message as text: its bodies with the header's lines that are no field
// in front of them, and its recipients.
struct ReadText {
  QString html, plain, to, cc;
  qsizetype htmlBody = 0, plainBody = 0;  // the bodies' lengths: they end html and plain
};

ReadText readText(App& app, const platform::EmailMessage& msg) {
  ReadText t{htmlText(app, msg), plainText(app, msg), {}, {}};
  t.htmlBody = t.html.size();
  t.plainBody = t.plain.size();
  // The header's lines that are no field stand in front of the body text as they came
  // (each line's charset only, no tag or entity rule), so that whichever text is shown,
  // searched for the words or recorded holds them; without a body they are the text.
  const QString nonField = MailText::HeaderLinesText(msg.NonFieldLines(), msg.Charset());
  if (!nonField.isEmpty()) {
    const QString front = nonField.endsWith(u'\n') ? nonField : nonField + u'\n';
    if (!t.html.isEmpty()) t.html.prepend(front + u'\n');
    if (!t.plain.isEmpty()) t.plain.prepend(front + u'\n');
    else if (t.html.isEmpty()) t.plain = nonField;
  }
  // To, Cc and Date come from the header block only, never from body lines.
  t.to = oneLine(msg.HeaderText("To"));
  t.cc = oneLine(msg.HeaderText("Cc"));
  return t;
}

}  // namespace

void WinMain::CreerTabEmail(const platform::EmailMessage& msg, bool) {
  // The base64 flag of the caller is not needed: each part says its own transfer encoding.
  App& app = App::instance();
  ReadText shown = readText(app, msg);
  QString html = std::move(shown.html), plain = std::move(shown.plain);
  const QString to = shown.to, cc = shown.cc;
  // The readings not shown: searched for the pass words and the own address only (isSpam),
  // never shown. A reading's text that ends with the shown body (read the same, with lines
  // in front) keeps only those lines: the shown body is searched already.
  QString others, othersDest;
  const auto beyondShown = [](const QString& text, QStringView body) {
    return !body.isEmpty() && text.size() >= body.size() && QStringView(text).sliced(text.size() - body.size()) == body
               ? QStringView(text).first(text.size() - body.size())
               : QStringView(text);
  };
  const QStringView plainBody = QStringView(plain).last(shown.plainBody);
  const QStringView htmlBody = QStringView(html).last(shown.htmlBody);
  for (const platform::EmailMessage& reading : msg.OtherReadings()) {
    const ReadText t = readText(app, reading);
    others.append(beyondShown(t.plain, plainBody)).append(u'\n').append(beyondShown(t.html, htmlBody)).append(u'\n');
    others += oneLine(platform::DecodeHeaderText(reading.FromAddress())) + u'\n' +
              oneLine(platform::DecodeHeaderText(reading.Subject())) + u'\n' + t.to + u'\n' + t.cc + u'\n';
    for (const platform::EmailAttachment& a : reading.Attachments()) others += oneLine(a.Name()) + u'\n';
    othersDest += t.to + u'\n' + t.cc + u'\n';
  }

  // Size: the text received, counted with LF line ends; ">" when the message may go on:
  // the body lines received, counted as the server counts them, reach what was asked, or
  // the read left out lines past its room.
  const QByteArray raw = msg.RawSource();
  const qint64 bytes = raw.size() - raw.count("\r\n");
  QString size = MailText::GroupedNumber(bytes);
  if (msg.Cut() || (NbLignChargees > 0 && msg.BodyLineCount() >= NbLignChargees)) size.prepend(u'>');

  QStringList names;
  for (const platform::EmailAttachment& a : msg.Attachments()) names.append(oneLine(a.Name()));

  const QDateTime date = Date_fd(QString::fromUtf8(msg.Date()));

  EmailNo.append(std::make_shared<platform::EmailMessage>(msg));
  EmailTHtml.append(html);
  EmailPText.append(plain);
  EmailDestA.append(to);
  EmailDestCC.append(cc);
  EmailAutresTextes.append(others);
  EmailAutresDest.append(othersDest);
  EmailTaille.append(size);
  EmailPJ.append(names.join(QStringLiteral(", ")));
  EmailDate.append(date);
}

void WinMain::ResetListe(bool clearMem) {
  if (clearMem) NbTsMessMem = 0;
  NbTousMess = NbSpam = NbInconnu = NbConnu = 0;
  const bool countWindowShown = SegButtCpteMess()->SegmentAt(0) && SegButtCpteMess()->SegmentAt(0)->Selected();
  for (int i = 0; i < UserCpte.size(); ++i) {
    if (i < NbMessage.size()) NbMessage[i] = -1;
    if (countWindowShown) App::instance().RefreshCpteMess(i, -1, true);
  }
  NoMessage = 0;
  auto* list = ListBoxMessages();
  list->RemoveAllRows();
  // Nothing of a message stays once no row can show it: its decoded texts, its unique id
  // and the text kept from its last showing go with the rows.
  qint64 bytes = 0;
  for (const auto& m : EmailNo)
    if (m) bytes += m->RawSource().size();
  for (const QStringList* texts : {&EmailTHtml, &EmailPText, &EmailAutresTextes})
    for (const QString& t : *texts) bytes += t.size() * qint64(sizeof(QChar));
  shownTexts_.reset();
  EmailNo.clear();
  EmailTHtml.clear();
  EmailPText.clear();
  EmailDestA.clear();
  EmailDestCC.clear();
  EmailAutresTextes.clear();
  EmailAutresDest.clear();
  EmailAutresClasse.clear();
  EmailFormeClasse.clear();
  EmailTaille.clear();
  EmailPJ.clear();
  EmailDate.clear();
  WinSocket::UidlListes.clear();
  if (bytes >= kLargeBytes) platform::ReturnFreedMemory();
  list->setColumnSortDirectionAt(1, platform::DesktopListBox::SortDirections::Ascending);
  list->setSortingColumn(1);
  PtitRond = 1;
  TxtAreaSource()->setText(QString());
  RefreshPtitRond();
}
