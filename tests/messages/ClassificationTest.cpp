// Classification: pass list before block list, the recipient check, the summary's labels
// never searched, and the hits coloured in the shown text.

#include "tests/messages/MessagesFixture.h"

#include "messages/WordMatcher.h"
#include "tests/support/DrawnText.h"
#include "texts/Localisation.h"

#include <QTest>
#include <QTextBlock>
#include <chrono>

namespace {

const QByteArray kHeaders =
    "Date: Tue, 5 Mar 2024 10:20:30 +0100\r\nFrom: Shop Deals <deals@shop.example>\r\n"
    "To: Claire Martin <claire@example.org>\r\nSubject: =?UTF-8?Q?Caf=C3=A9_offer?=\r\n"
    "Received: from hidden-relay.example.net\r\nContent-Type: text/plain; charset=utf-8";
const QByteArray kBody = "Hello,\r\nour STRAẞE sale starts today.\r\n";

}  // namespace

TEST_F(MessagesTest, ClassesByRuleTable) {
  const struct Case {
    const char* what;
    QStringList block, pass;
    bool recipient;
    const char* own;
    QByteArray headers;
    int expected;
  } cases[] = {
      {"no lists", {}, {}, false, "", kHeaders, 1},
      {"block word in the subject", {"offer"}, {}, false, "", kHeaders, 0},
      {"block word in the sender", {"shop.example"}, {}, false, "", kHeaders, 0},
      {"block word in the body lines", {"sale starts"}, {}, false, "", kHeaders, 0},
      {"pass beats block", {"offer"}, {"deals@"}, false, "", kHeaders, 2},
      {"recipient check fails whatever the lists", {"offer"}, {"deals@"}, true, "me@else.example", kHeaders, 0},
      {"own address in To", {}, {}, true, "other@x.example claire@example.org", kHeaders, 1},
      {"own address only in Cc", {}, {}, true, "claire@example.org",
       "From: a@b.example\r\nTo: list@lists.example\r\nCc: Claire <CLAIRE@example.org>\r\nSubject: s", 1},
      {"no own address at all", {}, {}, true, "", kHeaders, 0},
      {"own addresses of blanks only", {}, {}, true, "  ", kHeaders, 0},
      {"empty entries match nothing", {""}, {""}, false, "", kHeaders, 1},
      {"accented letters ignore case", {"café"}, {}, false, "", kHeaders, 0},
      {"sharp s ignores case", {"straße"}, {}, false, "", kHeaders, 0},
      {"a block word equal to a summary label", {Localisation::StText_Objet().toLower(), "objet", "date", "jet", "taille", "octets"}, {}, false, "", kHeaders, 1},
      {"a header line not in the summary", {"hidden-relay"}, {}, false, "", kHeaders, 1},
      // The ASCII fold ends exactly at Z: "[" and "{" are no letters of one case pair.
      {"Z and z are one letter", {"zoom"}, {}, false, "", "From: a@b.example\r\nSubject: ZOOM on prices", 0},
      {"[ and { differ", {"{sale}"}, {}, false, "", "From: a@b.example\r\nSubject: [sale] today", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLists(c.block, c.pass);
    w().CheckBoxVerifDest()->setValue(c.recipient);
    w().UserEmail = QStringList{QString::fromUtf8(c.own)};
    const int row = Add(Message(c.headers, kBody));
    EXPECT_EQ(w().isSpam(row, false, false, false), c.expected);
    EXPECT_EQ(w().isSpam(row, true, false, false), c.expected) << "the same with display";
  }
}

// A header the fetch could not read to its end may hold the own address in the part it
// dropped: the recipient check does not apply, the word lists decide on what was kept. A
// whole header stays checked, however short the body read.
TEST_F(MessagesTest, AHeaderCutShortIsNeverSpamForAFieldItLacks) {
  w().CheckBoxVerifDest()->setValue(true);
  w().UserEmail = QStringList{QStringLiteral("claire@example.org")};
  const QByteArray keptPart = "Received: from relay.example\r\nFrom: Shop <deals@shop.example>\r\n";
  const struct {
    const char* what;
    QStringList block, pass;
    QByteArray raw;
    bool headerCut;
    int expected;
  } cases[] = {
      {"cut before To", {}, {}, keptPart, true, 1},
      {"cut before To, a block word in the kept part", {"shop.example"}, {}, keptPart, true, 0},
      {"cut before To, a pass entry in the kept part", {}, {"deals@"}, keptPart, true, 2},
      // The own address may stand in a Cc line after the cut.
      {"cut after a To without the own address", {}, {}, keptPart + "To: list@lists.example\r\n", true, 1},
      {"whole header without To", {}, {}, Message(keptPart + "Subject: s", "a body cut short"), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLists(c.block, c.pass);
    const int row = Add(c.raw, 0, c.headerCut);
    for (const bool source : {false, true}) {
      EXPECT_EQ(w().isSpam(row, false, source, false), c.expected) << "source " << source;
      EXPECT_EQ(w().isSpam(row, true, source, false), c.expected) << "source " << source << ", with display";
    }
  }
}

// Sorting moves rows, not messages: a row is classed with the message its number names.
TEST_F(MessagesTest, ASortedRowIsClassedWithItsOwnMessage) {
  SetLists({"casino"}, {});
  Add(Message(kHeaders, "Hello,\r\nour casino opens tonight.\r\n"));
  Add(Message(kHeaders, "Hello,\r\nthe minutes of the meeting.\r\n"));
  auto* list = w().ListBoxMessages();
  const bool idle = Fncts::DrapMenu;
  Fncts::DrapMenu = true;  // the user sorts between runs
  list->setColumnSortDirectionAt(1, platform::DesktopListBox::SortDirections::Descending);
  list->setSortingColumn(1);
  list->Sort();
  Fncts::DrapMenu = idle;
  ASSERT_EQ(list->CellTextAt(0, 1), QStringLiteral("2")) << "the rows swapped";
  EXPECT_EQ(w().isSpam(0, false, false, false), 1);
  EXPECT_EQ(w().isSpam(1, false, false, false), 0);
  EXPECT_EQ(w().isSpam(1, true, false, false), 0);
  EXPECT_TRUE(w().TxtAreaSource()->Text().contains(QLatin1String("casino")));
}

// Each row is checked against the own addresses of its own account.
TEST_F(MessagesTest, RecipientCheckUsesTheAddressesOfTheRowsAccount) {
  w().UserCpte = QStringList{QStringLiteral("Home"), QStringLiteral("Work")};
  w().UserEmail = QStringList{QStringLiteral("claire@example.org"), QStringLiteral("c.martin@work.example")};
  w().NbMessage = QList<int>{-1, -1};
  w().CheckBoxVerifDest()->setValue(true);
  SetLists({}, {});
  const QByteArray toWork = Message("From: a@b.example\r\nTo: C. Martin <c.martin@work.example>\r\nSubject: s", "x");
  const QByteArray toHome = Message("From: a@b.example\r\nTo: Claire <claire@example.org>\r\nSubject: s", "x");
  const struct {
    const char* what;
    QByteArray raw;
    int account;
    int expected;
  } cases[] = {
      {"work message in the home account", toWork, 0, 0},
      {"work message in the work account", toWork, 1, 1},
      {"home message in the home account", toHome, 0, 1},
      {"home message in the work account", toHome, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int row = Add(c.raw, c.account);
    EXPECT_EQ(w().isSpam(row, false, false, false), c.expected);
    EXPECT_EQ(w().isSpam(row, false, true, true), c.expected) << "the source form";
  }
}

TEST_F(MessagesTest, SourceFormSearchesTheWholeHeader) {
  SetLists({"hidden-relay"}, {});
  const int row = Add(Message(kHeaders, kBody));
  EXPECT_EQ(w().isSpam(row, false, false, false), 1);
  EXPECT_EQ(w().isSpam(row, false, true, true), 0);
  // Without a To line and the recipient check on, the source form fails the check.
  w().CheckBoxVerifDest()->setValue(true);
  SetLists({}, {});
  const int noTo = Add(Message("From: a@b.example\r\nSubject: s", "claire@example.org in the body"));
  EXPECT_EQ(w().isSpam(noTo, true, true, false), 0);
  // The To and Cc search ends with the header block: lines of the body are no recipients.
  const int bodyLines = Add(Message("From: a@b.example\r\nSubject: s", "To: claire@example.org\r\nCc: claire@example.org\r\n"));
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(w().isSpam(bodyLines, false, true, raw), 0);
  }
  const int headerTo = Add(Message("From: a@b.example\r\nTo: claire@example.org\r\nSubject: s", "text"));
  EXPECT_EQ(w().isSpam(headerTo, false, true, false), 1);
}

TEST_F(MessagesTest, DisplayColoursEveryHit) {
  App::instance().MotsGras = true;
  SetLists({"aa"}, {"deals"});
  w().CheckBoxVerifDest()->setValue(true);
  w().UserEmail = QStringList{QStringLiteral("nobody@example.net")};
  const int row = Add(Message(kHeaders, "xaaaax\r\n"));
  EXPECT_EQ(w().isSpam(row, true, false, false), 0);
  const platform::DesktopTextArea* edit = w().TxtAreaSource();
  const QString text = w().TxtAreaSource()->Text();
  const int a = int(text.indexOf(QLatin1String("xaaaax")));
  ASSERT_GE(a, 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ColourAt(edit, a + i), QColor(0xFF, 0, 0)) << i;
  EXPECT_EQ(ColourAt(edit, a), QColor(0, 0, 0));
  {
    // And so they are drawn.
    platform::TextView* view = w().TxtAreaSource()->textView();
    view->showPosition(a);
    const QImage drawn = kgtest::Drawn(view);
    EXPECT_GT(kgtest::PixelsOf(drawn, kgtest::CharactersBox(view, a + 1, a + 5), QColor(0xFF, 0, 0)), 10);
    EXPECT_EQ(kgtest::PixelsOf(drawn, kgtest::CharactersBox(view, a, a + 1), QColor(0xFF, 0, 0)), 0);
    EXPECT_GT(kgtest::InkIn(drawn, kgtest::CharactersBox(view, a, a + 1)), 5);
  }
  const int d = int(text.indexOf(QLatin1String("deals@")));
  EXPECT_EQ(ColourAt(edit, d), QColor(0, 0xC8, 0));
  // The To value is red when no own address is in To or Cc.
  const int to = int(text.indexOf(QLatin1String("Claire Martin")));
  EXPECT_EQ(ColourAt(edit, to), QColor(0xFF, 0, 0));
  // A label is never coloured, whatever the lists hold.
  SetLists({Localisation::Txt_Date().mid(1, 3)}, {});
  w().CheckBoxVerifDest()->setValue(false);
  EXPECT_EQ(w().isSpam(row, true, false, false), 1);
  EXPECT_EQ(ColourAt(edit, 1), QColor(0, 0, 0));
}

TEST_F(MessagesTest, ClicMessageAndVerifierMessages) {
  SetLists({"offer"}, {});
  for (int i = 0; i < 6; ++i) Add(Message(i % 2 ? kHeaders : QByteArray("From: friend@example.org\r\nSubject: hi"), kBody));
  auto* list = w().ListBoxMessages();
  // A row whose class in effect differs from its word-list class shows the class in effect.
  list->setCellTextAt(0, 10, QStringLiteral("spam"));
  list->setCellTextAt(0, 11, QStringLiteral("connu"));
  w().ClicMessage(0, false, false);
  EXPECT_EQ(w().PtitRond, 0);
  EXPECT_FALSE(w().TxtAreaSource()->Text().isEmpty());
  w().ClicMessage(-1, false, false);
  EXPECT_EQ(w().PtitRond, 1);
  EXPECT_TRUE(w().TxtAreaSource()->Text().isEmpty());
  EXPECT_EQ(list->SelectedRowCount(), 0);

  // The lists change; rows 2 and 5 are selected: only row 5 takes its new class.
  SetLists({"friend"}, {});
  list->setRowSelectedAt(2, true);
  list->setRowSelectedAt(5, true);
  Fncts::DrapMenu = true;
  w().VerifierMessages();
  EXPECT_TRUE(Fncts::DrapMenu);
  EXPECT_EQ(list->SelectedRowCount(), 1);
  EXPECT_TRUE(list->RowSelectedAt(5));
  for (int r = 0; r < 6; ++r) {
    const QString no = list->CellTextAt(r, 1);
    const bool fromFriend = (no.toInt() - 1) % 2 == 0;
    EXPECT_EQ(list->CellTextAt(r, 11), fromFriend ? QStringLiteral("spam") : QStringLiteral("inco")) << r;
  }
  EXPECT_EQ(list->CellTextAt(5, 10), list->CellTextAt(5, 11));
  EXPECT_EQ(w().PtitRond, list->CellTextAt(5, 10) == QLatin1String("spam") ? 0 : 1);
  EXPECT_TRUE(w().SiLignesSel(99, true));
  list->setRowSelectedAt(1, true);
  EXPECT_FALSE(w().SiLignesSel(0, true));
  EXPECT_FALSE(w().SiLignesSel(-1, false));
  EXPECT_FALSE(w().SiLignesSel(6, false));
  EXPECT_TRUE(w().SiLignesSel(0, false));
  // The idle flag is put back as found.
  Fncts::DrapMenu = false;
  w().VerifierMessages();
  EXPECT_FALSE(Fncts::DrapMenu);
}

TEST(WordMatcher, FindsEveryOverlappingOccurrenceIgnoringCase) {
  Messages::WordMatcher m;
  m.setWords({QStringLiteral("aa"), QString(), QStringLiteral("ÉTÉ"), QStringLiteral("zZ"), QStringLiteral("[")},
             {QStringLiteral("a"), QStringLiteral("aa")});
  const QString text = QStringLiteral("xAAAx été Zz {");
  const auto hits = m.findAll(text);
  int blockAa = 0, passA = 0, passAa = 0, ete = 0, zz = 0, bracket = 0;
  for (const auto& h : hits) {
    if (!h.pass && h.index == 3) ++zz;
    if (!h.pass && h.index == 4) ++bracket;
    if (!h.pass && h.index == 0) ++blockAa;
    if (h.pass && h.index == 0) ++passA;
    if (h.pass && h.index == 1) ++passAa;
    if (!h.pass && h.index == 2) {
      ++ete;
      EXPECT_EQ(h.pos, 6);
    }
    EXPECT_NE(h.index == 1 && !h.pass, true) << "the empty entry matched";
  }
  EXPECT_EQ(blockAa, 2);
  EXPECT_EQ(passAa, 2);
  EXPECT_EQ(passA, 3);
  EXPECT_EQ(ete, 1);
  EXPECT_EQ(zz, 1) << "Z and z are one letter";
  EXPECT_EQ(bracket, 0) << "[ and { are not";
}

TEST(WordMatcher, VeryVariedListsGiveTheSameHitsWithoutTheTable) {
  // Thousands of words over thousands of characters: too large for the transition table.
  QStringList block;
  for (int i = 0; i < 6000; ++i) {
    QString w;
    for (int k = 0; k < 4; ++k) w += QChar(char16_t(0x4E00 + (i * 7 + k * 131) % 9000));
    block << w;
  }
  block << QStringLiteral("aa");
  Messages::WordMatcher m;
  m.setWords(block, {QStringLiteral("ÉTÉ")});
  const QString text = QStringLiteral("xAAAx été ") + block[42] + block[42].left(2);
  const auto hits = m.findAll(text);
  int aa = 0, ete = 0, cjk = 0;
  for (const auto& h : hits) {
    if (!h.pass && h.index == 6000) ++aa;
    if (h.pass && h.index == 0) ++ete;
    if (!h.pass && h.index == 42) {
      ++cjk;
      EXPECT_EQ(h.pos, 10);
    }
  }
  EXPECT_EQ(aa, 2);
  EXPECT_EQ(ete, 1);
  EXPECT_EQ(cjk, 1);
}

// A word added or removed through the Filtres tab, and the recipient check ticked or
// unticked there, classify the listed messages again at once.
TEST_F(MessagesTest, WordListEditsAndTheRecipientCheckClassifyTheListedMessagesAgain) {
  SetLists({}, {});
  w().CheckBoxVerifDest()->setValue(false);
  Add(Message(kHeaders, kBody));                                                      // no. 1, to claire
  Add(Message("From: friend@example.org\r\nTo: list@lists.example\r\nSubject: hi", kBody));  // no. 2
  w().TabPanelMessFiltr()->setSelectedPanelIndex(1);
  Fncts::DrapMenu = true;
  Fncts::AinitProg = true;
  auto* list = w().ListBoxMessages();
  auto classes = [list] {
    QStringList out(list->RowCount());
    for (int r = 0; r < list->RowCount(); ++r) out[list->CellTextAt(r, 1).toInt() - 1] = list->CellTextAt(r, 11);
    return out;
  };
  auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); };
  ASSERT_EQ(classes(), QStringList({"inco", "inco"}));

  w().EditFieldBloquer()->setText("offer");
  click(w().PushButtBloquerPlus()->widget());
  EXPECT_EQ(classes(), QStringList({"spam", "inco"})) << "a block word added";

  w().ListBoxMotsBloquer()->setSelectedRowIndex(0);
  click(w().PushButtBloquerMoins()->widget());
  EXPECT_EQ(classes(), QStringList({"inco", "inco"})) << "the block word removed";

  click(w().CheckBoxVerifDest()->widget());
  ASSERT_TRUE(w().CheckBoxVerifDest()->Value());
  EXPECT_EQ(classes(), QStringList({"inco", "spam"})) << "the recipient check ticked";

  click(w().CheckBoxVerifDest()->widget());
  EXPECT_EQ(classes(), QStringList({"inco", "inco"})) << "the recipient check unticked";
  Fncts::AinitProg = false;
}
