// Replying through the mail application (a mailto link whose every part is encoded, so
// that a crafted sender or subject cannot add a header, and whose every address is whole
// whatever its name holds), and choosing the mail application started after a purge.

#include "tests/mainwindow/MainWindowFixture.h"

#include "app/FileTypes.h"
#include "common/Fncts.h"
#include "platform/mail/EmailMessage.h"
#include "platform/core/Testing.h"
#include "platform/system/SystemFolders.h"
#include "texts/Localisation.h"

#include <QFile>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace pt = platform::testing;

namespace {

// The parts of a mailto link, decoded.
struct Mailto {
  QString to;
  // Holds each query key in link order with repeats kept, so a header slipped in by a crafted cell
  // shows up as an extra entry.
  QStringList keys;
  QString subject;
  QString cc;
};

// Splits the link first and decodes afterwards, so an encoded "?" or "&" inside a value stays part
// of that value. An empty link fails the validity check, so a test that passes reply() straight in
// also checks that a link was opened.
Mailto parse(const QString& link) {
  // Strict mode makes badly encoded characters an error; the tolerant mode would quietly repair
  // them and hide an encoding mistake.
  const QUrl url(link, QUrl::StrictMode);
  EXPECT_TRUE(url.isValid()) << link.toStdString();
  EXPECT_EQ(url.scheme(), "mailto");
  Mailto m;
  m.to = url.path(QUrl::FullyDecoded);
  const QUrlQuery query(url);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    m.keys << key;
    if (key == "Subject") m.subject = value;
    if (key == "cc") m.cc = value;
  }
  return m;
}

// Keeps the message list and the window's parallel arrays in step, and turns a click on the reply
// button into the link it opened. Row 0 is always Bob's message from SetUp, so messages a test
// adds start at row 1.
class ReplyTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    WinMain& w = window();
    // The account name matches the "Home" cell that addMessage writes in every row.
    w.UserCpte = {"Home"};
    w.SignaturEm = {""};
    addMessage("Bob <bob@example.org>", "Lunch", "me@example.org", "");
  }
  void TearDown() override {
    // Clears the forced modifiers even when a test stopped halfway, so the next test does not
    // start with Alt held.
    pt::SetModifiers(std::nullopt);
    MainWindowTest::TearDown();
  }
  // Supplies the mail handler the replies need. As a member it exists before SetUp runs and
  // outlives TearDown.
  kgtest::MailDesktop desktop_;
  // Appends one row and its recipients. EmailDestA and EmailDestCC are indexed by row, so each
  // gets exactly one entry per row, even an empty one.
  void addMessage(const QString& from, const QString& subject, const QString& to, const QString& cc) {
    WinMain& w = window();
    // Message numbers count from 1 while rows count from 0: the first message is number 1 in row
    // 0.
    const int no = w.ListBoxMessages()->RowCount() + 1;
    w.ListBoxMessages()->AddRow(
        QStringList{"", QString::number(no), "1", "Home", from, subject, "", "1", "", "", "inco", "inco", ""});
    w.EmailDestA << to;
    w.EmailDestCC << cc;
    w.NbTousMess = no;
  }
  // A message listed as a fetch lists it: its sender cell holds the From value decoded.
  void addFetched(const QByteArray& fields) {
    WinMain& w = window();
    // The caller's fields come without a final line break; the one added here ends the last of
    // them before the subject, and the empty line then closes the headers.
    const auto msg = std::make_shared<platform::EmailMessage>(
        platform::EmailMessage::Parse(fields + "\r\nSubject: s\r\n\r\nHi.\r\n"));
    addMessage(platform::DecodeHeaderText(msg->FromAddress()), "s", msg->HeaderText("To"), msg->HeaderText("Cc"));
    // addMessage has already added the row, so the array is sized to one less and the message
    // lands at its own row's index. With Bob alone in the list, the count is now 2, the array is
    // padded to 1 and the message goes to index 1.
    w.EmailNo.resize(w.ListBoxMessages()->RowCount() - 1);
    w.EmailNo << msg;
  }
  // Clicks the reply button with the given modifiers held and returns the opened link. No link and
  // several links both give an empty string, so a non-empty result means exactly one was opened.
  QString reply(Qt::KeyboardModifiers m = Qt::NoModifier) {
    pt::ClearOpenedUrls();
    // The modifiers are set in the test platform as well as passed to the click, and cleared right
    // after so they cannot affect a later step.
    pt::SetModifiers(m);
    QTest::mouseClick(window().PushButtRepOutApp()->widget(), Qt::LeftButton, m);
    pt::SetModifiers(std::nullopt);
    const QStringList urls = pt::OpenedUrls();
    return urls.size() == 1 ? urls.front() : QString();
  }
};

}  // namespace

TEST_F(ReplyTest, TheMailApplicationGetsTheSenderAndTheReplySubject) {
  WinMain& w = window();
  w.ListBoxMessages()->setSelectedRowIndex(0);
  const Mailto m = parse(reply());
  EXPECT_EQ(m.to, "Bob <bob@example.org>");
  // Without Alt there is no "cc" key at all, although the message has a recipient.
  EXPECT_EQ(m.keys, QStringList{"Subject"});
  EXPECT_EQ(m.subject, "Re: Lunch");
  EXPECT_FALSE(reply().contains(QChar(0x2021)));
}

TEST_F(ReplyTest, WithAltTheMessagesRecipientsGoInTheCopy) {
  WinMain& w = window();
  addMessage("carol@example.org", "Plans", "me@example.org", "dave@example.org");
  addMessage("erin@example.org", "Quiet", "", "");
  // Row 0 comes from SetUp, rows 1 and 2 from the lines above. These messages have only their
  // stored To and Cc strings, which are joined with " , " when both are present.
  const std::pair<int, QString> cases[] = {
      {0, "me@example.org"}, {1, "me@example.org , dave@example.org"}, {2, ""}};
  for (const auto& [row, copy] : cases) {
    w.ListBoxMessages()->setSelectedRowIndex(row);
    const Mailto m = parse(reply(Qt::AltModifier));
    EXPECT_EQ(m.cc, copy) << row;
    // With no recipients the key is left out altogether rather than sent with an empty value.
    EXPECT_EQ(m.keys.contains("cc"), !copy.isEmpty()) << row;
  }
}

// The sender and, with Alt, the message's recipients, each name as the sender wrote it
// once decoded, whatever it holds: quoted where it holds more than words, so the mail
// application reads the same addresses; groups give their members; an address written
// as encoded words is given decoded.
TEST_F(ReplyTest, TheMailApplicationGetsEachAddressWholeWhateverItsNameHolds) {
  WinMain& w = window();
  const struct {
    const char* name;
    QByteArray fields;
    // The expected copy is the To addresses followed by the Cc ones. A name is quoted when a
    // decoded character would otherwise split it: "=2C" becomes a comma, and an unquoted "Müller,
    // Jürgen" would read as two addresses.
    QString to, cc;
  } cases[] = {
      {"an encoded comma", "From: =?UTF-8?Q?M=C3=BCller=2C_J=C3=BCrgen?= <jm@example.com>\r\nTo: me@example.org",
       QString::fromUtf8("\"Müller, Jürgen\" <jm@example.com>"), "me@example.org"},
      {"an encoded quote, a backslash and a semicolon",
       "From: =?UTF-8?Q?O=22Brien_=5C_Pat=3B?= <ob@example.com>\r\nTo: Me <me@example.org>",
       "\"O\\\"Brien \\\\ Pat;\" <ob@example.com>", "Me <me@example.org>"},
      {"a quoted comma, recipients in a group and in the copy",
       "From: \"Smith, John\" <john@example.com>\r\nTo: team: =?UTF-8?Q?A=2C_B?= <a@example.org>, b@example.org;, "
       "me@example.org\r\nCc: \"C\\\\D\" <c@example.org>, Dee <d@example.org>",
       "\"Smith, John\" <john@example.com>",
       "\"A, B\" <a@example.org>, b@example.org, me@example.org, \"C\\\\D\" <c@example.org>, Dee <d@example.org>"},
      {"ordinary names", "From: Bob <bob@example.org>\r\nTo: me@example.org", "Bob <bob@example.org>",
       "me@example.org"},
      // Addresses written as encoded words (web forms' mail code writes them so): what the
      // list shows once decoded, never the encoded word.
      {"an encoded address", "From: =?UTF-8?Q?jm=40example.com?=\r\nTo: me@example.org", "jm@example.com",
       "me@example.org"},
      {"an encoded name and address", "From: =?UTF-8?Q?J=C3=BCrgen_=3Cjm=40example.com=3E?=\r\nTo: me@example.org",
       QString::fromUtf8("Jürgen <jm@example.com>"), "me@example.org"},
      {"a whole sender in base64", "From: =?UTF-8?B?Sm9obiBEb2UgPGpvaG5AZXhhbXBsZS5jb20+?=\r\nTo: me@example.org",
       "John Doe <john@example.com>", "me@example.org"},
      {"an encoded address in brackets", "From: Jm <=?utf-8?q?jm=40example.com?=>\r\nTo: me@example.org",
       "Jm <jm@example.com>", "me@example.org"},
      {"an encoded comma before an encoded address",
       "From: =?UTF-8?Q?Doe=2C_John_=3Cjd=40example.com=3E?=\r\nTo: me@example.org",
       "\"Doe, John\" <jd@example.com>", "me@example.org"},
      {"recipients in encoded words, one of them split over two",
       "From: =?UTF-8?B?Sm9obiBEb2Ug?= =?UTF-8?B?PGpvaG5AZXhhbXBsZS5jb20+?=\r\n"
       "To: =?UTF-8?Q?a=40example.org?=, =?UTF-8?Q?b?= =?UTF-8?Q?=40example.org?=, c@example.org\r\n"
       "Cc: D <=?UTF-8?Q?d=40example.org?=>",
       "John Doe <john@example.com>", "a@example.org, b@example.org, c@example.org, D <d@example.org>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    addFetched(c.fields);
    // Rows pile up over the cases, so the message just added is always the last one.
    w.ListBoxMessages()->setSelectedRowIndex(w.ListBoxMessages()->RowCount() - 1);
    EXPECT_EQ(parse(reply()).to, c.to);
    const Mailto m = parse(reply(Qt::AltModifier));
    // Alt adds the copy but must leave the recipient exactly as in the plain reply.
    EXPECT_EQ(m.to, c.to);
    EXPECT_EQ(m.cc, c.cc);
  }
}

TEST_F(ReplyTest, AHostileSenderOrSubjectCannotAddHeaders) {
  WinMain& w = window();
  addMessage("x@evil.org?bcc=boss@example.org&attach=/etc/passwd",
             "Hi\r\nBcc: boss@example.org&bcc=boss@example.org&attach=/etc/passwd#frag", "me@example.org", "");
  w.ListBoxMessages()->setSelectedRowIndex(1);
  const QString link = reply(Qt::AltModifier);
  const Mailto m = parse(link);
  // Unencoded, the "&" signs in the sender and subject would have added "bcc" and "attach" to this
  // list.
  EXPECT_EQ(m.keys, QStringList({"Subject", "cc"}));
  EXPECT_EQ(m.to, "x@evil.org?bcc=boss@example.org&attach=/etc/passwd");
  EXPECT_EQ(m.subject, "Re: Hi\r\nBcc: boss@example.org&bcc=boss@example.org&attach=/etc/passwd#frag");
  // These checks read the raw link, since parsing hides how it was written. The single "?" is the
  // one that starts the query; a bare "#" would cut off the rest as a fragment.
  EXPECT_EQ(link.count('?'), 1);
  EXPECT_FALSE(link.contains('#'));
  EXPECT_FALSE(link.contains('\n'));
}

TEST_F(ReplyTest, WithoutASelectedMessageTheMailApplicationReplyBeeps) {
  WinMain& w = window();
  w.ListBoxMessages()->setSelectedRowIndex(-1);
  // Reset after the selection changes, so only the click's own beep is counted.
  pt::ResetBeepCount();
  EXPECT_TRUE(reply().isEmpty());
  EXPECT_EQ(pt::BeepCount(), 1);
}

TEST_F(ReplyTest, WithoutAMailHandlerTheReplySaysSoAndOpensNothing) {
  WinMain& w = window();
  w.ListBoxMessages()->setSelectedRowIndex(0);
  // Shows that the handler works first, so the empty reply further down can only come from its
  // removal.
  ASSERT_FALSE(reply().isEmpty());

  // The entry set as the default is gone: the desktop has no mail handler.
  QFile entry(desktop_.entryPath);
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  // Kept so the same entry can be put back for the second half of the test.
  const QByteArray content = entry.readAll();
  entry.close();
  ASSERT_TRUE(entry.remove());
  pt::ResetBeepCount();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const pt::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_AucuneAppliMail());
    EXPECT_EQ(r.explanation, Localisation::Txt_ChoisirAppliMail());
  });
  EXPECT_TRUE(reply().isEmpty());
  // Nothing pending means the dialog was really shown; otherwise the checks inside its answer
  // would never have run.
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(pt::BeepCount(), 1);

  // An entry that declares mailto links, with no default chosen, is the handler, as
  // xdg-open finds it.
  kgtest::WriteFile(desktop_.entryPath, content);
  // An empty section replaces the chosen default, leaving the cache written next as what links
  // mailto to the entry.
  kgtest::WriteFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list", "[Default Applications]\n");
  const QString cache = kgtest::WriteFile(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/mimeinfo.cache",
                                          "[MIME Cache]\nx-scheme-handler/mailto=kg-test-mail.desktop;\n");
  EXPECT_FALSE(reply().isEmpty());
  QFile::remove(cache);
}

TEST_F(ReplyTest, CtrlAltOnTheComposeButtonRestoresTheColumnWidths) {
  WinMain& w = window();
  // Thirteen widths, one for each cell of a row; index 4 is 200 and index 10 is 0, the two values
  // checked at the end.
  w.DefLargeColListMessages = "20,30,30,100,200,200,120,70,40,0,0,0,0";
  // Any width other than 200 would do: it proves the click restored the column.
  w.ListBoxMessages()->setColumnWidthAt(4, 33);
  pt::SetModifiers(Qt::ControlModifier | Qt::AltModifier);
  QTest::mouseClick(w.PushButtRepInApp()->widget(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
  pt::SetModifiers(std::nullopt);
  EXPECT_EQ(w.ListBoxMessages()->ColumnWidthAt(4), 200);
  EXPECT_EQ(w.ListBoxMessages()->ColumnWidthAt(10), 0);
}

TEST_F(MainWindowTest, TheChosenMailApplicationIsStoredShownAndOpened) {
  WinMain& w = window();
  w.TabPanelMessFiltr()->setSelectedPanelIndex(1);
  Fncts::AinitProg = true;
  // An application outside the folders of desktop entries: kept as its whole path.
  const QString program = kgtest::WriteFile(kgtest::TempHome() + "/tools/mailer", "#!/bin/false\n");
  QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
  FileTypes::_Initialize();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answerPath(program);
  QTest::mouseClick(w.PushButtSelLapp()->widget(), Qt::LeftButton);
  EXPECT_EQ(dialogs.pending(), 0);
  ASSERT_FALSE(app().MailAppPath.isEmpty());
  // A leading ":" marks the short form used for desktop entries, as the next test shows, so a
  // whole path must not carry one.
  EXPECT_FALSE(app().MailAppPath.startsWith(':'));
  EXPECT_FALSE(app().MailAppPath.endsWith(':'));
  EXPECT_EQ(w.EditFieldLapp()->Text(), app().MailAppPath);
  EXPECT_TRUE(w.CheckBoxLappApPurge()->Value());

  // What the end of a purge starts: the stored path resolved to the same program.
  const platform::FolderItem resolved = Fncts::GetFitemAbsPath(app().FaireMailAppPath(QString()), false);
  EXPECT_EQ(resolved.NativePath(), program);
  pt::ClearOpenedUrls();
  EXPECT_TRUE(resolved.Open());
  EXPECT_EQ(pt::OpenedUrls(), QStringList{QUrl::fromLocalFile(program).toString()});

  // A cancelled dialog changes nothing.
  w.CheckBoxLappApPurge()->setValue(false);
  const QString stored = app().MailAppPath;
  dialogs.answerPath(QString());
  QTest::mouseClick(w.PushButtSelLapp()->widget(), Qt::LeftButton);
  EXPECT_EQ(app().MailAppPath, stored);
  EXPECT_FALSE(w.CheckBoxLappApPurge()->Value());
  // This flag is static and outlives the window, so it is put back for the tests that follow.
  Fncts::AinitProg = false;
}

TEST_F(MainWindowTest, AnApplicationAmongTheDesktopEntriesIsStoredBelowTheirFolder) {
  WinMain& w = window();
  w.TabPanelMessFiltr()->setSelectedPanelIndex(1);
  const std::vector<platform::FolderItem> folders = platform::SpecialFolder::Applications();
  // Stops here when there is no folder, since front() on an empty vector is undefined.
  ASSERT_FALSE(folders.empty());
  const QString entry = kgtest::WriteFile(folders.front().NativePath() + "/kg-test-mail.desktop",
                                          "[Desktop Entry]\nType=Application\nName=Mail\nExec=/bin/false\n");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answerPath(entry);
  QTest::mouseClick(w.PushButtSelLapp()->widget(), Qt::LeftButton);
  // The folder's path gives way to ":", leaving only the entry's file name.
  EXPECT_EQ(app().MailAppPath, ":kg-test-mail.desktop");
  EXPECT_EQ(w.EditFieldLapp()->Text(), ":kg-test-mail.desktop");
  QFile::remove(entry);
}
