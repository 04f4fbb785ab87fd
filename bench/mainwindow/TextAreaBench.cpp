// The longest hold of the main thread while a read-only text area, laid out as scrolled
// as the message text is, takes a long text to its end (End pressed once): for a million
// empty lines (a spam of bare CRs) and for 10 MB texts of long and of short lines. Also
// the hold of setting the text, and of Select All then Copy. A pass that never ends is
// reported after a minute and ends the run.
// Run: build/bench/mainwindow/bench_text_area [font size, 11 by default] [first shape, 0 to 2]

#include "platform/controls/DesktopTextArea.h"
#include "platform/core/DesktopWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct Shape {
  const char* name;
  QString text;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int fontSize = argc > 1 ? std::atoi(argv[1]) : 11;
  QString longLines, shortLines;
  {
    QString line;
    while (line.size() < 150000) line += QStringLiteral("word%1 ").arg(line.size() % 997);
    line += u'\n';
    longLines = line.repeated(68);
    while (shortLines.size() < 10'000'000) shortLines += QStringLiteral("some ordinary words on a line of mail text\n");
  }
  const Shape shapes[] = {{"1,000,000 empty lines", QString(1'000'000, u'\n') + QStringLiteral("end")},
                          {"10 MB, 68 lines of 150 kB", longLines},
                          {"10 MB of short lines", shortLines}};

  std::atomic<qint64> beat{QDateTime::currentMSecsSinceEpoch()};
  std::atomic<const char*> current{""};
  std::thread([&] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (QDateTime::currentMSecsSinceEpoch() - beat > 60000) {
        std::printf("%-28s the main thread held for more than 60 s: never returned\n", current.load());
        std::fflush(stdout);
        std::_Exit(1);
      }
    }
  }).detach();

  const int first = argc > 2 ? std::atoi(argv[2]) : 0;
  for (const Shape& s : shapes) {
    if (&s - shapes < first) continue;
    current = s.name;
    platform::DesktopWindow w("Bench");
    w.setBounds(0, 0, 800, 660);
    platform::DesktopTextArea area(&w, "Area");
    area.setBounds(22, 266, 756, 326);
    area.setReadOnly(true);
    area.setLaidOutAsScrolled(true);
    area.setFontSize(fontSize);
    w.Show();
    QCoreApplication::processEvents();
    beat = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer t;
    t.start();
    area.setText(s.text);
    const qint64 setting = t.elapsed();
    QTextEdit* e = area.textEdit();
    t.restart();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
    const qint64 copying = t.elapsed();
    const qsizetype copied = QGuiApplication::clipboard()->text().size();
    e->setTextCursor(QTextCursor(e->document()));
    QTest::keyClick(e, Qt::Key_End);
    qint64 longest = 0, passes = 0;
    QElapsedTimer all, pass;
    all.start();
    const auto whole = [&] { return e->document()->characterCount() - 1 >= s.text.size() - 1; };
    // Until it is whole, or has not grown for three seconds.
    int count = 0;
    QElapsedTimer still;
    still.start();
    while (!whole() && still.elapsed() < 3000) {
      pass.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      longest = std::max(longest, pass.elapsed());
      beat = QDateTime::currentMSecsSinceEpoch();
      ++passes;
      if (e->document()->characterCount() != count) {
        count = e->document()->characterCount();
        still.restart();
      }
    }
    std::printf("%-28s set %lld ms; Select All + Copy %lld ms (%lld of %lld characters); to the end: %s in %lld ms, "
                "longest pass %lld ms, %lld passes\n",
                s.name, setting, copying, qlonglong(copied), qlonglong(s.text.size()), whole() ? "whole" : "NOT whole",
                all.elapsed(), longest, passes);
    std::fflush(stdout);
  }
  std::_Exit(0);
}
