// The dot each row of the message list shows on screen is the class the purge acts on.
// Cut reads of letters with 1 MB attachments, clean ones right after spam and the reverse,
// fetched into a 700 by 619 window that scrolls to each new row; then Check the List, the
// arrow keys, a word-list edit, sorting, a resize and a tab switch: after each, every row's
// dot is read back from the screen (the list scrolled through) and compared with the class
// the purge reads, and the purge deletes exactly the rows shown red.

#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/ScreenPixels.h"

#include <QHeaderView>
#include <QMap>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

using kgtest::ScriptedPop3Server;

constexpr int kColNo = 1, kColId = 2, kColClasse = 10;

// 1 MB of data as a base64 part's lines.
const QByteArray& AttachmentLines() {
  static const QByteArray lines = [] {
    QByteArray data(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) data[i] = char((i * 7919 + i / 251) % 256);
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    return out;
  }();
  return lines;
}

// A letter with its text and a 1 MB attachment: a read of 200 lines cuts it.
QByteArray WithAttachment(int n, const QByteArray& from, const QByteArray& subject, const QByteArray& file) {
  return "From: " + from + "\r\nTo: me@kg.test\r\nSubject: " + subject +
         "\r\nDate: Mon, 7 Apr 2025 10:00:00 +0000\r\nMessage-ID: <dots" + QByteArray::number(n) +
         "@kg.test>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"part\"\r\n\r\n"
         "--part\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe files are attached.\r\n"
         "--part\r\nContent-Type: application/octet-stream; name=\"" + file +
         "\"\r\nContent-Disposition: attachment; filename=\"" + file +
         "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + AttachmentLines() + "--part--\r\n";
}

// The user's mailbox: short notes enough to scroll, then clean letters right after
// spam and spam right after clean letters, all carrying attachments.
QList<QByteArray> ReportedMailbox() {
  QList<QByteArray> box;
  for (int i = 1; i <= 10; ++i) box << Message("<claire@home.test>", "Note " + QByteArray::number(i));
  const QByteArray casino = "Lucky Casino <promo@casino.test>", colleague = "Bob Martin <bob@work.test>";
  const struct {
    bool spam;
    const char* subject;
  } letters[] = {
      {true, "Casino bonus 1"},  {false, "Plans v3 (clean attachment)"},
      {true, "Casino bonus 2"},  {false, "Plans v4"},
      {false, "Plans v2 (gros fichier)"}, {true, "Casino bonus 3"},
      {false, "Photos du chantier (10 Mo)"}, {true, "Casino bonus 4"},
  };
  int n = 0;
  for (const auto& l : letters)
    box << WithAttachment(++n, l.spam ? casino : colleague, l.subject, l.spam ? "bonus.zip" : "plans.pdf");
  return box;
}

char DotOf(const QString& cls) {
  if (cls == QLatin1String("spam")) return 'r';
  if (cls == QLatin1String("inco")) return 'g';
  if (cls == QLatin1String("connu")) return 'v';
  return '?';
}

class RowDots : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    WinMain& w = win();
    setBlockWords({"casino"});
    w.EditFieldNbLignCharg()->setText(QStringLiteral("200"));
    w.setBounds(w.Left(), w.Top(), 700, 619);
    server.messages = ReportedMailbox();
    ASSERT_TRUE(server.listen());
    addAccount({.name = QStringLiteral("Box"), .port = server.port(), .include = true});
  }

  void setBlockWords(const QStringList& words) {
    WinMain& w = win();
    w.ListBoxMotsBloquer()->RemoveAllRows();
    for (const QString& word : words) w.ListBoxMotsBloquer()->AddRow(word);
    w.NbBloquer = int(words.size());
  }

  platform::DesktopListBox* list() { return win().ListBoxMessages(); }
  QTreeView* view() { return list()->view(); }
  QRect rowRect(int row) { return view()->visualRect(view()->model()->index(row, 0)); }
  int rowOf(const QString& subject) {
    for (int r = 0; r < rows(); ++r)
      if (cell(r, 5) == subject) return r;
    ADD_FAILURE() << "no row " << subject.toStdString();
    return 0;
  }

  // The dot the screen shows on each row in view now, by list number.
  QMap<int, char> dotsInView() {
    kgtest::DrainEvents();
    QMap<int, char> out;
    for (int r = 0; r < rows(); ++r) {
      const QRect dot = rowRect(r);
      if (view()->viewport()->rect().contains(dot))
        out[cell(r, kColNo).toInt()] = kgtest::DotColour(kgtest::ScreenColourAt(view()->viewport(), dot.center()));
    }
    return out;
  }

  // Every row's dot as the screen shows it, the list scrolled from top to bottom (and put
  // back as it was), by list number.
  QMap<int, char> shownDots() {
    QScrollBar* bar = view()->verticalScrollBar();
    const int kept = bar->value();
    QMap<int, char> out;
    for (int at = bar->minimum();; at = std::min(at + 5, bar->maximum())) {
      bar->setValue(at);
      out.insert(dotsInView());
      if (at == bar->maximum()) break;
    }
    bar->setValue(kept);
    kgtest::DrainEvents();
    return out;
  }

  // Each row in view shows the dot of its class in effect, the one the purge reads.
  void expectViewShowsTheClasses(const QString& step) {
    const QMap<int, char> shown = dotsInView();
    for (int r = 0; r < rows(); ++r) {
      const int no = cell(r, kColNo).toInt();
      if (shown.contains(no)) {
        EXPECT_EQ(shown[no], DotOf(cell(r, kColClasse))) << step.toStdString() << ": " << cell(r, 5).toStdString();
      }
    }
  }
  void expectDotsShowTheClasses(const QString& step) {
    ASSERT_GT(view()->verticalScrollBar()->maximum(), 0) << "the list must scroll";
    expectViewShowsTheClasses(step + " (as left)");
    const QMap<int, char> shown = shownDots();
    ASSERT_EQ(shown.size(), rows()) << step.toStdString();
    for (int r = 0; r < rows(); ++r)
      EXPECT_EQ(shown.value(cell(r, kColNo).toInt()), DotOf(cell(r, kColClasse)))
          << step.toStdString() << ": " << cell(r, 5).toStdString();
  }

  // A fetch whose rows are checked on screen as they come, the list sorted (a header click
  // during the run) or scrolled up by the user meanwhile.
  void fetchWatchingTheRows(const std::function<void(int rowsSoFar)>& meanwhile = {}) {
    win().BevBtnRelAct(0, true);
    int seen = 0;
    while (win().BtnReleverMessOn || !Fncts::DrapMenu) {
      ASSERT_TRUE(kgtest::WaitFor([&] { return rows() != seen || (!win().BtnReleverMessOn && Fncts::DrapMenu); }, 60000));
      seen = rows();
      if (meanwhile) meanwhile(seen);
      expectViewShowsTheClasses(QStringLiteral("during the fetch, %1 rows").arg(seen));
    }
  }

  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    platform::testing::SetModifiers(m);
    QTest::keyClick(view(), k, m);
    platform::testing::SetModifiers(std::nullopt);
  }
  void clickRow(int row) {
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(row).center());
  }
  void clickHeader(int column) {
    QHeaderView* h = view()->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
  }
  void checkTheList() {
    WinMain& w = win();
    w.TabPanelMessFiltr()->setSelectedPanelIndex(1);
    w.PushButtVerifListe()->Press();
    w.TabPanelMessFiltr()->setSelectedPanelIndex(0);
  }

  ScriptedPop3Server server;
};

// The user's two runs: the clean letters right after spam are grey after each fetch and
// after Check the List, through a resize and a tab switch; the purge deletes exactly the
// rows the screen shows red.
TEST_F(RowDots, TheReportedMailboxShowsEachClassAndThePurgeDeletesTheRedRows) {
  WinMain& w = win();
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(fetch(0, true, 120000));
    ASSERT_EQ(rows(), int(server.messages.size()));
    EXPECT_EQ(cell(rowOf("Plans v3 (clean attachment)"), kColClasse), "inco");
    EXPECT_TRUE(cell(rowOf("Plans v3 (clean attachment)"), 7).startsWith(u'>')) << "a cut read";
    expectDotsShowTheClasses(QStringLiteral("fetch %1").arg(run));
    checkTheList();
    expectDotsShowTheClasses(QStringLiteral("Check the List %1").arg(run));
  }
  w.setBounds(w.Left(), w.Top(), 760, 660);
  expectDotsShowTheClasses("resized");
  w.TabPanelMessFiltr()->setSelectedPanelIndex(1);
  kgtest::DrainEvents();
  w.TabPanelMessFiltr()->setSelectedPanelIndex(0);
  expectDotsShowTheClasses("back from the Filtres tab");

  // What the purge deletes is what the screen shows red.
  QList<int> red;
  const QMap<int, char> shown = shownDots();
  for (int r = 0; r < rows(); ++r)
    if (shown.value(cell(r, kColNo).toInt()) == 'r') red << cell(r, kColId).toInt();
  std::sort(red.begin(), red.end());
  ASSERT_EQ(red.size(), 4);
  w.BevBtnPurgAct(true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !w.BtnSupprMessOn && Fncts::DrapMenu; }, 60000));
  QList<int> deleted = server.committedDeletions();
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, red);
}

// Every road by which a class changes, taken in turn on the same list, each followed by
// the check of every row's dot against the class the purge reads.
TEST_F(RowDots, EveryClassChangeShowsOnEveryRow) {
  WinMain& w = win();
  // The fetch ends by sorting by class, dots first; during the run a header click keeps
  // the fetch order and the user scrolls back up while rows come.
  w.LBmessSortCol = 0;
  w.LBmessSortDirAsc = false;
  fetchWatchingTheRows([&](int rowsSoFar) {
    if (rowsSoFar == 6) clickHeader(5);
    if (rowsSoFar == 12) view()->verticalScrollBar()->setValue(0);
  });
  ASSERT_EQ(rows(), int(server.messages.size()));
  EXPECT_EQ(cell(0, kColClasse), "spam") << "sorted by class at the end of the fetch";
  expectDotsShowTheClasses("fetch");

  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"right arrow on a clean letter after a spam",
       [&] {
         clickRow(rowOf("Plans v3 (clean attachment)"));
         key(Qt::Key_Right);
       }},
      {"left arrow on a spam",
       [&] {
         clickRow(rowOf("Casino bonus 2"));
         key(Qt::Key_Left);
       }},
      {"down arrow and space", [&] {
         key(Qt::Key_Down);
         key(Qt::Key_Space);
       }},
      {"Check the List", [&] { checkTheList(); }},
      {"a word added to the block list",
       [&] {
         clickRow(rowOf("Plans v4"));
         w.EditFieldBloquer()->setText(QStringLiteral("plans"));
         w.PushButtBloquerPlus_Pressed(w.PushButtBloquerPlus());
       }},
      {"Check the List after the word", [&] { checkTheList(); }},
      {"the word taken off and Shift+V",
       [&] {
         w.ListBoxMotsBloquer()->setSelectedRowIndex(w.NbBloquer - 1);
         w.PushButtBloquerMoins_Pressed(w.PushButtBloquerMoins());
         clickRow(0);
         key(Qt::Key_V, Qt::ShiftModifier);
       }},
      {"sorted by date, then by class", [&] {
         clickHeader(6);
         clickHeader(0);
       }},
      {"a second fetch, the list scrolled up", [&] {
         view()->verticalScrollBar()->setValue(0);
         fetchWatchingTheRows();
       }},
  };
  for (const auto& step : steps) {
    // Each change is made with the list scrolled part way, as the user left it.
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum() / 2);
    step.change();
    expectDotsShowTheClasses(QString::fromUtf8(step.name));
  }
  EXPECT_EQ(cell(rowOf("Plans v3 (clean attachment)"), kColClasse), "inco");
}

}  // namespace
