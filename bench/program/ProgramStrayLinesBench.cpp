// The real program's fetch, at 1000 lines, of a message whose header alternates a field and
// a line that is no field, 200,000 times (about 2.8 MB, no empty line), between two small
// ones, from the scripted POP3 server: with a plain text declared, and with a base64 text
// declared; beside a header of its 200,000 fields alone. For each: the wall time from its
// TOP to the next, and how long a SIGTERM sent 1 s after its TOP takes to end the program.
// Goals: within 3 times the fields alone plus 2 s; SIGTERM answered within 2 s.
// Run: build/bench/program/bench_program_stray_lines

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

constexpr int kPairs = 200'000;
constexpr int kRuns = 3;

bool waitFor(const std::function<bool()>& cond, int timeoutMs) { return kgbench::WaitFor(cond, timeoutMs, 20); }

QByteArray message(const QByteArray& id, const QByteArray& content, const QByteArray& rest) {
  return "Message-ID: <" + id + "@kg.test>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
         "From: Big <big@kg.test>\r\nTo: Ann <ann@kg.test>\r\nSubject: " + id +
         "\r\nMIME-Version: 1.0\r\n" + content + rest;
}

enum Shape { FieldsAlone, Pairs, PairsBase64, ShapeCount };
const char* const kNames[] = {"200,000 fields alone", "200,000 field and stray-line pairs",
                              "200,000 pairs, base64 declared"};

QByteArray header(Shape shape) {
  QByteArray rest;
  rest.reserve(kPairs * 14);
  for (int i = 0; i < kPairs; ++i) {
    rest += "X-A: b\r\n";
    if (shape != FieldsAlone) rest += "cdef\r\n";
  }
  const QByteArray content = shape == PairsBase64
                                 ? "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n"
                                 : "Content-Type: text/plain; charset=utf-8\r\n";
  return message("m2", content, rest);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  QTemporaryDir home;
  kgbench::Program program{kgbench::ProgramEnvironment(home.path())};
  kgtest::ScriptedPop3Server server;
  if (!server.listen()) {
    std::fprintf(stderr, "the POP3 server did not listen\n");
    return 2;
  }
  QProcess& p = program.p;
  auto start = [&] { return program.start(); };
  auto stop = [&] { return program.stop(120000); };
  if (!kgbench::WriteFile(program.prefs(), kgbench::kBarePrefs) || !start() || !stop()) {
    std::fprintf(stderr, "the bare run failed\n");
    return 2;
  }
  const QByteArray settings = kgbench::AutoFetchPrefs(kgbench::ReadFile(program.prefs()), server.port());
  const QByteArray small = "Content-Type: text/plain\r\n\r\nHello.\r\n";

  // One fetch of the three messages; with `term`, a SIGTERM 1 s after the large one's TOP:
  // answers the time from that TOP to the next, or from the SIGTERM to the program's end.
  auto fetch = [&](Shape shape, bool term) -> double {
    server.messages = {message("m1", small, ""), header(shape), message("m3", small, "")};
    const qsizetype from = server.lines().size();
    if (!kgbench::WriteFile(program.prefs(), settings) || !start()) return -1;
    const auto at = [&](const QByteArray& command) -> double {
      for (qsizetype i = from; i < server.lines().size(); ++i)
        if (server.lines()[i].startsWith(command)) return server.lineTimes()[i];
      return -1;
    };
    if (term) {
      if (!waitFor([&] { return at("TOP 2 ") >= 0; }, 120000)) {
        stop();
        return -1;
      }
      waitFor([] { return false; }, 1000);
      QElapsedTimer t;
      t.start();
      ::kill(pid_t(p.processId()), SIGTERM);
      if (!waitFor([&] { return p.state() == QProcess::NotRunning; }, 120000)) return -1;
      return double(t.elapsed());
    }
    const bool ended = waitFor([&] { return at("QUIT") >= 0 && server.openConnections() == 0; }, 300000);
    const double topToTop = ended && at("TOP 3 ") >= 0 ? at("TOP 3 ") - at("TOP 2 ") : -1;
    stop();
    return topToTop;
  };

  double medians[ShapeCount][2];
  for (int s = 0; s < ShapeCount; ++s)
    for (const bool term : {false, true}) {
      std::vector<double> v;
      for (int run = 0; run < kRuns; ++run) {
        const double ms = fetch(Shape(s), term);
        if (ms < 0) {
          std::fprintf(stderr, "%s: a fetch did not end or the program did not stop\n", kNames[s]);
          return 2;
        }
        v.push_back(ms);
      }
      std::sort(v.begin(), v.end());
      medians[s][term] = v[kRuns / 2];
    }
  bool met = true;
  for (int s = 0; s < ShapeCount; ++s) {
    const double goal = 3 * medians[FieldsAlone][0] + 2000;
    const bool ok = medians[s][0] <= goal && medians[s][1] <= 2000;
    met = met && ok;
    std::printf("%-36s TOP to the next %6.0f ms (goal <= %.0f), SIGTERM 1 s after its TOP answered in %5.0f ms "
                "(goal <= 2000) %s\n",
                kNames[s], medians[s][0], goal, medians[s][1], ok ? "" : "MISSED");
  }
  std::printf("(medians of %d runs; %.1f MB header)\n", kRuns, header(Pairs).size() / 1e6);
  return met ? 0 : 1;
}
