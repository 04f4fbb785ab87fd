// The program's keychain item through the application object, against gnome-keyring.

#include "app/App.h"
#include "platform/system/KeychainItem.h"
#include "platform/core/Testing.h"
#include "storage/Storage.h"
#include "tests/servers/KeyringPrompter.h"
#include "tests/storage/SecretServiceSession.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"
#include "texts/Localisation.h"

#include <QElapsedTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kService = Storage::kKeychainService;

TEST(AppKeychainNone, WithoutKeychainAllAnswerQuietly) {
  App app;
  platform::testing::ResetBeepCount();
  EXPECT_EQ(app.LireAppKey(kService), "#\n");
  EXPECT_EQ(app.CreerAppKey(kService, "l", "p", true), "#");
  EXPECT_EQ(app.EffAppKey(kService), "#");
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

class AppKeychain : public kgtest::ProgramCase {
protected:
  void SetUp() override {
    ProgramCase::SetUp();
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    platform::testing::ResetBeepCount();
    Storage::KeychainRunBegins();
  }
  // Another form of the item (an older version, a hand edit) replacing ours.
  static void StoreRaw(const QString& label, const QString& password) {
    platform::KeychainItem item;
    item.ServiceName = kService;
    QString old;
    item.FindPassword(old);
    item.Label = label;
    ASSERT_TRUE(item.AddPassword(password));
  }
  // The four calls a user's acts make to the keyring: the Preferences' look-up, the read
  // at the start, a save and an erase.
  struct KeyringRoads {
    std::function<QString()> lookUp, read, save, erase;
  };
  KeyringRoads Roads() {
    return {[this] {
              const QString none;
              return app.LireIntKey(QStringLiteral("ann"), none, QStringLiteral("localhost"), QStringLiteral("110"),
                                    none, none, none, none, none, none, none, none);
            },
            [this] { return app.LireAppKey(kService); },
            [this] { return app.CreerAppKey(kService, "new§login", "new-pw", true); },
            [this] { return app.EffAppKey(kService); }};
  }
  kgtest::SecretServiceSession session;
};

TEST_F(AppKeychain, RecordReadReplaceErase) {
  EXPECT_EQ(app.LireAppKey(kService), "#\n");
  EXPECT_EQ(app.EffAppKey(kService), "#");
  EXPECT_EQ(app.CreerAppKey(kService, "ann§pop.a.org\tann§smtp", "pw1\tpw2", true), "+");
  EXPECT_EQ(app.LireAppKey(kService), "=ann§pop.a.org\tann§smtp\npw1\tpw2");

  struct Step {
    const char* what;
    QString label, password;
    bool replace;
    const char* status;
  } steps[] = {
      {"same content", "ann§pop.a.org\tann§smtp", "pw1\tpw2", true, "="},
      {"label differing in letter case only", "ANN§POP.A.ORG\tann§smtp", "pw1\tpw2", true, "="},
      {"password differing in letter case is a change", "ann§pop.a.org\tann§smtp", "PW1\tpw2", false, "≈"},
      {"changed, replace on", "ann§pop.a.org\tann§smtp", "PW1\tpw2", true, "≠"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(app.CreerAppKey(kService, s.label, s.password, s.replace), QString::fromUtf8(s.status));
  }
  EXPECT_EQ(app.LireAppKey(kService), "=ann§pop.a.org\tann§smtp\nPW1\tpw2");

  EXPECT_EQ(app.EffAppKey(kService), "-");
  EXPECT_EQ(app.EffAppKey(kService), "#");
  EXPECT_EQ(app.LireAppKey(kService), "#\n");
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

TEST_F(AppKeychain, LabelsWithAndWithoutThePrefix) {
  // An empty label is the prefix alone.
  EXPECT_EQ(app.CreerAppKey(kService, "", "pw", true), "+");
  EXPECT_EQ(app.LireAppKey(kService), "=\npw");

  StoreRaw("KESTRELGATE\tbob§b", "pw");
  EXPECT_EQ(app.LireAppKey(kService), "=bob§b\npw") << "the prefix in other letter case is accepted";

  StoreRaw("x", "pw");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nLireAppKey, TampLabel should begin with "
                         "'Kestrelgate\t' !\n'x'");
  });
  EXPECT_EQ(app.LireAppKey(kService), "#x\npw");
  EXPECT_EQ(app.CreerAppKey(kService, "x", "pw", true), "=");
  EXPECT_EQ(app.CreerAppKey(kService, "y", "pw", true), "≠");
  EXPECT_EQ(app.LireAppKey(kService), "=y\npw") << "the next recording puts the prefix back";
}

// A collection left locked refuses the write: said in the user's words (the user's own
// cancel is no fault of the program), the old item kept.
TEST_F(AppKeychain, RefusedWriteIsReportedAndKeepsTheOldItem) {
  ASSERT_EQ(app.CreerAppKey(kService, "old§login", "old-pw", true), "+");
  ASSERT_TRUE(session.lockDefaultCollection());

  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_TrousseauVerrouille());
  });
  EXPECT_EQ(app.CreerAppKey(kService, "new§login", "new-pw", true), "#");
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_EQ(dialogs.pending(), 0);

  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  EXPECT_EQ(app.LireAppKey(kService), "=old§login\nold-pw");
}

// A locked item read is a refusal ("#" alone), which the start says in the user's words:
// no report of the program's own here.
TEST_F(AppKeychain, LockedItemIsARefusalWhenRead) {
  ASSERT_EQ(app.CreerAppKey(kService, "l", "p", true), "+");
  ASSERT_TRUE(session.lockDefaultCollection());
  kgtest::ScriptedDialogs dialogs;
  EXPECT_EQ(app.LireAppKey(kService), "#");
  EXPECT_TRUE(dialogs.seen().empty());
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// The keyring locked as the desktop holds it before the user unlocks it (its daemon read
// its files, locked): a read and a save each put up its prompt once, whatever the user
// answers. Typed into, the item reads as stored and the save replaces it; cancelled, or
// left up until the time limit, the item stays as it is, said in the user's words at a
// save (a prompt left up as still open), quietly at a read (the start says it), and the
// keyring lives on. The prompt left up reaches the limit once it is up, however slowly
// the keyring put it up; no other call is bounded by a time.
TEST_F(AppKeychain, TheLockedKeyringIsAskedOnceAtAReadAndAtASave) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  prompter.whenLeft = [] { platform::KeychainItem::ReachTheTimeLimitNow(); };
  const QByteArray keyringPassword = kgtest::SecretServiceSession::KeyringPassword();
  const struct {
    const char* what;
    bool save;
    Answer answer;
    const char* status;
  } cases[] = {
      {"read, unlocked", false, Answer::Type, "=old§login\nold-pw"},
      {"read, cancelled", false, Answer::Cancel, "#"},
      {"read, left up", false, Answer::Leave, "#"},
      {"save, unlocked", true, Answer::Type, "≠"},
      {"save, cancelled", true, Answer::Cancel, "#"},
      {"save, left up", true, Answer::Leave, "#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Storage::KeychainRunBegins();
    ASSERT_EQ(app.CreerAppKey(kService, "old§login", "old-pw", true), "+");
    session.stopKeyring();
    ASSERT_TRUE(session.startKeyring(false)) << session.error().toStdString();
    prompter.answerWith(c.answer, keyringPassword);
    platform::testing::ResetBeepCount();
    const int before = prompter.shown();
    const bool refusedSave = c.save && c.answer != Answer::Type;
    kgtest::ScriptedDialogs dialogs;
    if (refusedSave)
      dialogs.answer(1, [&](const platform::testing::DialogRequest& r) {
        EXPECT_EQ(r.message, c.answer == Answer::Leave ? Localisation::Txt_TrousseauVerrouilleSansReponse()
                                                       : Localisation::Txt_TrousseauVerrouille());
      });
    const QString status = c.save ? app.CreerAppKey(kService, "new§login", "new-pw", true) : app.LireAppKey(kService);
    EXPECT_EQ(status, QString::fromUtf8(c.status));
    EXPECT_EQ(prompter.shown() - before, 1) << "one prompt";
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(platform::testing::BeepCount(), refusedSave ? 1 : 0);

    // The prompt left up is the user's still: typed into now, it unlocks the keyring.
    prompter.answerWith(Answer::Type, keyringPassword);
    prompter.answerNow(Answer::Type, keyringPassword);
    ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompts did not end";
    // The next start.
    Storage::KeychainRunBegins();
    EXPECT_EQ(app.LireAppKey(kService), c.save && !refusedSave ? "=new§login\nnew-pw" : "=old§login\nold-pw");
    EXPECT_EQ(prompter.dismissed(), 0);
    EXPECT_TRUE(session.keyringRunning()) << "the keyring died";
    ASSERT_EQ(app.EffAppKey(kService), "-");
  }
}

// An unlock given up (its prompt left up to the time limit) counts as a refusal for the
// rest of the run, whichever call gave it up: every later call of the run answers as it
// did, saying the prompt is still open, without asking the keychain (a call would wait
// behind the prompt still up). The next start asks again.
TEST_F(AppKeychain, AnUnlockGivenUpIsARefusalForTheRestOfTheRun) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  prompter.whenLeft = [] { platform::KeychainItem::ReachTheTimeLimitNow(); };
  const auto [lookUp, read, save, erase] = Roads();
  const struct {
    const char* road;
    std::function<QString()> call;
    const char* status;
    bool said;  // the still-open box
  } roads[] = {{"look-up", lookUp, "#51", false},
               {"read", read, "#", false},
               {"save", save, "#", true},
               {"erase", erase, "#", true}};
  ASSERT_TRUE(session.storeNetworkPassword(QStringLiteral("ann"), QStringLiteral("localhost"), 110, "net-pw"));
  for (const auto& first : roads) {
    SCOPED_TRACE(first.road);
    Storage::KeychainRunBegins();
    ASSERT_EQ(app.CreerAppKey(kService, "old§login", "old-pw", true), "+");
    ASSERT_TRUE(session.lockDefaultCollection());
    prompter.answerWith(Answer::Leave);
    kgtest::KeyringCalls calls;
    ASSERT_TRUE(calls.ok()) << "no dbus-monitor";
    for (const auto& r : roads) {
      SCOPED_TRACE(r.road);
      platform::testing::ResetBeepCount();
      kgtest::ScriptedDialogs dialogs;
      if (r.said)
        dialogs.answer(1, [](const platform::testing::DialogRequest& d) {
          EXPECT_EQ(d.message, Localisation::Txt_TrousseauVerrouilleSansReponse());
        });
      EXPECT_EQ(r.call(), QString::fromUtf8(r.status));
      EXPECT_EQ(dialogs.pending(), 0);
      EXPECT_EQ(platform::testing::BeepCount(), r.said ? 1 : 0);
    }
    EXPECT_EQ(calls.count(QStringLiteral("Unlock")), 1) << "the keychain was asked again";

    prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    prompter.answerNow(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompt did not end";
    Storage::KeychainRunBegins();
    EXPECT_EQ(read(), "=old§login\nold-pw") << "the item changed";
    EXPECT_EQ(lookUp(), "=net-pw");
    EXPECT_EQ(prompter.dismissed(), 0);
    ASSERT_EQ(erase(), "-");
  }
}

// The keyring's daemon crashes (leaves the bus) or stops answering (SIGSTOP) while a call
// waits on it, its prompt up or before any: the call is given up (the crash at once, not
// at the two-minute limit) and said as a keyring that does not answer, never as a prompt
// still open. Nothing is written; once back, the keyring holds the item as it was.
TEST_F(AppKeychain, AKeyringThatLeavesOrStopsAnsweringIsSaidSo) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  const QString none;
  enum class Fault { KilledUnderThePrompt, StoppedUnderThePrompt, StoppedBeforeTheCall };
  enum class Road { Read, Save, LookUp };
  const struct {
    const char* what;
    Fault fault;
    Road road;
  } cases[] = {
      {"read, killed under the prompt", Fault::KilledUnderThePrompt, Road::Read},
      {"save, killed under the prompt", Fault::KilledUnderThePrompt, Road::Save},
      {"look-up, killed under the prompt", Fault::KilledUnderThePrompt, Road::LookUp},
      {"save, stopped under the prompt", Fault::StoppedUnderThePrompt, Road::Save},
      {"save, stopped before the call", Fault::StoppedBeforeTheCall, Road::Save},
  };
  ASSERT_TRUE(session.storeNetworkPassword(QStringLiteral("ann"), QStringLiteral("localhost"), 110, "net-pw"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Storage::KeychainRunBegins();
    ASSERT_EQ(app.CreerAppKey(kService, "old§login", "old-pw", true), "+");
    ASSERT_TRUE(session.lockDefaultCollection());
    prompter.answerWith(Answer::Leave);
    prompter.whenLeft = [&] {
      if (c.fault == Fault::KilledUnderThePrompt) {
        session.killKeyring();
      } else {
        session.holdAnswers();
        platform::KeychainItem::ReachTheTimeLimitNow();
      }
    };
    if (c.fault == Fault::StoppedBeforeTheCall) {
      ASSERT_TRUE(session.holdAnswers());
    }
    platform::testing::ResetBeepCount();
    kgtest::ScriptedDialogs dialogs;
    if (c.road == Road::Save)
      dialogs.answer(1, [](const platform::testing::DialogRequest& d) {
        EXPECT_EQ(d.message, Localisation::Txt_TrousseauMuet());
      });
    QElapsedTimer took;
    took.start();
    const QString status = c.road == Road::Read   ? app.LireAppKey(kService)
                           : c.road == Road::Save ? app.CreerAppKey(kService, "new§login", "new-pw", true)
                                                  : app.LireIntKey(QStringLiteral("ann"), none, QStringLiteral("localhost"),
                                                                   QStringLiteral("110"), none, none, none, none, none,
                                                                   none, none, none);
    // The default limit is two minutes.
    EXPECT_LT(took.elapsed(), 60000) << "the call waited for its limit";
    EXPECT_EQ(status, c.road == Road::LookUp ? "#52" : "#");
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(platform::testing::BeepCount(), c.road == Road::Save ? 1 : 0);

    if (c.fault == Fault::KilledUnderThePrompt) {
      prompter.dropPromptsOfCallersGone();
      ASSERT_TRUE(session.startKeyring()) << session.error().toStdString();
    } else {
      session.releaseAnswers();
      prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
      prompter.answerNow(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    }
    prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    Storage::KeychainRunBegins();
    EXPECT_EQ(app.LireAppKey(kService), "=old§login\nold-pw") << "the item changed";
    ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompts did not end";
    ASSERT_EQ(app.EffAppKey(kService), "-");
  }
}

// A keyring that stopped answering (its daemon stopped: SIGSTOP) is a refusal for the
// rest of the run, whether the run's first call found it out (stopped before the call) or
// a call waiting on its prompt did: once it answers again, every later call of the run
// answers as refused, said as a keyring that does not answer, without asking it. The next
// run asks again and finds the item as it was.
TEST_F(AppKeychain, AKeyringThatStoppedAnsweringIsARefusalForTheRestOfTheRun) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  const QByteArray keyringPassword = kgtest::SecretServiceSession::KeyringPassword();
  const auto [lookUp, read, save, erase] = Roads();
  const struct {
    const char* road;
    std::function<QString()> call;
    const char* status;
    bool said;  // in a box
  } roads[] = {{"read", read, "#", false},
               {"save", save, "#", true},
               {"erase", erase, "#", true},
               {"look-up", lookUp, "#52", false}};
  ASSERT_TRUE(session.storeNetworkPassword(QStringLiteral("ann"), QStringLiteral("localhost"), 110, "net-pw"));
  for (const bool underThePrompt : {false, true}) {
    SCOPED_TRACE(underThePrompt ? "stopped under the read's prompt" : "stopped before the run's first call");
    Storage::KeychainRunBegins();
    ASSERT_EQ(app.CreerAppKey(kService, "old§login", "old-pw", true), "+");
    Storage::KeychainRunBegins();
    if (underThePrompt) {
      ASSERT_TRUE(session.lockDefaultCollection());
      prompter.answerWith(Answer::Leave);
      prompter.whenLeft = [&] {
        session.holdAnswers();
        platform::KeychainItem::ReachTheTimeLimitNow();
      };
    } else {
      ASSERT_TRUE(session.holdAnswers());
    }
    EXPECT_EQ(read(), "#");
    prompter.whenLeft = nullptr;
    session.releaseAnswers();

    const int asked = platform::testing::KeychainCalls();
    for (const auto& r : roads) {
      SCOPED_TRACE(r.road);
      platform::testing::ResetBeepCount();
      kgtest::ScriptedDialogs dialogs;
      if (r.said)
        dialogs.answer(1, [](const platform::testing::DialogRequest& d) {
          EXPECT_EQ(d.message, Localisation::Txt_TrousseauMuet());
        });
      EXPECT_EQ(r.call(), QString::fromUtf8(r.status));
      EXPECT_EQ(dialogs.pending(), 0);
      EXPECT_EQ(platform::testing::BeepCount(), r.said ? 1 : 0);
    }
    EXPECT_EQ(platform::testing::KeychainCalls(), asked) << "the keyring was asked again";

    // The read's prompt is still the user's; typed into, it unlocks the keyring.
    prompter.answerWith(Answer::Type, keyringPassword);
    if (underThePrompt) {
      prompter.answerNow(Answer::Type, keyringPassword);
      ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompt did not end";
    }
    Storage::KeychainRunBegins();
    EXPECT_EQ(read(), "=old§login\nold-pw") << "the item changed";
    EXPECT_EQ(lookUp(), "=net-pw");
    EXPECT_EQ(prompter.dismissed(), 0);
    ASSERT_EQ(erase(), "-");
  }
}

}  // namespace
