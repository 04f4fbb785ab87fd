// The main thread's longest hold for each act a user takes on a read-only text area placed
// as the message text is, for texts of every shape, and the memory the text costs; then
// the main window's own act of selecting the row of a message with that text as its body,
// by a click and by the down arrow: once its text was shown and kept, the first time it is
// shown, and again once the texts of other messages shown since have taken its place.
// An act's hold is the longest of its own call and of every pass of the event loop after
// it, until the loop has been idle a while. A hold past a minute ends the run. A hold of
// 100 ms or more misses the goal: its cell is marked and the run exits with 1. Texts full
// of list words are shown coloured, in the area as the main window colours them and in
// the main window with those words added to the lists a new user starts with.
// Run: build/bench/mainwindow/bench_text_area [first shape] [last shape] [one act alone]

#include "app/App.h"
#include "app/MenuBar1.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "messages/ShownTexts.h"
#include "messages/WordMatcher.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/core/DesktopWindow.h"
#include "platform/mail/EmailMessage.h"
#include "platform/system/FolderItem.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TextShapes.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<qint64> beat{QDateTime::currentMSecsSinceEpoch()};
std::atomic<const char*> current{""};
std::atomic<const char*> currentAct{""};
void Beat() { beat = QDateTime::currentMSecsSinceEpoch(); }

double RssMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

using kgtest::Mixed;
using kgtest::Words;

struct Shape {
  const char* name;
  std::function<QString()> text;
  // Words that colour the text: block entries, pass entries.
  QStringList block = {};
  QStringList pass = {};
  // The text begins with a word of the lists.
  bool startsListed = true;
};

// About chars characters of banners, each word hit by "xxx" six times.
QString Banners(int chars) {
  const QString line = QStringLiteral("XXXXXXXX ").repeated(8) + QStringLiteral("\r\n");
  return line.repeated(chars / int(line.size()) + 1).left(chars);
}

// A line of a million characters, then 5 M of short lines.
QString LongLine() { return Words(1000000); }
QString LongLineFirst() { return LongLine() + u'\n' + kgtest::ShortLines(5000000); }

// The words added to the ends of the main window's lists, or taken off again.
void AddWords(WinMain& w, const Shape& s, bool add) {
  const auto apply = [&](platform::DesktopListBox* list, int& count, const QStringList& words) {
    for (const QString& word : words) {
      if (add) {
        list->AddRow(word);
      } else {
        list->RemoveRowAt(list->RowCount() - 1);
      }
    }
    count = list->RowCount();
  };
  apply(w.ListBoxMotsBloquer(), w.NbBloquer, s.block);
  apply(w.ListBoxMotsPasser(), w.NbPasser, s.pass);
}

// The widget that has the keys, and its vertical scroll bar.
QWidget* KeyTarget(platform::DesktopTextArea& area) {
  QWidget* w = area.widget();
  return w->focusProxy() ? w->focusProxy() : w;
}
QScrollBar* Bar(QWidget* target) {
  for (QScrollBar* b : target->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical) return b;
  return nullptr;
}
QWidget* Port(QWidget* target) {
  auto* area = qobject_cast<QAbstractScrollArea*>(target);
  return area ? area->viewport() : target;
}

// The longest hold of an act and of the passes after it, until the loop is idle.
qint64 Hold(const char* name, const std::function<void()>& act) {
  currentAct = name;
  Beat();
  QElapsedTimer clock;
  clock.start();
  act();
  qint64 longest = clock.elapsed();
  Beat();
  QElapsedTimer since;
  since.start();
  int quiet = 0;
  while (since.elapsed() < 60000 && (quiet < 50 || since.elapsed() < 150)) {
    QElapsedTimer pass;
    pass.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qint64 took = pass.elapsed();
    longest = std::max(longest, took);
    quiet = took < 1 ? quiet + 1 : 0;
    Beat();
  }
  return longest;
}

void Mouse(QWidget* port, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, port->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(port, &e);
}

constexpr qint64 kGoalMs = 100;

// The main window as the program has it after start-up, idle, with the word lists a new
// user starts with.
WinMain& MainWindow(const QString& dataFolder) {
  App::instance().CreerTabCodes();
  WinMain& w = WinMain::instance();
  // Only the acts are measured: the end of start-up (its dialogs) never runs here.
  w.TimerThr()->setRunMode(platform::Timer::RunModes::Off);
  w.CreerTabDecHor();
  w.NbLignChargees = 1000;
  w.UserCpte = QStringList{QStringLiteral("Home")};
  w.UserEmail = QStringList{QStringLiteral("claire@example.org")};
  w.NbMessage = QList<int>{0};
  Fncts::DossierPref = platform::FolderItem(dataFolder);
  w.DicosCharger();
  w.setBounds(0, 0, 800, 660);
  w.Show();
  Fncts::DrapMenu = true;
  return w;
}

// The list holds an ordinary message and one whose text is body, then other ordinary
// messages, as a fetch lists them: shown, each as it comes (a fetch shows the last one
// fetched), or only classed, as Check the List does (the text is shown first later).
void ListMessages(WinMain& w, const QString& body, bool shown, int others = 0) {
  auto* list = w.ListBoxMessages();
  list->RemoveAllRows();
  for (auto* a : {&w.EmailTHtml, &w.EmailPText, &w.EmailDestA, &w.EmailDestCC, &w.EmailAutresTextes,
                  &w.EmailAutresDest, &w.EmailTaille, &w.EmailPJ})
    a->clear();
  w.EmailNo.clear();
  w.EmailDate.clear();
  w.EmailAutresClasse.clear();
  const QByteArray head = "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nFrom: Ann <ann@example.com>\r\n"
                          "To: Claire <claire@example.org>\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n";
  QList<QByteArray> messages = {head + "Subject: hello\r\n\r\nAn ordinary message.\r\n",
                                head + "Subject: the text\r\n\r\n" + body.toUtf8()};
  for (int k = 0; k < others; ++k)
    messages << head + "Subject: another\r\n\r\nAnother ordinary message, number " + QByteArray::number(k) + ".\r\n";
  int no = 0;
  for (const QByteArray& raw : messages) {
    const platform::EmailMessage msg = platform::EmailMessage::Parse(raw);
    ++no;
    list->AddRow(QStringList{QString(), QString::number(no), QString::number(no), QStringLiteral("Home"),
                             platform::DecodeHeaderText(msg.FromAddress()), platform::DecodeHeaderText(msg.Subject()),
                             QString(), QString(), QString(), QStringLiteral("0"), QString(), QString(), QString()});
    const int row = list->LastAddedRowIndex();
    w.CreerTabEmail(msg, false);
    list->setCellTextAt(row, 6, w.Date_ft(w.EmailDate.last(), false, true));
    list->setCellTextAt(row, 7, w.EmailTaille.last());
    const QString cls = w.isSpam(row, shown, false, false) == 0 ? QStringLiteral("spam") : QStringLiteral("inco");
    list->setCellTextAt(row, 10, cls);
    list->setCellTextAt(row, 11, cls);
  }
  w.NbTousMess = no;
  w.NbMessage = QList<int>{no};
}

}  // namespace

int main(int argc, char** argv) {
  // The main window reads and makes its data folder: a home of its own, never the user's.
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  kgtest::UseHome(home.path());
  QApplication qt(argc, argv);
  App app;
  app.setMenuBar(&MenuBar1::instance());
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (QDateTime::currentMSecsSinceEpoch() - beat > 60000) {
        std::printf("%s, %s: the main thread held for more than 60 s: never returned\n", current.load(),
                    currentAct.load());
        std::fflush(stdout);
        std::_Exit(1);
      }
    }
  }).detach();

  const std::vector<Shape> shapes = {
      {"1,000,000 LF", [] { return QString(1000000, QChar(u'\n')) + "end"; }},
      {"1,000,000 CR", [] { return QString(1000000, QChar(u'\r')) + "end"; }},
      {"1,000,000 CR LF", [] { return QStringLiteral("\r\n").repeated(1000000) + "end"; }},
      {"1,000,000 U+2028", [] { return QString(1000000, QChar(0x2028)) + "end"; }},
      {"1,000,000 U+2029", [] { return QString(1000000, QChar(0x2029)) + "end"; }},
      {"1,000,000 VT", [] { return QString(1000000, QChar(0x0B)) + "end"; }},
      {"1,000,000 FF", [] { return QString(1000000, QChar(0x0C)) + "end"; }},
      {"1,000,000 NEL", [] { return QString(1000000, QChar(0x85)) + "end"; }},
      {"10 MB of short lines", [] { return kgtest::ShortLines(10000000); }},
      {"68 lines of 150 kB", [] { return kgtest::LongLines(68, 150000); }},
      {"one line of 20 MB", [] { return Words(20000000); }},
      {"mixed, 10 MB", [] { return Mixed(10000000); }},
      {"600 K of banners", [] { return Banners(600000); }, {"xxx"}},
      {"20 MB of banners", [] { return Banners(20000000); }, {"xxx"}},
      {"6 M of 'xy '", [] { return QStringLiteral("xy ").repeated(2000000); }, {"x", "y"}},
      // A line of the text made an entry, and the same line but its last character.
      {"6 M, a 1 M line listed", [] { return LongLineFirst(); }, {LongLine()}},
      {"6 M, 1 M nearly a line", [] { return LongLineFirst(); }, {LongLine().chopped(1) + u'#'}, {}, false},
  };
  const int first = argc > 1 ? std::atoi(argv[1]) : 0;
  const int last = argc > 2 ? std::atoi(argv[2]) : int(shapes.size()) - 1;
  // One act alone (after the text is shown), each in a process of its own: an act that
  // never returns then leaves the others measured.
  const int only = argc > 3 ? std::atoi(argv[3]) : -1;
  const char* const names[] = {"show",   "end",  "home",   "c-end", "pgdn",   "bar", "drag",
                               "ctrl-a", "ctrl-c", "menu", "resize", "size", "colour", "link",
                               "switch", "row",  "down", "row1",   "down1", "again"};
  constexpr int kActs = int(std::size(names));
  // The last five are the main window's: a click on the row and the down arrow onto it, with
  // the text kept from its last showing, then shown for the first time, and a click once the
  // messages shown since have taken its place among the kept texts.
  constexpr int kRowActs = 5;
  // More messages than the texts kept.
  constexpr int kOthers = 80;
  WinMain& main = MainWindow(home.path());
  QTreeView* rows = main.ListBoxMessages()->view();
  std::printf("%-22s", "shape (ms)");
  for (int a = 0; a < kActs - kRowActs; ++a) std::printf(" %6s", names[a]);
  std::printf(" | %7s %7s %7s %7s |", "MB text", "MB shown", "MB peak", "MB after");
  for (int a = kActs - kRowActs; a < kActs; ++a) std::printf(" %6s", names[a]);
  std::printf("\n(MB shown, peak and after: the process's memory beside the text the program holds; after: once a short\n"
              " text has taken its place. row, down: the main window selecting the row of a message of that text by a\n"
              " click and by the down arrow, its text kept from its last showing; row1, down1: the text's first showing;\n"
              " again: a click once %d other messages were shown since. * : %lld ms or more, the goal missed)\n",
              kOthers, kGoalMs);
  bool missed = false;
  for (int i = first; i <= last && i < int(shapes.size()); ++i) {
    const Shape& s = shapes[std::size_t(i)];
    current = s.name;
    QString text = s.text();
    const double textMb = double(text.size()) * 2 / (1024.0 * 1024.0);
    // What the area costs beside the text the program holds.
    const double base = RssMb();
    platform::DesktopWindow w("Bench");
    w.setBounds(0, 0, 800, 660);
    platform::DesktopTextArea area(&w, "Area");
    area.setBounds(22, 266, 756, 326);
    area.setLocks(true, true, true, true);
    area.setReadOnly(true);
    area.setFontSize(11);
    w.Show();
    QCoreApplication::processEvents();
    QWidget* target = KeyTarget(area);
    QWidget* port = Port(target);
    target->setFocus();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(target, k, m); };
    // Coloured as the main window colours a source form: the whole text is data.
    Messages::WordMatcher matcher;
    matcher.setWords(s.block, s.pass);
    const QList<QPair<int, int>> data = {{0, int(text.size())}};
    Messages::LongHits longHits;
    const auto show = [&] {
      area.setText(text);
      if (matcher.longest() == 0) return;
      longHits = Messages::LongHits::In(matcher, text, data);
      area.setRunSource([&](int start, int end) {
        std::vector<platform::DesktopTextArea::Run> out;
        for (const Messages::Mark& m : Messages::MarksIn(matcher, longHits, text, data, start, end))
          out.push_back({m.start, int(m.length), m.pass ? QColor(0, 0xC8, 0) : QColor(0xFF, 0, 0), true});
        return out;
      });
    };
    std::vector<qint64> held(kActs, -1);
    held[0] = Hold("show", show);
    const double shownMb = RssMb() - base;
    double peak = shownMb;
    bool copiedWhole = true;
    std::vector<platform::DesktopTextArea::Run> runs;
    for (int p = 0; p + 5 < text.size(); p += 1000) runs.push_back({p, 5, QColor(0xFF, 0, 0), true});
    for (int a = 1; a < kActs - kRowActs; ++a) {
      if (only >= 0 && a != only) continue;
      // What the act needs first (not measured).
      switch (a) {
        case 2: key(Qt::Key_End); break;
        case 3: case 4: case 5: case 6: key(Qt::Key_Home); break;
        case 8: key(Qt::Key_A, Qt::ControlModifier); break;
        case 10: case 11: case 13: key(Qt::Key_End); break;
        default: break;
      }
      Hold("settle", [] {});
      switch (a) {
        case 1: held[a] = Hold("End", [&] { key(Qt::Key_End); }); break;
        case 2: held[a] = Hold("Home", [&] { key(Qt::Key_Home); }); break;
        case 3: held[a] = Hold("Ctrl+End", [&] { key(Qt::Key_End, Qt::ControlModifier); }); break;
        case 4: held[a] = Hold("Page Down", [&] { key(Qt::Key_PageDown); }); break;
        case 5: {
          QScrollBar* bar = Bar(target);
          held[a] = Hold("the scroll bar", [&] {
            bar->setSliderDown(true);
            for (int k = 1; k <= 10; ++k) {
              bar->setSliderPosition(bar->maximum() / 10 * k);
              QCoreApplication::processEvents();
            }
            bar->setSliderDown(false);
          });
          break;
        }
        case 6: {
          // Pressed, held a second below the view (the view runs down), back up and let go.
          qint64 drag = Hold("a drag", [&] {
            Mouse(port, QEvent::MouseButtonPress, QPoint(30, 20), Qt::LeftButton);
            Mouse(port, QEvent::MouseMove, QPoint(60, port->height() + 60), Qt::LeftButton);
          });
          QElapsedTimer t;
          t.start();
          while (t.elapsed() < 1000) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            drag = std::max(drag, pass.elapsed());
            Beat();
          }
          held[a] = std::max(drag, Hold("a release", [&] {
                               Mouse(port, QEvent::MouseMove, QPoint(60, port->height() / 2), Qt::LeftButton);
                               Mouse(port, QEvent::MouseButtonRelease, QPoint(60, port->height() / 2), Qt::NoButton);
                             }));
          break;
        }
        case 7: held[a] = Hold("Ctrl+A", [&] { key(Qt::Key_A, Qt::ControlModifier); }); break;
        case 8:
          clipboard->clear();
          held[a] = Hold("Ctrl+C", [&] { key(Qt::Key_C, Qt::ControlModifier); });
          copiedWhole = clipboard->text() == text;
          break;
        case 9:
          held[a] = Hold("Select All, Copy", [&] {
            QMetaObject::invokeMethod(target, "selectAll");
            QMetaObject::invokeMethod(target, "copy");
          });
          break;
        case 10:
          held[a] = 0;
          for (const QSize size : {QSize(700, 600), QSize(900, 800), QSize(600, 500), QSize(1000, 700), QSize(800, 660)})
            held[a] = std::max(held[a], Hold("a resize", [&] { w.setBounds(0, 0, size.width(), size.height()); }));
          break;
        case 11:
          held[a] = Hold("a text size", [&] { area.setFontSize(14); });
          area.setFontSize(11);
          break;
        case 12: held[a] = Hold("colours", [&] { area.StyleRuns(runs); }); break;
        case 13: held[a] = Hold("a link", [&] { area.CharacterPosition(60, area.Height() - 20); }); break;
        case 14:
          held[a] = Hold("another text and back", [&] {
            area.setText(QStringLiteral("another message"));
            QCoreApplication::processEvents();
            show();
          });
          break;
        default: break;
      }
      peak = std::max(peak, RssMb() - base);
    }
    area.setText(QStringLiteral("another message"));
    Hold("settle", [] {});
    const double after = RssMb() - base;

    if (only < 0 || only >= kActs - kRowActs) {
      AddWords(main, s, true);
      const auto rowPoint = [&](int row) { return rows->visualRect(rows->model()->index(row, 4)).center(); };
      const auto click = [&](int row) { QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(row)); };
      for (int a = kActs - kRowActs; a < kActs; ++a) {
        if (only >= 0 && a != only) continue;
        const int kind = a - (kActs - kRowActs);  // 0, 1: kept; 2, 3: the first showing; 4: again
        const bool composes = kind >= 2;
        // Listed shown, the others are shown after the text.
        ListMessages(main, text, kind < 2 || kind == 4, kind == 4 ? kOthers : 0);
        // From the ordinary message, selected and shown, onto the row of the text.
        click(0);
        Hold("settle", [] {});
        rows->setFocus();
        const int composed = Messages::TextsComposed();
        held[a] = kind % 2 == 0 ? Hold("a click on the row", [&] { click(1); })
                                : Hold("the down arrow", [&] { QTest::keyClick(rows, Qt::Key_Down); });
        if (main.ListBoxMessages()->SelectedRowIndex() != 1 ||
            !QStringView(main.TxtAreaSource()->Text()).left(1000).contains(QLatin1String("the text")))
          std::printf("%s: %s did not show the message\n", s.name, names[a]);
        if (!s.block.isEmpty() && s.startsListed) {
          // The body begins with a word of the list.
          const qsizetype at = QStringView(main.TxtAreaSource()->Text()).left(5000).indexOf(QStringView(text).left(20));
          if (at < 0 || !main.TxtAreaSource()->StyleAt(int(at)).colour.isValid())
            std::printf("%s: %s did not colour the words\n", s.name, names[a]);
        }
        if ((Messages::TextsComposed() > composed) != composes)
          std::printf("%s: %s %s its text\n", s.name, names[a], composes ? "took the kept" : "composed");
      }
      ListMessages(main, QString(), true);
      main.TxtAreaSource()->setText(QString());
      AddWords(main, s, false);
      Hold("settle", [] {});
    }

    std::printf("%-22s", s.name);
    const auto cell = [&](int a) {
      const qint64 h = held[std::size_t(a)];
      if (h < 0) {
        std::printf(" %6s", "-");
        return;
      }
      const bool miss = h >= kGoalMs;
      missed = missed || miss;
      std::printf(miss ? " %5lld*" : " %6lld", h);
    };
    for (int a = 0; a < kActs - kRowActs; ++a) cell(a);
    std::printf(" | %7.1f %7.1f %7.1f %7.1f |", textMb, shownMb, peak, after);
    for (int a = kActs - kRowActs; a < kActs; ++a) cell(a);
    std::printf("%s\n", copiedWhole ? "" : "  (copy NOT whole)");
    std::fflush(stdout);
  }
  if (missed) std::printf("* the goal of under %lld ms missed\n", kGoalMs);
  std::fflush(stdout);
  std::_Exit(missed ? 1 : 0);
}
