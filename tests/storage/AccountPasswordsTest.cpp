// Packing the account passwords into two lines and finding them again by login.

#include "app/App.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using kgtest::AddAccount;
using kgtest::PassIn;
using kgtest::PassOut;

namespace {

class AccountPasswords : public kgtest::ProgramCase {
protected:
  void TwoAccounts() {
    AddAccount({"A", "ann", "pop.a.org", "pa-in", "ann", "smtp.a.org", "pa-out"});
    AddAccount({"B", "bob", "pop.b.org", "pb-in", "bob.out", "smtp.b.org", "pb-out"});
  }
  void ClearPasswords() {
    auto& t = Storage::Accounts();
    for (auto& p : t.UserPassIn) p.clear();
    for (auto& p : t.UserPassOut) p.clear();
  }
};

TEST_F(AccountPasswords, PacksLoginsAndPasswordsInAccountOrder) {
  TwoAccounts();
  EXPECT_EQ(app.AffectClefsCptes(false, {}, {}, false),
            "ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob.out§smtp.b.org\npa-in\tpa-out\tpb-in\tpb-out");

  const QString scrambled = app.AffectClefsCptes(false, {}, {}, true);
  const QString passwords = scrambled.section(QLatin1Char('\n'), 1);
  EXPECT_EQ(passwords.split(QLatin1Char('\t')).size(), 4);
  EXPECT_FALSE(passwords.contains(QStringLiteral("pa-in")));
  for (QChar c : passwords) EXPECT_TRUE(c == QLatin1Char('\t') || (c.unicode() > 32 && c.unicode() < 127)) << int(c.unicode());
}

TEST_F(AccountPasswords, EmptyAccountPacksToSeparatorsOnly) {
  AddAccount({});
  EXPECT_EQ(app.AffectClefsCptes(false, {}, {}, true), "§\t§\n\t");
}

TEST_F(AccountPasswords, RoundTripsUnderEachKeyAndAfterReordering) {
  for (const QString& launchPassword : {QString(), QStringLiteral("lançement")}) {
    SCOPED_TRACE(launchPassword.toStdString());
    kgtest::ClearAccounts();
    app.AppPassW = launchPassword;
    AddAccount({"A", "ann", "pop.a.org", "pässwörd", "ann", "smtp.a.org", "x y"});
    AddAccount({"B", "bob", "pop.b.org", "pb-in", "bob", "smtp.b.org", ""});
    for (bool scramble : {false, true}) {
      const QString packed = app.AffectClefsCptes(false, {}, {}, scramble);
      // The accounts come back in the other order: each still gets its own passwords.
      kgtest::ClearAccounts();
      AddAccount({"B", "bob", "pop.b.org", "", "bob", "smtp.b.org", "stale"});
      AddAccount({"A", "ann", "pop.a.org", "", "ann", "smtp.a.org", ""});
      app.AffectClefsCptes(true, packed.section(QLatin1Char('\n'), 0, 0), packed.section(QLatin1Char('\n'), 1, 1),
                           scramble);
      EXPECT_EQ(PassIn(0), "pb-in");
      EXPECT_EQ(PassOut(0), "") << "an empty field empties the password";
      EXPECT_EQ(PassIn(1), "pässwörd");
      EXPECT_EQ(PassOut(1), "x y");
      kgtest::ClearAccounts();
      AddAccount({"A", "ann", "pop.a.org", "pässwörd", "ann", "smtp.a.org", "x y"});
      AddAccount({"B", "bob", "pop.b.org", "pb-in", "bob", "smtp.b.org", ""});
    }
  }
}

// A TAB or a line end inside a value would shift every later field: account 2's server
// would receive account 1's SMTP password, and every line after it would change kind.
// Such a pair is written empty (it stores nothing); the others keep their places and
// kinds, plain or scrambled, whether the lines are read at their places or by login.
TEST_F(AccountPasswords, AValueHoldingATabOrALineEndIsLeftOutAndShiftsNothing) {
  const struct {
    const char* what;
    kgtest::AccountValues first;
    const char *in0, *out0;  // what account 1 gets back
  } cases[] = {
      {"TAB in a POP3 password", {"A", "ann", "pop.a.org", "ab\tcd", "ann", "smtp.a.org", "pa-out"}, "", "pa-out"},
      {"line feed in a POP3 password", {"A", "ann", "pop.a.org", "ab\ncd", "ann", "smtp.a.org", "pa-out"}, "", "pa-out"},
      {"CR in an SMTP password", {"A", "ann", "pop.a.org", "pa-in", "ann", "smtp.a.org", "ab\rcd"}, "pa-in", ""},
      {"TAB in a user name", {"A", "a\tnn", "pop.a.org", "pa-in", "ann", "smtp.a.org", "pa-out"}, "", "pa-out"},
  };
  for (const auto& c : cases) {
    for (bool scramble : {false, true}) {
      for (bool reordered : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (scramble ? ", scrambled" : ", plain") +
                     (reordered ? ", read with the accounts in the other order" : ""));
        kgtest::ClearAccounts();
        AddAccount(c.first);
        AddAccount({"B", "bob", "pop.b.org", "pb-in", "bob", "smtp.b.org", "pb-out"});
        const QString packed = app.AffectClefsCptes(false, {}, {}, scramble);
        ASSERT_EQ(packed.count(QLatin1Char('\n')), 1);
        const QString keys = packed.section(QLatin1Char('\n'), 0, 0), passwords = packed.section(QLatin1Char('\n'), 1, 1);
        EXPECT_EQ(keys.count(QLatin1Char('\t')), 3) << "four places";
        EXPECT_EQ(passwords.count(QLatin1Char('\t')), 3) << "four fields";
        if (reordered) {
          kgtest::ClearAccounts();
          AddAccount({"B", "bob", "pop.b.org", "", "bob", "smtp.b.org", ""});
          AddAccount({"A", "ann", "pop.a.org", "", "ann", "smtp.a.org", ""});
        } else {
          ClearPasswords();
        }
        app.AffectClefsCptes(true, keys, passwords, scramble);
        const int a = reordered ? 1 : 0, b = reordered ? 0 : 1;
        EXPECT_EQ(PassIn(b), "pb-in");
        EXPECT_EQ(PassOut(b), "pb-out");
        EXPECT_EQ(PassIn(a), c.in0);
        EXPECT_EQ(PassOut(a), c.out0);
      }
    }
  }
}

TEST_F(AccountPasswords, AnotherKeyGivesOtherPasswordsSilently) {
  TwoAccounts();
  app.AppPassW = QStringLiteral("first");
  const QString packed = app.AffectClefsCptes(false, {}, {}, true);
  app.AppPassW = QStringLiteral("second");
  ClearPasswords();
  app.AffectClefsCptes(true, packed.section('\n', 0, 0), packed.section('\n', 1, 1), true);
  EXPECT_NE(PassIn(0), "pa-in");
  EXPECT_NE(PassIn(0), "");
}

TEST_F(AccountPasswords, UnpackingFindsByLoginAndLeavesTheRest) {
  struct Case {
    const char* what;
    QString keys, passwords;
    QString in0, out0, in1, out1;
  } cases[] = {
      {"logins not in the text keep their passwords", "x§y\tz§w", "1\t2", "pa-in", "pa-out", "pb-in", "pb-out"},
      {"third login without password field is ignored", "z§w\tq§q\tbob§pop.b.org", "1\t2", "pa-in", "pa-out", "pb-in",
       "pb-out"},
      {"extra password fields are ignored", "bob§pop.b.org", "new\textra", "pa-in", "pa-out", "new", "pb-out"},
      {"empty logins change nothing", "", "1\t2", "pa-in", "pa-out", "pb-in", "pb-out"},
      {"empty passwords change nothing", "ann§pop.a.org", "", "pa-in", "pa-out", "pb-in", "pb-out"},
      {"lines written for other accounts: a login of one account takes its one line of its kind",
       "ann§smtp.a.org\tann§smtp.a.org\tann§pop.a.org", "s1\ts2\tp", "p", "s2", "pb-in", "pb-out"},
      {"lines written for other accounts: a line of the other kind goes to no place (a POP3 line is no sending one)",
       "bob.out§smtp.b.org\tx§y", "2\t1", "pa-in", "pa-out", "pb-in", "pb-out"},
      {"lines written for other accounts: nor the other way", "x§y\tbob§pop.b.org", "1\t2", "pa-in", "pa-out",
       "pb-in", "pb-out"},
      {"a place left free stands for any login", "\tann§smtp.a.org\t\tbob.out§smtp.b.org", "x\ts\ty\tt", "pa-in",
       "s", "pb-in", "t"},
      {"letter case of logins is ignored", "BOB§POP.B.ORG", "new", "pa-in", "pa-out", "new", "pb-out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kgtest::ClearAccounts();
    TwoAccounts();
    app.AffectClefsCptes(true, c.keys, c.passwords, false);
    EXPECT_EQ(PassIn(0), c.in0);
    EXPECT_EQ(PassOut(0), c.out0);
    EXPECT_EQ(PassIn(1), c.in1);
    EXPECT_EQ(PassOut(1), c.out1);
  }
}

// Equal logins (the same user at the same host) with passwords of their own: a sending
// login equal to the account's POP3 login, or to another account's. Each keeps its own
// through every save and read; only a login without a place of its own in the lines (an
// account added or moved since) takes the first equal login's password.
TEST_F(AccountPasswords, EachLoginKeepsThePasswordAtItsOwnPlace) {
  struct Case {
    const char* what;
    std::vector<kgtest::AccountValues> accounts;
  } cases[] = {
      {"sending login equal to the POP3 one", {{"A", "ann", "mail.x.org", "pop-pw", "ann", "mail.x.org", "smtp-pw"}}},
      {"the same, letter case aside", {{"A", "ann", "mail.x.org", "pop-pw", "ANN", "Mail.X.org", "smtp-pw"}}},
      {"two accounts with one POP3 login",
       {{"A", "ann", "pop.x.org", "one", "", "", ""}, {"B", "ann", "pop.x.org", "two", "", "", ""}}},
      {"a sending login equal to another account's POP3 login",
       {{"A", "ann", "pop.x.org", "a-pop", "bob", "smtp.x.org", "a-smtp"},
        {"B", "bob", "smtp.x.org", "b-pop", "ann", "pop.x.org", "b-smtp"}}},
      {"every login equal",
       {{"A", "ann", "x.org", "1", "ann", "x.org", "2"}, {"B", "ann", "x.org", "3", "ann", "x.org", "4"}}},
  };
  for (const Case& c : cases) {
    for (const QString& launchPassword : {QString(), QStringLiteral("clé")}) {
      for (bool scramble : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (scramble ? ", scrambled" : ", plain") +
                     (launchPassword.isEmpty() ? "" : ", launch password"));
        kgtest::ClearAccounts();
        app.AppPassW = launchPassword;
        for (const auto& a : c.accounts) AddAccount(a);
        // Two starts: what one reading gave is what the next save writes.
        for (int cycle = 0; cycle < 2; ++cycle) {
          const QString packed = app.AffectClefsCptes(false, {}, {}, scramble);
          ClearPasswords();
          app.AffectClefsCptes(true, packed.section('\n', 0, 0), packed.section('\n', 1, 1), scramble);
        }
        for (size_t i = 0; i < c.accounts.size(); ++i) {
          EXPECT_EQ(PassIn(int(i)), c.accounts[i].passIn) << i;
          EXPECT_EQ(PassOut(int(i)), c.accounts[i].passOut) << i;
        }
      }
    }
  }
}

TEST_F(AccountPasswords, ALoginWithoutAPlaceOfItsOwnTakesTheFirstEqualLogin) {
  AddAccount({"A", "ann", "x.org", "a-pop", "ann", "x.org", "a-smtp"});
  AddAccount({"B", "bob", "pop.b.org", "b-pop", "ann", "x.org", "b-smtp"});
  const QString packed = app.AffectClefsCptes(false, {}, {}, true);
  const QString keys = packed.section('\n', 0, 0), passwords = packed.section('\n', 1, 1);

  // An account added since the lines were written: its equal login's password of the same
  // kind serves it,
  // the others keep their own.
  AddAccount({"C", "ann", "x.org", "", "ann", "x.org", ""});
  ClearPasswords();
  app.AffectClefsCptes(true, keys, passwords, true);
  EXPECT_EQ(PassIn(0), "a-pop");
  EXPECT_EQ(PassOut(0), "a-smtp");
  EXPECT_EQ(PassOut(1), "b-smtp");
  EXPECT_EQ(PassIn(2), "a-pop");
  EXPECT_EQ(PassOut(2), "a-smtp");  // of its own kind: never an incoming password

  // The accounts in another order, C removed: stored lines that were not written again
  // (held back) move with their accounts, and each login keeps its own.
  kgtest::ClearAccounts();
  AddAccount({"B", "bob", "pop.b.org", "", "ann", "x.org", ""});
  AddAccount({"A", "ann", "x.org", "", "ann", "x.org", ""});
  const auto [movedKeys, movedPasswords] = Storage::MoveStoredPlaces(keys, passwords, {2, 3, 0, 1}, 6);
  app.AffectClefsCptes(true, movedKeys, movedPasswords, true);
  EXPECT_EQ(PassIn(0), "b-pop");
  EXPECT_EQ(PassOut(0), "b-smtp");
  EXPECT_EQ(PassIn(1), "a-pop");
  EXPECT_EQ(PassOut(1), "a-smtp");
}

// Lines written for the accounts in another order: a login that several accounts hold
// gives none of them a password (whose it is, the lines cannot tell), and each keeps its
// own; one that a single account holds is found.
TEST_F(AccountPasswords, ALoginSeveralAccountsHoldIsNotFoundByLogin) {
  AddAccount({"A", "ann", "x.org", "a-pop", "ann", "x.org", "a-smtp"});
  AddAccount({"B", "bob", "pop.b.org", "b-pop", "bob", "smtp.b.org", "b-smtp"});
  AddAccount({"C", "cid", "pop.c.org", "c-pop", "ann", "x.org", "c-smtp"});
  const QString packed = app.AffectClefsCptes(false, {}, {}, true);
  kgtest::ClearAccounts();
  AddAccount({"C", "cid", "pop.c.org", "", "ann", "x.org", "kept-c"});
  AddAccount({"A", "ann", "x.org", "kept-a", "ann", "x.org", ""});
  AddAccount({"B", "bob", "pop.b.org", "", "bob", "smtp.b.org", ""});
  app.AffectClefsCptes(true, packed.section('\n', 0, 0), packed.section('\n', 1, 1), true);
  EXPECT_EQ(PassIn(0), "c-pop");
  EXPECT_EQ(PassOut(0), "kept-c");
  EXPECT_EQ(PassIn(1), "kept-a");
  EXPECT_EQ(PassOut(1), "");
  EXPECT_EQ(PassIn(2), "b-pop");
  EXPECT_EQ(PassOut(2), "b-smtp");
}

// The edges of moving stored lines with the table (the Preferences tests cover the
// moves themselves): a new account or a changed login gets a free place (it stands for
// any login and holds nothing), places past the old table (logins no account had) stay
// after the new ones, and free places at the end are dropped.
TEST_F(AccountPasswords, StoredLinesMoveWithTheirPlaces) {
  struct Case {
    const char* what;
    QString keys, passwords;
    Storage::PlaceMoves from;
    qsizetype before;
    QString movedKeys, movedPasswords;
  } cases[] = {
      {"a sending login changed", "a\tb\tc\td", "1\t2\t3\t4", {0, 1, 2, -1}, 4, "a\tb\tc", "1\t2\t3"},
      {"a new account before the others", "a\tb", "1\t2", {-1, -1, 0, 1}, 2, "\t\ta\tb", "\t\t1\t2"},
      {"lines shorter than the table", "a\tb", "1\t2", {2, 3, 0, 1}, 4, "\t\ta\tb", "\t\t1\t2"},
      {"a login of no account stays past the table", "a\tb\tc\td\tgone", "1\t2\t3\t4\t5", {2, 3}, 4,
       "c\td\tgone", "3\t4\t5"},
      {"a login without its password field is left out", "a\tb\tc", "1\t2", {1, 0}, 2, "b\ta", "2\t1"},
      {"every place left free", "a\tb", "1\t2", {-1, -1}, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [keys, passwords] = Storage::MoveStoredPlaces(c.keys, c.passwords, c.from, c.before);
    EXPECT_EQ(keys, c.movedKeys);
    EXPECT_EQ(passwords, c.movedPasswords);
  }
}

TEST_F(AccountPasswords, UnequalArraysAreReportedOnceAndNothingIsReadPastTheEnd) {
  TwoAccounts();
  Storage::Accounts().UserPassOut.removeLast();
  Storage::Accounts().NbMessage.pop_back();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nAffectClefsCptes, there is not the same count of items "
                         "in each account parameters !");
  });
  const QString packed = app.AffectClefsCptes(false, {}, {}, false);
  EXPECT_EQ(packed, "ann§pop.a.org\tann§smtp.a.org\npa-in\tpa-out");
  EXPECT_EQ(dialogs.pending(), 0);
}

}  // namespace
