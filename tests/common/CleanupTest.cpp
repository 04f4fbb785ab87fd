/*
 * Checks the text helpers of Fncts with tables: cleaning of field text, syntax and separators of
 * address lists, reduction of named addresses, Unicode normalisation, decoding of damaged bytes
 * and some small conversions. Most tests run one helper over rows of input and expected output,
 * and stream the row's name or input into the failure message so that the bad row can be found.
 * VrifLabelEmail and ValidEmails are also chained, because the "#" that the first writes for a bad
 * entry must be refused by the second. The beep counter is shared state, so the decoding test
 * resets it before counting.
 */
#include "common/Fncts.h"
#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Rows are filled by position, so a field moved here silently shifts the values of each row. After
// the name, the fields follow the argument order of PurgeTexte.
struct PurgeCase {
  const char* name;
  QString text;
  // Counted in UTF-16 units; 0 means no limit.
  int maxLength;
  // A set of single characters to remove, not a substring: with tab, quote and comma in it, a"b,c
  // loses both marks and gives abc.
  QString extra;
  // The character whose runs shrink to one. When it is empty, trim has no effect either.
  QString collapse;
  bool trim;
  // True removes CR and LF, false keeps them.
  bool lineEnds;
  QString expected;
};

// Builds the text in a loop because it begins with character 0, which would end a C string literal
// at once. The final x is an ordinary character that has to survive; of the 32 control characters,
// tab, LF and CR stay when nothing asks for their removal.
QString controlChars() {
  QString s;
  for (int c = 0; c < 32; ++c) s += QChar(c);
  return s + QStringLiteral("x");
}

// The rows fix the order of the steps. With a maximum of 3, "ab  cd" first collapses to "ab cd",
// has nothing to trim, and is then cut to "ab ", whose last blank stays. The emoji takes two
// units, so "ab" plus emoji is 4 long: a maximum of 4 keeps it, while 3 would fall between its
// halves and the whole character goes.
TEST(PurgeTexte, CleansAsTheFieldFiltersNeed) {
  const PurgeCase cases[] = {
      {"empty stays empty", "", 60, "\t", " ", true, true, ""},
      {"removed characters leave no gap", "a\tb", 60, "\t", "", false, true, "ab"},
      {"CR LF removed", "ab\r\ncd", 60, "\t", "", false, true, "abcd"},
      {"lone CR and LF removed", "a\rb\nc", 60, "\t", "", false, true, "abc"},
      {"signature keeps its line ends", "ab\r\ncd\x01", 300, "\t", "", false, false, "ab\r\ncd"},
      {"a run of blanks becomes one", "a    b", 0, "", " ", false, false, "a b"},
      {"trim with the collapsed blank", "   a   ", 0, "", " ", true, false, "a"},
      {"no trim without a collapse set", "  a  ", 0, "", "", true, false, "  a  "},
      {"the cut comes after the trim", "ab  cd", 3, "", " ", true, false, "ab "},
      {"zero leaves the length alone", "abcdefgh", 0, "", "", false, false, "abcdefgh"},
      {"cut to the maximum", "abcdefgh", 4, "", "", false, false, "abcd"},
      {"address field loses quotes and commas", "a\"b,c  d", 300, "\t\",", " ", false, true, "abc d"},
      {"control characters go without asking", controlChars(), 0, "", "", false, false, "\t\n\rx"},
      {"a surrogate pair is never split", QStringLiteral("ab\U0001F600"), 3, "", "", false, false, "ab"},
      {"a surrogate pair fits whole", QStringLiteral("ab\U0001F600"), 4, "", "", false, false,
       QStringLiteral("ab\U0001F600")},
  };
  for (const PurgeCase& c : cases)
    EXPECT_EQ(Fncts::PurgeTexte(c.text, c.maxLength, c.extra, c.collapse, c.trim, c.lineEnds), c.expected) << c.name;
}

// An entry has to pass each syntax rule, and the number of entries has to fit too. The refused
// rows are mostly built to break a single rule, so a failure points to the rule concerned.
TEST(ValidEmails, AppliesTheEightSyntaxRules) {
  // The longest local part allowed: the row with one more letter, 65 in all, is refused.
  const QString local64(64, QLatin1Char('a'));
  // 253 letters plus ".c" make 255 characters, the longest domain allowed; the row that puts one
  // more b in front reaches 256 and is refused.
  const QString domain255 = QString(253, QLatin1Char('b')) + QStringLiteral(".c");
  struct Case {
    QString list;
    int count;
    bool ok;
  };
  const Case cases[] = {
      {"a@b.c", 0, true},
      {"a@b.c", 1, true},
      {"A@B.C", 1, true},
      {".a@b.co", 0, true},
      {"o'neil+tag{x}@mail-1.example.org", 1, true},
      {local64 + "@b.c", 1, true},
      {"a@" + domain255, 1, true},
      {"a@bc", 1, false},           // four characters
      {"ab@cd", 1, false},          // no dot
      {"a.b@cd", 1, false},         // last dot before the at sign
      {"ab@c.d.", 1, false},        // ends with a dot
      {"a@b@c.d", 1, false},        // second at sign
      {"@ab.cd", 1, false},         // begins with the at sign
      {"ab.@c.d", 1, false},        // dot before the at sign
      {"ab@.cd", 1, false},         // dot after the at sign
      {"a..b@c.d", 1, false},       // two dots
      {"a b@c.d", 1, false},        // blank in the local part
      {"a(b@c.d", 1, false},        // parenthesis in the local part
      {"ab@c_d.e", 1, false},       // underscore in the domain
      {QStringLiteral("\u00e9t\u00e9@b.c"), 1, false},  // letters outside a to z
      {local64 + "a@b.c", 1, false},
      {"a@b" + domain255, 1, false},
      {"", 0, false},
      {"", 1, false},
      {"", 2, false},
      {"a@b.c,,", 0, true},         // empty entries dropped
      {"a@b.c,", 1, false},         // two entries, one empty
      {"a@b.c, d@e.f", 1, false},
      {"a@b.c, d@e.f", 2, true},
      {"a@b.c , d@e.f", 0, true},
      {"a@b.c, d@e", 0, false},     // every entry is checked
      {"#, a@b.c", 0, false},       // what a badly bracketed entry became
  };
  for (const Case& c : cases) EXPECT_EQ(Fncts::ValidEmails(c.list, c.count), c.ok) << c.list.toStdString() << " / " << c.count;
}

TEST(SepEmailsVirg, NormalisesBlanksAndCommas) {
  struct Case {
    QString list;
    // When false, an empty entry stays as two commas in a row, as in "a,,b".
    bool dropEmpty;
    // Puts a blank on both sides of the comma instead of none.
    bool spaced;
    QString expected;
  };
  const Case cases[] = {
      {"a  ,  b", false, false, "a,b"},
      {"a,,b", false, false, "a,,b"},
      {" a , , b ,", true, true, "a , b"},
      {",a,,,b,", true, false, "a,b"},
      {"", true, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fncts::SepEmailsVirg(c.list, c.dropEmpty, c.spaced), c.expected) << c.list.toStdString();
}

// With bare set, only the address between the brackets is kept, and brackets that do not pair up
// turn the entry into "#". Without it, the name is trimmed and put in quotes, its backslashes
// doubled unless it was quoted already.
TEST(VrifLabelEmail, KeepsBareAddressesAndMarksBadEntries) {
  struct Case {
    QString list;
    bool bare;
    QString expected;
  };
  const Case cases[] = {
      {"Jean <j@x.org>", true, "j@x.org"},
      {"Jean <j@x.org>, Ann <a@y.org>", true, "j@x.org, a@y.org"},
      // A comma inside a quoted name or a comment does not split the address.
      {"\"Dupont, Jean\" <j@x.org>, b@y.org", true, "j@x.org, b@y.org"},
      {"j@x.org (Dupont, Jean)", true, "j@x.org (Dupont, Jean)"},
      {"\"a <b>\" <c@d.e>", true, "c@d.e"},
      {"a <<b@c.d>", true, "#"},
      {"a <b@c.d> x", true, "#"},
      {"a >b@c.d<", true, "#"},
      {"b@c.d>", true, "#"},
      {"b@c.d", true, "b@c.d"},
      {"", true, ""},
      {"  Jean   <j@x.org>  ,,  b@y.org \r\n", true, "j@x.org ,, b@y.org"},
      {"<j@x.org>", false, "j@x.org"},
      {"Jean <j@x.org>", false, "\"Jean\" <j@x.org>"},
      {"\" Jean \" <j@x.org>", false, "\"Jean\" <j@x.org>"},
      {"Du\\Pont <a@b.c>", false, "\"Du\\\\Pont\" <a@b.c>"},
      // A quoted name's own escapes are not doubled.
      {"\"Du\\\"Pont\" <a@b.c>", false, "\"Du\\\"Pont\" <a@b.c>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fncts::VrifLabelEmail(c.list, c.bare), c.expected) << c.list.toStdString();
  // What the composer does: normalise, then check.
  EXPECT_TRUE(Fncts::ValidEmails(Fncts::VrifLabelEmail("\"Dupont, Jean\" <j@x.org>, b@y.org", true), 0));
  // The stray x after the closing bracket turns the first entry into "#", so the list fails even
  // though the second address is good.
  EXPECT_FALSE(Fncts::ValidEmails(Fncts::VrifLabelEmail("Jean <j@x.org> x, b@y.org", true), 0));
}

TEST(NrmStgEnc, ComposesByDefault) {
  // Mixes both forms: the first letter is e plus a combining accent, the last is already composed.
  // Composing shortens the text from four units to three.
  const QString decomposed = QStringLiteral("e\u0301t\u00e9");
  EXPECT_EQ(Fncts::NrmStgEnc(decomposed), QStringLiteral("\u00e9t\u00e9"));
  EXPECT_EQ(Fncts::NrmStgEnc(QStringLiteral("\u00e9t\u00e9")), QStringLiteral("\u00e9t\u00e9"));
  // Form 0 splits the letter and its accent; form 3, below, also replaces the ligature by plain
  // letters.
  EXPECT_EQ(Fncts::NrmStgEnc(QStringLiteral("\u00e9"), 0), QStringLiteral("e\u0301"));
  EXPECT_EQ(Fncts::NrmStgEnc(QStringLiteral("\ufb01"), 3), QStringLiteral("fi"));
  EXPECT_EQ(Fncts::NrmStgEnc(QString()), QString());
  // An unknown form number returns the text as it came.
  EXPECT_EQ(Fncts::NrmStgEnc(decomposed, 77), decomposed);
}

TEST(NettoiBadEncod, DropsOnlyTheBadBytes) {
  const auto utf8 = platform::TextEncoding::UTF8();
  struct Case {
    QByteArray bytes;
    platform::TextEncoding encoding;
    QString expected;
  };
  // Some literals are split in two because a hex escape swallows each hex digit after it: "\xffcd"
  // would be read as one number. The byte E9 is bad in US-ASCII but a valid letter in ISO-8859-1,
  // so the encoding decides what is dropped.
  const Case cases[] = {
      {"abc", utf8, "abc"},
      {"ab\xff" "cd", utf8, "abcd"},
      {"\xff\xfe\x80", utf8, ""},
      {"\xc3\xa9\x80x", utf8, QStringLiteral("\u00e9x")},  // a whole character survives its bad neighbour
      {"\xc3(", utf8, "("},
      {"ab\xe2\x82", utf8, "ab"},                          // cut inside the last character
      {"a\xe9" "b", platform::TextEncoding(QStringLiteral("US-ASCII")), "ab"},
      {"\xe9t\xe9", platform::TextEncoding(QStringLiteral("ISO-8859-1")), QStringLiteral("\u00e9t\u00e9")},
  };
  platform::testing::ResetBeepCount();
  for (const Case& c : cases) EXPECT_EQ(Fncts::NettoiBadEncod(c.bytes, c.encoding), c.expected) << c.bytes.toHex().toStdString();
  // Dropping bad bytes is silent. The count must still be 0 here, so that the 3 below belongs to
  // the unknown charset alone.
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_EQ(Fncts::NettoiBadEncod("abc", platform::TextEncoding(QStringLiteral("x-no-such-charset"))), QString());
  EXPECT_EQ(platform::testing::BeepCount(), 3);
}

TEST(SmallConversions, BooleansDropFilterAndBuildText) {
  // The second argument picks the pair of words; a number without a pair, such as 3, gives empty
  // text.
  EXPECT_EQ(Fncts::MyCstr(true, 0), "True");
  EXPECT_EQ(Fncts::MyCstr(false, 0), "False");
  EXPECT_EQ(Fncts::MyCstr(true, 1), "1");
  EXPECT_EQ(Fncts::MyCstr(false, 2), "N");
  EXPECT_EQ(Fncts::MyCstr(true, 3), "");

  struct Drop {
    bool folder, alias;
    QString ext;
    bool foldersOk, aliasesOk;
    // Extensions with their dot, compared whole, so "txt" does not match ".txt". The entry ".*"
    // accepts any file, even one without extension, but does not let in a folder or an alias,
    // which depend on their own flags.
    QStringList accepted;
    bool result;
  };
  const Drop drops[] = {
      {false, true, "", false, true, {".txt"}, true},
      {false, true, ".txt", true, false, {".txt"}, false},
      {true, false, "", true, false, {}, true},
      {true, false, "", false, true, {".*"}, false},
      {false, false, "", false, false, {".*"}, true},
      {false, false, "", false, false, {".txt"}, false},
      {false, false, ".txt", false, false, {".txt", ".md"}, true},
      {false, false, "txt", false, false, {".txt"}, false},
      {false, false, ".pdf", false, false, {".txt"}, false},
  };
  for (const Drop& d : drops)
    EXPECT_EQ(Fncts::RetAcceptFilDrop(d.folder, d.alias, d.ext, d.foldersOk, d.aliasesOk, d.accepted), d.result)
        << d.ext.toStdString();

  EXPECT_EQ(Fncts::TypeCompil(" with "), QStringLiteral("Linux 64-bit with Qt") + QStringLiteral(QT_VERSION_STR));

  // The copy holds the same instant, to the millisecond, in the same time zone.
  const QDateTime dates[] = {
      QDateTime(QDate(2025, 9, 12), QTime(10, 2, 3, 456), QTimeZone("America/New_York")),
      QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), QTimeZone(5 * 3600 + 1800)),
      QDateTime(QDate(2000, 1, 1), QTime(0, 0), QTimeZone(QByteArrayLiteral("UTC"))),
      QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone("Europe/Paris")).addSecs(-3600),
  };
  // The dates cover a named zone, a fixed offset of 5 h 30, UTC, and a time computed from 02:30 on
  // the day when Paris skips that hour.
  for (const QDateTime& d : dates) {
    SCOPED_TRACE(d.toString(Qt::ISODateWithMs).toStdString());
    const QDateTime copy = Fncts::MemeDate(d);
    // Equality of two QDateTime values compares the instant only, so zone and offset are checked
    // apart.
    EXPECT_EQ(copy.toMSecsSinceEpoch(), d.toMSecsSinceEpoch());
    EXPECT_EQ(copy.timeZone(), d.timeZone());
    EXPECT_EQ(copy.offsetFromUtc(), d.offsetFromUtc());
    EXPECT_EQ(copy.toString(Qt::ISODateWithMs), d.toString(Qt::ISODateWithMs));
  }
  EXPECT_FALSE(Fncts::MemeDate(QDateTime()).isValid());
}

}  // namespace
