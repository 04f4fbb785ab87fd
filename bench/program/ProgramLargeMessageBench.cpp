// The real program's fetch, at 1000 lines, of a 10 MB message (68 lines of 150 kB) between
// two small ones, and after them (its text then stays in view), from the scripted POP3
// server: the CPU time the program spends to list it (the fetch's CPU time less that of
// the same fetch with a small message in its place, each counted until the program is
// idle again), and the wall time from its TOP to the next. Goal: under 500 ms of CPU.
// Several runs, the medians printed.
// Run: build/bench/program/bench_program_large_message

#include "bench/program/BenchProgram.h"
#include "bench/program/BenchWait.h"
#include "tests/e2e/ProgramPrefs.h"
#include "tests/servers/ScriptedPop3Server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr double kGoalMs = 500;

bool waitFor(const std::function<bool()>& cond, int timeoutMs) { return kgbench::WaitFor(cond, timeoutMs, 20); }

QByteArray message(const QByteArray& id, const QByteArray& subject, const QByteArray& body) {
  return "Message-ID: <" + id + "@kg.test>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
         "From: Big <big@kg.test>\r\nTo: Ann <ann@kg.test>\r\nSubject: " + subject +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + body;
}

QByteArray largeBody() {
  QByteArray line;
  while (line.size() < 150'000) line += "word" + QByteArray::number(line.size() % 997) + ' ';
  return (line + "\r\n").repeated(68);
}

struct Run {
  double cpuMs = -1;
  double topToTopMs = -1;  // from TOP 2 to TOP 3, as the server saw them
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  QTemporaryDir home;
  kgbench::ProgramEnvironment program(home.path());
  kgtest::ScriptedPop3Server server;
  if (!server.listen()) {
    std::fprintf(stderr, "the POP3 server did not listen\n");
    return 2;
  }
  QProcess p;
  p.setProcessEnvironment(program.env);
  auto start = [&] {
    QFile::remove(program.ready);
    p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    return p.waitForStarted(10000) &&
           waitFor([&] { return QFile::exists(program.ready) || p.state() == QProcess::NotRunning; }, 60000) &&
           QFile::exists(program.ready);
  };
  auto stop = [&] {
    if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), SIGTERM);
    return waitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
  };

  // A first run from a bare file, for the full file the program writes.
  if (!kgbench::WriteFile(program.prefs(), kgbench::kBarePrefs) ||
      !start() || !stop()) {
    std::fprintf(stderr, "the bare run failed\n");
    return 2;
  }
  const QByteArray settings = kgbench::AutoFetchPrefs(kgbench::ReadFile(program.prefs()), server.port());

  // One fetch of the three messages: the program's CPU time from the end of its start-up
  // until it is idle after the session's end.
  auto fetch = [&](const QByteArray& body, bool last) -> Run {
    const QByteArray big = message("m2", "Second", body), small = message("m3", "Third", "Bye.\r\n");
    server.messages = {message("m1", "First", "Hello.\r\n"), last ? small : big, last ? big : small};
    const qsizetype from = server.lines().size();
    if (!kgbench::WriteFile(program.prefs(), settings) || !start()) return {};
    const qint64 pid = p.processId();
    const double cpuStart = kgbench::CpuMs(pid);
    const auto at = [&](const QByteArray& command) -> double {
      for (qsizetype i = from; i < server.lines().size(); ++i)
        if (server.lines()[i].startsWith(command)) return server.lineTimes()[i];
      return -1;
    };
    if (!waitFor([&] { return at("QUIT") >= 0 && server.openConnections() == 0; }, 300000)) {
      stop();
      return {};
    }
    // Idle: less than 5 ms of CPU over half a second.
    double lastCpu = kgbench::CpuMs(pid);
    for (int i = 0; i < 600; ++i) {
      waitFor([] { return false; }, 500);
      const double now = kgbench::CpuMs(pid);
      if (now - lastCpu < 5) break;
      lastCpu = now;
    }
    Run r;
    r.cpuMs = lastCpu - cpuStart;
    r.topToTopMs = at("TOP 3 ") >= 0 && at("TOP 2 ") >= 0 ? at("TOP 3 ") - at("TOP 2 ") : -1;
    if (last && at("TOP 3 ") < 0) r.cpuMs = -1;
    stop();
    return r;
  };

  std::vector<double> large, small, topToTop, lastLarge, lastSmall;
  for (int run = 1; run <= kRuns; ++run) {
    const Run withLarge = fetch(largeBody(), false);
    const Run withSmall = fetch("Middle.\r\n", false);
    const Run largeLast = fetch(largeBody(), true);
    const Run smallLast = fetch("Middle.\r\n", true);
    if (withLarge.cpuMs < 0 || withSmall.cpuMs < 0 || withLarge.topToTopMs < 0 || largeLast.cpuMs < 0 ||
        smallLast.cpuMs < 0) {
      std::fprintf(stderr, "run %d: a fetch did not end, or did not reach the third message\n", run);
      return 2;
    }
    std::printf("run %d: fetch CPU %.0f ms with the 10 MB message second, %.0f ms with a small one; TOP 2 to TOP 3 "
                "%.0f ms; %.0f ms with it last, %.0f ms with a small one\n",
                run, withLarge.cpuMs, withSmall.cpuMs, withLarge.topToTopMs, largeLast.cpuMs, smallLast.cpuMs);
    large.push_back(withLarge.cpuMs);
    small.push_back(withSmall.cpuMs);
    topToTop.push_back(withLarge.topToTopMs);
    lastLarge.push_back(largeLast.cpuMs);
    lastSmall.push_back(smallLast.cpuMs);
  }
  for (auto* v : {&large, &small, &topToTop, &lastLarge, &lastSmall}) std::sort(v->begin(), v->end());
  const double listing = large[kRuns / 2] - small[kRuns / 2];
  const double listedLast = lastLarge[kRuns / 2] - lastSmall[kRuns / 2];
  std::printf("message               68 lines of 150 kB (%.1f MB), 1000 lines asked\n", largeBody().size() / 1e6);
  std::printf("CPU to list it        %.0f ms between two small ones, %.0f ms listed last, its text left in view "
              "(medians of %d runs; goal < %.0f ms)\n",
              listing, listedLast, kRuns, kGoalMs);
  std::printf("TOP 2 to TOP 3        %.0f ms (median)\n", topToTop[kRuns / 2]);
  return std::max(listing, listedLast) < kGoalMs ? 0 : 1;
}
