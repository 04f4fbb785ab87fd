// What a fetched message shows in its row: the sender and subject decoded word by word,
// and a size marked when the message may go on past what was read.

#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

namespace {

struct RowCase {
  const char* from;
  const char* subject;
  const char* sender;  // as shown
  const char* shown;   // the subject as shown; empty: the "no subject" text
};

TEST_F(SessionTest, SendersAndSubjectsAreDecodedWordByWord) {
  const RowCase cases[] = {
      {"=?UTF-8?Q?Andr=C3=A9_Dupont?= <andre@kg.test>", "=?ISO-8859-1?Q?Caf=E9_cr=E8me?=", "André Dupont <andre@kg.test>",
       "Café crème"},
      {"=?UTF-8?B?w4lsb8Ouc2U=?= <e@kg.test>", "Re: =?UTF-8?B?4oCcUXVvdGVk4oCd?= =?UTF-8?Q?_and_=E2=82=AC5?=",
       "Éloîse <e@kg.test>", "Re: “Quoted” and €5"},
      {"<plain@kg.test>", "=?KOI8-R?B?8NLJ18XU?=", "<plain@kg.test>", "Привет"},
      {"<plain@kg.test>", "A question? Yes=3D no", "<plain@kg.test>", "A question? Yes=3D no"},
      {"<plain@kg.test>", "", "<plain@kg.test>", ""},
  };
  kgtest::ScriptedPop3Server s;
  for (const RowCase& c : cases) s.messages << Message(c.from, c.subject);
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Words"), .port = s.port(), .include = true});
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), int(std::size(cases)));
  for (int r = 0; r < rows(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(cell(r, 4), QString::fromUtf8(cases[r].sender));
    const QString shown = QString::fromUtf8(cases[r].shown);
    EXPECT_EQ(cell(r, 5), shown.isEmpty() ? Localisation::Txt_AucunObj() : shown);
  }
}

// ">" before the size when the message may be longer than what the fetch holds: its body
// lines reach the count asked, or lines past the room the read keeps (of long body lines,
// or of a huge header) were left out, however few lines came.
TEST_F(SessionTest, TheSizeIsMarkedWhenTheMessageMayGoOn) {
  const auto lines = [](int n, qsizetype size) {
    QByteArray body;
    for (int i = 1; i <= n; ++i) body += QByteArray::number(i) + ' ' + QByteArray(size, 'x') + "\r\n";
    return body;
  };
  struct SizeCase {
    const char* name;
    QByteArray mail;
    bool marked;
  };
  const SizeCase cases[] = {
      {"3 lines", Message("<a@kg.test>", "Short", lines(3, 60)), false},
      {"199 lines", Message("<a@kg.test>", "Fewer", lines(199, 60)), false},
      {"200 lines", Message("<a@kg.test>", "As many", lines(200, 60)), true},
      // The body keeps 2 MiB and 8 KiB a line asked: 3.6 MiB with 200 lines.
      {"30 lines of 100 kB", Message("<a@kg.test>", "Long lines, whole", lines(30, 100'000)), false},
      {"40 lines of 100 kB", Message("<a@kg.test>", "Long lines, cut", lines(40, 100'000)), true},
      {"a 5 MB header field", "X-Padding: " + QByteArray(5'000'000, 'p') + "\r\n" + Message("<a@kg.test>", "Huge header"),
       true},
  };
  kgtest::ScriptedPop3Server s;
  for (const SizeCase& c : cases) s.messages << c.mail;
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Sizes"), .port = s.port(), .include = true});
  win().EditFieldNbLignCharg()->setText(QStringLiteral("200"));
  ASSERT_TRUE(fetch(0, true, 120000));
  ASSERT_EQ(rows(), int(std::size(cases)));
  for (int r = 0; r < rows(); ++r) {
    SCOPED_TRACE(cases[r].name);
    const QString size = cell(r, 7);
    EXPECT_EQ(size.startsWith(u'>'), cases[r].marked) << size.toStdString();
    QString digits;
    for (const QChar c : size)
      if (c.isDigit()) digits += c;
    const qsizetype bytes = digits.toLongLong();
    // What was cut is not counted: at least one of the long lines, or the huge field.
    const QByteArray& mail = cases[r].mail;
    if (cases[r].marked && r >= 3) {
      EXPECT_LE(bytes, mail.size() - mail.count("\r\n") - 100'000);
    }
  }
}

}  // namespace
