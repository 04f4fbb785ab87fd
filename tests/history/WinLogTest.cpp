// The history window: as built, its opening (frame, text size, slider, encodings, text at
// its end), its commands (export, clear, size limit), its close in every case, its keys,
// the live history and the Window menu item; pictures of it in French and English.

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "history/HistoryStore.h"
#include "history/WinLog.h"
#include "platform/controls/TextView.h"
#include "mainwindow/WinMain.h"
#include "texts/Localisation.h"
#include "tests/support/DrawnText.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using platform::testing::DialogRequest;

namespace {

const QString kSep = QString(89, u'*') + "\n";

QString Records(int count) {
  QString h;
  for (int i = 1; i <= count; ++i)
    h += QString("Date : %1\nDe : sender%1@example.org\nObjet : message %1\n\ntexte\n").arg(i) + kSep;
  return h;
}

QByteArray ReadBack(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class WinLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The module state as at the program's start, whatever an earlier case left.
    Startup::InitModules();
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
    Fncts::DefAppEncod = TextEncoding::UTF8();
    app_->CreerEncodTab();
    app_->CreerEncodPopup(nullptr);
    if (!FileTypes::QueText()) FileTypes::_Initialize();
    app_->HistMaxTaille = 200;
    app_->WinLogC = {-1, -1, 0, 0};
    Fncts::DrapMenu = true;
    Fncts::AffHelpTag = true;
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    platform::testing::ResetBeepCount();
    WinMain::instance();
    dir_ = kgtest::TempHome() + "/winlog-" +
           QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
  }
  void TearDown() override {
    Fncts::DrapMenu = true;
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    platform::testing::SetScreenRect(std::nullopt);
  }
  App& app() { return *app_; }
  WinMain& main() { return WinMain::instance(); }
  bool toggle() { return main().SegButtAffLog()->SegmentAt(0)->Selected(); }
  WinLog& open() {
    WinLog& w = WinLog::instance();
    kgtest::WaitFor([&] { return w.Visible(); }, 10000);
    return w;
  }
  // The whole history can be shown (a long one is indexed in steps), and its end is on
  // screen with more above it.
  bool endShown(WinLog& w) {
    const platform::TextView* view = w.EditFieldLog()->textView();
    const auto [first, last] = view->shownRange();
    return view->indexComplete() && last == view->text().size() && first > 0;
  }

  std::unique_ptr<App> app_;
  QString dir_;
};

TEST_F(WinLogTest, AsBuiltAndFollowingAResize) {
  WinLog& w = open();
  EXPECT_EQ(w.Title(), Localisation::WinLog_Title());
  EXPECT_EQ(w.Width(), 770);
  EXPECT_EQ(w.MinimumWidth(), 770);
  EXPECT_EQ(w.MinimumHeight(), 400);
  EXPECT_EQ(w.MenuBar(), &MenuBar1::instance());
  struct Built {
    const char* name;
    QRect bounds;
  };
  // At the default frame, 770 x 400: the bottom row is 100 higher than built, and
  // the slider 2 lower (the opening's nudge).
  const Built controls[] = {
      {"BoutonFermer", {650, 365, 100, 20}}, {"BoutonEnreg", {488, 365, 150, 20}},
      {"EditFieldLog", {20, 14, 730, 339}},  {"BoutonEffacer", {376, 365, 100, 20}},
      {"SliderHistMaxTaille", {20, 367, 118, 23}}, {"PopupEncodSrc", {164, 365, 200, 20}},
      {"CanvFocus", {754, 0, 16, 20}},
  };
  for (const Built& d : controls) {
    DesktopControl* c = w.Control(QString::fromLatin1(d.name));
    ASSERT_TRUE(c) << d.name;
    EXPECT_EQ(QRect(c->Left(), c->Top(), c->Width(), c->Height()), d.bounds) << d.name;
  }
  EXPECT_EQ(w.BoutonFermer()->Caption(), Localisation::Btn_Fermer());
  EXPECT_EQ(w.BoutonEnreg()->Caption(), Localisation::Btn_EnregSs());
  EXPECT_EQ(w.BoutonEffacer()->Caption(), Localisation::Menu_EditClear());
  EXPECT_TRUE(w.EditFieldLog()->ReadOnly());
  EXPECT_EQ(w.SliderHistMaxTaille()->MinimumValue(), 1);
  EXPECT_EQ(w.SliderHistMaxTaille()->MaximumValue(), 99);

  // The blocking label set: element 0 and "LabBlockUI1", both hidden, both " ".
  ASSERT_TRUE(w.LabBlockUI(0) && w.LabBlockUI(1));
  EXPECT_FALSE(w.LabBlockUI(2));
  for (int i : {0, 1}) {
    EXPECT_FALSE(w.LabBlockUI(i)->Visible());
    EXPECT_EQ(w.LabBlockUI(i)->Text(), " ");
    EXPECT_EQ(QRect(w.LabBlockUI(i)->Left(), w.LabBlockUI(i)->Top(), w.LabBlockUI(i)->Width(), w.LabBlockUI(i)->Height()),
              QRect(0, 0, 16, 16));
  }

  // Shrunk to its minimum, then grown: the text keeps its margins, the buttons their
  // distances to the right and bottom.
  w.setWidth(300);
  w.setHeight(100);
  kgtest::WaitFor([&] { return w.Width() == 770 && w.Height() == 400; }, 10000);
  EXPECT_EQ(w.Width(), 770);
  EXPECT_EQ(w.Height(), 400);
  w.setWidth(1000);
  w.setHeight(700);
  kgtest::WaitFor([&] { return w.EditFieldLog()->Width() == 960 && w.EditFieldLog()->Height() == 639; }, 10000);
  EXPECT_EQ(QRect(w.EditFieldLog()->Left(), w.EditFieldLog()->Top(), w.EditFieldLog()->Width(), w.EditFieldLog()->Height()),
            QRect(20, 14, 960, 639));
  EXPECT_EQ(QPoint(w.BoutonFermer()->Left(), w.BoutonFermer()->Top()), QPoint(880, 665));
  EXPECT_EQ(QPoint(w.SliderHistMaxTaille()->Left(), w.SliderHistMaxTaille()->Top()), QPoint(20, 667));
  EXPECT_EQ(QPoint(w.CanvFocus()->Left(), w.CanvFocus()->Top()), QPoint(984, 0));
}

TEST_F(WinLogTest, OpensAtItsRememberedFrameOrTheDefault) {
  struct Case {
    const char* what;
    WindowFrame stored;
    WindowFrame used;
  };
  const Case cases[] = {
      {"none stored", {-1, -1, 0, 0}, {20, 68, 770, 400}},
      {"a good frame", {100, 68, 800, 500}, {100, 68, 800, 500}},
      {"top 67", {100, 67, 800, 500}, {20, 68, 770, 400}},
      {"right edge on the screen's edge", {640, 100, 800, 500}, {640, 100, 800, 500}},
      {"one point further", {641, 100, 800, 500}, {20, 68, 770, 400}},
      {"bottom edge on the screen's edge", {100, 400, 800, 500}, {100, 400, 800, 500}},
      {"narrower than the minimum", {100, 100, 700, 500}, {20, 68, 770, 400}},
      {"on a second screen", {1500, 100, 800, 500}, {20, 68, 770, 400}},
      {"sums beyond 16 bits", {32000, 100, 32000, 500}, {20, 68, 770, 400}},
  };
  for (const Case& c : cases) {
    app().WinLogC = c.stored;
    WinLog& w = open();
    EXPECT_EQ((WindowFrame{std::int16_t(w.Left()), std::int16_t(w.Top()), std::int16_t(w.Width()),
                           std::int16_t(w.Height())}),
              c.used)
        << c.what;
    EXPECT_EQ(app().WinLogC, c.used) << c.what;
    ASSERT_TRUE(w.Close()) << c.what;
    EXPECT_EQ(app().WinLogC, c.used) << c.what << ": the close stores the frame";
    kgtest::WaitFor([] { return !WinLog::existing(); }, 10000);
  }
}

// A short history is laid out at once, before the window shows; a long one in steps after.
TEST_F(WinLogTest, OpeningShowsAShortOrLongHistoryAtItsEndWithTheFocusOnTheCanvas) {
  for (int records : {12, 200}) {
    SCOPED_TRACE(records);
    app().HistMessSupp = Records(records);
    WinLog& w = open();
    ASSERT_TRUE(kgtest::WaitFor([&] { return w.CanvFocus()->HasFocus(); }, 10000)) << "the focus is on the canvas";
    EXPECT_TRUE(kgtest::WaitFor([&] { return endShown(w); }, 10000)) << "the end of the history shows";
    EXPECT_FALSE(w.EditFieldLog()->textView()->hasFocus());
    w.BoutonFermer()->Press();
    ASSERT_TRUE(kgtest::WaitFor([] { return !WinLog::existing(); }, 10000));
  }
}

TEST_F(WinLogTest, OpeningShowsTheHistoryAtItsEndWithTheMainWindowsSettings) {
  app().HistMessSupp = Records(200);
  app().HistEncIndex = 25;
  main().PopupTailleTextEdField()->setSelectedRowIndex(2);  // "11"
  ASSERT_FALSE(toggle());
  WinLog& w = open();
  EXPECT_TRUE(toggle()) << "opening ticks the main window's log toggle";
  EXPECT_EQ(w.EditFieldLog()->Text(), app().HistMessSupp);
  EXPECT_EQ(w.EditFieldLog()->FontSize(), main().PopupTailleTextEdField()->SelectedRowText().toInt());
  EXPECT_TRUE(kgtest::WaitFor([&] { return endShown(w); }, 10000)) << "the end of the history shows";
  // A record added live shows on screen, whole, at the end.
  w.AjouterHist("the live record\n" + kSep);
  EXPECT_TRUE(endShown(w));
  const platform::TextView* view = w.EditFieldLog()->textView();
  EXPECT_LE(view->shownRange().first, view->text().lastIndexOf("the live record"));
  EXPECT_EQ(w.SliderHistMaxTaille()->Value(), 2);
  EXPECT_EQ(w.SliderHistMaxTaille()->Tooltip(), "200" + Localisation::SliderHistMaxTaille_HT());
  EXPECT_EQ(w.PopupEncodSrc()->RowCount(), int(app().EncodFich.size()));
  EXPECT_EQ(w.PopupEncodSrc()->SelectedRowIndex(), 25);
  EXPECT_EQ(w.PopupEncodSrc()->RowTextAt(0), "UTF8");
  ASSERT_TRUE(kgtest::WaitFor([&] { return w.CanvFocus()->HasFocus(); }, 10000)) << "the focus is on the canvas";
}

// A record added live is drawn with its text: the window shows what it shows when given the
// whole history at once, and the record's line holds ink as wide as its words.
TEST_F(WinLogTest, ARecordAddedLiveIsDrawnWithItsText) {
  app().HistMessSupp = Records(20);
  WinLog& w = open();
  platform::TextView* view = w.EditFieldLog()->textView();
  ASSERT_TRUE(kgtest::WaitFor([&] { return endShown(w); }, 10000));
  const QString line = QStringLiteral("Objet : the live record WWWW");
  w.AjouterHist(line + "\ntexte\n" + kSep);
  const QImage live = kgtest::Drawn(view);

  const QString whole = view->text();
  view->setText(whole);
  view->scrollToEnd();
  EXPECT_TRUE(kgtest::Drawn(view) == live) << "drawn as the whole history given at once";
  const QRect at = view->cursorRect(int(whole.lastIndexOf(line)));
  ASSERT_TRUE(at.isValid());
  const int right = at.left() + QFontMetrics(view->font()).horizontalAdvance(line);
  EXPECT_NEAR(kgtest::InkRight(live, at.top(), at.bottom() + 1), right, 3);
}

TEST_F(WinLogTest, SliderRangeAndLimitsFromThePreferences) {
  struct Case {
    std::int32_t limit;
    int slider;
  };
  // A limit the slider cannot show (not a multiple of 100, beyond its range) shows at the
  // nearest step, and the close brings no developer message (none is scripted).
  const Case cases[] = {{200, 2}, {1500, 15}, {100, 1}, {9900, 99}, {250, 2}, {20000, 99}, {50, 1}};
  for (const Case& c : cases) {
    app().HistMaxTaille = c.limit;
    WinLog& w = open();
    EXPECT_EQ(w.SliderHistMaxTaille()->Value(), c.slider) << c.limit;
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(app().HistMaxTaille, c.limit) << "setting the slider at opening writes nothing back";
    kgtest::WaitFor([] { return !WinLog::existing(); }, 10000);
  }
  // The user's choice: slider 15 gives 1,500 kilobytes, 1 gives 100, 99 gives 9,900.
  WinLog& w = open();
  for (auto [value, limit, tip] : {std::tuple{15, 1500, "1 500"}, {1, 100, "100"}, {99, 9900, "9 900"}}) {
    w.SliderHistMaxTaille()->setValue(value);
    EXPECT_EQ(app().HistMaxTaille, limit);
    EXPECT_EQ(w.SliderHistMaxTaille()->Tooltip(), QString(tip) + Localisation::SliderHistMaxTaille_HT());
  }
  // Help tags off: the slider's tooltip goes (and comes back when they are on again).
  Fncts::AffHelpTag = false;
  w.AffMasqHelpTag(QString(), QString());
  EXPECT_TRUE(w.SliderHistMaxTaille()->Tooltip().isEmpty());
  Fncts::AffHelpTag = true;
  w.AffMasqHelpTag(QString(), QString());
  EXPECT_EQ(w.SliderHistMaxTaille()->Tooltip(), "9 900" + Localisation::SliderHistMaxTaille_HT());
}

TEST_F(WinLogTest, ClearAsksFirst) {
  app().HistMessSupp = Records(3);
  WinLog& w = open();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(2, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_Etes_vous_sur_supprimer_hist());
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Supp());
    EXPECT_EQ(r.cancelCaption, Localisation::Btn_Annuler());
  });
  w.BoutonEffacer()->Press();
  EXPECT_EQ(app().HistMessSupp, Records(3));
  EXPECT_EQ(w.EditFieldLog()->Text(), Records(3));
  dialogs.answer(1);
  w.BoutonEffacer()->Press();
  EXPECT_TRUE(app().HistMessSupp.isEmpty());
  EXPECT_TRUE(w.EditFieldLog()->Text().isEmpty());
  EXPECT_EQ(platform::testing::BeepCount(), 2);
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(WinLogTest, ExportWritesTheTrimmedHistoryInTheChosenEncoding) {
  app().HistMaxTaille = 1;  // 1,000 bytes: the oldest records go
  app().HistMessSupp = Records(20);
  WinLog& w = open();
  const QString target = dir_ + "/Log Kestrelgate.txt";
  kgtest::WriteFile(target, "old export");
  w.PopupEncodSrc()->setSelectedRowIndex(25);  // ISO Latin 1
  kgtest::ScriptedDialogs dialogs;
  dialogs.answerPath(target);
  w.BoutonEnreg()->Press();
  ASSERT_EQ(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.seen()[0].kind, DialogRequest::Kind::SaveFile);
  EXPECT_EQ(dialogs.seen()[0].suggestedName, "Log Kestrelgate.txt");
  EXPECT_EQ(dialogs.seen()[0].message + dialogs.seen()[0].explanation, Localisation::Txt_SelectDossSauv());
  const QString trimmed = Hist::Rogner(Records(20), 1);
  ASSERT_LT(trimmed.size(), Records(20).size());
  EXPECT_EQ(ReadBack(target), app().EncodFich[25].fromUnicode(trimmed));
  EXPECT_EQ(app().HistMessSupp, trimmed) << "the export trims the history in memory too";
  EXPECT_EQ(w.EditFieldLog()->Text(), Records(20)) << "the text area keeps what it showed";
  EXPECT_EQ(app().FichLog.NativePath(), target);
  EXPECT_EQ(app().HistEncIndex, 0) << "the choice is stored at the close only";

  // The next export opens where the last one went; cancelling it writes nothing.
  dialogs.answerPath(QString());
  w.BoutonEnreg()->Press();
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(QDir(dialogs.seen()[1].initialFolder).canonicalPath(), QDir(dir_).canonicalPath());
  EXPECT_EQ(app().FichLog.NativePath(), target);
  EXPECT_EQ(platform::testing::BeepCount(), 0);

  ASSERT_TRUE(w.Close());
  EXPECT_EQ(app().HistEncIndex, 25);
}

TEST_F(WinLogTest, AnExportThatReplacedCharactersSaysHowMany) {
  app().HistMaxTaille = 100;
  WinLog& w = open();
  const QString target = dir_ + "/Log Kestrelgate.txt";
  kgtest::ScriptedDialogs dialogs;
  w.PopupEncodSrc()->setSelectedRowIndex(25);  // ISO Latin 1
  // Nothing replaced: no word.
  app().HistMessSupp = "Objet : café\n" + QString(89, u'*') + "\n";
  dialogs.answerPath(target);
  w.BoutonEnreg()->Press();
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  // Three characters Latin 1 lacks, one of them beyond 16 bits.
  app().HistMessSupp = "Objet : café € 😀 日\n" + QString(89, u'*') + "\n";
  const QString text = Localisation::Txt_CarRemplaces();
  dialogs.answerPath(target).answer(1, [&](const DialogRequest& r) {
    EXPECT_EQ(r.message, Fncts::FracTexte(text, 1) + "3" + Fncts::FracTexte(text, 2));
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Ok());
  });
  w.BoutonEnreg()->Press();
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(ReadBack(target), QByteArray("Objet : caf\xe9 ? ? ?\n") + QByteArray(89, '*') + "\n");
  EXPECT_EQ(platform::testing::BeepCount(), 1);
}

TEST_F(WinLogTest, ExportToAFolderOrAPlaceThatCannotBeWrittenFailsCleanly) {
  app().HistMessSupp = Records(2);
  WinLog& w = open();
  app().FichLog = FolderItem(dir_ + "/previous.txt");

  // A folder chosen as the file: refused, nothing in it touched.
  const QString folder = dir_ + "/a folder";
  kgtest::WriteFile(folder + "/kept.txt", "kept");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answerPath(folder).answer(1, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_Rempl_Imposs());
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Ok());
    EXPECT_TRUE(r.cancelCaption.isEmpty());
    EXPECT_EQ(r.icon, 1);
  });
  w.BoutonEnreg()->Press();
  EXPECT_EQ(ReadBack(folder + "/kept.txt"), "kept");
  EXPECT_EQ(app().FichLog.NativePath(), dir_ + "/previous.txt");
  EXPECT_EQ(platform::testing::BeepCount(), 1);

  // A place where nothing may be written: a read-only folder (for a user that is not the
  // superuser), and a read-only file system (for anyone).
  const QString locked = dir_ + "/locked";
  kgtest::WriteFile(locked + "/old.txt", "old content");
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  for (const QString& target : {locked + "/old.txt", locked + "/new.txt", QString("/proc/kestrelgate-export.txt")}) {
    const bool mayWrite = QFileInfo(QFileInfo(target).absolutePath()).isWritable() && target.startsWith(dir_);
    if (mayWrite) continue;  // the superuser writes into a read-only folder
    platform::testing::ResetBeepCount();
    dialogs.answerPath(target).answer(1);
    w.BoutonEnreg()->Press();
    EXPECT_EQ(dialogs.pending(), 0) << target.toStdString();
    EXPECT_GE(platform::testing::BeepCount(), 1) << target.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target) && !target.endsWith("old.txt")) << target.toStdString();
  }
  EXPECT_EQ(ReadBack(locked + "/old.txt"), "old content");
  EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"}) << "no temporary file left";
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(app().HistMessSupp, Records(2));
}

TEST_F(WinLogTest, CloseInEveryCase) {
  WinLog& w = open();
  w.PopupEncodSrc()->setSelectedRowIndex(3);
  // A dialog of the program is up and nothing runs: one beep, the window stays.
  Fncts::DrapMenu = false;
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_TRUE(toggle());
  // During a fetch the close is allowed, without a beep.
  main().BtnReleverMessOn = true;
  w.setLeft(50);
  EXPECT_TRUE(w.Close());
  main().BtnReleverMessOn = false;
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_FALSE(toggle()) << "an ordinary close unticks the toggle";
  EXPECT_EQ(app().HistEncIndex, 3);
  EXPECT_EQ(app().WinLogC[0], 50);
  Fncts::DrapMenu = true;
  kgtest::WaitFor([] { return !WinLog::existing(); }, 10000);

  // A quit before the main window's saving close: refused, and the quit timer goes.
  WinLog& again = open();
  EXPECT_FALSE(again.requestClose(true));
  EXPECT_TRUE(main().TimerQuit()->isCounting());
  main().TimerQuit()->setRunMode(Timer::RunModes::Off);
  // The saving close has begun: the frame only is kept, the toggle stays ticked.
  app().DrapOkQuit = true;
  again.PopupEncodSrc()->setSelectedRowIndex(7);
  again.setTop(120);
  EXPECT_TRUE(again.requestClose(true));
  EXPECT_EQ(app().WinLogC[1], 120);
  EXPECT_EQ(app().HistEncIndex, 3);
  EXPECT_TRUE(toggle());
  app().DrapOkQuit = false;
}

TEST_F(WinLogTest, KeysReturnClosesEscapeIsConsumed) {
  WinLog& w = open();
  ASSERT_TRUE(kgtest::WaitFor([&] { return w.CanvFocus()->HasFocus(); }, 10000));
  EXPECT_TRUE(w.Event_KeyDown(QString(QChar(27))));
  EXPECT_TRUE(w.Event_KeyDown("a"));
  for (int code : {9, 13, 3}) EXPECT_FALSE(w.Event_KeyDown(QString(QChar(code)))) << code;
  QTest::keyClick(w.CanvFocus()->widget(), Qt::Key_Escape);
  EXPECT_TRUE(WinLog::existing()) << "Escape presses no button";
  QTest::keyClick(w.CanvFocus()->widget(), Qt::Key_Return);
  EXPECT_TRUE(kgtest::WaitFor([] { return !WinLog::existing(); }, 10000)) << "Return presses Close";
  EXPECT_FALSE(toggle());
}

TEST_F(WinLogTest, TheWindowMenuOpensItAndMinimisingClearsTheCheckMark) {
  Startup::_ApplicationAddMenuHandlers();
  ASSERT_TRUE(::WinLogMenu());
  ::WinLogMenu()->setEnabled(false);
  EXPECT_TRUE(app().HandleMenu("WinLogMenu"));
  EXPECT_FALSE(WinLog::existing()) << "a disabled item opens nothing";
  ::WinLogMenu()->setEnabled(true);
  EXPECT_TRUE(app().HandleMenu("WinLogMenu"));
  ASSERT_TRUE(WinLog::existing());
  EXPECT_TRUE(toggle());
  ::WinLogMenu()->setHasCheckMark(true);
  WinLog::existing()->Event_Minimized();
  EXPECT_FALSE(::WinLogMenu()->HasCheckMark());
  WinLog::existing()->Event_Activated();
  EXPECT_EQ(app().NomFenetrFront, "WinLog");
}

TEST_F(WinLogTest, TheLiveHistoryWaitsForTheBatchAndStopsAtTheClose) {
  // A batch being delivered when the window opens: it opens once the batch is in.
  app().HistMessSupp = Records(2);
  app().WlogEcrEnCours = true;
  QTimer::singleShot(50, [this] {
    app().HistMessSupp += Records(1);
    app().WlogEcrEnCours = false;
  });
  WinLog& w = open();
  EXPECT_EQ(w.EditFieldLog()->Text(), Records(2) + Records(1));
  w.AjouterHist("new batch\n" + kSep);
  EXPECT_TRUE(w.EditFieldLog()->Text().endsWith("new batch\n" + kSep));
  // What is added shows on screen.
  const platform::TextView* view = w.EditFieldLog()->textView();
  EXPECT_EQ(view->shownRange().second, view->text().size());
  EXPECT_LE(view->shownRange().first, view->text().lastIndexOf("new batch"));
  w.TampClose = true;
  w.AjouterHist("late\n");
  EXPECT_FALSE(w.EditFieldLog()->Text().contains("late"));
}

TEST_F(WinLogTest, ABlockingDialogOfTheMainWindowCoversIt) {
  WinLog& w = open();
  main().Show();
  kgtest::WaitFor([this] { return main().Visible(); }, 10000);
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [&w](const DialogRequest&) {
    DesktopLabel* cover = w.LabBlockUI(1);
    EXPECT_TRUE(cover->Visible());
    EXPECT_EQ(QRect(cover->Left(), cover->Top(), cover->Width(), cover->Height()), QRect(0, 0, w.Width(), w.Height()));
    w.Event_Activated();
    EXPECT_NE(App::instance().NomFenetrFront, "WinLog") << "a covered window does not become the front one";
  });
  app().NomFenetrFront = "WinMain";
  Fncts::MyDialogBox("message", QString(), "OK", QString(), QString(), 0, &main(), true);
  EXPECT_EQ(dialogs.pending(), 0);
  DesktopLabel* cover = w.LabBlockUI(1);
  EXPECT_FALSE(cover->Visible());
  w.setWidth(900);
  EXPECT_EQ(QRect(cover->Left(), cover->Top(), cover->Width(), cover->Height()), QRect(0, 0, 16, 16));
  // Without the block flag nothing is covered.
  dialogs.answer(1, [&w](const DialogRequest&) { EXPECT_FALSE(w.LabBlockUI(1)->Visible()); });
  Fncts::MyDialogBox("message", QString(), "OK", QString(), QString(), 0, &main(), false);
}

TEST_F(WinLogTest, PicturesInFrenchAndEnglish) {
  app().HistMessSupp = Records(30);
  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* lang : {"fr", "en"}) {
    Localisation::SetLanguage(lang);
    WinLog& w = open();
    kgtest::WaitFor([&] { return endShown(w); }, 10000);
    const QString path = folder + "/history-window-" + lang + ".png";
    ASSERT_TRUE(w.widget()->grab().toImage().save(path));
    EXPECT_EQ(w.BoutonEnreg()->Caption(), Localisation::Btn_EnregSs());
    EXPECT_FALSE(w.BoutonEnreg()->Caption().startsWith(u'‡')) << lang;
    ASSERT_TRUE(w.Close());
    kgtest::WaitFor([] { return !WinLog::existing(); }, 10000);
  }
  Localisation::SetLanguage(QString());
}

}  // namespace
