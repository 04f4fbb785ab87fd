// The real program's start with files at what their reads take: a word list of 8 M
// one-letter entries, one of 2 M distinct words, one of a single 15 MB entry, preferences
// of 100,000 account blocks, 1,000 accounts with set-aside lines at their cap, and 1,000
// accounts of one login with password lines of 2 M fields. For
// each: the time until the start's work is done (the program ready, or waiting on the box
// that says what it kept aside), the peak of its memory, and the time SIGTERM takes to end
// it when sent at moments across that start. Goals: 5 s, 500 MB, 1 s.
// Run: build/bench/program/bench_program_hostile_start

#include "bench/program/BenchProgram.h"
#include "bench/program/BenchWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kStartGoalMs = 5000;
constexpr double kMemoryGoalMb = 500;
constexpr double kQuitGoalMs = 1000;
constexpr qsizetype kReadLimit = 16 * 1024 * 1024;
const QByteArray kSeparator = "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";

struct Case {
  const char* what;
  QByteArray block;  // the block word list (none: the defaults)
  QByteArray prefs;  // extra lines of the preferences (none: one account)
};

QByteArray OneLetterWords() {
  QByteArray out;
  out.reserve(kReadLimit);
  while (out.size() + 2 <= kReadLimit) out += "a\n";
  return out;
}

QByteArray DistinctWords(int count) {
  QByteArray out;
  out.reserve(qsizetype(count) * 8);
  char word[8] = {};
  for (int i = 0; i < count; ++i) {
    int n = i;
    for (int k = 6; k >= 0; --k, n /= 26) word[k] = char('a' + n % 26);
    word[7] = '\n';
    out.append(word, 8);
  }
  return out;
}

QByteArray AccountBlocks(int count) {
  QByteArray out;
  for (int i = 0; i < count; ++i) out += "Nom Compte :@: A" + QByteArray::number(i) + "\n" + kSeparator;
  return out;
}

// 1,000 accounts of distinct logins, and set-aside lines of as many fields as they may
// hold (the places and 65,536 more), each a login of one of them.
QByteArray AccountsWithAsideLines() {
  QByteArray out, keys, passwords;
  for (int i = 0; i < 1000; ++i)
    out += "Nom Compte :@: A" + QByteArray::number(i) + "\nNom Util :@: u" + QByteArray::number(i) +
           "\nNom Serveur :@: pop.example.org\n" + kSeparator;
  const int fields = 2000 + 65536;
  for (int k = 0; k < fields; ++k) {
    if (k) keys += '\t', passwords += '\t';
    keys += "u" + QByteArray::number(k % 1000) + "\xc2\xa7pop.example.org";
    passwords += "x";
  }
  return "TousLesCptes ecartes :@: " + keys + "\nTousLesMdPs ecartes :@: " + passwords + "\n" + out;
}

// 1,000 accounts of one login, and password lines of 2 M fields of that login, none
// holding a password.
QByteArray OneLoginWithLongPasswordLines() {
  QByteArray out;
  for (int i = 0; i < 1000; ++i) out += "Nom Compte :@: A" + QByteArray::number(i) + "\nNom Util :@: u\nNom Serveur :@: p\n" + kSeparator;
  const int fields = 2000000;
  QByteArray keys, passwords(fields - 1, '\t');
  keys.reserve(qsizetype(fields) * 5);
  for (int k = 0; k < fields; ++k) keys += k ? "\tu\xc2\xa7p" : "u\xc2\xa7p";
  return "TousLesCptes :@: " + keys + "\nTousLesMdPs :@: " + passwords + "\n" + out;
}

// CPU time of the process in ms.
double Cpu(qint64 pid) { return kgbench::CpuMs(pid); }

long PeakKb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  const std::vector<Case> cases = {
      {"word list of 8 M one-letter entries", OneLetterWords(), {}},
      {"word list of 2 M distinct words", DistinctWords(2000000), {}},
      {"word list of one 15 MB entry", QByteArray(15000000, 'x') + '\n', {}},
      {"100,000 account blocks", {}, AccountBlocks(100000)},
      {"1,000 accounts with set-aside lines at the cap", {}, AccountsWithAsideLines()},
      {"1,000 accounts of one login, 2 M empty password fields", {}, OneLoginWithLongPasswordLines()},
  };
  bool met = true;
  for (const Case& c : cases) {
    QTemporaryDir home;
    const kgbench::ProgramEnvironment environment(home.path());
    // The Filtres tab in front: the lists are on screen.
    const QByteArray prefs = QByteArray(kgbench::kBarePrefs) + "Utiliser Trousseau d'acces :@: False\nTabPanel Mess-Filtr :@: 1\n" + c.prefs;
    const auto prepare = [&] {
      for (const QString& f : QDir(environment.folder).entryList(QDir::Files)) QFile::remove(environment.folder + "/" + f);
      kgbench::WriteFile(environment.prefs(), prefs);
      if (!c.block.isEmpty()) kgbench::WriteFile(environment.folder + "/Dico Block Word.txt", c.block);
    };

    // The start: until the program is ready, or has used no CPU for a second (a box waits
    // on the user); the time of its last work.
    prepare();
    QProcess p;
    p.setProcessEnvironment(environment.env);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    if (!p.waitForStarted(10000)) return 2;
    const qint64 pid = p.processId();
    double lastCpu = -1, lastWorkMs = 0, idleSince = 0;
    long peakKb = 0;
    kgbench::WaitFor(
        [&] {
          peakKb = std::max(peakKb, PeakKb(pid));
          const double cpu = Cpu(pid);
          const double now = double(clock.nsecsElapsed()) / 1e6;
          if (cpu != lastCpu) lastCpu = cpu, lastWorkMs = now, idleSince = now;
          return QFile::exists(environment.ready) || now - idleSince > 1000 || p.state() != QProcess::Running;
        },
        120000, 20);
    const bool ready = QFile::exists(environment.ready);
    const double startMs = ready ? lastWorkMs : lastWorkMs;
    ::kill(pid_t(pid), SIGTERM);
    p.waitForFinished(20000);

    // SIGTERM at moments across the start.
    double worstQuit = 0;
    for (const double share : {0.05, 0.2, 0.4, 0.6, 0.8, 1.0, 1.5}) {
      prepare();
      QProcess q;
      q.setProcessEnvironment(environment.env);
      q.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
      if (!q.waitForStarted(10000)) return 2;
      kgbench::WaitFor([] { return false; }, int(startMs * share), 5);
      QElapsedTimer sent;
      sent.start();
      ::kill(pid_t(q.processId()), SIGTERM);
      if (!kgbench::WaitFor([&] { return q.state() == QProcess::NotRunning; }, 30000, 1)) {
        q.kill();
        q.waitForFinished(5000);
      }
      worstQuit = std::max(worstQuit, double(sent.nsecsElapsed()) / 1e6);
    }
    const double peakMb = double(peakKb) / 1024;
    const bool ok = startMs <= kStartGoalMs && peakMb <= kMemoryGoalMb && worstQuit <= kQuitGoalMs;
    met = met && ok;
    std::printf("%-48s start %6.0f ms%s  peak %5.0f MB  SIGTERM worst %5.0f ms  %s\n", c.what, startMs,
                ready ? "" : " (a box waits)", peakMb, worstQuit, ok ? "" : "(goal missed)");
    std::fflush(stdout);
  }
  std::printf("goals: start <= %.0f ms, peak <= %.0f MB, SIGTERM <= %.0f ms\n", kStartGoalMs, kMemoryGoalMb, kQuitGoalMs);
  return met ? 0 : 1;
}
