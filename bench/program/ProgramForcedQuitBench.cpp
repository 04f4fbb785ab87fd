// The real program's forced quit during a fetch of huge messages (in turn one line of
// 2 MB and 2 MB of short lines): SIGTERM once the third message is asked, the first two
// being listed, then the time until the process has ended, as the desktop waits for it at
// logout. Goal: 2 s. Several runs, each printed, then the median and the worst.
// Run: build/bench/program/bench_program_forced_quit

#include "bench/program/BenchProgram.h"
#include "bench/program/BenchWait.h"
#include "tests/e2e/HugeMessages.h"
#include "tests/e2e/ProgramPrefs.h"
#include "tests/servers/ScriptedPop3Server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr double kGoalMs = 2000;

// A look every millisecond: the exit is timed to it.
bool waitFor(const std::function<bool()>& cond, int timeoutMs) { return kgbench::WaitFor(cond, timeoutMs, 1); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  QTemporaryDir home;
  kgtest::ScriptedPop3Server server;
  server.messages = kgtest::HugeMessages();
  if (!server.listen()) {
    std::fprintf(stderr, "the POP3 server did not listen\n");
    return 2;
  }

  const kgbench::ProgramEnvironment environment(home.path());
  const QProcessEnvironment& env = environment.env;
  const QString& ready = environment.ready;
  const QString prefs = environment.prefs();

  // Starts the program; false when its start-up does not finish.
  QProcess p;
  p.setProcessEnvironment(env);
  auto start = [&] {
    QFile::remove(ready);
    p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    return p.waitForStarted(10000) &&
           waitFor([&] { return QFile::exists(ready) || p.state() == QProcess::NotRunning; }, 60000) &&
           QFile::exists(ready);
  };
  // SIGTERM; the time in ms until the process has ended (-1: not within a minute).
  auto terminate = [&]() -> double {
    QElapsedTimer sent;
    sent.start();
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!waitFor([&] { return p.state() == QProcess::NotRunning; }, 60000)) {
      p.kill();
      p.waitForFinished(5000);
      return -1;
    }
    return double(sent.nsecsElapsed()) / 1e6;
  };

  // A first run from a bare file, for the full file the program writes.
  if (!kgbench::WriteFile(prefs, kgbench::kBarePrefs) ||
      !start() || terminate() < 0) {
    std::fprintf(stderr, "the bare run failed\n");
    return 2;
  }
  kgtest::ProgramAccount account{"Ann", "ann@kg.test", "ann", "ann-pw", server.port(), false};
  account.server = "127.0.0.1";
  const QByteArray settings = kgtest::WithAccounts(
      kgbench::ReadFile(prefs),
      {{"Relever Auto", "True"}, {"Purger Auto", "False"}, {"Verifier Destinataires", "False"},
       {"Nbre Ligne a Charger", "100000"}, {"Auto Check Update", "False"}, {"Utiliser Trousseau d'acces", "False"}},
      {account});

  std::vector<double> times;
  for (int run = 1; run <= kRuns; ++run) {
    if (!kgbench::WriteFile(prefs, settings) || !start()) {
      std::fprintf(stderr, "run %d: the program did not start\n", run);
      return 2;
    }
    const qsizetype from = server.lines().size();
    const auto asked = [&](const QByteArray& command) {
      const QList<QByteArray>& lines = server.lines();
      return std::any_of(lines.begin() + from, lines.end(), [&](const QByteArray& l) { return l.startsWith(command); });
    };
    if (!waitFor([&] { return asked("TOP 3 "); }, 120000) || asked("QUIT")) {
      std::fprintf(stderr, "run %d: the fetch did not reach the third message\n", run);
      terminate();
      return 2;
    }
    const double ms = terminate();
    if (ms < 0) {
      std::fprintf(stderr, "run %d: the program did not end within a minute of SIGTERM\n", run);
      return 2;
    }
    std::printf("run %d: SIGTERM to exit  %.0f ms (exit code %d)\n", run, ms, p.exitCode());
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double worst = times.back();
  std::printf("messages              %lld of 2 MB, asked whole\n", static_cast<long long>(server.messages.size()));
  std::printf("SIGTERM to exit       median %.0f ms, worst %.0f ms (goal <= %.0f ms)\n", median, worst, kGoalMs);
  return worst <= kGoalMs ? 0 : 1;
}
