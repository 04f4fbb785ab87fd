// Fetch runs against dovecot: which accounts are contacted, the rows in server order,
// the connection window made anew for every account.

#include "app/App.h"
#include "platform/system/DockItem.h"
#include "platform/system/Sound.h"
#include "tests/servers/DovecotServer.h"
#include "tests/servers/TestCertificates.h"
#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

namespace {

// Fetches mail from a dovecot server and checks what the run leaves in the main window, the
// details window, the sounds and the launcher. Tests call account() to create a mailbox on the
// server together with the matching account in the program, then fetch() to run it. The order of
// the account() calls matters: it sets each account's position in NbMessage and UserPassIn, and
// the order of its rows. SetUp must have filled prefix_ before the first account(), since the
// server's user names are built from it.
class DovecotFetch : public kgtest::WithSuiteDovecot<SessionTest> {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
    ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
    // Users are named after the running test, so tests on the same server do not meet each other's
    // mailboxes. A parameterised name holds a slash, which is replaced:
    // "OnlyTheChosenAccountsAreContacted/all_accounts" gives
    // "onlythechosenaccountsarecontacted_all_accounts".
    prefix_ = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
    prefix_.replace(QLatin1Char('/'), QLatin1Char('_'));
  }
  // A user with n messages; the account reaches it plain or over TLS.
  void account(const QString& name, int n, bool tls, bool include) {
    // Lower-cased, so two accounts of one test must differ by more than case.
    const QString user = prefix_ + QLatin1Char('_') + name.toLower();
    QList<QByteArray> messages;
    // Sender and subject carry the account's name and the position from 1, so a row can be traced
    // to its message.
    for (int i = 1; i <= n; ++i)
      messages << Message("\"Sender " + QByteArray::number(i) + "\" <s" + QByteArray::number(i) + "@kg.test>",
                          name.toUtf8() + " message " + QByteArray::number(i));
    ASSERT_TRUE(server_->addUser(user, QStringLiteral("s3cret"), messages));
    addAccount({.name = name,
                .port = tls ? server_->pop3sPort() : server_->pop3Port(),
                .user = user,
                .tls = tls,
                .include = include});
  }
  QString prefix_;
};

TEST_F(DovecotFetch, EveryAccountPlainAndTlsIsListedInServerOrder) {
  account(QStringLiteral("Plain"), 3, false, false);
  account(QStringLiteral("Secure"), 2, true, false);
  // Taken before the run, because a QPointer turns null once its object is destroyed; the isNull()
  // check below relies on that.
  QPointer<platform::DesktopWindow> first = &WinSocket::instance();
  // Neither account is included, so the choice must be 1; with 0 nobody would be contacted.
  ASSERT_TRUE(fetch(1));

  WinMain& w = win();
  EXPECT_EQ(w.NbMessage, QList<int>({3, 2}));
  ASSERT_EQ(rows(), 5);
  // The second column starts again at 1 for each account while the first runs on: row 3 shows 4,
  // then 1, for the first message of "Secure".
  const QStringList ids = {"1", "2", "3", "1", "2"};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(cell(r, 1), QString::number(r + 1));
    EXPECT_EQ(cell(r, 2), ids[r]);
    EXPECT_EQ(cell(r, 3), r < 3 ? "Plain" : "Secure");
    EXPECT_TRUE(cell(r, 4).contains(QStringLiteral("s%1@kg.test").arg(ids[r])));
    EXPECT_EQ(cell(r, 5), QStringLiteral("%1 message %2").arg(r < 3 ? "Plain" : "Secure", ids[r]));
    EXPECT_EQ(cell(r, 9), r < 3 ? "0" : "1");
    EXPECT_EQ(cell(r, 10), "inco");
  }
  EXPECT_EQ(w.CpteActuel, -1);
  EXPECT_FALSE(w.Connecte);
  EXPECT_FALSE(w.ErreurID);
  // Each account's session had a window of its own, and the last one is gone too.
  EXPECT_TRUE(first.isNull());
  EXPECT_FALSE(WinSocket::instance().TCPSocketPop3()->IsConnected());
  EXPECT_EQ(w.Infos()->Text(), Localisation::Txt_Deconnecte());
  EXPECT_EQ(WinDetails::instance().StaticTextFin()->Text(), QString::number(w.NbTousMess) + Localisation::Txt_message());
  EXPECT_EQ(WinDetails::instance().StaticTextTest()->Text(), "=");
  EXPECT_TRUE(Fncts::DrapMenu);
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// The choice goes straight to fetch(). In counts, -1 marks an account that was not contacted,
// which differs from 0, an empty mailbox.
struct ChoiceCase {
  const char* name;
  int choice;
  bool includeFirst;
  QList<int> counts;  // per account after the run
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DovecotChoice : public DovecotFetch, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DovecotChoice, OnlyTheChosenAccountsAreContacted) {
  const ChoiceCase& c = GetParam();
  account(QStringLiteral("A"), 1, false, c.includeFirst);
  account(QStringLiteral("B"), 2, false, false);
  account(QStringLiteral("C"), 1, true, false);
  ASSERT_TRUE(fetch(c.choice));
  EXPECT_EQ(win().NbMessage, c.counts);
  int listed = 0;
  // The -1 entries must not lower the sum: {-1, 2, -1} means 2 rows, not 0.
  for (int n : c.counts) listed += std::max(0, n);
  EXPECT_EQ(rows(), listed);
}

// With -1, the included accounts are fetched, or all of them when none is included; 0 has no such
// fallback. The value 4 reaches the account at index 1 alone, although it is not included.
INSTANTIATE_TEST_SUITE_P(
    Choices, DovecotChoice,
    ::testing::Values(ChoiceCase{"button_none_included_fetches_all", -1, false, {1, 2, 1}},
                      ChoiceCase{"button_one_included_fetches_it", -1, true, {1, -1, -1}},
                      ChoiceCase{"included_accounts", 0, true, {1, -1, -1}},
                      ChoiceCase{"included_none_contacts_nobody", 0, false, {-1, -1, -1}},
                      ChoiceCase{"all_accounts", 1, true, {1, 2, 1}},
                      ChoiceCase{"menu_tag_of_account_1", 4, false, {-1, 2, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DovecotFetch, AWrongPasswordAsksToGoOnOrStop) {
  account(QStringLiteral("Wrong"), 1, false, false);
  account(QStringLiteral("Right"), 1, false, false);
  // Changed only after account() has registered the user, so the server still expects the original
  // password and refuses this one.
  win().UserPassIn[0] = QStringLiteral("not the password");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Fncts::FracTexte(Localisation::Txt_Message_erreur_serveur_sur_cpte(), 1) + "Wrong" +
                             Fncts::FracTexte(Localisation::Txt_Message_erreur_serveur_sur_cpte(), 2));
    EXPECT_TRUE(r.explanation.startsWith(Localisation::Txt_Code_erreur() + "201 : ")) << r.explanation.toStdString();
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Continuer());
    EXPECT_EQ(r.cancelCaption, Localisation::Btn_Arreter());
  });
  ASSERT_TRUE(fetch(1));
  // Shows that the dialog really came up; otherwise the checks inside the callback would not have
  // run.
  EXPECT_EQ(dialogs.pending(), 0);
  // Going on: the next account is fetched.
  EXPECT_EQ(win().NbMessage, QList<int>({-1, 1}));
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(platform::testing::BeepCount(), 1);
}

TEST_F(DovecotFetch, AKilledServerInAnAutomaticRunBeepsWithoutADialog) {
  account(QStringLiteral("Gone"), 1, false, true);
  // The server itself is not stopped: the account is pointed at another port, where the connection
  // fails.
  win().PortIn[0] = kgtest::FreeLoopbackPort();
  ASSERT_TRUE(fetch(0, true));
  EXPECT_EQ(win().NbMessage, QList<int>({-1}));
  EXPECT_GE(platform::testing::BeepCount(), 1);
  EXPECT_FALSE(Fncts::ArretUrg);
}

}  // namespace

namespace {

// Counts the plays since the last ClearSoundPlays(), so the totals add up over several fetches.
int Plays(const QString& name) {
  int n = 0;
  for (const auto& p : platform::testing::SoundPlays()) n += p.name == name;
  return n;
}

// The automatic fetch's wrap-up: the badge and launcher count follow the total; with the
// "only new mail" option the chime rings once per fetch that brought more mail, and
// nothing rings after a fetch that brought none.
TEST_F(DovecotFetch, TheAutomaticWrapUpRingsOnlyForNewMail) {
  App& app = App::instance();
  app.DrBadgeIcon = true;
  app.QueSiNouvMess = true;
  account(QStringLiteral("First"), 2, false, true);
  platform::testing::ClearSoundPlays();

  ASSERT_TRUE(fetch(0, true));
  EXPECT_EQ(platform::testing::LauncherCount(), 2);
  EXPECT_EQ(Plays(QStringLiteral("Glass_t")), 1);

  // The same two messages are still on the server, so the total stays at 2 and the chime count
  // must stay at 1.
  ASSERT_TRUE(fetch(0, true));
  EXPECT_EQ(platform::testing::LauncherCount(), 2);
  EXPECT_EQ(Plays(QStringLiteral("Glass_t")), 1) << "no new mail, no chime";
  EXPECT_EQ(Plays(QStringLiteral("Bop")), 0) << "an automatic fetch stays quiet";

  // Mail arrives between two ticks (here on a second included account).
  account(QStringLiteral("Second"), 1, false, true);
  // The total rises from 2 to 3, which brings the second chime.
  ASSERT_TRUE(fetch(0, true));
  EXPECT_EQ(platform::testing::LauncherCount(), 3);
  EXPECT_EQ(Plays(QStringLiteral("Glass_t")), 2);
}

}  // namespace
