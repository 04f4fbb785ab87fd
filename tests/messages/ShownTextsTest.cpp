// Selecting the row of a message shown before takes its kept text and the class of the
// list words in it: the body is neither composed nor searched again, and the colours on
// screen stay those of the words found, through a change of the lists, of the own
// addresses, of the class in effect and of the messages listed.

#include "tests/messages/MessagesFixture.h"

#include "messages/ShownTexts.h"
#include "platform/core/Testing.h"
#include "texts/Localisation.h"

#include "platform/controls/TextView.h"
#include "tests/support/TextShapes.h"

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTreeView>
#include <optional>
#include <random>
#include <set>

namespace pt = platform::testing;

namespace {

const QColor kRed(0xFF, 0, 0);
const QColor kGreen(0, 0xC8, 0);
const QColor kBlack(0, 0, 0);

class ShownTextsTest : public MessagesTest {
protected:
  void SetUp() override {
    MessagesTest::SetUp();
    App::instance().MotsGras = true;
    w().CheckBoxVerifDest()->setValue(true);
    Fncts::DrapMenu = true;
    view()->resize(756, 215);
  }
  void TearDown() override {
    pt::SetModifiers(std::nullopt);
    MessagesTest::TearDown();
  }

  QTreeView* view() { return w().ListBoxMessages()->view(); }
  int rowOf(int number) {
    for (int r = 0; r < w().ListBoxMessages()->RowCount(); ++r)
      if (w().ListBoxMessages()->CellTextAt(r, 1).toInt() == number) return r;
    return -1;
  }
  void click(int number) {
    const QPoint p = view()->visualRect(view()->model()->index(rowOf(number), 4)).center();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_EQ(w().ListBoxMessages()->SelectedRowIndex(), rowOf(number));
  }
  void key(Qt::Key k) {
    pt::SetModifiers(Qt::NoModifier);
    QTest::keyClick(view(), k);
    pt::SetModifiers(std::nullopt);
  }
  QString shown() { return w().TxtAreaSource()->Text(); }

  // Every character of the shown text has the colour of the words over it, then of the
  // whole To value when it is red, everything else none; what is coloured is bold. The
  // words occur in no label of the summary.
  void expectColours(const std::vector<std::pair<QString, QColor>>& words, const QString& redTo = {}) {
    const QString text = shown();
    std::vector<QColor> expected(size_t(text.size()), kBlack);
    for (const auto& [word, colour] : words)
      for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
           at = text.indexOf(word, at + 1, Qt::CaseInsensitive))
        std::fill_n(expected.begin() + at, word.size(), colour);
    if (!redTo.isEmpty()) {
      const qsizetype toAt = text.indexOf(Localisation::StText_Destinat() + redTo);
      ASSERT_GE(toAt, 0);
      std::fill_n(expected.begin() + toAt + Localisation::StText_Destinat().size(), redTo.size(), kRed);
    }
    for (int p = 0; p < text.size(); ++p) {
      ASSERT_EQ(ColourAt(w().TxtAreaSource(), p), expected[size_t(p)]) << "at " << p << " of " << text.toStdString();
      ASSERT_EQ(w().TxtAreaSource()->StyleAt(p).bold, expected[size_t(p)] != kBlack) << "at " << p;
    }
  }
};

}  // namespace

TEST_F(ShownTextsTest, ARowSelectedAgainShowsItsKeptTextAndColours) {
  SetLists({"casino"}, {"minutes"});
  const QByteArray to = "To: Claire <claire@example.org>\r\n";
  Add(Message("From: a@shop.example\r\n" + to + "Subject: tonight", "casino tonight, Casino tomorrow\r\n"));
  Add(Message("From: b@work.example\r\n" + to + "Subject: meeting", "the minutes of the meeting\r\n"));
  const QString toValue = QStringLiteral("Claire <claire@example.org>");
  const std::vector<std::pair<QString, QColor>> first = {{"casino", kRed}, {"claire@example.org", kGreen}};
  const std::vector<std::pair<QString, QColor>> second = {{"minutes", kGreen}, {"claire@example.org", kGreen}};

  const int composed = Messages::TextsComposed();
  const int searched = Messages::TextsSearched();
  click(1);
  const QString text1 = shown();
  expectColours(first);
  click(2);
  const QString text2 = shown();
  expectColours(second);
  EXPECT_EQ(Messages::TextsComposed() - composed, 2);
  EXPECT_EQ(Messages::TextsSearched() - searched, 2);

  // By click and by the arrows, each message shows as it did, its body neither composed
  // nor searched again.
  click(1);
  EXPECT_EQ(shown(), text1);
  expectColours(first);
  EXPECT_EQ(w().PtitRond, 0);
  key(Qt::Key_Down);
  EXPECT_EQ(shown(), text2);
  expectColours(second);
  EXPECT_EQ(w().PtitRond, 2);
  key(Qt::Key_Up);
  EXPECT_EQ(shown(), text1);
  expectColours(first);
  EXPECT_EQ(Messages::TextsComposed() - composed, 2);
  EXPECT_EQ(Messages::TextsSearched() - searched, 2);

  // A word added to a list: the selected message is searched again at once, the other at
  // its next showing; neither is composed again.
  w().TabPanelMessFiltr()->setSelectedPanelIndex(1);
  w().EditFieldBloquer()->setText(QStringLiteral("tomorrow"));
  QTest::mouseClick(w().PushButtBloquerPlus()->widget(), Qt::LeftButton);
  w().TabPanelMessFiltr()->setSelectedPanelIndex(0);
  ASSERT_EQ(w().NbBloquer, 2);
  std::vector<std::pair<QString, QColor>> withTomorrow = first;
  withTomorrow.push_back({"tomorrow", kRed});
  EXPECT_EQ(shown(), text1);
  expectColours(withTomorrow);
  EXPECT_EQ(Messages::TextsSearched() - searched, 3);
  click(2);
  click(1);
  expectColours(withTomorrow);
  EXPECT_EQ(Messages::TextsSearched() - searched, 4);
  EXPECT_EQ(Messages::TextsComposed() - composed, 2);

  // The own addresses change: the To value takes the colour of the check at once.
  w().UserEmail = QStringList{QStringLiteral("nobody@example.net")};
  click(2);
  expectColours({{"minutes", kGreen}}, toValue);
  EXPECT_EQ(w().isSpam(rowOf(2), false, false, false), 0);
  w().UserEmail = QStringList{QStringLiteral("claire@example.org")};
  click(1);
  expectColours(withTomorrow);

  // The user reclassifies the message: the dot follows the class in effect, the colours
  // stay those of the words.
  key(Qt::Key_Space);
  ASSERT_EQ(w().ListBoxMessages()->CellTextAt(rowOf(1), 10), QStringLiteral("inco"));
  click(2);
  click(1);
  EXPECT_EQ(w().PtitRond, 1);
  expectColours(withTomorrow);
  EXPECT_EQ(Messages::TextsComposed() - composed, 2);
  EXPECT_EQ(Messages::TextsSearched() - searched, 4);
}

// A long text that went from the kept ones past their bound, shown again, is composed
// again but not searched again: its class stayed, and its colours are as before.
TEST_F(ShownTextsTest, ALongTextShownAgainAfterItWentIsOnlyComposedAgain) {
  SetLists({"casino"}, {});
  const QByteArray body = "casino tonight\r\n" + (QByteArray(98, 'w') + "\r\n").repeated(120'000);
  for (const char* subject : {"one", "two", "three"})
    Add(Message("From: a@shop.example\r\nTo: claire@example.org\r\nSubject: " + QByteArray(subject), body));
  for (int number : {1, 2, 3}) click(number);
  const int composed = Messages::TextsComposed();
  const int searched = Messages::TextsSearched();
  click(1);
  EXPECT_EQ(Messages::TextsComposed() - composed, 1) << "the text kept still";
  EXPECT_EQ(Messages::TextsSearched() - searched, 0);
  const QString text = shown();
  EXPECT_TRUE(text.contains(Localisation::StText_Objet() + w().ListBoxMessages()->CellTextAt(rowOf(1), 5)));
  EXPECT_EQ(w().ListBoxMessages()->CellTextAt(rowOf(1), 5), QStringLiteral("one"));
  const int at = int(text.indexOf(QLatin1String("casino tonight")));
  ASSERT_GE(at, 0);
  for (int p = at - 1; p <= at + 6; ++p)
    EXPECT_EQ(ColourAt(w().TxtAreaSource(), p), p >= at && p < at + 6 ? kRed : kBlack) << p - at;
}

// A long line of a message made an entry: the message shows with the line coloured whole
// in the summary and in the source, each character the view asks about searched no
// further than the reach either side; shown again, its text is not searched again and its
// colours hold.
TEST_F(ShownTextsTest, AnEntryAsLongAsALineColoursItWholeSearchingEachStretchAlone) {
  const QString line = kgtest::Words(60000);
  SetLists({line, "casino"}, {});
  w().CheckBoxVerifDest()->setValue(false);
  Add(Message("From: a@shop.example\r\nTo: claire@example.org\r\nSubject: s",
              "casino and\r\n" + line.toLatin1() + "\r\nthe end, casino\r\n"));
  Add(Message("From: b@work.example\r\nTo: claire@example.org\r\nSubject: t", "nothing\r\n"));
  const qint64 reach = Messages::LongHits::kReach;
  const auto expectLineColoured = [&] {
    const QString text = shown();
    const int at = int(text.indexOf(line));
    ASSERT_GE(at, 0);
    for (const int p : {at - 2, at - 1, at, at + 1, at + int(reach), at + 30000, at + int(line.size()) - 1,
                        at + int(line.size()), at + int(line.size()) + 1}) {
      const qint64 before = Messages::StretchCharsSearched();
      EXPECT_EQ(ColourAt(w().TxtAreaSource(), p), p >= at && p < at + line.size() ? kRed : kBlack) << p - at;
      EXPECT_LE(Messages::StretchCharsSearched() - before, 1 + 2 * reach) << p - at;
    }
    const int last = int(text.lastIndexOf(QLatin1String("casino")));
    EXPECT_EQ(ColourAt(w().TxtAreaSource(), last), kRed);
    EXPECT_EQ(ColourAt(w().TxtAreaSource(), last - 1), kBlack);
  };
  const int searched = Messages::TextsSearched();
  click(1);
  EXPECT_EQ(w().PtitRond, 0);
  expectLineColoured();
  click(2);
  click(1);
  expectLineColoured();
  EXPECT_EQ(Messages::TextsSearched() - searched, 2);
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw source" : "source");
    w().ClicMessage(rowOf(1), true, raw);
    ASSERT_TRUE(shown().startsWith(QLatin1String("From: a@shop.example")));
    expectLineColoured();
  }
}

// A new fetch lists other messages under the same numbers: each shows its own text, in
// the summary and in both source forms, and the texts kept for those no longer listed are
// let go.
TEST_F(ShownTextsTest, AMessageListedAnewUnderTheSameNumberShowsItsOwnText) {
  SetLists({"aaaa"}, {});
  const QByteArray head = "From: a@shop.example\r\nTo: claire@example.org\r\nSubject: s";
  Add(Message(head, "aaaa bbbb\r\n"));
  Add(Message(head, "cccc dddd\r\n"));
  click(2);
  click(1);
  ASSERT_TRUE(shown().contains(QLatin1String("aaaa bbbb")));
  // Its source forms are kept too.
  for (const bool raw : {false, true}) {
    w().ClicMessage(rowOf(1), true, raw);
    ASSERT_TRUE(shown().startsWith(QLatin1String("From: a@shop.example")));
    ASSERT_TRUE(shown().contains(QLatin1String("aaaa bbbb")));
  }
  click(1);
  const QStringList oldBodies = w().EmailPText;
  for (const QString& body : oldBodies) ASSERT_FALSE(body.isDetached());

  // As a fetch starts: the arrays emptied, the list reset; one message, with the same
  // header and a body of the same length.
  for (auto* a : {&w().EmailTHtml, &w().EmailPText, &w().EmailDestA, &w().EmailDestCC, &w().EmailTaille, &w().EmailPJ})
    a->clear();
  w().EmailNo.clear();
  w().EmailDate.clear();
  w().ResetListe(true);
  Add(Message(head, "bbbb aaaa\r\n"));
  click(1);
  EXPECT_TRUE(shown().contains(QLatin1String("bbbb aaaa")));
  EXPECT_FALSE(shown().contains(QLatin1String("aaaa bbbb")));
  expectColours({{"aaaa", kRed}, {"claire@example.org", kGreen}});
  for (const QString& body : oldBodies) EXPECT_TRUE(body.isDetached()) << "the text of a message no longer listed is kept";

  // The source forms are the new message's, kept apart from the summary.
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw source" : "source");
    const int composed = Messages::TextsComposed();
    w().ClicMessage(rowOf(1), true, raw);
    EXPECT_TRUE(shown().startsWith(QLatin1String("From: a@shop.example")));
    EXPECT_TRUE(shown().contains(QLatin1String("bbbb aaaa")));
    EXPECT_FALSE(shown().contains(QLatin1String("aaaa bbbb")));
    EXPECT_EQ(Messages::TextsComposed() - composed, 1);
    expectColours({{"aaaa", kRed}, {"claire@example.org", kGreen}});
  }
  w().ClicMessage(rowOf(1), false, false);
  EXPECT_TRUE(shown().startsWith(Localisation::Txt_Date()));

  // The summary's labels in another language: the text is composed with them.
  const QString language = Localisation::CurrentLanguage();
  for (const char* other : {"en", "fr"}) {
    SCOPED_TRACE(other);
    Localisation::SetLanguage(QString::fromLatin1(other));
    click(1);
    EXPECT_TRUE(shown().startsWith(Localisation::Txt_Date()));
    EXPECT_TRUE(shown().contains(Localisation::StText_Exped() + QStringLiteral("a@shop.example")));
    expectColours({{"aaaa", kRed}, {"claire@example.org", kGreen}});
  }
  Localisation::SetLanguage(language);
}

// The two source forms of one message: as received (with Meta) and as read (its fields,
// then its Content fields and text as the MIME reader wrote them back). Each click shows
// the form asked for, whichever was shown and kept before it, with the list words and the
// own address coloured in each.
TEST_F(ShownTextsTest, BothSourceFormsOfOneMessageShowEachItsOwnText) {
  SetLists({"vous"}, {});
  const QByteArray content = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable";
  const QByteArray fields = "From: a@shop.example\r\nTo: claire@example.org\r\nSubject: un caf=C3=A9";
  const QByteArray text = "Un caf=C3=A9 cr=C3=A8me, s'il vous pla=C3=AEt.\r\n";
  Add(Message(content + "\r\n" + fields, text));
  const auto show = [&](Qt::KeyboardModifiers mods) {
    pt::SetModifiers(mods);
    click(1);
    pt::SetModifiers(std::nullopt);
    return shown();
  };
  const auto lf = [](QByteArray b) { return QString::fromUtf8(b.replace("\r\n", "\n")); };
  const QString received = lf(content + "\r\n" + fields + "\r\n\r\n" + text);
  const QString read = lf(fields + "\r\n" + content + "\r\n\r\n" + text);
  const std::vector<std::pair<QString, QColor>> colours = {{"vous", kRed}, {"claire@example.org", kGreen}};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(show(Qt::AltModifier).trimmed().toStdString(), read.trimmed().toStdString());
    expectColours(colours);
    EXPECT_EQ(show(Qt::AltModifier | Qt::MetaModifier).trimmed().toStdString(), received.trimmed().toStdString());
    expectColours(colours);
    const QString summary = show(Qt::NoModifier);
    EXPECT_TRUE(summary.startsWith(Localisation::Txt_Date()));
    EXPECT_TRUE(summary.contains(QString::fromUtf8("Un café crème"))) << summary.toStdString();
  }
}

// What the view draws of a message full of list words has, at every scroll position, the
// colours of the whole text's words on each character shown: a word cut by the top or the
// bottom of the screen, or by the cut of a long line, is coloured whole.
TEST_F(ShownTextsTest, WhatIsOnScreenHasTheWholeTextsColoursAtEveryScrollPosition) {
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QStringList block = {"hijab", "ÉTÉ", "ab"};
  const QStringList pass = {"jabc", smile + "q"};
  SetLists(block, pass);
  w().CheckBoxVerifDest()->setValue(false);
  // Long lines of letters without a place to break are cut every 1000 characters, in
  // the middle of "hijab"; lines of letter case and of characters of two code units.
  QString body;
  for (int line = 0; line < 12; ++line) {
    body += QStringLiteral("abcdefghij").repeated(150) + u'\n';
    body += QStringLiteral("un été, UN ÉTÉ, étÉ ") + smile + u'q' + smile + smile + QStringLiteral("Q ") + u'\n';
  }
  Add(Message("From: a@shop.example\r\nTo: claire@example.org\r\nSubject: s\r\n"
              "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit",
              body.toUtf8()));
  w().Show();
  click(1);
  const QString text = shown();
  const int bodyAt = int(text.indexOf(QStringLiteral("abcdefghij")));
  ASSERT_GE(bodyAt, 0);
  // The whole text painted word by word in list order (block entry j, then pass entry j);
  // the words occur only in the body.
  std::vector<QColor> expected(std::size_t(text.size()), kBlack);
  for (int j = 0; j < int(std::max(block.size(), pass.size())); ++j)
    for (const auto& [word, colour] : {std::pair{block.value(j), kRed}, std::pair{pass.value(j), kGreen}})
      for (qsizetype at = word.isEmpty() ? -1 : text.indexOf(word, bodyAt, Qt::CaseInsensitive); at >= 0;
           at = text.indexOf(word, at + 1, Qt::CaseInsensitive))
        std::fill_n(expected.begin() + at, word.size(), colour);

  platform::DesktopTextArea* area = w().TxtAreaSource();
  platform::TextView* view = area->textView();
  ASSERT_NE(view, nullptr);
  // The colour of the ink of a character on screen: what most of its coloured or dark
  // pixels are (none for a character without ink).
  const auto ink = [](const QImage& image, QRect r) -> std::optional<QColor> {
    int red = 0, green = 0, dark = 0;
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() - std::max(c.green(), c.blue()) > 80) ++red;
        else if (c.green() - std::max(c.red(), c.blue()) > 80) ++green;
        else if (std::max({c.red(), c.green(), c.blue()}) < 140) ++dark;
      }
    if (red + green + dark == 0) return std::nullopt;
    return red > green && red > dark ? kRed : green > dark ? kGreen : kBlack;
  };
  int checked = 0;
  std::set<int> tops;
  for (int top = 0; top < view->lineCount(); top += 1) {
    area->setVerticalScrollPosition(top);
    const auto [first, last] = view->shownRange();
    if (!tops.insert(first).second) continue;
    SCOPED_TRACE(top);
    const QImage image = view->viewport()->grab().toImage();
    for (int p = first; p < last; ++p) {
      ASSERT_EQ(ColourAt(area, p), expected[std::size_t(p)]) << "at " << p;
      const QChar c = text.at(p);
      if (!c.isLetter() || c.unicode() >= 0x250) continue;
      const QRect here = view->cursorRect(p), next = view->cursorRect(p + 1);
      if (here.isNull() || next.isNull() || next.top() != here.top() || next.left() <= here.left() + 1) continue;
      const auto drawn = ink(image, QRect(QPoint(here.left() + 1, here.top()), QPoint(next.left() - 1, here.bottom())));
      if (!drawn) continue;
      ASSERT_EQ(*drawn, expected[std::size_t(p)]) << "drawn at " << p << " '" << QString(c).toStdString() << "'";
      ++checked;
    }
  }
  EXPECT_GT(tops.size(), 20u);
  EXPECT_GT(checked, 5000);
}

// However many messages are shown, only the last ones stay kept: the others' texts and
// bodies are let go.
TEST(ShownTexts, KeepsOnlyTheTextsShownLast) {
  Messages::MessageTable table;
  QStringList bodies;
  Messages::ShownTexts kept;
  for (int k = 0; k < 100; ++k) {
    table.append(std::make_shared<platform::EmailMessage>());
    bodies.append(QStringLiteral("body %1").arg(k));
    Messages::ShownText t;
    t.label(QStringLiteral("head "));
    t.value(bodies[k]);
    kept.keep(table, k, false, false, std::move(t), bodies[k], QStringLiteral("head "));
  }
  EXPECT_TRUE(bodies[0].isDetached()) << "the first shown is kept still";
  EXPECT_FALSE(bodies[99].isDetached());
  ASSERT_NE(kept.find(table, 99, false, false, QStringLiteral("head "), bodies[99]), nullptr);
  EXPECT_EQ(kept.find(table, 0, false, false, QStringLiteral("head "), bodies[0]), nullptr);
  // Another body or head is another text.
  EXPECT_EQ(kept.find(table, 99, false, false, QStringLiteral("head "), QStringLiteral("body 99")), nullptr);
  EXPECT_EQ(kept.find(table, 99, false, false, QStringLiteral("Head "), bodies[99]), nullptr);
}

// The kept texts are bounded by what they cost as a whole: past the bound the text shown
// longest ago goes first, its class stays.
struct BoundCase {
  const char* name;
  qsizetype chars;  // of each text
  int texts;
  bool firstText;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class KeptBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(KeptBound, WhatWasShownLongestAgoGoesPastTheBound) {
  const BoundCase& c = GetParam();
  Messages::MessageTable table;
  Messages::ShownTexts kept;
  for (int k = 0; k < c.texts; ++k) {
    table.append(std::make_shared<platform::EmailMessage>());
    Messages::ShownText t;
    t.value(QString(c.chars, QChar(u'a' + k)));
    t.wordClass = 0;
    t.words = 1;
    kept.keep(table, k, true, false, std::move(t), QString(), QString());
  }
  const Messages::ShownText* first = kept.find(table, 0, true, false, {}, {});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(!first->text.isNull(), c.firstText);
  EXPECT_EQ(first->wordClass, 0);
  EXPECT_EQ(first->words, 1u);
  const Messages::ShownText* last = kept.find(table, c.texts - 1, true, false, {}, {});
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text.size(), c.chars);
}

INSTANTIATE_TEST_SUITE_P(ShownTexts, KeptBound,
                         ::testing::Values(BoundCase{"ThreeOf12MCharacters", 12'000'000, 3, false},
                                           BoundCase{"TwoOf10MCharacters", 10'000'000, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stretches a text's words colour are those its hits painted one after the other in
// list order would (block entry j, then pass entry j, each in text order): overlapping hits of
// one colour make one stretch.
TEST(ShownTexts, OverlappingHitsMakeOneStretchPerColour) {
  // Each character's colour: the weightiest hit over it, 'b' block, 'p' pass, '.' none.
  const auto painted = [](const Messages::WordMatcher& m, const QString& text) {
    auto hits = m.findAll(text);
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
      return a.index != b.index ? a.index < b.index : a.pass != b.pass ? !a.pass : a.pos < b.pos;
    });
    QString out(text.size(), u'.');
    for (const auto& h : hits)
      for (int p = h.pos; p < h.pos + h.length; ++p) out[p] = h.pass ? u'p' : u'b';
    return out;
  };
  const auto swept = [](const Messages::WordMatcher& m, const QString& text, int* stretches) {
    std::vector<Messages::Mark> marks;
    Messages::MarkSweep sweep(marks, m.longest());
    m.forEach(text, [&](const auto& h) {
      sweep.add(h);
      return true;
    });
    sweep.finish();
    QString out(text.size(), u'.');
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const auto& mk = marks[i];
      // In order, apart, and two of one colour never touch.
      if (i > 0) {
        EXPECT_LT(marks[i - 1].start + int(marks[i - 1].length), mk.start + (marks[i - 1].pass != mk.pass));
      }
      for (int p = mk.start; p < mk.start + int(mk.length); ++p) out[p] = mk.pass ? u'p' : u'b';
    }
    if (stretches) *stretches = int(marks.size());
    return out;
  };
  struct Case {
    QStringList block, pass;
    QString text;
    QString colours;
    int stretches;
  };
  const Case cases[] = {
      {{"xxx"}, {}, "XXXXXXXX XXXXXXXX", "bbbbbbbb.bbbbbbbb", 2},
      {{"casino"}, {"x", "y", "z", "sino"}, "casinos", "bbpppp.", 2},
      {{"y", "casino"}, {"sino"}, "casinos", "bbbbbb.", 1},
      {{"ab", "bc"}, {}, "abcabc", "bbbbbb", 1},
      {{"a", "bcd"}, {"abc"}, "abcde", "pbbb.", 2},
      {{"aa"}, {"aa"}, "aaaa", "pppp", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    Messages::WordMatcher m;
    m.setWords(c.block, c.pass);
    int stretches = 0;
    const QString& expected = c.colours;
    EXPECT_EQ(painted(m, c.text), expected);
    EXPECT_EQ(swept(m, c.text, &stretches), expected);
    EXPECT_EQ(stretches, c.stretches);
  }
  // Many small lists over many short texts of few letters, where hits overlap in every way.
  std::mt19937 random(95);
  const QString letters = QStringLiteral("abAB ");
  const auto word = [&](int most) {
    QString w;
    for (int n = 1 + int(random() % unsigned(most)); n > 0; --n) w += letters[int(random() % 4)];
    return w;
  };
  for (int round = 0; round < 300; ++round) {
    QStringList block, pass;
    for (int n = int(random() % 4); n > 0; --n) block << word(5);
    for (int n = int(random() % 4); n > 0; --n) pass << word(5);
    QString text;
    for (int n = int(random() % 60); n > 0; --n) text += letters[int(random() % 5)];
    Messages::WordMatcher m;
    m.setWords(block, pass);
    ASSERT_EQ(swept(m, text, nullptr), painted(m, text))
        << "block " << block.join(u',').toStdString() << " pass " << pass.join(u',').toStdString() << " text "
        << text.toStdString();
  }
}

namespace {

// Each character's colour painted hit by hit in list order: 'b' block, 'p' pass.
QString Painted(const Messages::WordMatcher& m, const QString& text, const QList<QPair<int, int>>& data) {
  auto hits = m.findAll(text);
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    return a.index != b.index ? a.index < b.index : a.pass != b.pass ? !a.pass : a.pos < b.pos;
  });
  QString out(text.size(), u'.');
  for (const auto& h : hits) {
    bool in = false;
    for (const auto& [s, e] : data) in = in || (h.pos >= s && h.pos + h.length <= e);
    if (in)
      for (int p = h.pos; p < h.pos + h.length; ++p) out[p] = h.pass ? u'p' : u'b';
  }
  return out;
}

}  // namespace

// The stretches found for a part of a text, as the view asks for the part it draws, are
// the whole text's cut to that part, for every part: words across either edge, overlapping
// words, letter case, characters of two code units, and hits that leave the data; with
// every entry searched around the part, and with the longer ones found in the whole text
// beforehand (a reach shorter than they are).
TEST(ShownTexts, ThePartsStretchesAreTheWholeTextsCutToIt) {
  const auto cut = [](const std::vector<Messages::Mark>& whole, int start, int end) {
    std::vector<Messages::Mark> out;
    for (const auto& m : whole) {
      const int a = std::max(m.start, start), b = std::min(m.start + int(m.length), end);
      if (b > a) out.push_back({a, std::uint32_t(b - a), m.pass});
    }
    return out;
  };
  const auto same = [](const std::vector<Messages::Mark>& a, const std::vector<Messages::Mark>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].start != b[i].start || a[i].length != b[i].length || a[i].pass != b[i].pass) return false;
    return true;
  };
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Case {
    const char* name;
    QStringList block, pass;
    QString text;
    QList<QPair<int, int>> data;  // empty: all of it
  };
  const Case cases[] = {
      {"banners", {"xxx"}, {}, "XXXXXXXX XXXXXXXX XXXXXXXX\nXXXXXXXX", {}},
      {"words across every edge", {"hijab"}, {"jabc"}, QStringLiteral("abcdefghij").repeated(6), {}},
      {"overlapping words", {"ab", "bc", "a"}, {"abc", "cab"}, "abcabcab cabca", {}},
      {"letter case", {"ÉTÉ"}, {"Zz"}, "un été, UN ÉTÉ, zZ ZZzz étÉ", {}},
      {"two code units", {smile + "x"}, {"x" + smile + smile}, smile + "x" + smile + smile + "x" + smile + "x", {}},
      {"one-letter words", {"x"}, {"y"}, "xy xy xy yx", {}},
      {"hits that leave the data", {"abc"}, {"cd"}, "abcd abcd abcd abcd", {{2, 7}, {10, 19}}},
      {"long and short words", {"defghijabcdefgh", "ghij"}, {"cdefghijabcdefghijab", "j"},
       QStringLiteral("abcdefghij").repeated(5) + "xyz" + QStringLiteral("abcdefghij").repeated(2), {{0, 60}, {63, 83}}},
      {"a long word's hits that touch", {"xyzxyz", "zx"}, {"yz"}, "xyzxyzxyzxyz xyzxyz xyzxy", {}},
  };
  for (const Case& c : cases) {
    Messages::WordMatcher m;
    m.setWords(c.block, c.pass);
    const int n = int(c.text.size());
    const QList<QPair<int, int>> data = c.data.isEmpty() ? QList<QPair<int, int>>{{0, n}} : c.data;
    for (const int reach : {Messages::LongHits::kReach, 0, 1, 2, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", reach " + std::to_string(reach));
      const Messages::LongHits longHits = Messages::LongHits::In(m, c.text, data, reach);
      const auto whole = Messages::MarksIn(m, longHits, c.text, data, 0, n);
      QString colours(n, u'.');
      for (const auto& mk : whole)
        for (int p = mk.start; p < mk.start + int(mk.length); ++p) colours[p] = mk.pass ? u'p' : u'b';
      ASSERT_EQ(colours, Painted(m, c.text, data));
      ASSERT_NE(colours, QString(n, u'.'));
      for (int start = 0; start <= n; ++start)
        for (int end = start; end <= n; ++end)
          ASSERT_TRUE(same(Messages::MarksIn(m, longHits, c.text, data, start, end), cut(whole, start, end)))
              << start << ".." << end;
    }
  }
}

// An entry as long as a line of a long text (a line of it made an entry) costs each
// stretch the view draws no more than the stretch and the reach either side, found there
// or not, at the text's ends and across the edges of its hits; the stretches are the
// whole text's all the same.
TEST(ShownTexts, AStretchIsSearchedNoFurtherThanTheReachWhateverTheLongestEntry) {
  const QString line = kgtest::Words(200000);
  const QString text = QStringLiteral("ab ").repeated(1000) + line + u'\n' + QStringLiteral("ab ").repeated(100000) +
                       line + u'\n' + line + u'\n';
  const int n = int(text.size());
  const int first = 3000, second = 3000 + 200001 + 300000;
  const QList<QPair<int, int>> data = {{0, n}};
  const int reach = Messages::LongHits::kReach;
  const struct {
    const char* name;
    QStringList block, pass;
  } lists[] = {
      {"the line listed", {line}, {"ab"}},
      {"the line but its last character", {line.chopped(1) + u'#'}, {"ab"}},
      {"the line and its first half", {line, line.left(100000)}, {"b a", line.mid(7, 150000)}},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    Messages::WordMatcher m;
    m.setWords(l.block, l.pass);
    ASSERT_GT(m.longest(), 100 * reach);
    const Messages::LongHits longHits = Messages::LongHits::In(m, text, data);
    // Each character's colour over the whole text, stretch by stretch as the view draws it.
    const auto colours = [&](int start, int end) {
      QString out(end - start, u'.');
      for (const auto& mk : Messages::MarksIn(m, longHits, text, data, start, end))
        for (int p = mk.start; p < mk.start + int(mk.length); ++p) out[p - start] = mk.pass ? u'p' : u'b';
      return out;
    };
    const QString whole = colours(0, n);
    ASSERT_EQ(whole, Painted(m, text, data));
    for (const int at : {0, 1000, first - 5, first + 7, first + 199990, first + 200010, second - 1, second + 100000,
                         second + 199999, n - 1000, n - 3}) {
      for (const int length : {1, 10, 1000}) {
        const int start = std::clamp(at, 0, n), end = std::min(n, at + length);
        const qint64 before = Messages::StretchCharsSearched();
        ASSERT_EQ(colours(start, end), whole.mid(start, end - start)) << start << ".." << end;
        EXPECT_LE(Messages::StretchCharsSearched() - before, qint64(end - start) + 2 * reach) << start << ".." << end;
      }
    }
  }
}
