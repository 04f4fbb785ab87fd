#include "common/Fncts.h"
#include "common/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString scramble(const QString& text, const QString& key) { return Fncts::CoDec(text, key, true, 1); }
QString unscramble(const QString& text, const QString& key) { return Fncts::CoDec(text, key, false, 1); }

TEST(CoDec, RoundTripsAnyTextWithAnyKey) {
  const QString texts[] = {
      "a", "motdepasse", QStringLiteral("p\u00e4ssw\u00f6rd"), QStringLiteral("\u65e5\u672c\u8a9e"),
      QStringLiteral("\U0001F600 tab\tand line\nends"), QString(1000, QLatin1Char('z')), QStringLiteral("\u00ff\u00fe"),
  };
  const QString keys[] = {Settings::CoDecDefaultKey, Settings::CoDecLaunchPasswordKey, "k", QStringLiteral("cl\u00e9")};
  for (const QString& key : keys)
    for (const QString& text : texts) {
      const QString s = scramble(text, key);
      EXPECT_EQ(s.size(), 2 * text.toUtf8().size()) << text.toStdString();
      EXPECT_NE(s, text);
      EXPECT_EQ(unscramble(s, key), text) << text.toStdString() << " / " << key.toStdString();
      // The stored form is read back whatever its letter case.
      EXPECT_EQ(unscramble(s.toLower(), key), text);
    }
}

TEST(CoDec, EmptyTextOrKeyComesBackUnchanged) {
  EXPECT_EQ(scramble("", "key"), "");
  EXPECT_EQ(unscramble("", "key"), "");
  EXPECT_EQ(scramble("secret", ""), "secret");
  EXPECT_EQ(unscramble("secret", ""), "secret");
}

TEST(CoDec, WritesTwoAlphabetCharactersPerByte) {
  const QString s = scramble(QStringLiteral("abc\u00e9"), Settings::CoDecDefaultKey);
  ASSERT_EQ(s.size(), 10);
  for (QChar c : s) {
    EXPECT_FALSE(c.isSpace());
    EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127);
    EXPECT_FALSE(c.isLower()) << "the table has no two characters that differ only in case";
  }
  // The first character of a pair is one of the table's first five (255 / 62 = 4).
  for (int i = 0; i < s.size(); i += 2) EXPECT_TRUE(QStringLiteral("01234").contains(s[i])) << s.toStdString();
}

TEST(CoDec, KeepsTheStoredFormat) {
  // Byte 66 + key byte 66 = 132 = 2 * 62 + 8; 65 + 66 = 131 = 2 * 62 + 7.
  EXPECT_EQ(scramble("AB", "B"), "2728");
  // U+00FF is C3 BF; with key bytes 126 the sums wrap: 195 + 126 - 256 = 65 = 1 * 62 + 3,
  // 191 + 126 - 256 = 61, the table's last character.
  EXPECT_EQ(scramble(QStringLiteral("\u00ff"), "~~"), "130~");
  EXPECT_EQ(unscramble("130~", "~~"), QStringLiteral("\u00ff"));
}

TEST(CoDec, UsesTheKeyBytesFromTheSecondOn) {
  // Only the 7th byte of the text uses the first letter of a 7-letter key.
  const QString text = "aaaaaaaaa";
  const QString a = scramble(text, Settings::CoDecLaunchPasswordKey);
  QString otherFirst = Settings::CoDecLaunchPasswordKey;
  otherFirst[0] = QLatin1Char('s');
  const QString b = scramble(text, otherFirst);
  for (int pair = 1; pair <= text.size(); ++pair)
    EXPECT_EQ(a.mid(2 * pair - 2, 2) == b.mid(2 * pair - 2, 2), pair != 7) << "pair " << pair;
}

TEST(CoDec, WrongKeyOrForeignTextGivesSomeTextWithoutFailing) {
  const QString s = scramble("motdepasse", Settings::CoDecDefaultKey);
  EXPECT_NE(unscramble(s, Settings::CoDecLaunchPasswordKey), "motdepasse");
  kgtest::ScriptedDialogs dialogs;  // no dialog may show
  for (const QString& junk : {QStringLiteral("z"), QStringLiteral("@@@@"), QStringLiteral("~~~~~"),
                              QStringLiteral("\u00e9\u00e9"), QStringLiteral("4~4~4~"), QStringLiteral("\U0001F600")}) {
    SCOPED_TRACE(junk.toStdString());
    const QString out = unscramble(junk, Settings::CoDecDefaultKey);
    // Well-formed text of at most one character per pair, the same each time, and stable
    // once scrambled again.
    EXPECT_TRUE(out.isValidUtf16());
    EXPECT_LE(out.size(), junk.size() / 2);
    EXPECT_EQ(unscramble(junk, Settings::CoDecDefaultKey), out);
    EXPECT_EQ(unscramble(scramble(out, Settings::CoDecDefaultKey), Settings::CoDecDefaultKey), out);
  }
  // A lone last character is dropped; letters are read whatever their case.
  EXPECT_EQ(unscramble("z", Settings::CoDecDefaultKey), "");
  EXPECT_EQ(unscramble("4~4~4~x", Settings::CoDecDefaultKey), unscramble("4~4~4~", Settings::CoDecDefaultKey));
  const QString upper = scramble("mot", Settings::CoDecDefaultKey);
  EXPECT_EQ(unscramble(upper.toLower() + "q", Settings::CoDecDefaultKey), "mot");
}

TEST(CoDec, AlphabetZeroIsReportedAndStillRoundTrips) {
  kgtest::ScriptedDialogs dialogs;
  const auto expectMessage = [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nCoDec. TypeCrypt = 0 shouldn't be used !");
  };
  dialogs.answer(1, expectMessage).answer(1, expectMessage);
  const QString s = Fncts::CoDec(QStringLiteral("Abc\u00e9"), "k", true, 0);
  EXPECT_EQ(Fncts::CoDec(s, "k", false, 0), QStringLiteral("Abc\u00e9"));
  EXPECT_EQ(dialogs.pending(), 0);
}

}  // namespace
