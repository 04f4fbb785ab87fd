// The value forms of the preferences lines.

#include "storage/PrefsText.h"

#include <gtest/gtest.h>

namespace {

// Reading stops at the first character that cannot continue the number, so "1e5" gives 1, and text
// with no leading digits gives 0.
TEST(PrefsText, NumbersAreTheLeadingDecimalTruncated) {
  struct {
    const char* text;
    int int32;
    // Wraps to 16 bits: 40000 - 65536 = -25536. 3000000000 exceeds 32 bits and gives 0 in both
    // columns.
    int int16;
  } cases[] = {
      {"995", 995, 995},       {"12.7", 12, 12},          {"-3.9", -3, -3},        {"letters", 0, 0},
      {"", 0, 0},              {"40000", 40000, -25536},  {"70000", 70000, 4464},  {"  +7x", 7, 7},
      {".5", 0, 0},            {"3000000000", 0, 0},      {"-", 0, 0},             {"1e5", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PrefsText::ReadInt32(QString::fromUtf8(c.text)), c.int32);
    EXPECT_EQ(PrefsText::ReadInt16(QString::fromUtf8(c.text)), c.int16);
  }
}

TEST(PrefsText, FieldsAndLineSplitting) {
  EXPECT_EQ(PrefsText::Field("10,20", ',', 2), "20");
  EXPECT_EQ(PrefsText::Field("10,20", ',', 3), "");
  // Only the first separator splits, so a value may contain one itself.
  const auto kv = PrefsText::Split("Key :@: a :@: b");
  ASSERT_TRUE(kv);
  EXPECT_EQ(kv->key, "Key");
  EXPECT_EQ(kv->value, "a :@: b");
  // Without the space after the second colon there is no separator, hence no pair.
  EXPECT_FALSE(PrefsText::Split("Key :@:value"));
  // CR LF becomes one tab, not two.
  EXPECT_EQ(PrefsText::LinesToTabs("a\r\nb\rc\nd"), "a\tb\tc\td");
}

}  // namespace
