// The message table: decoding of a 1,000-message fetch (the model's parse and the
// message-table routines, no server and no waits), the classification of a 100 KB
// message in display mode against growing word lists, and the showing of a 2 MB message.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "mainwindow/WinMain.h"
#include "platform/mail/EmailMessage.h"
#include "tests/support/ProgramHome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

std::vector<QByteArray> corpus() {
  std::vector<QByteArray> out;
  const QDir dir(QStringLiteral(KG_SOURCE_DIR "/tests/fixtures/messages"));
  for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::ReadOnly)) out.push_back(f.readAll());
  }
  return out;
}

WinMain& window() {
  static WinMain* w = [] {
    App::instance().CreerTabCodes();
    WinMain* made = &WinMain::instance();
    made->CreerTabDecHor();
    made->NbLignChargees = 20;
    return made;
  }();
  return *w;
}

void clearTable(WinMain& w) {
  w.EmailNo.clear();
  w.EmailTHtml.clear();
  w.EmailPText.clear();
  w.EmailDestA.clear();
  w.EmailDestCC.clear();
  w.EmailAutresTextes.clear();
  w.EmailAutresDest.clear();
  w.EmailAutresClasse.clear();
  w.EmailTaille.clear();
  w.EmailPJ.clear();
  w.EmailDate.clear();
}

void BM_Decode1000Messages(benchmark::State& state) {
  WinMain& w = window();
  const std::vector<QByteArray> messages = corpus();
  for (auto _ : state) {
    state.PauseTiming();
    clearTable(w);
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) {
      const platform::EmailMessage msg = platform::EmailMessage::Parse(messages[size_t(i) % messages.size()]);
      const QString from = platform::DecodeHeaderText(msg.FromAddress());
      const QString subject = platform::DecodeHeaderText(msg.Subject());
      w.CreerTabEmail(msg, false);
      benchmark::DoNotOptimize(w.Date_ft(w.EmailDate.last(), false, true));
      benchmark::DoNotOptimize(from.size() + subject.size());
    }
  }
  state.counters["rows/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

QString word(QRandomGenerator& r) {
  static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyzéèàç";
  QString w;
  const int n = 4 + int(r.bounded(8));
  for (int i = 0; i < n; ++i) w += QChar(letters[r.bounded(30)]);
  return w;
}

// The table holds one plain-text message with this body, listed as row 1.
void listOneMessage(WinMain& w, const QByteArray& body) {
  const QByteArray raw = "From: Sender <s@example.com>\r\nTo: claire@example.org\r\nSubject: Big\r\n"
                         "Content-Type: text/plain; charset=utf-8\r\n\r\n" + body;
  clearTable(w);
  auto* list = w.ListBoxMessages();
  list->RemoveAllRows();
  list->AddRow(QStringList{QString(), "1", "1", "Home", "Sender", "Big", QString(), QString(), QString(), "0", "inco", "inco", QString()});
  w.CreerTabEmail(platform::EmailMessage::Parse(raw), false);
}

// A 100 KB message of ordinary words; pass and block lists of state.range(0) words each,
// a few of which occur in it.
void BM_Classify100KB(benchmark::State& state) {
  WinMain& w = window();
  QRandomGenerator r(20260101);
  const int n = int(state.range(0));
  QStringList pass, block;
  for (int i = 0; i < n; ++i) {
    pass << word(r);
    block << word(r);
  }
  QByteArray body;
  while (body.size() < 100 * 1024) {
    for (int i = 0; i < 12; ++i) body += word(r).toUtf8() + ' ';
    if (r.bounded(50) == 0) body += block[r.bounded(n)].toUtf8() + ' ';
    body += "\r\n";
  }
  listOneMessage(w, body);
  auto* b = w.ListBoxMotsBloquer();
  auto* p = w.ListBoxMotsPasser();
  b->RemoveAllRows();
  p->RemoveAllRows();
  for (const QString& s : block) b->AddRow(s);
  for (const QString& s : pass) p->AddRow(s);
  w.NbBloquer = n;
  w.NbPasser = n;
  App::instance().MotsGras = true;
  w.isSpam(0, false, false, false);  // the lists' matcher is built once, as at the first message
  const bool display = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(w.isSpam(0, display, false, false));
}

// A fetched message of 2 MB shown in the message text (argument 0: one line, 1: short
// lines): the time the showing holds the main thread (goal: under 50 ms), and the longest
// pass of the event loop over the second after, while what the view needs goes in.
void BM_Show2MBMessage(benchmark::State& state) {
  WinMain& w = window();
  w.Show();
  // Only the message is measured: the end of start-up (its dialogs) never runs here.
  w.TimerThr()->setRunMode(platform::Timer::RunModes::Off);
  QByteArray body;
  if (state.range(0) == 0) {
    while (body.size() < 2 * 1024 * 1024) body += "word" + QByteArray::number(body.size() % 997) + ' ';
    body += "\r\n";
  } else {
    while (body.size() < 2 * 1024 * 1024) body += "some ordinary words on a line of mail text\r\n";
  }
  listOneMessage(w, body);
  double longestPass = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.isSpam(0, true, false, false));
    state.PauseTiming();
    QElapsedTimer all;
    all.start();
    while (all.elapsed() < 1000) {
      QElapsedTimer pass;
      pass.start();
      QCoreApplication::processEvents();
      longestPass = std::max(longestPass, double(pass.nsecsElapsed()) / 1e6);
    }
    w.TxtAreaSource()->setText(QString());
    state.ResumeTiming();
  }
  state.counters["longest pass ms"] = longestPass;
}

// A fetched message of 10 MB (68 lines of 150 kB, read whole at 1000 lines) listed as a
// fetch lists it: parsed from the reply, decoded into the message table, classified and
// shown, then what the showing puts in from the event loop over a second. The CPU time of
// each step on this thread (the whole: goal under 500 ms).
void BM_List10MBMessage(benchmark::State& state) {
  WinMain& w = window();
  w.Show();
  w.TimerThr()->setRunMode(platform::Timer::RunModes::Off);
  QByteArray line;
  while (line.size() < 150'000) line += "word" + QByteArray::number(line.size() % 997) + ' ';
  const QByteArray raw = "Message-ID: <big@kg.test>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
                         "From: Big <big@kg.test>\r\nTo: Ann <ann@kg.test>\r\nSubject: Big\r\n"
                         "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + (line + "\r\n").repeated(68);
  const auto cpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  double parse = 0, table = 0, show = 0, pieces = 0;
  for (auto _ : state) {
    clearTable(w);
    auto* list = w.ListBoxMessages();
    list->RemoveAllRows();
    double t0 = cpuMs();
    const platform::EmailMessage msg = platform::EmailMessage::Parse(raw);
    double t1 = cpuMs();
    list->AddRow(QStringList{QString(), "1", "1", "Home", "Big", "Big", QString(), QString(), QString(), "0", QString(),
                             QString(), QString()});
    w.CreerTabEmail(msg, false);
    double t2 = cpuMs();
    benchmark::DoNotOptimize(w.isSpam(0, true, false, false));
    double t3 = cpuMs();
    // What the showing puts in from the event loop afterwards, over a second.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    double t4 = cpuMs();
    parse += t1 - t0;
    table += t2 - t1;
    show += t3 - t2;
    pieces += t4 - t3;
    state.PauseTiming();
    w.TxtAreaSource()->setText(QString());
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["parse ms"] = parse / n;
  state.counters["table ms"] = table / n;
  state.counters["show ms"] = show / n;
  state.counters["after ms"] = pieces / n;
  state.counters["CPU ms"] = (parse + table + show + pieces) / n;
}

// A 10 MB text under a well-formed header (0), a wrapped X-Mailer (1) and two stray lines
// (2): the CPU time of the parse and the table, and the text the table holds (MB). A
// malformed header's twin should cost at most 1.2 times the well-formed one.
void BM_MalformedHeader10MB(benchmark::State& state) {
  WinMain& w = window();
  QByteArray line;
  while (line.size() < 150'000) line += "word" + QByteArray::number(line.size() % 997) + ' ';
  const QByteArray head = "Message-ID: <big@kg.test>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
                          "From: Big <big@kg.test>\r\nTo: Ann <ann@kg.test>\r\nSubject: Big\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n";
  const QByteArray shapes[] = {"X-Mailer: Club Mailer\r\n", "X-Mailer: Club Mailer\r\nversion 2.1\r\nX-Campaign: c\r\n",
                               "X-Mailer: Club Mailer\r\nversion 2.1\r\nX-Note: n\r\nat the club\r\nX-Last: z\r\n"};
  const QByteArray raw = head + shapes[state.range(0)] + "\r\n" + (line + "\r\n").repeated(68);
  const auto cpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  double cpu = 0, held = 0;
  for (auto _ : state) {
    clearTable(w);
    const double t0 = cpuMs();
    const platform::EmailMessage msg = platform::EmailMessage::Parse(raw);
    w.CreerTabEmail(msg, false);
    cpu += cpuMs() - t0;
    qint64 chars = 0;
    for (const QStringList* texts : {&w.EmailTHtml, &w.EmailPText, &w.EmailAutresTextes})
      for (const QString& t : *texts) chars += t.size();
    held = double(chars) * 2 / (1 << 20);
  }
  state.counters["CPU ms"] = cpu / double(state.iterations());
  state.counters["held MB"] = held;
}

BENCHMARK(BM_Decode1000Messages)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MalformedHeader10MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_List10MBMessage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Show2MBMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
// Second argument: 1 display mode with colouring (the goal: under 5 ms at 1,000 words),
// 0 the classification alone.
BENCHMARK(BM_Classify100KB)
    ->Args({1000, 0})
    ->Args({250, 1})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The window reads and makes its data folder: a home of its own, never the user's.
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  kgtest::UseHome(home.path());
  QApplication qt(argc, argv);
  App app;
  app.setMenuBar(&MenuBar1::instance());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
namespace {
void BM_SetText100KB(benchmark::State& state) {
  WinMain& w = window();
  QString text;
  while (text.size() < 100 * 1024) text += QStringLiteral("some ordinary words on a line of mail text\n");
  for (auto _ : state) w.TxtAreaSource()->setText(text);
}
BENCHMARK(BM_SetText100KB)->Unit(benchmark::kMillisecond);
}  // namespace
