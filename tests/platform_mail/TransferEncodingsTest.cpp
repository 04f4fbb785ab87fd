/*
 * Checks the quoted-printable and Base64 functions against fixed pairs of bytes and against random
 * data. Encoders are held to one exact output, while decoders must also cope with damaged or
 * loosely written input. The random rounds encode and decode again and expect the same bytes;
 * their seeds are fixed, so a failure repeats on the next run.
 */
#include "platform/mail/TransferEncodings.h"

#include <QByteArrayList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Case {
  const char* name;
  // A value with a zero byte inside needs the constructor with a length, since a plain literal
  // would be cut at that byte.
  QByteArray in;
  QByteArray out;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class QuotedPrintableEncode : public ::testing::TestWithParam<Case> {};

TEST_P(QuotedPrintableEncode, GivesTheStandardForm) {
  EXPECT_EQ(EncodeQuotedPrintable(GetParam().in).toStdString(), GetParam().out.toStdString());
}

// The limit of 76 includes the "=" of a soft break, so 100 letters split into 75 plus the sign,
// then 25. After 74 letters just one more character fits before that sign, so the three of =C3
// move to the next line whole. Blanks are coded only at the end of a line, where transport may
// strip them.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableEncode,
    ::testing::Values(
        Case{"empty", "", ""},
        Case{"plain", "Hello, world!", "Hello, world!"},
        Case{"equals sign", "a=b", "a=3Db"},
        Case{"utf8 letters", "caf\xC3\xA9", "caf=C3=A9"},
        Case{"control byte", QByteArray("a\0b", 3), "a=00b"},
        Case{"blank before a line break", "end \nnext\t\r\nlast ", "end=20\r\nnext=09\r\nlast=20"},
        Case{"inner blanks stay", "a b\tc", "a b\tc"},
        Case{"every line break becomes CR LF", "1\r\n2\r3\n4", "1\r\n2\r\n3\r\n4"},
        Case{"long line cut at 76", QByteArray(100, 'a'), QByteArray(75, 'a') + "=\r\n" + QByteArray(25, 'a')},
        Case{"exactly 76 needs no break", QByteArray(76, 'a'), QByteArray(76, 'a')},
        Case{"a code is never split", QByteArray(74, 'a') + "\xC3\xA9", QByteArray(74, 'a') + "=\r\n=C3=A9"}),
    [](const auto& info) {
      // GoogleTest allows no blanks in these names, so "equals sign" becomes "equals_sign".
      std::string n = info.param.name;
      for (char& c : n) {
        // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return n;
    });

TEST(QuotedPrintable, DecodesLeniently) {
  // A "=" counts as a soft break when only blanks stand between it and the line end, or when it is
  // the last byte. Before anything else that is not two hex digits it stays as text.
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"soft=\r\nbreak", "softbreak"},
      {"soft=\nbreak", "softbreak"},
      {"blanks after the sign= \t\r\nare transport", "blanks after the signare transport"},
      {"=c3=A9", "\xC3\xA9"},
      {"not a code =ZZ or =4", "not a code =ZZ or =4"},
      {"100% = ok", "100% = ok"},
      {"ends with a soft break=", "ends with a soft break"},
      {"hard\r\nbreaks stay", "hard\r\nbreaks stay"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeQuotedPrintable(in), out) << in.constData();
}

TEST(QuotedPrintable, RoundTripsAnyBytesWithinLineLimits) {
  QRandomGenerator rng(7);
  for (int round = 0; round < 200; ++round) {
    QByteArray data(int(rng.bounded(600)), '\0');
    for (char& c : data) {
      c = char(rng.bounded(256));
      // A blank that lands at the end of a line is still restored, because the encoder writes it
      // as =20.
      if (c == '\r' || c == '\n') c = ' ';  // line breaks are normalised, checked above
    }
    const QByteArray encoded = EncodeQuotedPrintable(data);
    for (const QByteArray& line : encoded.split('\n')) ASSERT_LE(line.size(), 77);  // 76 + CR
    for (const char c : encoded) ASSERT_TRUE((c >= 32 && c < 127) || c == '\r' || c == '\n' || c == '\t');
    ASSERT_EQ(DecodeQuotedPrintable(encoded), data);
  }
}

// 100 bytes make 34 groups of four, 136 characters: a line of 76, then one of 60 with no break
// after it.
TEST(Base64, WrapsLinesAndDecodesWhatMailCarries) {
  EXPECT_EQ(EncodeBase64("abc"), "YWJj");
  const QByteArray wrapped = EncodeBase64(QByteArray(100, 'x'), 76);
  const QList<QByteArray> lines = wrapped.split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), 77);  // 76 and the CR
  EXPECT_FALSE(wrapped.endsWith("\r\n"));

  // Without padding, the bits left over are dropped: "YQ" carries 12 bits and gives one byte,
  // "YWI" carries 18 and gives two.
  const std::pair<QByteArray, QByteArray> decodes[] = {
      {"YWJj", "abc"},
      {"YW\r\nJj\r\n", "abc"},       // line breaks
      {" Y W J j ", "abc"},          // blanks
      {"YQ", "a"},                   // padding missing
      {"YWI", "ab"},
      {"YQ==", "a"},
      {"YQ==garbage", "a"},          // nothing after the padding
      {"Y*W#J!j", "abc"},            // signs outside the alphabet skipped
      {"", ""},
  };
  for (const auto& [in, out] : decodes) EXPECT_EQ(DecodeBase64(in), out) << in.constData();

  QRandomGenerator rng(11);
  for (int round = 0; round < 100; ++round) {
    // Lengths run from 0 to 299, so inputs with and without padding both come up.
    QByteArray data(int(rng.bounded(300)), '\0');
    for (char& c : data) c = char(rng.bounded(256));
    ASSERT_EQ(DecodeBase64(EncodeBase64(data, 76)), data);
  }
}

}  // namespace
