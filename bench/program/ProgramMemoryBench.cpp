// The real program's memory once large messages are gone, and with a list full of word
// hits, against a loopback dovecot (pause slider at 0):
// 1. 100 messages of 1 MB, all spam, fetched and purged by the program itself: its resident
//    memory with the list full, once the purge has emptied it, and after the next
//    automatic fetch (a minute later) has listed one small message;
// 2. 120 messages of 600 K characters whose block word hits in every word ("xxx" against
//    "XXXXXXXX"), and the same messages with a block word that never hits: the memory
//    with the list full;
// 3. 60 messages of 1 MB, well formed and with a line of blanks above their Content fields:
//    the memory with the list full (goal: 1.2 times the well-formed at most).
// Run: build/bench/program/bench_program_memory

#include "bench/program/BenchProgram.h"
#include "bench/program/BenchWait.h"
#include "tests/e2e/ProgramPrefs.h"
#include "tests/servers/DovecotServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>

namespace {

constexpr int kLarge = 100;
constexpr int kHitTexts = 120;
constexpr int kReadings = 60;
// Resident memory the program may keep once the large messages are gone.
constexpr double kGoneGoalMb = 150;

bool waitFor(const std::function<bool()>& cond, int timeoutMs) { return kgbench::WaitFor(cond, timeoutMs, 20); }

QByteArray message(int i, const QByteArray& to, const QByteArray& subject, const QByteArray& body) {
  const QByteArray n = QByteArray::number(i);
  return "Message-ID: <" + n + "." + subject.left(5) + "@bench.test>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0100\r\n"
         "From: Sender " + n + " <sender" + n + "@bench.test>\r\nTo: " + to + "\r\nSubject: " + subject + " " + n +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
}

// About bytes of text in lines of ordinary words.
QByteArray wordLines(qsizetype bytes) {
  QByteArray out;
  while (out.size() < bytes) out += "some ordinary words on a line of mail text, line " + QByteArray::number(out.size()) + "\r\n";
  return out;
}

// About chars characters of banners, each word hit by "xxx" six times.
QByteArray banners(qsizetype chars) {
  const QByteArray line = QByteArray("XXXXXXXX ").repeated(8) + "\r\n";
  return line.repeated(int(chars / line.size()) + 1);
}

// Idle: less than 5 ms of CPU over half a second.
void Settle(const kgbench::Program& program) {
  const qint64 pid = program.p.processId();
  double last = kgbench::CpuMs(pid);
  for (int i = 0; i < 240; ++i) {
    waitFor([] { return false; }, 500);
    const double now = kgbench::CpuMs(pid);
    if (now - last < 5) return;
    last = now;
  }
}

double RssMb(const kgbench::Program& program) { return kgbench::RssKb(program.p.processId()) / 1024.0; }

// Sessions the server has seen end since from.
int logouts(const kgtest::DovecotServer& server, qsizetype from) { return int(server.log().mid(from).count("Logged out")); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  QTemporaryDir home;
  kgtest::DovecotServer server;
  if (!server.start()) {
    std::fprintf(stderr, "dovecot: %s\n", qPrintable(server.error()));
    return 2;
  }
  const kgbench::ProgramEnvironment environment(home.path());
  kgbench::Program program(environment);
  const QString blockList = environment.folder + QStringLiteral("/Dico Block Word.txt");

  if (!kgbench::WriteFile(program.prefs(), kgbench::kBarePrefs) || !program.start() || !program.stop(60000)) {
    std::fprintf(stderr, "the bare run failed\n");
    return 2;
  }
  const QByteArray base = kgbench::ReadFile(program.prefs());
  const auto prefsFor = [&](const QByteArray& user, bool purge) {
    kgtest::ProgramAccount account{"Bench", "user@bench.test", user, "bench-pw", server.pop3Port(), false};
    return kgtest::WithAccounts(base,
                                {{"Relever Auto", "True"}, {"Purger Auto", purge ? "True" : "False"},
                                 {"Delai Tempo", "1"}, {"Relever apres Purge", "False"},
                                 {"Launch App apres Purge", "False"}, {"Verifier Destinataires", "False"},
                                 {"Nbre Ligne a Charger", "20000"}, {"Auto Check Update", "False"},
                                 {"Utiliser Trousseau d'acces", "False"}},
                                {account});
  };

  // 1. The purge of 100 messages of 1 MB, then a fetch that lists one small one.
  QList<QByteArray> large;
  const QByteArray body = wordLines(1024 * 1024);
  for (int i = 1; i <= kLarge; ++i) large << message(i, "user@bench.test", "casino", body);
  if (!server.addUser(QStringLiteral("purge"), QStringLiteral("bench-pw"), large) ||
      !kgbench::WriteFile(program.prefs(), prefsFor("purge", true)) ||
      !kgbench::WriteFile(blockList, "casino\n"))
    return 2;
  qsizetype logStart = server.log().size();
  if (!program.start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 2;
  }
  const double started = RssMb(program);
  double listed = -1, purged = -1, oneListed = -1;
  if (waitFor([&] { return logouts(server, logStart) >= 1; }, 300000)) {
    // The purge begins at once after the fetch: the memory with the list full is read
    // just before it ends the first session's wrap-up.
    listed = RssMb(program);
    if (waitFor([&] { return logouts(server, logStart) >= 2 && server.mailboxSize(QStringLiteral("purge")) == 0; },
                300000)) {
      Settle(program);
      purged = RssMb(program);
      server.deliver(QStringLiteral("purge"), message(0, "user@bench.test", "hello", "A short message.\r\n"));
      if (waitFor([&] { return logouts(server, logStart) >= 3; }, 150000)) {
        Settle(program);
        oneListed = RssMb(program);
      }
    }
  }
  program.stop(60000);
  if (oneListed < 0) {
    std::fprintf(stderr, "the fetch, the purge or the fetch after it did not end\n%s\n",
                 qPrintable(server.log().mid(logStart)));
    return 2;
  }

  // 2. 120 texts of 600 K characters: hit everywhere, and never.
  const auto listedMessages = [&](const QByteArray& user, const QByteArray& word, const QList<QByteArray>& texts) -> double {
    if (!server.addUser(QString::fromLatin1(user), QStringLiteral("bench-pw"), texts) ||
        !kgbench::WriteFile(program.prefs(), prefsFor(user, false)) || !kgbench::WriteFile(blockList, word + "\n"))
      return -1;
    const qsizetype from = server.log().size();
    if (!program.start()) return -1;
    double rss = -1;
    if (waitFor([&] { return logouts(server, from) >= 1; }, 300000)) {
      Settle(program);
      rss = RssMb(program);
    }
    program.stop(60000);
    return rss;
  };
  const auto listedWith = [&](const QByteArray& user, const QByteArray& word) -> double {
    QList<QByteArray> texts;
    const QByteArray text = banners(600 * 1000);
    for (int i = 1; i <= kHitTexts; ++i) texts << message(i, "user@bench.test", "banners", text);
    return listedMessages(user, word, texts);
  };
  const double hits = listedWith("hits", "xxx");
  const double none = listedWith("none", "zzzqqq");
  if (hits < 0 || none < 0) {
    std::fprintf(stderr, "a fetch of the 600 K texts did not end\n");
    return 2;
  }

  // 3. 60 messages of 1 MB, well formed, and with a line of blanks above their Content
  // fields (a header read more than one way): the memory with the list full.
  QList<QByteArray> wellFormed, blanks;
  for (int i = 1; i <= kReadings; ++i) {
    wellFormed << message(i, "user@bench.test", "hello", body);
    blanks << QByteArray(wellFormed.last()).replace("MIME-Version: 1.0\r\n", "MIME-Version: 1.0\r\n  \r\n");
  }
  const double wellFormedMb = listedMessages("wellformed", "zzzqqq", wellFormed);
  const double blanksMb = listedMessages("blanks", "zzzqqq", blanks);
  if (wellFormedMb < 0 || blanksMb < 0) {
    std::fprintf(stderr, "a fetch of the 1 MB messages did not end\n");
    return 2;
  }

  std::printf("%d messages of %.1f MB, all spam, fetched and purged (resident memory):\n", kLarge,
              large.first().size() / 1e6);
  std::printf("  at start                       %6.0f MB\n", started);
  std::printf("  list full                      %6.0f MB\n", listed);
  std::printf("  purged, list empty             %6.0f MB (goal < %.0f MB)\n", purged, kGoneGoalMb);
  std::printf("  one small message listed       %6.0f MB (goal < %.0f MB)\n", oneListed, kGoneGoalMb);
  std::printf("%d messages of 600 K characters listed (resident memory):\n", kHitTexts);
  std::printf("  block word hitting every word  %6.0f MB\n", hits);
  std::printf("  block word never hitting       %6.0f MB\n", none);
  std::printf("%d messages of %.1f MB listed (resident memory):\n", kReadings, wellFormed.first().size() / 1e6);
  std::printf("  well formed                    %6.0f MB\n", wellFormedMb);
  std::printf("  a line of blanks above the Content fields %6.0f MB (goal <= %.0f MB, 1.2 times)\n", blanksMb,
              1.2 * wellFormedMb);
  return purged < kGoneGoalMb && oneListed < kGoneGoalMb && blanksMb <= 1.2 * wellFormedMb ? 0 : 1;
}
