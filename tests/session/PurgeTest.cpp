// Purges: only the spam rows that are still the listed messages are deleted, highest
// number first, and only deletions the server committed are recorded.

#include "tests/servers/DovecotServer.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

#include <optional>

namespace {

using kgtest::ScriptedPop3Server;
using Reply = ScriptedPop3Server::Reply;

class Purge : public SessionTest {
protected:
  // Fetches, then classes the given rows "spam" as the classification would.
  void fetchAndMark(const QList<int>& spamRows, bool automatic = true) {
    ASSERT_TRUE(fetch(1, automatic));
    WinMain& w = win();
    for (int r : spamRows) w.ListBoxMessages()->setCellTextAt(r, 10, QStringLiteral("spam"));
    w.NbSpam = int(spamRows.size());
  }
  bool purge(bool automatic = true) {
    win().BevBtnPurgAct(automatic);
    return kgtest::WaitFor([&] { return !win().BtnSupprMessOn && Fncts::DrapMenu; }, 30000);
  }
  static QList<QByteArray> Commands(const ScriptedPop3Server& s, const QByteArray& verb) {
    QList<QByteArray> out;
    for (const QByteArray& l : s.lines())
      if (l.startsWith(verb)) out << l;
    return out;
  }
  void serve(ScriptedPop3Server& s, int n) {
    for (int i = 1; i <= n; ++i)
      s.messages << Message("<s" + QByteArray::number(i) + "@kg.test>", "Subject " + QByteArray::number(i));
    ASSERT_TRUE(s.listen());
    addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  }
};

TEST_F(Purge, DeletesTheSpamRowsHighestFirstAndRecordsThem) {
  ScriptedPop3Server s;
  serve(s, 4);
  fetchAndMark({1, 3});
  ASSERT_TRUE(purge());
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 4", "DELE 2"}));
  EXPECT_EQ(s.committedDeletions(), QList<int>({4, 2}));
  const QString history = app().HistMessSupp;
  const QString stars(89, QLatin1Char('*'));
  EXPECT_EQ(history.count(stars), 2);
  EXPECT_LT(history.indexOf("Subject 2"), history.indexOf("Subject 4"));
  const QString expected = Localisation::Txt_Date() + win().Date_ft(win().EmailDate[1], true, true) + "\n" +
                           Localisation::StText_Exped() + "<s2@kg.test>\n" + Localisation::StText_Destinat() +
                           win().EmailDestA[1] + "\n" + Localisation::StText_Objet() + "Subject 2\n" +
                           Localisation::Txt_Taille() + win().EmailTaille[1] + Localisation::Txt_octets() + "\n" +
                           Localisation::Txt_PiecesJointes() + Localisation::Txt_Aucune() + "\n" +
                           win().EmailPText[1] + "\n" + stars + "\n";
  EXPECT_TRUE(history.startsWith(expected)) << history.toStdString();
  EXPECT_FALSE(win().SupprOn);
  EXPECT_GE(win().NbTsMessMem, 0);
}

TEST_F(Purge, ARefusedDeleLeavesNoRecordForIt) {
  ScriptedPop3Server s;
  serve(s, 4);
  fetchAndMark({1, 3});
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line == "DELE 2") return Reply::Send("-ERR locked\r\n");
    return std::nullopt;
  };
  ASSERT_TRUE(purge());
  EXPECT_EQ(s.committedDeletions(), QList<int>({4}));
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 1);
  EXPECT_TRUE(app().HistMessSupp.contains("Subject 4"));
}

TEST_F(Purge, AQuitWithoutOkRecordsNothing) {
  ScriptedPop3Server s;
  serve(s, 2);
  fetchAndMark({0});
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line == "QUIT") return Reply::SendAndClose("-ERR cannot commit\r\n");
    return std::nullopt;
  };
  ASSERT_TRUE(purge());
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 1"}));
  EXPECT_TRUE(app().HistMessSupp.isEmpty()) << app().HistMessSupp.toStdString();
}

struct ChangeCase {
  const char* name;
  std::function<void(QList<QByteArray>&)> change;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PurgeIdentity : public Purge, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PurgeIdentity, AMessageThatChangedOnTheServerIsNotDeleted) {
  ScriptedPop3Server s;
  serve(s, 3);
  fetchAndMark({1}, false);
  GetParam().change(s.messages);
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_Pas_bon_email_a_eff());
    EXPECT_EQ(r.explanation, Localisation::Txt_CpteActuel() + "Box");
  });
  ASSERT_TRUE(purge(false));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_TRUE(Commands(s, "DELE").isEmpty());
  EXPECT_TRUE(s.committedDeletions().isEmpty());
  EXPECT_TRUE(app().HistMessSupp.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PurgeIdentity,
    ::testing::Values(ChangeCase{"first_message_deleted_elsewhere", [](QList<QByteArray>& m) { m.removeFirst(); }},
                      ChangeCase{"same_sender_and_subject_other_message_id",
                                 [](QList<QByteArray>& m) { m[1].replace("Message-ID: <", "Message-ID: <other."); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Purge, DovecotLosesExactlyTheSpamMessages) {
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  QList<QByteArray> messages;
  for (int i = 1; i <= 3; ++i) messages << Message("<d" + QByteArray::number(i) + "@kg.test>", "Dove " + QByteArray::number(i));
  ASSERT_TRUE(server.addUser(QStringLiteral("dove"), QStringLiteral("s3cret"), messages));
  addAccount({.name = QStringLiteral("Dove"), .port = server.pop3Port(), .user = QStringLiteral("dove"), .include = true});
  fetchAndMark({0, 2});
  ASSERT_TRUE(purge());
  EXPECT_EQ(server.mailboxSize(QStringLiteral("dove")), 1);
  ASSERT_TRUE(fetch(1, true));
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(cell(0, 5), "Dove 2");
}

TEST_F(Purge, TheMailApplicationStartsAfterwardsWhenAsked) {
  ScriptedPop3Server s;
  serve(s, 2);
  const QString mailApp = kgtest::WriteFile(kgtest::TempHome() + "/apps/mailer", "#!/bin/true\n");
  QFile::setPermissions(mailApp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Kept as the colon display path the preferences hold.
  app().MailAppPath = Fncts::AbsPath_f(platform::FolderItem(mailApp), false);
  win().CheckBoxLappApPurge()->setValue(true);
  platform::testing::ClearOpenedUrls();
  fetchAndMark({0});
  ASSERT_TRUE(purge());
  EXPECT_EQ(platform::testing::OpenedUrls(), QStringList({QUrl::fromLocalFile(mailApp).toString()}));
  EXPECT_TRUE(win().CheckBoxLappApPurge()->Value());

  // Gone: said once, and the option is unticked.
  app().MailAppPath = Fncts::AbsPath_f(platform::FolderItem(kgtest::TempHome() + "/apps"), true) + "gone/mailer";
  fetchAndMark({0});
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_ImpoTrouvAppli());
  });
  ASSERT_TRUE(purge());
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_FALSE(win().CheckBoxLappApPurge()->Value());
}

}  // namespace
