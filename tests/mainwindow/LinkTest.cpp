// Following the address under the last click in the message text: the run of link
// characters around the position, opened only as a strict http(s) address or as a
// percent-encoded mailto link, and one beep for anything else.

#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/messages/MessagesFixture.h"

#include "common/Fncts.h"
#include "platform/controls/TextView.h"
#include "platform/core/Testing.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <limits>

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
  platform::TextView* view = area->textView();
  const QPoint inView = view->cursorRect(int(area->Text().indexOf("example.net")) + 2).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, inView);
  EXPECT_EQ(w.ClicX, view->viewport()->mapTo(area->widget(), inView).x());

  platform::DesktopMenuItem base;
  ASSERT_TRUE(w.TxtAreaSource_ConstructContextualMenu(area, &base, 0, 0));
  ASSERT_EQ(base.Count(), 1);
  EXPECT_EQ(base.MenuAt(0)->Text(), "www @");
  pt::ClearOpenedUrls();
  EXPECT_TRUE(w.TxtAreaSource_ContextualMenuItemSelected(area, base.MenuAt(0)));
  EXPECT_EQ(pt::OpenedUrls(), QStringList{"https://example.net/help"});
}

// Lines past 1,000 characters are cut into parts on screen: the place clicked is still a
// place of the text. Clicked on the last character of a link in the fifth part of a line,
// the link opens.
TEST_F(MainWindowTest, InALongTextTheLinkMenuFindsTheLinkUnderTheClick) {
  WinMain& w = window();
  w.Show();
  platform::DesktopTextArea* area = w.TxtAreaSource();
  QString words;
  while (words.size() < 4000) words += "some words ";
  const QString link = "https://example.net/path/end";
  const QString text = words + "\n" + words + link + " and then more words after it";
  area->setText(text);
  ASSERT_EQ(area->Text(), text);
  platform::TextView* view = area->textView();
  const int end = int(text.indexOf(link) + link.size());  // just after its last character
  view->showPosition(end);
  const QPoint inView = view->cursorRect(end - 1).center();
  ASSERT_FALSE(inView.isNull());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, inView);

  platform::DesktopMenuItem base;
  ASSERT_TRUE(w.TxtAreaSource_ConstructContextualMenu(area, &base, 0, 0));
  pt::ClearOpenedUrls();
  pt::ResetBeepCount();
  EXPECT_TRUE(w.TxtAreaSource_ContextualMenuItemSelected(area, base.MenuAt(0)));
  EXPECT_EQ(pt::OpenedUrls(), QStringList{link});
  EXPECT_EQ(pt::BeepCount(), 0);
}

// Edit > Select All, Edit > Copy on a message with a link longer than a line on screen:
// the clipboard holds the message's text, the link whole.
TEST_F(MainWindowTest, CopyingTheShownMessageGivesItsOwnText) {
  WinMain& w = window();
  PrepareMessageTable(w);
  const QString link = "https://example.net/track?id=" + QString("0123456789abcdef").repeated(94);
  ASSERT_GT(link.size(), 1500);
  AddListedMessage(w, ("From: a@example.org\r\nTo: claire@example.org\r\nSubject: Lien\r\n"
                       "Date: Mon, 2 Jun 2025 10:00:00 +0200\r\n\r\nVoir " +
                       link + " merci\r\n")
                          .toUtf8());
  w.ClicMessage(0, false, false);
  platform::DesktopTextArea* area = w.TxtAreaSource();
  ASSERT_TRUE(area->Text().contains(link));

  w.Show();
  w.BringToFront();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  area->SetFocus();
  MenuBar1& bar = MenuBar1::instance();
  QGuiApplication::clipboard()->clear();
  bar.FindItem("EditSelectAll")->action()->trigger();
  bar.PrepareToShow();
  ASSERT_TRUE(bar.FindItem("EditCopy")->Enabled());
  bar.FindItem("EditCopy")->action()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), area->Text());
  // Ctrl+C gives the same.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(area->textView(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), area->Text());
}

// A message many pieces long, and one whose CR LF pairs are written as character
// entities (the shown text keeps them): Edit > Select All then Edit > Copy, and Ctrl+A
// then Ctrl+C, at once after the message is shown, give its whole text.
TEST_F(MainWindowTest, SelectAllThenCopyGivesTheWholeMessage) {
  WinMain& w = window();
  PrepareMessageTable(w);
  QByteArray lines, entities;
  for (int i = 0; lines.size() < 400 * 1024; ++i) lines += "line " + QByteArray::number(i) + " of a long mail\r\n";
  for (int i = 0; i < 3000; ++i) entities += "line " + QByteArray::number(i) + "&#13;&#10;";
  const QByteArray head = "From: a@example.org\r\nTo: claire@example.org\r\nSubject: Long\r\n"
                          "Date: Mon, 2 Jun 2025 10:00:00 +0200\r\n\r\n";
  AddListedMessage(w, head + lines + "the end\r\n");
  AddListedMessage(w, head + entities + "\r\n");
  w.Show();
  w.BringToFront();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  platform::DesktopTextArea* area = w.TxtAreaSource();
  MenuBar1& bar = MenuBar1::instance();
  for (int row : {0, 1}) {
    for (const bool menu : {true, false}) {
      SCOPED_TRACE(QStringLiteral("message %1 by the %2").arg(row).arg(menu ? "menu" : "keys").toStdString());
      w.ClicMessage(row, false, false);
      const QString text = area->Text();
      ASSERT_TRUE(text.contains(row == 0 ? QStringLiteral("the end") : QStringLiteral("line 2999\r\n")));
      area->SetFocus();
      QGuiApplication::clipboard()->clear();
      if (menu) {
        bar.FindItem("EditSelectAll")->action()->trigger();
        bar.PrepareToShow();
        ASSERT_TRUE(bar.FindItem("EditCopy")->Enabled());
        bar.FindItem("EditCopy")->action()->trigger();
      } else {
        QTest::keyClick(area->textView(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(area->textView(), Qt::Key_C, Qt::ControlModifier);
      }
      const QString copied = QGuiApplication::clipboard()->text();
      EXPECT_EQ(copied.size(), text.size());
      EXPECT_TRUE(copied == text);
    }
  }
}

TEST_F(MainWindowTest, TextSizePopupsScaleTheirViews) {
  WinMain& w = window();
  QStringList lines;
  for (int i = 0; i < 400; ++i) lines << QString("line %1").arg(i);
  w.TxtAreaSource()->setText(lines.join('\n'));
  for (int i = 0; i < 300; ++i) w.ListBoxMessages()->AddRow(QStringList{"", QString::number(i + 1)});
  w.ListBoxMessages()->setScrollPosition(100);
  w.TxtAreaSource()->setVerticalScrollPosition(100);
  const platform::TextView* view = w.TxtAreaSource()->textView();
  const auto firstShown = [&] { return view->text().mid(view->shownRange().first, 9); };
  ASSERT_EQ(firstShown(), "line 100\n");

  w.PopupTailleTextEdField()->setSelectedRowIndex(7);  // "16"
  EXPECT_EQ(w.TxtAreaSource()->FontSize(), 16);
  EXPECT_EQ(w.EditFieldPasser()->FontSize(), 16);
  EXPECT_EQ(w.EditFieldBloquer()->FontSize(), 16);
  // The same line stays first in view.
  EXPECT_EQ(firstShown(), "line 100\n");
  EXPECT_EQ(w.TxtAreaSource()->VerticalScrollPosition(), 100);
  EXPECT_EQ(w.ListBoxMessages()->FontSize(), 11);  // the lists wait for their own popup
  // At the end, the view stays at the end.
  w.TxtAreaSource()->setVerticalScrollPosition(std::numeric_limits<int>::max());
  ASSERT_EQ(view->shownRange().second, view->text().size());
  w.PopupTailleTextEdField()->setSelectedRowIndex(2);
  EXPECT_EQ(view->shownRange().second, view->text().size());
  EXPECT_GT(view->shownRange().first, 0);

  w.PopupTailleTextListes()->setSelectedRowIndex(0);  // "9"
  for (auto* l : {w.ListBoxMessages(), w.ListBoxMotsBloquer(), w.ListBoxMotsPasser()}) EXPECT_EQ(l->FontSize(), 9);
  EXPECT_NEAR(w.ListBoxMessages()->ScrollPosition(), 82, 1);  // 100 x 9 / 11
}
