// The real program keeps its settings, accounts and passwords across a restart: the file
// in its data folder, the passwords in the keychain of a private gnome-keyring.

#include "app/App.h"
#include "storage/Storage.h"
#include "tests/storage/SecretServiceSession.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

class ProgramPrefs : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    env = kgtest::ProgramEnvironment(home.path());  // holds the private bus
  }

  // Starts the program, lets it finish its start-up, and ends it as the desktop would. A
  // quit during start-up saves nothing, and the end of start-up shows nothing outside the
  // process: a run whose quit came too early (the file not written) is started again.
  void RunOnce() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const QByteArray before = Prefs();
      QProcess p;
      p.setProcessEnvironment(env);
      p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
      ASSERT_TRUE(p.waitForStarted(10000));
      ASSERT_TRUE(kgtest::WaitFor(
          [&] {
            return !QDir(home.path() + "/xdg_runtime_dir").entryList({"org.kestrelgate.Kestrelgate-*"}, QDir::System).isEmpty();
          },
          15000))
          << p.readAllStandardError().toStdString();
      kgtest::WaitFor([] { return false; }, 1500 * (attempt + 1));
      ::kill(pid_t(p.processId()), SIGTERM);
      ASSERT_TRUE(p.waitForFinished(15000));
      EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
      if (Prefs() != before) return;
    }
    FAIL() << "the program never finished its start-up";
  }

  // A preferences file with one account, as a previous run would have left it.
  void Prepare() {
    QDir().mkpath(QFileInfo(PrefsPath()).path());
    QFile::setPermissions(QFileInfo(PrefsPath()).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(PrefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Date Launch :@: 2025-01-01 10:00:00\nNom Compte :@: First\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n");
  }

  QString PrefsPath() const {
    return home.path() + "/xdg_data_home/org.kestrelgate.Kestrelgate Datas/" + Storage::kPrefsFileName;
  }
  QByteArray Prefs() const {
    QFile f(PrefsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  kgtest::SecretServiceSession session;
  QTemporaryDir home;
  QProcessEnvironment env;
  App app;
};

TEST_F(ProgramPrefs, SettingsAccountsAndPasswordsSurviveARestart) {
  Prepare();
  RunOnce();
  const QByteArray first = Prefs();
  ASSERT_TRUE(first.startsWith("Date Launch :@: "));
  EXPECT_TRUE(first.endsWith("@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n")) << "the account block";
  EXPECT_TRUE(first.contains("\nNom Compte :@: First\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(PrefsPath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(PrefsPath()).path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The user's settings and one account, as the preferences window would leave them,
  // and the account's passwords in the keychain item.
  const std::pair<QByteArray, QByteArray> changes[] = {
      {"Hist Max Taille", "350"}, {"Relever Auto", "True"}, {"Taille Texte Liste", "5"}, {"Delai Tempo", "12"}};
  QByteArray edited;
  for (QByteArray line : first.split('\n')) {
    if (line.isEmpty() || line.startsWith("Nom ") || line.startsWith("Adr Email")) continue;
    for (const auto& [key, value] : changes)
      if (line.startsWith(key + " :@: ")) line = key + " :@: " + value;
    edited += line + '\n';
  }
  const qsizetype block = edited.indexOf("Passe Crypt");
  edited.insert(block, "Nom Compte :@: Restart\nNom Util :@: ann\nNom Serveur :@: pop.example.org\n"
                       "Nom Smtp Util :@: ann\nNom Smtp Serveur :@: smtp.example.org\n");
  QFile f(PrefsPath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(edited);
  f.close();
  ASSERT_EQ(app.CreerAppKey(Storage::kKeychainService, "ann§pop.example.org\tann§smtp.example.org", "pop-pw\tsmtp-pw",
                            true),
            "≠");

  RunOnce();
  const QByteArray second = Prefs();
  for (const auto& [key, value] : changes) EXPECT_TRUE(second.contains("\n" + key + " :@: " + value + "\n")) << key.data();
  EXPECT_TRUE(second.contains("\nNom Compte :@: Restart\n"));
  EXPECT_EQ(second.count("Nom Compte :@: "), 1);
  EXPECT_FALSE(second.contains("pop-pw"));
  // The program read the passwords back and stored them again.
  EXPECT_EQ(app.LireAppKey(Storage::kKeychainService),
            "=ann§pop.example.org\tann§smtp.example.org\npop-pw\tsmtp-pw");
}

}  // namespace
