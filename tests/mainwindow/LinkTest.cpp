// Following the address under the last click in the message text: the run of link
// characters around the position, opened only as a strict http(s) address or as a
// percent-encoded mailto link, and one beep for anything else.

#include "tests/mainwindow/MainWindowFixture.h"

#include "common/Fncts.h"
#include "platform/core/Testing.h"

#include <QTest>
#include <QTextEdit>

namespace pt = platform::testing;

namespace {

struct Case {
  const char* name;
  QString text;
  QString at;         // the position is just after the first occurrence of this text
  int offset;         // added to that position
  QString opened;     // the link opened, empty for a beep
};

const QString kLong = QString(70000, QChar('x')) + " see https://far.example/page here";

const Case kCases[] = {
    {"inside a web address, the sentence's full stop goes with it", "Read https://example.com/a?b=1&c=2. Then",
     "https://exa", 0, "https://example.com/a?b=1&c=2."},
    {"a prefix in capitals", "at HTTP://EXAMPLE.COM/X now", "EXAMPLE", 0, "HTTP://EXAMPLE.COM/X"},
    {"just after the last character of a link", "go http://example.org now", "http://example.org", 0,
     "http://example.org"},
    {"just before the first character of a link", "go http://example.org now", "go ", 0, ""},
    {"an e-mail address becomes an encoded mailto link", "mail bob.smith@example.org today", "bob.sm", 0,
     "mailto:bob.smith%40example.org"},
    {"two addresses joined by a comma", "to a@x.org,b@y.org now", "a@x", 0, "mailto:a%40x.org%2Cb%40y.org"},
    {"an address whose characters would add a header stays one encoded address", "to x&bcc=y@evil.org now",
     "x&bcc", 0, "mailto:x%26bcc%3Dy%40evil.org"},
    {"an address without a dot after its at sign", "to bob@localhost now", "bob@", 0, ""},
    {"a blank between two words", "two words", "two ", 0, ""},
    {"position 0", "http://example.org", "", 0, ""},
    {"shell characters are handed to the URL handler, never run", "x http://example.com/?q=$(reboot);echo'1' y",
     "http://", 0, "http://example.com/?q=$(reboot);echo'1'"},
    {"a scheme other than http and https", "open javascript:alert(1) now", "javascript:", 0, ""},
    {"a file address", "open file:///etc/passwd now", "file:", 0, ""},
    {"no host", "open http:// now", "http:/", 0, ""},
    {"not a strict address", "open http://[broken now", "http://[", 0, ""},
    {"an address beyond position 65,535", kLong, "https://far", 0, "https://far.example/page"},
    {"a position past the end of the text", "http://example.org", "http://example.org", 5, ""},
};

}  // namespace

TEST_F(MainWindowTest, FollowingALinkOpensOnlyWebAndMailAddresses) {
  WinMain& w = window();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pt::ClearOpenedUrls();
    pt::ResetBeepCount();
    const int position = int(c.text.indexOf(c.at)) + int(c.at.size()) + c.offset;
    w.SuivreLien(c.text, position);
    if (c.opened.isEmpty()) {
      EXPECT_TRUE(pt::OpenedUrls().isEmpty()) << pt::OpenedUrls().join(' ').toStdString();
      EXPECT_EQ(pt::BeepCount(), 1);
    } else {
      EXPECT_EQ(pt::OpenedUrls(), QStringList{c.opened});
      EXPECT_EQ(pt::BeepCount(), 0);
    }
  }
}

TEST_F(MainWindowTest, TheContextualMenuFollowsTheLinkUnderTheLastClick) {
  WinMain& w = window();
  platform::DesktopTextArea* area = w.TxtAreaSource();
  area->setText("First line\nContact https://example.net/help for help");
  QTextEdit* edit = area->textEdit();
  QTextCursor cursor(edit->document());
  cursor.setPosition(int(area->Text().indexOf("example.net")) + 2);
  const QPoint inView = edit->cursorRect(cursor).center();
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, inView);
  EXPECT_EQ(w.ClicX, edit->viewport()->mapTo(area->widget(), inView).x());

  platform::DesktopMenuItem base;
  ASSERT_TRUE(w.TxtAreaSource_ConstructContextualMenu(area, &base, 0, 0));
  ASSERT_EQ(base.Count(), 1);
  EXPECT_EQ(base.MenuAt(0)->Text(), "www @");
  pt::ClearOpenedUrls();
  EXPECT_TRUE(w.TxtAreaSource_ContextualMenuItemSelected(area, base.MenuAt(0)));
  EXPECT_EQ(pt::OpenedUrls(), QStringList{"https://example.net/help"});
}

TEST_F(MainWindowTest, TextSizePopupsScaleTheirViews) {
  WinMain& w = window();
  QStringList lines;
  for (int i = 0; i < 400; ++i) lines << QString("line %1").arg(i);
  w.TxtAreaSource()->setText(lines.join('\n'));
  for (int i = 0; i < 300; ++i) w.ListBoxMessages()->AddRow(QStringList{"", QString::number(i + 1)});
  w.ListBoxMessages()->setScrollPosition(100);
  w.TxtAreaSource()->setVerticalScrollPosition(1100);

  w.PopupTailleTextEdField()->setSelectedRowIndex(7);  // "16"
  EXPECT_EQ(w.TxtAreaSource()->FontSize(), 16);
  EXPECT_EQ(w.EditFieldPasser()->FontSize(), 16);
  EXPECT_EQ(w.EditFieldBloquer()->FontSize(), 16);
  EXPECT_NEAR(w.TxtAreaSource()->VerticalScrollPosition(), 1600, 2);
  EXPECT_EQ(w.ListBoxMessages()->FontSize(), 11);  // the lists wait for their own popup

  w.PopupTailleTextListes()->setSelectedRowIndex(0);  // "9"
  for (auto* l : {w.ListBoxMessages(), w.ListBoxMotsBloquer(), w.ListBoxMotsPasser()}) EXPECT_EQ(l->FontSize(), 9);
  EXPECT_NEAR(w.ListBoxMessages()->ScrollPosition(), 82, 1);  // 100 x 9 / 11
}
