// The Preferences window: its opening, the global options and OK, the close refusal,
// the fields' filters, keyboard account switching, the blocking label, the options kept
// across a restart, and the message list classified again after a change of the own
// addresses.

#include "preferences/WinNomCpte.h"
#include "preferences/WinReordCpte.h"
#include "preferences/WinSMTP.h"
#include "tests/messages/MessagesFixture.h"
#include "tests/preferences/PrefsFixture.h"
#include "texts/Localisation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using namespace kgtest;
using platform::testing::BeepCount;
using platform::testing::ResetBeepCount;

TEST_F(PrefsWindowTest, OpeningShowsTheFirstAccountAndTheOptions) {
  Start(ThreeAccounts());
  app().MotsGras = false;
  app().PasQuitQdClose = true;
  app().AppPassW = "open sesame";
  app().DefVolSon(55, true);
  main().LBmessSortCol = 5;
  main().LBmessSortDirAsc = false;
  main().setBounds(300, 100, 800, 600);
  Fncts::DrapMenu = true;

  WinPrefs& w = Open();
  EXPECT_EQ(w.TampIndex, 0);
  EXPECT_TRUE(w.DrapMovableModal);
  EXPECT_TRUE(w.DrapMenuTemp);
  EXPECT_FALSE(Fncts::DrapMenu);
  EXPECT_FALSE(w.DrapCptesChgt);
  EXPECT_FALSE(w.DrapPassChgt);
  ASSERT_EQ(w.PopupMenuCompte()->RowCount(), 3);
  EXPECT_EQ(w.PopupMenuCompte()->RowTextAt(2), "Club");
  EXPECT_EQ(w.PopupMenuCompte()->SelectedRowIndex(), 0);
  EXPECT_EQ(w.EditFieldUserNameIn()->Text(), "ann");
  EXPECT_EQ(w.EditFieldUserPassIn()->Text(), "ann-pw");
  EXPECT_EQ(w.EditFieldServerPOP()->Text(), "pop.example.org");
  EXPECT_EQ(w.EditFieldPortIn()->Text(), "110");
  EXPECT_EQ(w.WsmtpUserPass, "ann-smtp");
  EXPECT_EQ(w.WsmtpServer, "smtp.example.org");
  EXPECT_FALSE(w.CheckBoxMotsGras()->Value());
  EXPECT_TRUE(w.CheckBoxPasQuitQdClose()->Value());
  EXPECT_TRUE(w.CheckBoxAutoActivWin()->Enabled());
  EXPECT_EQ(w.EditFieldAppPassW()->Text(), "open sesame");
  EXPECT_EQ(w.SliderVol()->Value(), 55);
  EXPECT_EQ(w.PopupMenuTriCol()->RowCount(), 13);
  EXPECT_EQ(w.PopupMenuTriCol()->SelectedRowIndex(), 5);
  EXPECT_EQ(w.PushButtLBsortDir()->Caption(), "∨");
  EXPECT_FALSE(w.CheckBoxMobPref()->Value());
  // 30 points below the main window, centred on it.
  EXPECT_EQ(w.Top(), main().Top() + 30);
  EXPECT_NEAR(w.Left() + w.Width() / 2.0, main().Left() + main().Width() / 2.0, 1.0);
  // The focus reaches the canvas once the window is up.
  EXPECT_TRUE(WaitFor([&] { return w.CanvFocus()->HasFocus(); }, 10000));
  // The blocking label: element 0 and "LabBlockUI1", both hidden and blank.
  ASSERT_NE(w.LabBlockUI(1), nullptr);
  EXPECT_EQ(w.LabBlockUI(2), nullptr);
  for (int i : {0, 1}) {
    EXPECT_FALSE(w.LabBlockUI(i)->Visible());
    EXPECT_EQ(w.LabBlockUI(i)->Text(), " ");
  }
}

TEST_F(PrefsWindowTest, PlacementStaysWithinTheMainScreen) {
  Start();
  struct Case {
    int mainLeft, mainWidth, screenWidth, expectedLeft;
  } cases[] = {
      {-500, 600, 1440, 0},          // centred position negative: left edge 0
      {1300, 800, 1440, 1440 - 560},  // crossing the right edge: pulled back
      {100, 800, 400, 400 - 560},     // screen narrower than the window: negative
  };
  for (const Case& c : cases) {
    platform::testing::SetScreenRect(QRect(0, 0, c.screenWidth, 900));
    main().setBounds(c.mainLeft, 80, c.mainWidth, 500);
    WinPrefs& w = WinPrefs::instance();
    EXPECT_EQ(w.Left(), c.expectedLeft) << c.mainLeft;
    EXPECT_EQ(w.Top(), main().Top() + 30);
    w.DrapMovableModal = false;
    w.Close();
    Settle();
  }
}

TEST_F(PrefsWindowTest, CloseBeforeOkIsRefusedWithOneBeep) {
  Start();
  Fncts::DrapMenu = true;
  WinPrefs& w = Open();
  ResetBeepCount();
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(WinPrefs::existing(), &w);
  EXPECT_FALSE(Fncts::DrapMenu);
  // Tab, Return and Enter keep their use; every other key stops at the window.
  EXPECT_FALSE(w.Event_KeyDown(QString(QChar(9))));
  EXPECT_FALSE(w.Event_KeyDown(QString(QChar(13))));
  EXPECT_FALSE(w.Event_KeyDown(QString(QChar(3))));
  EXPECT_TRUE(w.Event_KeyDown("x"));
  // Return presses OK, also from the focus canvas.
  QTest::keyClick(w.CanvFocus()->widget(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(WinPrefs::existing(), nullptr);
  EXPECT_TRUE(Fncts::DrapMenu) << "the menus come back";
}

TEST_F(PrefsWindowTest, OkCommitsTheOptionsWhichHoldAcrossARestart) {
  Start(ThreeAccounts());
  app().MotsGras = true;
  app().AutoCheckUpdt = false;
  app().BounceDock = false;
  Fncts::AffHelpTag = true;
  main().LBmessSortDirAsc = true;

  WinPrefs& w = Open();
  Click(w.CheckBoxMotsGras());
  Click(w.CheckBoxAutoUpdt());
  Click(w.CheckBoxBounceDock());
  Click(w.CheckBoxAffHlpTg());
  w.PopupMenuTriCol()->setSelectedRowIndex(6);
  w.PushButtLBsortDir()->Press();
  w.SliderVol()->setValue(42);
  EXPECT_EQ(w.SliderVol()->Tooltip(), "42");
  w.SliderVol()->setValue(0);
  EXPECT_EQ(w.SliderVol()->Tooltip(), "0");
  Type(w.EditFieldAppPassW(), "Secret");
  // The help-tag box previews in this window only.
  EXPECT_TRUE(Fncts::AffHelpTag);
  EXPECT_TRUE(w.StaticTextNomUser()->Tooltip().isEmpty());
  PressOk(w);

  // What OK committed, then what a restart after the orderly quit reads back.
  auto expectCommitted = [&] {
    EXPECT_FALSE(app().MotsGras);
    EXPECT_TRUE(app().AutoCheckUpdt);
    EXPECT_TRUE(app().BounceDock);
    EXPECT_FALSE(Fncts::AffHelpTag);
    EXPECT_EQ(main().LBmessSortCol, 6);
    EXPECT_FALSE(main().LBmessSortDirAsc);
    EXPECT_EQ(app().DefVolSon(-1, false), 0);
  };
  expectCommitted();
  EXPECT_EQ(app().AppPassW, "Secret");
  // A new launch password rewrote the file at once: a kill now loses nothing.
  Restart();
  EXPECT_EQ(app().AppPassW, "Secret");
  EXPECT_EQ(Storage::Accounts().UserPassIn.value(1), "bob-pw");
  // The rest is stored by the orderly quit.
  kgtest::SaveAtQuit();
  Restart();
  expectCommitted();
}

TEST_F(PrefsWindowTest, LaunchPasswordInLetterCaseOnlyIsAChange) {
  Start();
  app().AppPassW = "secret";
  WinPrefs& w = Open();
  Type(w.EditFieldAppPassW(), "SECRET");
  w.PushButtonOk()->Press();
  EXPECT_TRUE(w.DrapCptesChgt);
  EXPECT_TRUE(w.DrapPassChgt);
  Settle();
  EXPECT_EQ(app().AppPassW, "SECRET");
}

TEST_F(PrefsWindowTest, CancelInTheChangeCheckKeepsTheWindowAndTheOptions) {
  Start(ThreeAccounts());
  app().MotsGras = true;
  WinPrefs& w = Open();
  Click(w.CheckBoxMotsGras());
  Type(w.EditFieldServerPOP(), "pop2.example.org");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(2, [](const auto& r) { EXPECT_TRUE(r.message.contains("Home")) << r.message.toStdString(); });
    w.PushButtonOk()->Press();
  }
  EXPECT_EQ(WinPrefs::existing(), &w);
  EXPECT_TRUE(app().MotsGras);
  EXPECT_EQ(Storage::Accounts().ServerPOP[0], "pop.example.org");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);  // save
    PressOk(w);
  }
  EXPECT_EQ(WinPrefs::existing(), nullptr);
  EXPECT_FALSE(app().MotsGras);
  // Saved at the close: the file holds the new server.
  Restart();
  EXPECT_EQ(Storage::Accounts().ServerPOP[0], "pop2.example.org");
  EXPECT_EQ(Storage::Accounts().UserPassIn[0], "ann-pw");
}

TEST_F(PrefsWindowTest, QuitOnCloseBoxDrivesTheDockOptionsAndShowsTheMainWindow) {
  Start();
  app().PasQuitQdClose = true;
  main().Hide();
  WinPrefs& w = Open();
  Click(w.CheckBoxPasQuitQdClose());
  EXPECT_FALSE(w.CheckBoxAutoActivWin()->Enabled());
  EXPECT_FALSE(w.CheckBoxAutoHideWin()->Enabled());
  Click(w.CheckBoxPasQuitQdClose());
  EXPECT_TRUE(w.CheckBoxAutoHideWin()->Enabled());
  Click(w.CheckBoxPasQuitQdClose());
  PressOk(w);
  EXPECT_FALSE(app().PasQuitQdClose);
  EXPECT_TRUE(main().Visible());
}

TEST_F(PrefsWindowTest, FieldFiltersCleanWhatIsTypedOrPasted) {
  Start();
  WinPrefs& w = Open();
  struct Case {
    platform::DesktopTextField* field;
    QString text, shown;
    int beeps;
  } cases[] = {
      {w.EditFieldUserEmail(), "a@x.org, b@y.org", "a@x.org b@y.org", 1},
      {w.EditFieldUserEmail(), "a@x.org,b@y.org", "a@x.org b@y.org", 1},
      {w.EditFieldUserEmail(), "\"Ann\"\ta@x.org", " Ann a@x.org", 1},
      {w.EditFieldUserNameIn(), QString(61, 'u'), QString(60, 'u'), 1},
      {w.EditFieldUserNameIn(), "ann", "ann", 0},
      {w.EditFieldServerPOP(), "pop.\nexample.org", "pop.example.org", 1},
      {w.EditFieldPortIn(), "0995", "995", 1},
      {w.EditFieldPortIn(), "8080", "8080", 0},
      {w.EditFieldPortIn(), "", "", 0},
      {w.EditFieldPortIn(), "70000", "110", 1},
      {w.EditFieldPortIn(), "65535", "65535", 0},
      {w.EditFieldAppPassW(), QString(70, 'p'), QString(60, 'p'), 1},
      {w.EditFieldUserPassIn(), QString("Pa") + QChar(7) + "ss", "Pass", 1},
  };
  for (const Case& c : cases) {
    ResetBeepCount();
    c.field->setText(c.text);
    EXPECT_EQ(c.field->Text(), c.shown) << c.text.toStdString();
    EXPECT_EQ(BeepCount(), c.beeps) << c.text.toStdString();
  }
  // The TLS type: only the known numbers, and "1" once TLS is off.
  w.CheckBoxSSLin()->setValue(true);
  EXPECT_TRUE(w.EditFieldSSLTypeIn()->Enabled());
  ResetBeepCount();
  w.EditFieldSSLTypeIn()->setText("2");
  EXPECT_EQ(w.EditFieldSSLTypeIn()->Text(), "1");
  EXPECT_EQ(BeepCount(), 1);
  w.EditFieldSSLTypeIn()->setText("5");
  EXPECT_EQ(w.EditFieldSSLTypeIn()->Text(), "5");
  w.CheckBoxSSLin()->setValue(false);
  EXPECT_FALSE(w.EditFieldSSLTypeIn()->Enabled());
  EXPECT_EQ(w.EditFieldSSLTypeIn()->Text(), "1");
}

// A TAB or a line end in a password would shift every later field of the packed
// passwords: pasted or set, such a text is refused with a message and the field keeps
// what it had; the stored password too.
TEST_F(PrefsWindowTest, PasswordFieldsRefuseTabsAndLineEndsWithAMessage) {
  Start({Account("Home", "ann")});
  WinPrefs& w = Open();
  const QString refused[] = {"Pa\tss", "pass\n", "a\r\nb", "\r"};
  auto check = [&](platform::DesktopTextField* field) {
    const QString kept = field->Text();
    for (const QString& bad : refused) {
      SCOPED_TRACE(bad.toStdString());
      kgtest::ScriptedDialogs dialogs;
      auto message = [](const platform::testing::DialogRequest& r) {
        EXPECT_EQ(r.message, Localisation::Txt_MdpSansTab());
      };
      dialogs.answer(1, message).answer(1, message);
      ResetBeepCount();
      QGuiApplication::clipboard()->setText(bad);
      field->SetFocus();
      field->lineEdit()->end(false);
      QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(field->Text(), kept) << "pasted";
      field->setText(bad);
      EXPECT_EQ(field->Text(), kept) << "set";
      EXPECT_EQ(dialogs.pending(), 0);
      EXPECT_EQ(BeepCount(), 2);
    }
  };
  check(w.EditFieldUserPassIn());
  check(w.EditFieldAppPassW());
  OnModal<WinSMTP>([&](WinSMTP& d) {
    d.CheckBoxAuthentif()->setValue(true);
    check(d.EditFieldUserPassOut());
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1);  // the account's changed settings (authentication) are saved
    PressOk(w);
  }
  EXPECT_EQ(Storage::Accounts().UserPassIn.value(0), "ann-pw");
  EXPECT_EQ(Storage::Accounts().UserPassOut.value(0), "ann-smtp");
  EXPECT_TRUE(app().AppPassW.isEmpty());
}

// A port is changed by erasing it and typing the new one: the default must not come back
// under the cursor once the field is empty, only when the user leaves it empty.
TEST_F(PrefsWindowTest, AnErasedPortTakesTheTypedNumberAndTheDefaultOnlyWhenLeftEmpty) {
  Start({Account("Home", "ann")});
  WinPrefs& w = Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  // The opening gives the focus to the account canvas once the window is up.
  ASSERT_TRUE(WaitFor([&] { return w.TimerFocus()->RunMode() == platform::Timer::RunModes::Off; }));
  platform::DesktopTextField* port = w.EditFieldPortIn();
  port->lineEdit()->setFocus();
  ResetBeepCount();
  EraseAndType(port, "995");
  EXPECT_EQ(port->Text(), "995");
  EXPECT_EQ(BeepCount(), 0);

  // Erased, then another window and the context menu come and go: the field is still
  // the user's, empty, and takes what is typed next.
  EraseAndType(port, "");
  AwayAndBack(w.widget(), port->lineEdit());
  EXPECT_EQ(port->Text(), "");
  QTest::keyClicks(port->lineEdit(), "995");
  EXPECT_EQ(port->Text(), "995");

  EraseAndType(port, "");
  EXPECT_EQ(port->Text(), "");
  QTest::keyClick(port->lineEdit(), Qt::Key_Tab);
  EXPECT_FALSE(port->lineEdit()->hasFocus());
  EXPECT_EQ(port->Text(), "110");
  EXPECT_EQ(BeepCount(), 0);

  port->lineEdit()->setFocus();
  EraseAndType(port, "995");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);  // save
    PressOk(w);
  }
  Restart();
  EXPECT_EQ(Storage::Accounts().PortIn[0], 995);
}

TEST_F(PrefsWindowTest, ArrowKeysOnTheCanvasStepThroughTheAccounts) {
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  QWidget* canvas = w.CanvFocus()->widget();
  ResetBeepCount();
  QTest::keyClick(canvas, Qt::Key_Up);
  EXPECT_EQ(w.TampIndex, 0);
  QTest::keyClick(canvas, Qt::Key_Down);
  EXPECT_EQ(w.TampIndex, 1);
  EXPECT_EQ(w.EditFieldUserNameIn()->Text(), "bob");
  QTest::keyClick(canvas, Qt::Key_Down);
  QTest::keyClick(canvas, Qt::Key_Down);
  EXPECT_EQ(w.TampIndex, 2);
  EXPECT_EQ(w.EditFieldUserNameIn()->Text(), "cid");
  QTest::keyClick(canvas, Qt::Key_A);
  EXPECT_EQ(w.TampIndex, 2);
  EXPECT_EQ(BeepCount(), 0);

  // Unsaved edits and Cancel: the popup goes back and the next key starts from there.
  Type(w.EditFieldServerPOP(), "other.example.org");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(2);
    QTest::keyClick(canvas, Qt::Key_Up);
  }
  EXPECT_EQ(w.PopupMenuCompte()->SelectedRowIndex(), 2);
  EXPECT_EQ(w.TampIndex, 2);
  EXPECT_EQ(w.widget()->focusWidget(), canvas) << (w.widget()->focusWidget() ? w.widget()->focusWidget()->metaObject()->className() : "none");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(3);  // don't save
    QTest::keyClick(canvas, Qt::Key_Up);
  }
  EXPECT_EQ(w.TampIndex, 1);
  EXPECT_EQ(w.EditFieldServerPOP()->Text(), "pop.example.org");
  EXPECT_EQ(Storage::Accounts().ServerPOP[2], "pop.example.org");
}

TEST_F(PrefsWindowTest, ChangeCheckComparesExactlyAndValidates) {
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  // Blanks around or doubled between addresses are no change.
  w.EditFieldUserEmail()->setText("  me@example.org ");
  EXPECT_TRUE(w.DiagSiModif(0));
  // A password in other letter case is a change; save stores it; credentials changed.
  Type(w.EditFieldUserPassIn(), "ANN-PW");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    EXPECT_TRUE(w.DiagSiModif(0));
  }
  EXPECT_EQ(Storage::Accounts().UserPassIn[0], "ANN-PW");
  EXPECT_TRUE(w.DrapCptesChgt);
  EXPECT_TRUE(w.DrapPassChgt);

  // The user of another account on the same server, in other letter case: refused.
  Type(w.EditFieldUserNameIn(), "BOB");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.actionCaption, Localisation::Btn_NePasEnreg()); });
    EXPECT_TRUE(w.DiagSiModif(0));
  }
  EXPECT_EQ(Storage::Accounts().UserNameIn[0], "ann");
  // An empty password or a bad address: never saved.
  Type(w.EditFieldUserNameIn(), "ann");
  w.EditFieldUserPassIn()->setText("");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(2, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_EmailChamps_pas_valides()); });
    EXPECT_FALSE(w.DiagSiModif(0));
  }
}

// Two accounts that share a POP3 login (a file from elsewhere): the one shown takes its
// passwords typed again, and they hold across a restart; any other change is refused, as
// a change of the login is.
TEST_F(PrefsWindowTest, AnAccountThatSharesItsLoginTakesItsPasswordsTypedAlone) {
  const struct {
    const char* what;
    std::function<void(WinPrefs&)> edit;
    bool saved;
  } cases[] = {
      {"incoming password", [](WinPrefs& w) { Type(w.EditFieldUserPassIn(), "typed-in"); }, true},
      {"sending password", [](WinPrefs& w) { w.WsmtpUserPass = "typed-out"; }, true},
      {"both passwords",
       [](WinPrefs& w) {
         Type(w.EditFieldUserPassIn(), "typed-in");
         w.WsmtpUserPass = "typed-out";
       },
       true},
      {"a password and the port",
       [](WinPrefs& w) {
         Type(w.EditFieldUserPassIn(), "typed-in");
         Type(w.EditFieldPortIn(), "995");
       },
       false},
      {"the include box alone", [](WinPrefs& w) { Click(w.CheckBoxInclude()); }, false},
      {"the login in other letter case", [](WinPrefs& w) { Type(w.EditFieldUserNameIn(), "ANN"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AccountValues work = Account("Work", "ann");
    work.passIn = "work-pw", work.passOut = "work-smtp";
    Start({Account("Home", "ann"), work});
    WinPrefs& w = Open();
    w.PopupMenuCompte()->setSelectedRowIndex(1);
    ASSERT_EQ(w.TampIndex, 1);
    c.edit(w);
    const QString in = c.saved ? w.EditFieldUserPassIn()->Text() : QStringLiteral("work-pw");
    const QString out = c.saved ? w.WsmtpUserPass : QStringLiteral("work-smtp");
    {
      ScriptedDialogs dialogs;
      dialogs.answer(1, [&](const auto& r) {
        EXPECT_EQ(r.actionCaption, c.saved ? Localisation::Btn_Enreg() : Localisation::Btn_NePasEnreg());
      });
      EXPECT_TRUE(w.DiagSiModif(1));
      EXPECT_EQ(dialogs.pending(), 0);
    }
    EXPECT_EQ(w.DrapPassChgt, c.saved);
    const auto check = [&] {
      const auto& t = Storage::Accounts();
      EXPECT_EQ(t.UserPassIn[1], in);
      EXPECT_EQ(t.UserPassOut[1], out);
      EXPECT_EQ(t.UserNameIn[1], "ann");
      EXPECT_EQ(t.PortIn[1], 110);
      EXPECT_TRUE(t.Include[1]);
      EXPECT_EQ(t.UserPassIn[0], "ann-pw") << "the other account keeps its own";
      EXPECT_EQ(t.UserPassOut[0], "ann-smtp");
    };
    check();
    {
      // OK checks the shown account again: a refused change is left unsaved once more.
      ScriptedDialogs dialogs;
      if (!c.saved) dialogs.answer(1);
      PressOk(w);
      EXPECT_EQ(dialogs.pending(), 0);
    }
    ASSERT_EQ(WinPrefs::existing(), nullptr);
    Restart();
    check();
  }
}

TEST_F(PrefsWindowTest, OnlyTheIncludeBoxChangedSetsOnlyTheAccountsFlag) {
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  Click(w.CheckBoxInclude());
  ScriptedDialogs dialogs;
  dialogs.answer(1);
  EXPECT_TRUE(w.DiagSiModif(0));
  EXPECT_TRUE(w.DrapCptesChgt);
  EXPECT_FALSE(w.DrapPassChgt);
}

TEST_F(PrefsWindowTest, ScreenshotsInFrenchAndEnglish) {
  Start(ThreeAccounts());
  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* language : {"fr", "en"}) {
    Localisation::SetLanguage(QString::fromLatin1(language));
    WinPrefs& w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.widget(), 10000));
    const QImage shot = w.widget()->grab().toImage();
    const QString path = folder + "/preferences-" + language + ".png";
    ASSERT_TRUE(shot.save(path));
    EXPECT_EQ(shot.width(), 560);
    EXPECT_EQ(w.Title(), Localisation::Prefs_Title());
    EXPECT_FALSE(w.Title().startsWith(QStringLiteral("‡")));
    // Fixed size: the window cannot be made smaller than its controls.
    w.widget()->resize(100, 100);
    EXPECT_EQ(w.Width(), 560);
    EXPECT_EQ(w.Height(), 632);
    // Its three dialogs, each as it opens.
    auto shoot = [&](platform::DesktopWindow& d, const char* name, int width, int height) {
      d.Show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(d.widget(), 10000)) << name;
      d.widget()->resize(10, 10);
      EXPECT_EQ(d.Width(), width) << name;
      EXPECT_EQ(d.Height(), height) << name;
      ASSERT_TRUE(d.widget()->grab().toImage().save(folder + "/" + name + "-" + language + ".png"));
    };
    WinSMTP& smtp = WinSMTP::instance();
    shoot(smtp, "smtp", 507, 309);
    smtp.PushButtonFermer()->Press();
    App::instance().TampRepText = Localisation::Txt_Nouv_Cpte() + "4";
    WinNomCpte& name = WinNomCpte::instance();
    shoot(name, "account-name", 300, 123);
    name.PushButtonAnnul()->Press();
    WinReordCpte& order = WinReordCpte::instance();
    shoot(order, "account-order", 300, 283);
    order.PushButtonAnnul()->Press();
    PressOk(w);
  }
  Localisation::SetLanguage(QString());
}

namespace {

const char kList[] = "archi-dev@lists.example";

// Six listed messages of Home (claire@example.org) and Work (c.martin@work.example), each
// with its own Message-ID, sorted by subject from the last to the first. Numbers 2, 3, 4
// and 6 reach the user through the mailing list only (4 in Cc), which is neither
// account's address yet: the recipient check fails them.
void ListSixMessages(WinMain& w) {
  App::instance().CreerTabCodes();
  w.CreerTabDecHor();
  w.NbLignChargees = 20;
  w.UserEmail[0] = "claire@example.org";
  w.UserEmail[1] = "c.martin@work.example";
  w.CheckBoxVerifDest()->setValue(true);
  const struct {
    int account;
    QByteArray to, cc;
  } messages[] = {{0, "Claire <claire@example.org>", ""}, {0, kList, ""}, {1, kList, ""},
                  {0, "Team <team@corp.example>", kList}, {1, "c.martin@work.example", ""}, {0, kList, ""}};
  int n = 0;
  for (const auto& m : messages) {
    const QByteArray no = QByteArray::number(++n);
    QByteArray raw = "From: sender" + no + "@example.net\r\nTo: " + m.to + "\r\n";
    if (!m.cc.isEmpty()) raw += "Cc: " + m.cc + "\r\n";
    raw += "Message-ID: <" + no + ".digest@lists.example>\r\nSubject: Sujet-" + no +
           "\r\nDate: Mon, 2 Jun 2025 10:0" + no + ":00 +0200\r\n\r\nCorps " + no + "\r\n";
    AddListedMessage(w, raw, m.account);
  }
  auto* list = w.ListBoxMessages();
  list->setColumnSortDirectionAt(5, platform::DesktopListBox::SortDirections::Descending);
  list->setSortingColumn(5);
  list->Sort();
}

// A column of the list read by list number.
QStringList ByNumber(WinMain& w, int column) {
  auto* list = w.ListBoxMessages();
  QStringList out(list->RowCount());
  for (int r = 0; r < list->RowCount(); ++r) out[list->CellTextAt(r, 1).toInt() - 1] = list->CellTextAt(r, column);
  return out;
}

int RowOf(WinMain& w, int number) {
  auto* list = w.ListBoxMessages();
  for (int r = 0; r < list->RowCount(); ++r)
    if (list->CellTextAt(r, 1).toInt() == number) return r;
  return -1;
}

}  // namespace

// The recipient check reads the accounts' own addresses. Once OK has stored a change to
// them, the list is classified again as a change of the word lists does it: every row's
// word-list class, and the selected row's class in effect with the message shown again.
// The other rows keep the class in effect the user's commands gave them, and a close
// that changed no address classifies nothing.
TEST_F(PrefsWindowTest, AChangeOfTheOwnAddressesClassifiesTheListAgainAtOk) {
  const QString withList = QStringLiteral("claire@example.org ") + kList;
  struct Case {
    const char* name;
    int shown;          // the message the user reads when Preferences opens
    bool markedKnown;   // ← was pressed on it: its class in effect is no longer its word-list one
    std::function<void(WinPrefs&)> edit;
    int answerAtOk;     // the change check's button at OK, 0 when it does not ask
    QStringList dico, classes;  // by list number, after OK
    bool toGreen;       // the shown message's recipient in green
  };
  const Case cases[] = {
      {"the shown account's addresses", 6, false,
       [&](WinPrefs& p) { Type(p.EditFieldUserEmail(), withList); }, 1,
       {"inco", "inco", "spam", "inco", "inco", "inco"}, {"inco", "spam", "spam", "spam", "inco", "inco"}, true},
      {"another account's addresses, saved when going back to the first",
       3, false,
       [&](WinPrefs& p) {
         p.PopupMenuCompte()->setSelectedRowIndex(1);
         Type(p.EditFieldUserEmail(), QStringLiteral("c.martin@work.example ") + kList);
         ScriptedDialogs dialogs;
         dialogs.answer(1);
         p.PopupMenuCompte()->setSelectedRowIndex(0);
       },
       0, {"inco", "spam", "inco", "spam", "inco", "spam"}, {"inco", "spam", "inco", "spam", "inco", "spam"}, true},
      {"an address typed but not saved", 6, true,
       [&](WinPrefs& p) { Type(p.EditFieldUserEmail(), withList); }, 3,
       {"inco", "spam", "spam", "spam", "inco", "spam"}, {"inco", "spam", "spam", "spam", "inco", "inco"}, false},
      {"an address in other letter case", 6, true,
       [&](WinPrefs& p) { Type(p.EditFieldUserEmail(), "CLAIRE@Example.org"); }, 1,
       {"inco", "spam", "spam", "spam", "inco", "spam"}, {"inco", "spam", "spam", "spam", "inco", "inco"}, false},
      {"an option only", 6, true, [&](WinPrefs& p) { Click(p.CheckBoxMotsGras()); }, 0,
       {"inco", "spam", "spam", "spam", "inco", "spam"}, {"inco", "spam", "spam", "spam", "inco", "inco"}, false},
  };
  for (const char* language : {"fr", "en"}) {
    Localisation::SetLanguage(QString::fromLatin1(language));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.name);
      Start({Account("Home", "ann"), Account("Work", "bob")});
      WinMain& w = main();
      w.ResetListe(true);
      w.EmailNo.clear(), w.EmailTHtml.clear(), w.EmailPText.clear(), w.EmailDestA.clear(), w.EmailDestCC.clear();
      w.EmailTaille.clear(), w.EmailPJ.clear(), w.EmailDate.clear();
      Fncts::DrapMenu = true;
      ListSixMessages(w);
      app().EnableMenuBoutons();  // as at the end of a fetch
      auto* view = w.ListBoxMessages()->view();
      view->resize(756, 215);
      auto rowPoint = [&](int number) {
        return view->visualRect(view->model()->index(RowOf(w, number), 4)).center();
      };
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(c.shown));
      if (c.markedKnown) QTest::keyClick(view, Qt::Key_Left);
      ASSERT_EQ(w.PtitRond, c.markedKnown ? 1 : 0);

      WinPrefs& p = Open();
      c.edit(p);
      {
        ScriptedDialogs dialogs;
        if (c.answerAtOk) dialogs.answer(c.answerAtOk);
        PressOk(p);
      }
      ASSERT_EQ(WinPrefs::existing(), nullptr);
      EXPECT_TRUE(Fncts::DrapMenu);
      EXPECT_EQ(ByNumber(w, 11), c.dico);
      EXPECT_EQ(ByNumber(w, 10), c.classes);
      // The list keeps the user's sort.
      EXPECT_EQ(w.ListBoxMessages()->CellTextAt(0, 1), QString("6"));
      // The message read is the one selected, shown as it now classes.
      EXPECT_EQ(w.ListBoxMessages()->SelectedRowIndex(), RowOf(w, c.shown));
      EXPECT_EQ(w.PtitRond, c.classes[c.shown - 1] == "spam" ? 0 : 1);
      const QString text = w.TxtAreaSource()->Text();
      const QString to = Localisation::StText_Destinat();
      const qsizetype at = text.indexOf(to + kList);
      ASSERT_GE(at, 0) << text.toStdString();
      EXPECT_EQ(ColourAt(w.TxtAreaSource(), int(at + to.size())).name(),
                c.toGreen ? "#00c800" : "#ff0000");

      // "Vérifier la liste" gives every row the class that now holds.
      QTest::mouseClick(w.PushButtVerifListe()->widget(), Qt::LeftButton);
      EXPECT_EQ(ByNumber(w, 10), c.dico);
      EXPECT_EQ(w.NbSpam, c.dico.count("spam"));
    }
  }
  Localisation::SetLanguage(QString());
}
