// The message list with a large mailbox: 10,000 rows of 13 columns added one by one (as
// a fetch adds them) with their row pictures, then sorted by a text column and by a
// numeric column through the window's own row comparison, in the shown main window.

#include "app/Resources.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"

#include <QApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kRows = 10000;

// The fixed seed makes repeated calls return the same rows, so the fill and both sorts work on
// equal data. The bounds 9, 5 and 3 below are the lengths of the three arrays and must change with
// them.
std::vector<QStringList> makeRows() {
  QRandomGenerator random(20250910);
  const char* senders[] = {"Alice <alice@example.org>", "Bob <bob@example.net>", "Offers <promo@example.com>",
                           "Newsletter <news@example.info>", "Carol <carol@example.org>"};
  const char* words[] = {"lunch", "meeting", "invoice", "WIN", "prize", "report", "holiday", "urgent", "notes"};
  const char* classes[] = {"spam", "inco", "connu"};
  std::vector<QStringList> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    const QString subject = QString("%1 %2 %3").arg(words[random.bounded(9)], words[random.bounded(9)]).arg(random.bounded(1000));
    const QString cls = classes[random.bounded(3)];
    // Column 5 is the subject and column 7 a size with its unit, the two that are sorted. In plain
    // text order "10 Ko" would come before "9 Ko".
    rows.push_back({"", QString::number(i + 1), QString::number(random.bounded(1, 500)), "Account " + QString::number(random.bounded(4)),
                    senders[random.bounded(5)], subject, QString("%1/09/25 10:%2").arg(random.bounded(1, 29), 2, 10, QChar('0')).arg(random.bounded(60), 2, 10, QChar('0')),
                    QString::number(random.bounded(1, 20000)) + " Ko", QString::number(random.bounded(4)),
                    QString::number(random.bounded(4)), cls, cls, ""});
  }
  return rows;
}

// Created and shown once, then kept until the process ends. The first call must come after main
// has made the QApplication, which widgets need.
WinMain& window() {
  static WinMain* w = [] {
    auto* made = new WinMain();
    made->Show();
    return made;
  }();
  return *w;
}

void fill(platform::DesktopListBox* list, const std::vector<QStringList>& rows) {
  const QPixmap dots[] = {PtitPointRouge(), PtitPointGris(), PtitPointVert()};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    list->AddRow(rows[i]);
    // Asks the list where the row went instead of assuming i, so the picture lands on the row just
    // added.
    list->setRowImageAt(list->LastAddedRowIndex(), dots[i % 3]);
  }
}

// Handles the events pending now and does not wait for later ones. Inside a timed stretch it
// charges the list's queued work to the act being measured.
void settle() { QCoreApplication::processEvents(); }

void BM_Fill10000Rows(benchmark::State& state) {
  platform::DesktopListBox* list = window().ListBoxMessages();
  const auto rows = makeRows();
  for (auto _ : state) {
    state.PauseTiming();
    list->RemoveAllRows();
    // Without this, work queued by the clearing would be counted in the fill.
    settle();
    state.ResumeTiming();
    fill(list, rows);
    settle();
  }
  state.counters["rows"] = double(list->RowCount());
}

void sortBy(benchmark::State& state, int column) {
  platform::DesktopListBox* list = window().ListBoxMessages();
  const auto rows = makeRows();
  // The window's own comparison, as after a fetch (the program idle).
  Fncts::DrapMenu = true;
  for (auto _ : state) {
    state.PauseTiming();
    list->RemoveAllRows();
    // Refilled untimed in every pass, so the sort starts from the original order and not from the
    // result of the pass before.
    fill(list, rows);
    // Row 5000 is selected, so the list is sorted with a selection in place.
    list->setSelectedRowIndex(kRows / 2);
    settle();
    state.ResumeTiming();
    list->setSortingColumn(column);
    list->Sort();
    settle();
  }
}

void BM_SortByText(benchmark::State& state) { sortBy(state, 5); }
void BM_SortByNumber(benchmark::State& state) { sortBy(state, 7); }

// Five passes are fixed, because the untimed clearing costs real time as well and automatic
// repetition could run long.
BENCHMARK(BM_Fill10000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortByNumber)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication, which picks its platform while being constructed. A value already in
  // the environment wins, so the run can also use a real display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
