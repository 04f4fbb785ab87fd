#include "common/FnctsTexts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(FracTexte, GivesEachPieceBetweenTheMarkers) {
  const struct {
    const char16_t* text;
    int part;
    const char16_t* expected;
  } cases[] = {
      {u"abc", 1, u"abc"},
      {u"A¿%B", 1, u"A"},
      {u"A¿%B", 2, u"B"},
      {u"A¿%B¿%", 3, u""},  // a text that ends with a marker has an empty last piece
      {u"¿%¿%", 2, u""},
      {u"", 1, u""},
      {u"¿ % ¿%x", 2, u"x"},  // only the two characters together are a marker
      {u"‡L'aide ¿%.\nLire “¿%”.\n \nPour ¿% avec ¿% le ¿%.", 4, u" avec "},
      {u"‡L'aide ¿%.\nLire “¿%”.\n \nPour ¿% avec ¿% le ¿%.", 6, u"."},
  };
  kgtest::ScriptedDialogs none;  // none of these is an error
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " part " + std::to_string(c.part));
    EXPECT_EQ(Fncts::FracTexte(QString::fromUtf16(c.text), c.part), QString::fromUtf16(c.expected));
  }
}

// A translation that lost a marker: the missing piece is empty, after a developer message.
TEST(FracTexte, AMissingPieceIsEmptyAfterADeveloperMessage) {
  const struct {
    const char16_t* text;
    int part;
  } cases[] = {{u"abc", 2}, {u"A¿%B", 3}, {u"A¿%B", 0}, {u"A¿%B", -1}};
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [&](const platform::testing::DialogRequest& r) {
      EXPECT_EQ(r.kind, platform::testing::DialogRequest::Kind::MessageBox);
      EXPECT_EQ(r.message, QStringLiteral("Error ! Please contact the authors.\nFracTexte. Partie = ") +
                               QString::number(c.part) + QStringLiteral("\n \n") + text);
    });
    EXPECT_EQ(Fncts::FracTexte(text, c.part), QString());
    EXPECT_EQ(dialogs.pending(), 0);
  }
}
