// The real program's automatic fetch of 1,000 messages from a loopback dovecot, pause
// slider at 0. Measured from the end of start-up (the fetch has begun) to the server's
// logout: the wall time, the sum of the waits the fetch is meant to make over that span,
// their ratio, the CPU time the program used, and its memory once the list is full.
// Run: build/bench/program/bench_program_fetch

#include "bench/program/BenchProgram.h"
#include "bench/program/BenchWait.h"
#include "tests/e2e/ProgramPrefs.h"
#include "tests/servers/DovecotServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kMessages = 1000;

QByteArray makeMessage(int i) {
  const QByteArray n = QByteArray::number(i);
  QByteArray m = "Message-ID: <" + n + "@bench.test>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0100\r\n"
                 "From: =?UTF-8?Q?Exp=C3=A9diteur_" + n + "?= <sender" + n + "@bench.test>\r\n"
                 "To: user@bench.test\r\nSubject: =?UTF-8?B?TWVzc2FnZSBudW3DqXJv?= " + n + "\r\n"
                 "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
  for (int l = 0; l < 40; ++l) m += "Ligne " + QByteArray::number(l) + " du message, caf=C3=A9 cr=C3=A8me.\r\n";
  return m;
}

// A look every 20 ms keeps the bench's own work out of the program's figures.
bool waitFor(const std::function<bool()>& cond, int timeoutMs) { return kgbench::WaitFor(cond, timeoutMs, 20); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  QTemporaryDir home;
  kgtest::DovecotServer server;
  if (!server.start()) {
    std::fprintf(stderr, "dovecot: %s\n", qPrintable(server.error()));
    return 2;
  }
  QList<QByteArray> messages;
  for (int i = 1; i <= kMessages; ++i) messages << makeMessage(i);
  if (!server.addUser(QStringLiteral("bench"), QStringLiteral("bench-pw"), messages)) return 2;

  const kgbench::ProgramEnvironment environment(home.path());
  kgbench::Program program(environment);

  // A first run from a bare file, for the full file the program writes.
  if (!kgbench::WriteFile(program.prefs(), kgbench::kBarePrefs)) return 2;
  if (!program.start() || !program.stop()) {
    std::fprintf(stderr, "the bare run failed\n");
    return 2;
  }
  const QByteArray base = kgbench::ReadFile(program.prefs());
  kgtest::ProgramAccount account{"Bench", "user@bench.test", "bench", "bench-pw", server.pop3Port(), false};
  const QByteArray prefs = kgtest::WithAccounts(
      base,
      {{"Relever Auto", "True"}, {"Purger Auto", "False"}, {"Verifier Destinataires", "False"},
       {"Nbre Ligne a Charger", "20"}, {"Auto Check Update", "False"}, {"Utiliser Trousseau d'acces", "False"}},
      {account});
  if (!kgbench::WriteFile(program.prefs(), prefs)) return 2;

  const qsizetype logStart = server.log().size();
  if (!program.start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 2;
  }
  QElapsedTimer wall;
  wall.start();
  const qint64 pid = program.p.processId();
  const double cpuStart = kgbench::CpuMs(pid);
  const double mainStart = kgbench::CpuMs(pid, true);
  // Dovecot logs the session's end when the program's QUIT arrives.
  if (!waitFor([&] { return server.log().mid(logStart).contains("Logged out"); }, 300000)) {
    std::fprintf(stderr, "no logout within 300 s\n%s\n", qPrintable(server.log().mid(logStart)));
    program.stop();
    return 2;
  }
  const double wallMs = double(wall.elapsed());
  const double cpu = kgbench::CpuMs(pid) - cpuStart;
  const double mainCpu = kgbench::CpuMs(pid, true) - mainStart;
  // The list is full: what the program holds now, and what it costs while it waits for
  // the next automatic fetch.
  waitFor([] { return false; }, 1500);
  const long rss = kgbench::RssKb(pid);
  const double idleStart = kgbench::CpuMs(pid);
  QElapsedTimer idle;
  idle.start();
  waitFor([] { return false; }, 5000);
  const double idleCpu = kgbench::CpuMs(pid) - idleStart;
  const double idleMs = double(idle.elapsed());
  program.stop();

  // The sleeps of that span at pause 0: 60 ms before the first connection, 150 ms of
  // settling after the opening requests, 450 ms after the connection, 60 ms before the
  // first TOP, then 60 ms after each TOP.
  const double sleeps = 60 + 150 + 450 + 60 + 60.0 * kMessages;
  // The timers the worker waits on: the connection timer (10 ms) and the mailbox timer
  // (1 ms) of each request: account, details and connection window at the opening, the
  // count window after it, status line and numbers for each message, the status line
  // before QUIT.
  const double timers = 10 + 1.0 * (3 + 1 + 2 * kMessages + 1);
  const double waits = sleeps + timers;
  std::printf("messages              %d\n", kMessages);
  std::printf("wall time             %.0f ms\n", wallMs);
  std::printf("waits of the run      %.0f ms (sleeps %.0f ms, timers %.0f ms)\n", waits, sleeps, timers);
  std::printf("ratio                 %.3f (goal <= 1.03); %.3f to the sleeps alone\n", wallMs / waits,
              wallMs / sleeps);
  std::printf("CPU time              %.0f ms (%.2f %% of one core, %.2f ms a message)\n", cpu, 100.0 * cpu / wallMs,
              cpu / kMessages);
  std::printf("main thread           %.0f ms (%.2f ms a message)\n", mainCpu, mainCpu / kMessages);
  std::printf("CPU while waiting     %.0f ms over %.0f ms (%.2f %% of one core, goal < 1 %%)\n", idleCpu, idleMs,
              100.0 * idleCpu / idleMs);
  std::printf("memory after listing  %.1f MB resident (goal < 150 MB)\n", rss / 1024.0);
  const bool ok = wallMs / waits <= 1.03 && rss < 150 * 1024 && idleCpu < 0.01 * idleMs;
  return ok ? 0 : 1;
}
