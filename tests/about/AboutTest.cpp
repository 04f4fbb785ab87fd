// The about window (texts at opening, OK as the only way out, the Alt-click copy of the
// build text, the links and the toolkit's logo) and the launch-password window (three
// attempts, exact comparison, Quit, placement), driven with QTest input.

#include "about/WinInfos.h"
#include "about/WinPassword.h"
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "texts/Localisation.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using platform::testing::DialogRequest;

namespace {

// Fixture for both windows' tests. A test starts with a new App, a 1440 by 900 screen, no forced
// modifier keys, and empty records of beeps and opened links, so expected positions and counts can
// be written as exact numbers. PasswordTest builds on it and adds accounts and a launch password.
class AboutTest : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
    app_->Version = "3.3.1";
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    platform::testing::ResetBeepCount();
    platform::testing::ClearOpenedUrls();
    platform::testing::SetModifiers(std::nullopt);
    // These two flags are static and outlive the App, so a value left by one test would reach the
    // next one if it were not set here. The true given to DrapMenu is also the value the about
    // window must put back when OK closes it.
    Fncts::DrapMenu = true;
    Fncts::AffHelpTag = true;
  }
  // Windows go first, while the App that lists them still exists. The loop deletes the one at
  // index 0 until the count reaches zero, so it relies on a deleted window leaving that list. The
  // screen and modifier overrides are not part of the App and are lifted separately.
  void TearDown() override {
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    platform::testing::SetScreenRect(std::nullopt);
    platform::testing::SetModifiers(std::nullopt);
  }
  App& app() { return *app_; }
  // Runs f once the modal window is up, then lets the modal loop end.
  template <class W>
  void WhileModal(const std::function<void(W&)>& f) {
    // The zero timer fires once an event loop runs, so this must be called before the statement
    // that opens the modal window, which blocks until the window ends. The lambda holds its own
    // copy of f because it runs after this function has returned; anything f captures by reference
    // must live until the modal call is over.
    QTimer::singleShot(0, [f] {
      ASSERT_TRUE(W::existing());
      f(*W::existing());
    });
  }
  // Held by pointer so that TearDown can choose the moment of its end, after the windows.
  std::unique_ptr<App> app_;
};

// The gaps around the time are no-break spaces (U+00A0), not blanks. The text comparisons depend
// on that, and the mail link test looks for their escapes.
const QString kStamp = QStringLiteral("2025-09-10\u00A009:10\u00A0CET");

TEST_F(AboutTest, AboutWindowTextsAndOkOnly) {
  WinInfos& w = WinInfos::instance();
  EXPECT_FALSE(Fncts::DrapMenu) << "the program is busy while the window is open";
  EXPECT_EQ(w.Title(), Localisation::Menu_AppleApropos());
  EXPECT_EQ(QSize(w.Width(), w.Height()), QSize(430, 480));
  EXPECT_EQ(w.Left(), (1440 - 430) / 2) << "in the middle of the screen when no main window shows";
  EXPECT_EQ(w.StaticTextVersion()->Text(), "v.3.3.1");
  const QString build = "Kestrelgate v.3.3.1 built for " + Fncts::TypeCompil(" with ") + " on " + kStamp;
  EXPECT_EQ(WinInfos::TexteCompil(), build);
  EXPECT_EQ(w.StaticTextVersion()->Tooltip(), build + Localisation::Infos_StTextVersion());
  EXPECT_EQ(w.StTextCopRight()->Text(), Localisation::Infos_TitulaireDroits() + Localisation::Infos_StTextCopRight());
  EXPECT_TRUE(w.TexteInfo()->Text().startsWith(Localisation::Infos_Texte() + "\n \n \n"));
  EXPECT_TRUE(w.TexteInfo()->Text().contains("GNU General Public License"));
  EXPECT_EQ(w.StaticTextNomProg()->Text(), "Kestrelgate");
  EXPECT_FALSE(w.Web1()->Visible());
  EXPECT_FALSE(w.Email1()->Visible());
  EXPECT_TRUE(w.Web2()->Visible());
  EXPECT_TRUE(w.Email2()->Visible());
  EXPECT_TRUE(w.Web2()->Text().startsWith("https://"));
  ASSERT_TRUE(w.LabBlockUI(1));
  EXPECT_EQ(w.LabBlockUI(1)->Text(), " ");

  // Closing before OK: one beep, the window stays, the program stays busy.
  Fncts::DrapMenu = false;
  // The close is tried in two ways, as part of a quit and directly. Each is refused with its own
  // beep, hence the count of 2 below.
  EXPECT_FALSE(w.requestClose(true));
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(platform::testing::BeepCount(), 2);
  EXPECT_FALSE(Fncts::DrapMenu);
  Fncts::DrapMenu = false;  // whatever happens meanwhile, OK puts back the opening's value
  w.widget()->show();
  QTest::keyClick(w.widget(), Qt::Key_Return);
  // The window may go away after the key press has returned, so the test waits for existing() to
  // become null instead of checking at once.
  EXPECT_TRUE(kgtest::WaitFor([] { return !WinInfos::existing(); }, 10000)) << "Return presses OK";
  EXPECT_TRUE(Fncts::DrapMenu);
}

// The rights line speaks one language, the interface's, and fits its label.
TEST_F(AboutTest, TheRightsLineIsInTheInterfaceLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"fr", "© 2025 les développeurs de Kestrelgate. Tous droits réservés."},
      {"en", "© 2025 the Kestrelgate developers. All rights reserved."},
  };
  // The language is set before instance() builds the window, so its labels are filled in that
  // language. Comparing the whole line also catches a text that mixes the two.
  for (const auto& [language, line] : cases) {
    SCOPED_TRACE(language);
    Localisation::SetLanguage(QString::fromLatin1(language));
    ASSERT_EQ(Localisation::CurrentLanguage(), language);
    WinInfos& w = WinInfos::instance();
    EXPECT_EQ(w.StTextCopRight()->Text().toStdString(), line);
    EXPECT_LE(w.StTextCopRight()->label()->sizeHint().width(), w.StTextCopRight()->Width()) << "the line fits";
    // Without this the next round's instance() would hand back the window already filled in the
    // previous language.
    delete &w;
  }
  // The language is shared by the whole test program, so the choice made here must not reach later
  // tests.
  Localisation::SetLanguage(QString());
}

TEST_F(AboutTest, AltClickOnTheVersionCopiesTheBuildText) {
  WinInfos& w = WinInfos::instance();
  w.widget()->show();
  DesktopLabel* version = w.StaticTextVersion();
  QGuiApplication::clipboard()->setText("before");
  struct Case {
    QPoint at;
    bool alt;
    bool copies;
  };
  // The accepted box includes its edges: x from 0 to 100 and y from 0 to 16. So (100, 16) and (0,
  // 0) copy, while 101, 17 and -1 lie one point outside and do not. The last case is well inside
  // but has no Alt.
  const Case cases[] = {
      {{100, 16}, true, true},  {{0, 0}, true, true},     {{101, 8}, true, false}, {{50, 17}, true, false},
      {{-1, 8}, true, false},   {{50, -1}, true, false},  {{50, 8}, false, false},
  };
  for (const Case& c : cases) {
    // Put back in every round, otherwise the text copied by an earlier case could be taken for a
    // copy made by this one.
    QGuiApplication::clipboard()->setText("before");
    platform::testing::SetModifiers(c.alt ? Qt::AltModifier : Qt::NoModifier);
    ASSERT_TRUE(version->MouseDown(10, 10));
    version->MouseUp(c.at.x(), c.at.y());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copies ? WinInfos::TexteCompil() : QString("before"))
        << c.at.x() << "," << c.at.y() << " alt " << c.alt;
  }
  // A real click without Alt copies nothing either.
  QGuiApplication::clipboard()->setText("before");
  platform::testing::SetModifiers(Qt::NoModifier);
  QTest::mouseClick(version->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 8));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(AboutTest, LinksOpenTheirTargetOnAReleaseInsideOnly) {
  WinInfos& w = WinInfos::instance();
  w.widget()->show();
  // Web links open their text unchanged.
  DesktopLabel* web = w.Web2();
  web->MouseEnter();
  EXPECT_EQ(web->widget()->cursor().shape(), Qt::PointingHandCursor);
  ASSERT_TRUE(web->MouseDown(3, 3));
  // A release exactly at the width and height still counts as inside, the same inclusive edge as
  // for the version label.
  web->MouseUp(web->Width(), web->Height());
  EXPECT_EQ(platform::testing::OpenedUrls(), QStringList{web->Text()});
  EXPECT_EQ(web->widget()->cursor().shape(), Qt::ArrowCursor) << "the arrow after a click";

  // A release one point beyond an edge, or a drag off the label, opens nothing.
  platform::testing::ClearOpenedUrls();
  DesktopLabel* mail = w.Email2();
  // One point past the right, bottom, left and top edges in turn. The press is inside each time,
  // so it is the place of the release that decides.
  for (QPoint p : {QPoint(161, 5), QPoint(5, 15), QPoint(-1, 5), QPoint(5, -1)}) {
    ASSERT_TRUE(mail->MouseDown(3, 3));
    mail->MouseUp(p.x(), p.y());
  }
  EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty());

  // E-mail links open a new message with the program, its version and build as subject;
  // a release on the empty part of the box counts.
  ASSERT_TRUE(mail->MouseDown(3, 3));
  mail->MouseUp(0, 0);
  ASSERT_EQ(platform::testing::OpenedUrls().size(), 1);
  const QString link = platform::testing::OpenedUrls().first();
  EXPECT_TRUE(link.startsWith("mailto:" + QUrl::toPercentEncoding(mail->Text()) + "?Subject=")) << link.toStdString();
  // The expected piece is the stamp's time and zone encoded: each no-break space gives the UTF-8
  // bytes C2 A0, the colon gives %3A, and digits and letters stay as they are.
  EXPECT_TRUE(link.contains("%C2%A009%3A10%C2%A0CET")) << "no-break spaces as their UTF-8 escapes";
  EXPECT_FALSE(link.contains(' '));
  // Takes what follows the first "?Subject=" and decodes it, which proves that the encoding loses
  // nothing: the result must equal the plain build text with "About " before it.
  const QString subject = QUrl::fromPercentEncoding(link.section("?Subject=", 1).toLatin1());
  EXPECT_EQ(subject, "About " + WinInfos::TexteCompil());

  // The toolkit's logo opens its maker's site.
  platform::testing::ClearOpenedUrls();
  ASSERT_TRUE(w.CanvDevLogo()->MouseDown(2, 2));
  // The logo's right edge is at x = 148, inclusive: a release at 149 opens nothing, and one at 148
  // opens the site.
  w.CanvDevLogo()->MouseUp(149, 5);
  EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty());
  ASSERT_TRUE(w.CanvDevLogo()->MouseDown(2, 2));
  w.CanvDevLogo()->MouseUp(148, 22);
  EXPECT_EQ(platform::testing::OpenedUrls().size(), 1);
}

TEST_F(AboutTest, TheAboutMenuItemShowsItModally) {
  Startup::_ApplicationAddMenuHandlers();
  ASSERT_TRUE(::AppleAPropos());
  ::AppleAPropos()->setEnabled(true);
  // Set from inside the modal loop, because the window is closed by the time HandleMenu returns.
  // It stays false if the window never came up, and the check after the call then fails.
  bool seen = false;
  WhileModal<WinInfos>([&](WinInfos& w) {
    seen = w.IsModalShowing();
    w.BoutonOk()->Press();
  });
  EXPECT_TRUE(app().HandleMenu("AppleAPropos"));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(kgtest::WaitFor([] { return !WinInfos::existing(); }, 10000));
}

// The pictures are saved for a person to look at and are not compared with a reference. The test
// fails when a window is not exposed in time or its picture cannot be saved, or when one of the
// few checks on the password window fails.
TEST_F(AboutTest, PicturesInFrenchAndEnglish) {
  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* lang : {"fr", "en"}) {
    Localisation::SetLanguage(lang);
    WinInfos& w = WinInfos::instance();
    w.widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.widget(), 10000));
    ASSERT_TRUE(w.widget()->grab().toImage().save(folder + "/about-window-" + lang + ".png"));
    w.BoutonOk()->Press();
    kgtest::WaitFor([] { return !WinInfos::existing(); }, 10000);

    // A launch password must be set, since Demander returns at once without a window when there is
    // none.
    app().AppPassW = "x";
    WinMain::instance();
    WhileModal<WinPassword>([&](WinPassword& p) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(p.widget(), 10000));
      EXPECT_TRUE(p.widget()->grab().toImage().save(folder + "/password-window-" + lang + ".png"));
      EXPECT_FALSE(p.LabelPass()->Text().startsWith(u'‡'));
      p.PushButtQuit()->Press();
    });
    EXPECT_FALSE(WinPassword::Demander());
    kgtest::WaitFor([] { return !WinPassword::existing(); }, 10000);
  }
  Localisation::SetLanguage(QString());
}

class PasswordTest : public AboutTest {
protected:
  // The base set-up comes first because it creates the App that receives the launch password. The
  // two accounts have distinct incoming and outgoing passwords, so a test can tell whether either
  // list was changed or erased.
  void SetUp() override {
    AboutTest::SetUp();
    WinMain& m = WinMain::instance();
    m.UserCpte = {"a", "b"};
    m.UserPassIn = {"in-a", "in-b"};
    m.UserPassOut = {"out-a", "out-b"};
    app().AppPassW = "Sesame";
  }
  // Types text and presses OK (Return) in the open window.
  static void Attempt(WinPassword& w, const QString& text) {
    QLineEdit* field = w.EditFieldAppPassW()->lineEdit();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
};

TEST_F(PasswordTest, NoPasswordAsksNothing) {
  app().AppPassW.clear();
  EXPECT_TRUE(WinPassword::Demander());
  EXPECT_TRUE(app().AppPassW.isEmpty());
  EXPECT_FALSE(WinPassword::existing());
}

TEST_F(PasswordTest, TheRightPasswordAfterWrongOnes) {
  kgtest::ScriptedDialogs dialogs;
  // The message ends with the number of the try to come: 2 after the first failure, 3 after the
  // second.
  for (int next : {2, 3})
    dialogs.answer(1, [next](const DialogRequest& r) {
      EXPECT_EQ(r.message, Localisation::Txt_AppPassWpasBon() + QString::number(next));
      EXPECT_EQ(r.actionCaption, Localisation::Btn_Ok());
      EXPECT_EQ(r.icon, 1);
    });
  WhileModal<WinPassword>([](WinPassword& w) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.widget(), 10000));
    EXPECT_TRUE(w.EditFieldAppPassW()->HasFocus()) << "typing goes to the field";
    EXPECT_FALSE(w.PushButtOk()->Enabled()) << "nothing typed: OK is off";
    QTest::keyClick(w.EditFieldAppPassW()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.Essai(), 1) << "Return with an empty field does nothing";
    Attempt(w, "sesame");  // another letter case is another password
    EXPECT_EQ(w.Essai(), 2);
    EXPECT_TRUE(w.EditFieldAppPassW()->Text().isEmpty());
    EXPECT_FALSE(w.PushButtOk()->Enabled());
    Attempt(w, "Sesame ");
    EXPECT_EQ(w.Essai(), 3);
    // The refused quit must not use up the third try either: the right password typed next is
    // still accepted.
    EXPECT_FALSE(w.requestClose(true)) << "a quit is refused while the window is up";
    Attempt(w, "Sesame");
  });
  EXPECT_TRUE(WinPassword::Demander());
  EXPECT_EQ(app().AppPassW, "Sesame");
  EXPECT_EQ(WinMain::instance().UserPassIn, (QStringList{"in-a", "in-b"}));
  EXPECT_EQ(platform::testing::BeepCount(), 3);
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_TRUE(Fncts::DrapMenu) << "put back at the close";
}

// A pasted line (its line end or a TAB with it) holds no launch password: it is refused
// with the message the Preferences give, the field keeps what was typed before, and no
// try is spent; the right password then opens.
TEST_F(PasswordTest, APastedLineEndOrTabIsRefusedWithoutSpendingATry) {
  kgtest::ScriptedDialogs dialogs;
  // One answer for each of the three pasted texts below, so a refusal without a message leaves an
  // answer pending.
  for (int i = 0; i < 3; ++i)
    dialogs.answer(1, [](const DialogRequest& r) {
      EXPECT_EQ(r.message, Localisation::Txt_MdpSansTab());
      EXPECT_EQ(r.icon, 1);
    });
  WhileModal<WinPassword>([&](WinPassword& w) {
    QLineEdit* field = w.EditFieldAppPassW()->lineEdit();
    for (const char* pasted : {"Sesame\n", "Sesame\r\n", "Ses\tame"}) {
      SCOPED_TRACE(pasted);
      QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
      field->clear();
      QTest::keyClicks(field, "Se");
      QTest::keySequence(field, QKeySequence::Paste);
      EXPECT_EQ(w.EditFieldAppPassW()->Text().toStdString(), "Se") << "back to what was typed";
      EXPECT_EQ(w.Essai(), 1) << "no try spent";
    }
    EXPECT_EQ(dialogs.pending(), 0) << "each refusal said";
    // The refusals leave "Se" in the field; without clearing it the attempt would send "SeSesame".
    field->clear();
    Attempt(w, "Sesame");
  });
  EXPECT_TRUE(WinPassword::Demander());
  EXPECT_EQ(app().AppPassW, "Sesame");
  EXPECT_EQ(WinMain::instance().UserPassIn, (QStringList{"in-a", "in-b"}));
}

TEST_F(PasswordTest, ThreeWrongPasswordsEraseThePasswordsInMemory) {
  kgtest::ScriptedDialogs dialogs;
  // Two answers for three wrong passwords: the third failure closes the window without a report.
  dialogs.answer(1).answer(1);
  WhileModal<WinPassword>([](WinPassword& w) {
    for (const char* wrong : {"one", "two", "three"}) Attempt(w, wrong);
  });
  EXPECT_TRUE(WinPassword::Demander()) << "start-up goes on";
  EXPECT_TRUE(app().AppPassW.isEmpty());
  // The lists keep one empty entry per account instead of being emptied, so their indexes still
  // match the accounts.
  EXPECT_EQ(WinMain::instance().UserPassIn, (QStringList{"", ""}));
  EXPECT_EQ(WinMain::instance().UserPassOut, (QStringList{"", ""}));
  EXPECT_EQ(dialogs.pending(), 0) << "two messages, none after the third";
}

TEST_F(PasswordTest, QuitRefusesTheStart) {
  // Quits on the first, second and third try. Unlike three failures, quitting gives false and
  // leaves the launch password and the account passwords untouched.
  for (int wrongFirst : {0, 1, 2}) {
    kgtest::ScriptedDialogs dialogs;
    for (int i = 0; i < wrongFirst; ++i) dialogs.answer(1);
    WhileModal<WinPassword>([wrongFirst](WinPassword& w) {
      for (int i = 0; i < wrongFirst; ++i) Attempt(w, "wrong");
      // Escape presses Quit, the cancel button.
      EXPECT_TRUE(QTest::qWaitForWindowActive(w.widget(), 10000));
      QTest::keyClick(w.EditFieldAppPassW()->lineEdit(), Qt::Key_Escape);
      // If Escape had no effect, the modal loop would never end and the run would hang. The
      // failure is recorded, then the button is pressed directly to let Demander return.
      if (WinPassword::existing()) {
        ADD_FAILURE() << "Escape did not press Quit; active window " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
        w.PushButtQuit()->Press();
      }
    });
    EXPECT_FALSE(WinPassword::Demander()) << wrongFirst;
    EXPECT_EQ(app().AppPassW, "Sesame");
    EXPECT_EQ(WinMain::instance().UserPassIn, (QStringList{"in-a", "in-b"}));
    kgtest::WaitFor([] { return !WinPassword::existing(); }, 10000);
  }
}

// SIGTERM while the report of a wrong password is up: the handler goes no further (it
// would empty the field for the next try) and the start ends unsaved.
TEST_F(PasswordTest, AForcedQuitDuringTheWrongPasswordReportGoesNoFurther) {
  Fncts::AinitProg = false;  // the password is asked before start-up has finished
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [this](const DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_AppPassWpasBon() + "2");
    app().SignalQuit();
  });
  QString fieldAfter;
  WhileModal<WinPassword>([&](WinPassword& w) {
    Attempt(w, "wrong");
    // Read as soon as the Return key press comes back, with the quit already asked for from within
    // the report. A handler that had gone on would have emptied the field, as it does after an
    // ordinary wrong password.
    fieldAfter = w.EditFieldAppPassW()->Text();
  });
  EXPECT_FALSE(WinPassword::Demander());
  EXPECT_EQ(fieldAfter, "wrong");
  EXPECT_TRUE(app().QuitBeforeStartup());
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PasswordTest, PlacedOverTheMainWindow) {
  struct Case {
    int left, width;
    int expected;
  };
  // The window is 320 wide, centred on the main window and kept on the 1440-wide screen. 100 +
  // (701 - 320) / 2 gives 290, with the half dropped; -100 + 90 is -10, raised to 0; 1300 + 240 is
  // 1540, lowered to 1440 - 320 = 1120.
  const Case cases[] = {{100, 701, 290}, {-100, 500, 0}, {1300, 800, 1120}};
  WinMain& m = WinMain::instance();
  for (const Case& c : cases) {
    m.setBounds(c.left, 150, c.width, 500);
    WhileModal<WinPassword>([&](WinPassword& w) {
      EXPECT_EQ(w.Left(), c.expected) << c.left << " " << c.width;
      EXPECT_EQ(w.Top(), m.Top() + 30);
      w.PushButtQuit()->Press();
    });
    // The answer is not checked, as only the placement matters here. Quit keeps the launch
    // password, so the next round is asked again, and the wait below makes sure it gets a new
    // window.
    WinPassword::Demander();
    kgtest::WaitFor([] { return !WinPassword::existing(); }, 10000);
  }
}

}  // namespace
