// The real program keeps its settings, accounts and passwords across a restart: the file
// in its data folder, the passwords in the keychain of a private gnome-keyring.

#include "app/App.h"
#include "common/Fncts.h"
#include "common/Settings.h"
#include "storage/Storage.h"
#include "tests/storage/SecretServiceSession.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The desktop's prompter as a user who walked away sees it: it takes the prompt and
// never answers.
class SilentPrompter : public QDBusVirtualObject {
public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    ++calls;
    if (message.type() == QDBusMessage::MethodCallMessage && message.member() == QLatin1String("BeginPrompting"))
      connection.send(message.createReply());
    return true;
  }
  int calls = 0;
};

class ProgramPrefs : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    env = kgtest::ProgramEnvironment(home.path());  // holds the private bus
  }

  // Starts the program, waits until it runs, and ends it as the desktop would.
  void RunOnce() { RunWith(env); }
  // Quits while start-up shows a dialog: the program runs, start-up never ends.
  void RunIntoADialog() { RunWith(env, RLIM_INFINITY, true); }

  // The same with another environment; limit (bytes) caps the size of the files the
  // program may write, as a full disk would.
  bool listening() const {
    return !QDir(home.path() + "/xdg_runtime_dir").entryList({"org.kestrelgate.Kestrelgate-*"}, QDir::System).isEmpty();
  }

  void RunWith(const QProcessEnvironment& environment, rlim_t limit = RLIM_INFINITY, bool waitForDialog = false) {
    // A first run stops in its walk-through (about window, preferences, warning) until the
    // user answers: start from the file such a run leaves instead.
    if (!waitForDialog && !QFile::exists(PrefsPath())) Prepare();
    QProcess p;
    QProcessEnvironment withReady = environment;
    const QString ready = home.path() + "/started";
    QFile::remove(ready);
    withReady.insert("KESTRELGATE_READY_FILE", ready);
    p.setProcessEnvironment(withReady);
    if (limit != RLIM_INFINITY) {
      p.setChildProcessModifier([limit] {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
      });
    }
    p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // A quit before start-up has finished saves nothing: the quit waits for its end,
    // unless a start-up dialog holds it.
    ASSERT_TRUE(kgtest::WaitFor([&] { return QFile::exists(ready) || (waitForDialog && listening()); }, 15000))
        << p.readAllStandardError().toStdString();
    // One SIGTERM, as the desktop sends: a report the quit meets must not hold it.
    ASSERT_TRUE(kgtest::TerminateOnce(p)) << "the program did not end on SIGTERM";
    errors = p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
  }
  // What the last run wrote to the developer log.
  QByteArray errors;

  // A preferences file with one account, as a previous run would have left it.
  void Prepare() {
    QDir().mkpath(QFileInfo(PrefsPath()).path());
    QFile::setPermissions(QFileInfo(PrefsPath()).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(PrefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Date Launch :@: 2025-01-01 10:00:00\nNom Compte :@: First\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n");
  }

  // The file of a first run with one account added, as the preferences window would
  // leave it; extra lines replace the lines of their keys or are added.
  QByteArray WithAccount(const QByteArray& first, const QList<std::pair<QByteArray, QByteArray>>& lines = {}) {
    QByteArray edited;
    QList<std::pair<QByteArray, QByteArray>> missing = lines;
    for (QByteArray line : first.split('\n')) {
      if (line.isEmpty() || line.startsWith("Nom ") || line.startsWith("Adr Email")) continue;
      for (qsizetype i = 0; i < missing.size(); ++i) {
        if (line.startsWith(missing[i].first + " :@: ")) {
          line = missing[i].first + " :@: " + missing[i].second;
          missing.removeAt(i);
          break;
        }
      }
      edited += line + '\n';
    }
    QByteArray added;
    for (const auto& [key, value] : missing) added += key + " :@: " + value + '\n';
    edited.insert(edited.indexOf("Passe Crypt"), "Nom Compte :@: Restart\nNom Util :@: ann\nNom Serveur :@: pop.example.org\n"
                                                 "Nom Smtp Util :@: ann\nNom Smtp Serveur :@: smtp.example.org\n");
    return added + edited;
  }
  void WritePrefs(const QByteArray& content) {
    QFile f(PrefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  QByteArray Line(const QByteArray& content, const QByteArray& key) const {
    for (const QByteArray& line : content.split('\n'))
      if (line.startsWith(key + " :@: ")) return line;
    return {};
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
  // The first run had no password to keep: it made no item.
  ASSERT_EQ(app.CreerAppKey(Storage::kKeychainService, "ann§pop.example.org\tann§smtp.example.org", "pop-pw\tsmtp-pw",
                            true),
            "+");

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

// The session windows shown, placed away from their defaults, the details option off:
// each quit writes them back as they were.
TEST_F(ProgramPrefs, TheSessionWindowsPlacesAndOptionSurviveRestarts) {
  Prepare();
  RunOnce();
  const std::pair<QByteArray, QByteArray> kept[] = {{"Aff Details", "True"},
                                                    {"Fenetre Details", "300,400,292,134"},
                                                    {"Fenetre Socket", "520,430,64,64"},
                                                    {"Pas Supp si ID diff", "False"}};
  WritePrefs(WithAccount(Prefs(), {std::begin(kept), std::end(kept)}));
  for (int run = 0; run < 2; ++run) {
    RunOnce();
    const QByteArray saved = Prefs();
    for (const auto& [key, value] : kept) EXPECT_EQ(Line(saved, key), key + " :@: " + value) << "run " << run;
  }
}

// One start in a session without a keychain must not cost the passwords kept in it.
TEST_F(ProgramPrefs, AStartWithoutKeychainLeavesThePasswordsInIt) {
  RunOnce();
  WritePrefs(WithAccount(Prefs()));
  const QString stored = "=ann§pop.example.org\tann§smtp.example.org\npop-pw\tsmtp-pw";
  ASSERT_EQ(app.CreerAppKey(Storage::kKeychainService, "ann§pop.example.org\tann§smtp.example.org", "pop-pw\tsmtp-pw",
                            true),
            "+");

  QProcessEnvironment noBus = env;
  noBus.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path() + "/no-bus-here");
  RunWith(noBus);
  EXPECT_TRUE(Line(Prefs(), "TousLesMdPs").isEmpty()) << "no password line stands for the unread ones";
  EXPECT_TRUE(Line(Prefs(), "TousLesCptes").isEmpty());
  EXPECT_EQ(app.LireAppKey(Storage::kKeychainService), stored);

  RunOnce();
  EXPECT_EQ(app.LireAppKey(Storage::kKeychainService), stored);
  EXPECT_TRUE(Prefs().contains("\nNom Compte :@: Restart\n"));
}

// A quit while a dialog of start-up is up saves nothing and ends the program.
TEST_F(ProgramPrefs, AQuitDuringAStartUpDialogSavesNothingAndEnds) {
  RunOnce();
  const QByteArray before = WithAccount(Prefs(), {{"Code Createur Clef", "1"}});
  WritePrefs(before);
  const QString stored = "=ann§pop.example.org\tann§smtp.example.org\npop-pw\tsmtp-pw";
  ASSERT_EQ(app.CreerAppKey(Storage::kKeychainService, "ann§pop.example.org\tann§smtp.example.org", "pop-pw\tsmtp-pw",
                            true),
            "+");
  for (int run = 1; run <= 2; ++run) {
    RunIntoADialog();
    EXPECT_FALSE(QFile::exists(home.path() + "/started")) << "start-up never finished";
    EXPECT_EQ(Prefs(), before) << "run " << run;
    EXPECT_EQ(app.LireAppKey(Storage::kKeychainService), stored) << "run " << run;
  }
}

// A full disk at a forced quit: the save fails, says so without holding the quit, and
// the file stays as it was.
TEST_F(ProgramPrefs, ASaveThatCannotBeWrittenWholeKeepsTheOldFile) {
  RunOnce();
  const QByteArray before = WithAccount(Prefs(), {{"Hist Max Taille", "350"}});
  WritePrefs(before);
  ASSERT_GT(before.size(), 1000);
  RunWith(env, 1000);
  EXPECT_EQ(Prefs(), before);
  // The quit came from SIGTERM: the failure went to the developer log, not to a box.
  EXPECT_TRUE(errors.contains("PrefsSauver")) << errors.toStdString();
  const QStringList left = QDir(QFileInfo(PrefsPath()).path()).entryList(QDir::Files);
  // The word lists and the history are small enough to be written; nothing else is left.
  const QStringList known{Storage::kPrefsFileName, "Dico Block Word.txt", "Dico LetPass Word.txt",
                          "Historic Removed Mess.txt"};
  for (const QString& name : left) EXPECT_TRUE(known.contains(name)) << "left behind: " << name.toStdString();
  RunOnce();
  EXPECT_TRUE(Prefs().contains("\nHist Max Taille :@: 350\n"));
  EXPECT_TRUE(Prefs().contains("\nNom Compte :@: Restart\n"));
}

// A full disk at the quit: a word list that cannot be written whole keeps its old file,
// so the next start still applies every word.
TEST_F(ProgramPrefs, AWordListThatCannotBeWrittenWholeKeepsItsOldFile) {
  RunOnce();
  const QString folder = QFileInfo(PrefsPath()).path();
  for (const char* name : {"Dico Block Word.txt", "Dico LetPass Word.txt"}) {
    SCOPED_TRACE(name);
    QByteArray words;
    for (int i = 0; i < 400; ++i) words += "listed word " + QByteArray::number(i) + '\n';
    kgtest::WriteFile(folder + "/" + name, words);
    ASSERT_LT(Prefs().size(), 3000);
    RunWith(env, 3000);
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), words);
    const QStringList known{Storage::kPrefsFileName, "Dico Block Word.txt", "Dico LetPass Word.txt",
                            "Historic Removed Mess.txt"};
    for (const QString& left : QDir(folder).entryList(QDir::Files))
      EXPECT_TRUE(known.contains(left)) << "left behind: " << left.toStdString();
  }
}

// The preferences and history files as links to files elsewhere: each run rewrites the
// files they lead to and keeps the links.
TEST_F(ProgramPrefs, ThePreferencesAndHistoryAreWrittenThroughLinks) {
  RunOnce();
  const QString folder = QFileInfo(PrefsPath()).path();
  const QString elsewhere = home.path() + "/synced";
  const QString prefsTarget = kgtest::WriteFile(elsewhere + "/prefs.txt", WithAccount(Prefs(), {{"Hist Max Taille", "50"}}));
  QByteArray history;
  for (int i = 0; i < 150; ++i) history += QByteArray(909, 'a' + i % 26) + '\n' + QByteArray(89, '*') + '\n';
  const QString historyTarget = kgtest::WriteFile(elsewhere + "/history.txt", history);
  const QString historyPath = folder + "/Historic Removed Mess.txt";
  QFile::remove(PrefsPath());
  QFile::remove(historyPath);
  ASSERT_TRUE(QFile::link(prefsTarget, PrefsPath()));
  ASSERT_TRUE(QFile::link(historyTarget, historyPath));

  RunOnce();
  EXPECT_EQ(QFileInfo(PrefsPath()).symLinkTarget(), prefsTarget);
  EXPECT_EQ(QFileInfo(historyPath).symLinkTarget(), historyTarget);
  QFile prefs(prefsTarget), trimmed(historyTarget);
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  ASSERT_TRUE(trimmed.open(QIODevice::ReadOnly));
  const QByteArray written = prefs.readAll();
  EXPECT_TRUE(written.startsWith("Date Launch :@: ")) << written.toStdString();
  EXPECT_TRUE(written.contains("\nHist Max Taille :@: 100\n")) << "rewritten: the smallest limit instead of 50";
  EXPECT_TRUE(written.contains("\nNom Compte :@: Restart\n"));
  // The history was cut to that limit (100 kB) at whole records.
  const QByteArray kept = trimmed.readAll();
  EXPECT_LE(kept.size(), 100'000);
  EXPECT_GT(kept.size(), 90'000);
  EXPECT_TRUE(history.endsWith(kept));
}

// A new user's desktop: no keyring yet, and its prompt to make one is never answered.
TEST_F(ProgramPrefs, TheQuitNeverWaitsOnTheKeyringPrompt) {
  ASSERT_TRUE(session.restartWithoutKeyring()) << session.error().toStdString();
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                      QStringLiteral("silent-prompter"));
  SilentPrompter prompter;
  ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/gnome/keyring/Prompter"), &prompter,
                                        QDBusConnection::SubPath));
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")));

  // No account password: nothing to keep, so the keychain is not even asked. The account
  // has no user name: a login the keychain should hold would be said missing at start.
  Prepare();
  WritePrefs("Date Launch :@: 2025-01-01 10:00:00\nNom Compte :@: First\nNom Util :@: \nNom Smtp Util :@: \n"
             "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n");
  RunOnce();
  EXPECT_EQ(prompter.calls, 0);
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));

  // Passwords to keep: the prompt comes up; the quit signal gives it up and the
  // passwords stay in the file.
  const QByteArray keys = "ann§pop.example.org\tann§smtp.example.org";
  const QByteArray passwords = (Fncts::CoDec("pop-pw", Settings::CoDecDefaultKey, true, 1) + "\t" +
                                Fncts::CoDec("smtp-pw", Settings::CoDecDefaultKey, true, 1))
                                   .toUtf8();
  WritePrefs(WithAccount(Prefs(), {{"TousLesCptes", keys}, {"TousLesMdPs", passwords}}));
  RunOnce();
  EXPECT_GT(prompter.calls, 0) << "the store asked for a new keyring";
  EXPECT_EQ(Line(Prefs(), "TousLesCptes"), "TousLesCptes :@: " + keys);
  EXPECT_EQ(Line(Prefs(), "TousLesMdPs"), "TousLesMdPs :@: " + passwords);
  bus.unregisterService(QStringLiteral("org.gnome.keyring.SystemPrompter"));
  QDBusConnection::disconnectFromBus(QStringLiteral("silent-prompter"));
}

}  // namespace
