// What a fetched message shows in its row: the sender and subject decoded word by word.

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

}  // namespace
