// The outgoing-server dialog and the account order dialog, driven from the Preferences
// window; a reply sent afterwards with the stored settings reaches a real SMTP server.

#include "platform/mail/SMTPSecureSocket.h"
#include "platform/mail/SecureConnection.h"
#include "preferences/WinNomCpte.h"
#include "preferences/WinReordCpte.h"
#include "preferences/WinSMTP.h"
#include "tests/preferences/PrefsFixture.h"
#include "tests/servers/SmtpServer.h"
#include "tests/servers/TestCertificates.h"
#include "texts/Localisation.h"

#include <QTreeView>
#include <QImage>
#include <QLineEdit>
#include <QWindow>

using namespace kgtest;
using platform::testing::BeepCount;
using platform::testing::ResetBeepCount;

namespace {

// A read-only view of the live table; tests that need to change it go through Storage::Accounts()
// directly.
const auto& T() { return Storage::Accounts(); }

// One combination of connection security and login mechanism, with the mode number that has to be
// typed in the dialog to get it.
struct SmtpCase {
  const char* name;
  SmtpServer::Tls tls;
  const char* mode;  // the number typed in the mode field
  const char* mechanism;
};
// GoogleTest finds this by argument type and prints the case's name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const SmtpCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so only the parameter interface is added here; it
// supplies GetParam.
class SmtpSettingsTest : public PrefsWindowTest, public ::testing::WithParamInterface<SmtpCase> {
protected:
  void SetUp() override {
    PrefsWindowTest::SetUp();
    // A failure here keeps the test body from running, while TearDown still runs and withdraws the
    // trust before the base class cleans up.
    ASSERT_TRUE(TestCertificates::TrustForTests());
  }
  void TearDown() override {
    platform::testing::ForgetTrustedAuthorities();
    PrefsWindowTest::TearDown();
  }
};

}  // namespace

TEST_P(SmtpSettingsTest, SettingsEnteredInTheDialogAreStoredAndUsedToSend) {
  const SmtpCase& c = GetParam();
  SmtpServer server;
  SmtpServer::Options options;
  options.tls = c.tls;
  options.user = "me";
  options.password = "s3cret";
  options.mechanism = c.mechanism;
  ASSERT_TRUE(server.start(options)) << server.error().toStdString();

  Start({Account("Home", "ann"), Account("Work", "bob")});
  WinPrefs& w = Open();
  // Capturing by reference is fine here, because the press below returns only once the dialog has
  // been dealt with, while the locals still exist.
  OnModal<WinSMTP>([&](WinSMTP& d) {
    EXPECT_EQ(d.EditFieldSMTPserver()->Text(), "smtp.example.org");
    EXPECT_EQ(d.EditFieldUserPassOut()->Text(), "ann-smtp");
    EXPECT_FALSE(d.EditFieldUserNameOut()->Enabled());
    Type(d.EditFieldSMTPserver(), "localhost");
    // The port is known only once the server has started, so it is typed from server.port() and
    // not fixed in the test.
    Type(d.EditFieldPortOut(), QString::number(server.port()));
    d.CheckBoxSSLout()->setValue(true);
    Type(d.EditFieldSMTPMode(), c.mode);
    // Ticked before the user name and password are typed, because a disabled field takes no keys.
    d.CheckBoxAuthentif()->setValue(true);
    EXPECT_TRUE(d.EditFieldUserNameOut()->Enabled());
    Type(d.EditFieldUserNameOut(), "me");
    Type(d.EditFieldUserPassOut(), "s3cret");
    d.TextAreaSignat()->setText("Bye\r\n\n");
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
  EXPECT_EQ(WinSMTP::existing(), nullptr);
  // The dialog writes to the window's Wsmtp fields only. The values reach the table when OK asks
  // about the change and is answered with 1, and Restart then proves that they reached the disk.
  EXPECT_EQ(w.WsmtpServer, "localhost");
  EXPECT_EQ(w.WsmtpPort, int(server.port()));
  EXPECT_TRUE(w.WsmtpSecureSL && w.WsmtpAuthentif);
  EXPECT_EQ(w.WsmtpSignatur, "Bye") << "line ends normalised, none at the end";
  EXPECT_EQ(T().ServerSMTP[0], "smtp.example.org") << "the table waits for the change check";
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    PressOk(w);
  }
  Restart();
  ASSERT_EQ(T().ServerSMTP[0], "localhost");
  EXPECT_EQ(T().UserPassOut[0], "s3cret");

  // A reply as the composer sends it, from the stored settings of the account.
  platform::SMTPSecureSocket s;
  s.setAddress(T().ServerSMTP[0]);
  s.setPort(T().PortOut[0]);
  s.setSSLEnabled(T().SecureSLout[0]);
  s.setSSLConnectionType(T().SSLTypeOut[0]);
  s.setSMTPConnectionType(T().ModeSMTP[0]);
  // Credentials are handed over only when the stored account asks for authentication, so the flag
  // has to survive the restart as well.
  if (T().AuthentifOut[0]) {
    s.setUsername(T().UserNameOut[0]);
    s.setPassword(T().UserPassOut[0]);
  }
  platform::EmailMessage m;
  m.setFromAddress("me@example.org");
  m.setSubject("Re: hello");
  m.setBodyPlainText("Thanks\n" + T().SignaturEm[0].toUtf8());
  m.AddRecipient("friend@example.org");
  s.Messages().append(m);
  bool done = false, failed = false;
  // The outcome arrives through these callbacks, so they are set before SendMail. Either flag ends
  // the wait, which lets a failure show at once and not after the full ten seconds.
  s.MailSent = [&] { done = true; };
  s.Error = [&](const platform::RuntimeException&) { failed = true; };
  s.ServerError = [&](std::int64_t, const QString&, const platform::EmailMessage&) { failed = true; };
  s.SendMail();
  ASSERT_TRUE(WaitFor([&] { return done || failed; }, 10000));
  ASSERT_TRUE(done);
  ASSERT_EQ(server.received().size(), 1);
  EXPECT_TRUE(server.received()[0].data.contains("Bye"));
  // Proves that the mode number typed in the dialog selected the expected login mechanism on the
  // wire.
  EXPECT_TRUE(server.commands().join('\n').contains(QString("AUTH ") + c.mechanism));
}

// The last argument turns each case's name into the test's suffix; such names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, SmtpSettingsTest,
                         ::testing::Values(SmtpCase{"starttls_plain", SmtpServer::Tls::StartTls, "0", "PLAIN"},
                                           SmtpCase{"direct_login", SmtpServer::Tls::Direct, "1", "LOGIN"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Erasing the port to type another: the default comes only when the field is left empty.
TEST_F(PrefsWindowTest, SmtpPortIsErasedAndRetypedWithRealKeys) {
  Start({Account("Home", "ann")});
  WinPrefs& w = Open();
  OnModal<WinSMTP>([&](WinSMTP& d) {
    // Focus changes and typed keys mean something only once the dialog is the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.widget()));
    platform::DesktopTextField* port = d.EditFieldPortOut();
    port->lineEdit()->setFocus();
    ResetBeepCount();
    EraseAndType(port, "");
    // Losing the focus to another window or to the context menu does not count as leaving the
    // field. If the default came here, the digits typed next would be added to 25 and the field
    // would not read 465.
    AwayAndBack(d.widget(), port->lineEdit());
    QTest::keyClicks(port->lineEdit(), "465");
    EXPECT_EQ(port->Text(), "465");
    EraseAndType(port, "");
    EXPECT_EQ(port->Text(), "");
    // Tab really leaves the field, and only now does the empty port become 25.
    QTest::keyClick(port->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(port->Text(), "25");
    port->lineEdit()->setFocus();
    EraseAndType(port, "465");
    EXPECT_EQ(port->Text(), "465");
    EXPECT_EQ(BeepCount(), 0);
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
  EXPECT_EQ(w.WsmtpPort, 465);
  // Emptied and closed at once: the default is what the dialog keeps.
  OnModal<WinSMTP>([&](WinSMTP& d) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.widget()));
    d.EditFieldPortOut()->lineEdit()->setFocus();
    // Without a Tab the field has not been left through the keyboard, so the default must also be
    // filled in on the way through Close.
    EraseAndType(d.EditFieldPortOut(), "");
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
  EXPECT_EQ(w.WsmtpPort, 25);
}

// The dialog opens ready for typing: keys typed into its window go into the server field.
TEST_F(PrefsWindowTest, TheSmtpDialogOpensWithItsFirstFieldFocused) {
  Start({Account("Home", "ann")});
  WinPrefs& w = Open();
  // Emptied so that the field holds nothing but the typed keys.
  w.WsmtpServer.clear();
  OnModal<WinSMTP>([&](WinSMTP& d) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.widget()));
    // The keys go to the window and not to a chosen field, so Qt delivers them to whichever widget
    // has the focus.
    for (char c : QByteArray("mail.example.net")) QTest::keyClick(d.widget()->windowHandle(), c);
    EXPECT_EQ(d.EditFieldSMTPserver()->Text(), "mail.example.net");
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
  EXPECT_EQ(w.WsmtpServer, "mail.example.net");
}

TEST_F(PrefsWindowTest, SmtpDialogFiltersCopiesAndOnlyCloseEndsIt) {
  Start({Account("Home", "ann")});
  WinPrefs& w = Open();
  w.WsmtpSSLType = 2;  // a stored value the filter corrects at opening
  OnModal<WinSMTP>([&](WinSMTP& d) {
    EXPECT_EQ(d.EditFieldSSLTypeOut()->Text(), "1");
    // Each row sets a text and gives what the filter leaves and how often it beeps. 40000 is a
    // valid port, but 70000 and -5 fall back to 25, and "05" becomes 5 with a beep because the
    // text was altered. An empty port stays empty in silence, while an empty mode becomes 0 with a
    // beep. The order matters: the last port, 587, and the last mode, 0, are checked again after
    // the dialog closes.
    struct Case {
      platform::DesktopTextField* field;
      QString text, shown;
      int beeps;
    } cases[] = {
        {d.EditFieldPortOut(), "", "", 0},          {d.EditFieldPortOut(), "x", "25", 1},
        {d.EditFieldPortOut(), "40000", "40000", 0}, {d.EditFieldPortOut(), "70000", "25", 1},
        {d.EditFieldPortOut(), "-5", "25", 1},      {d.EditFieldPortOut(), "05", "5", 1},
        {d.EditFieldPortOut(), "587", "587", 0},    {d.EditFieldSSLTypeOut(), "7", "1", 1},
        {d.EditFieldSSLTypeOut(), "6", "6", 0},     {d.EditFieldSMTPMode(), "2", "1", 1},
        {d.EditFieldSMTPMode(), "", "0", 1},        {d.EditFieldSMTPserver(), "a\nb\tc", "abc", 1},
        {d.EditFieldUserNameOut(), QString(100, 'u'), QString(60, 'u'), 1},
    };
    for (const Case& k : cases) {
      ResetBeepCount();
      k.field->setText(k.text);
      EXPECT_EQ(k.field->Text(), k.shown) << k.text.toStdString();
      EXPECT_EQ(BeepCount(), k.beeps) << k.text.toStdString();
    }
    ResetBeepCount();
    // The signature may have several lines, so only the tab is dropped; the server field above
    // loses the line break too.
    d.TextAreaSignat()->setText("a\tb\nc");
    EXPECT_EQ(d.TextAreaSignat()->Text(), "ab\nc");
    EXPECT_EQ(BeepCount(), 1);
    // The copy button takes the POP user and password, even into disabled fields.
    EXPECT_FALSE(d.EditFieldUserPassOut()->Enabled());
    d.PushButtIntKey()->Press();
    EXPECT_EQ(d.EditFieldUserNameOut()->Text(), "ann");
    EXPECT_EQ(d.EditFieldUserPassOut()->Text(), "ann-pw");
    ResetBeepCount();
    EXPECT_FALSE(d.Close());
    EXPECT_EQ(BeepCount(), 1);
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
  EXPECT_EQ(w.WsmtpUserPass, "ann-pw");
  EXPECT_EQ(w.WsmtpPort, 587);
  EXPECT_EQ(w.WsmtpMode, 0);
  // Closing the dialog changes only the window's own fields, so the accounts do not count as
  // changed yet.
  EXPECT_FALSE(w.DrapCptesChgt);
  EXPECT_FALSE(Fncts::DrapMenu) << "the Preferences window still holds the menus";
}

TEST_F(PrefsWindowTest, ReorderByDraggingMovesWholeAccounts) {
  Start({Account("North", "n"), Account("East", "e"), Account("South", "s"), Account("West", "w")});
  // Four different counts, so that the reset to -1 after the reorder can be seen.
  Storage::Accounts().NbMessage = {1, 2, 3, 4};
  main().ListBoxMessages()->AddRow(QStringList{"", "1", "1", "East"});
  WinPrefs& w = Open();
  // East is shown, and after the reorder the window must still show East and not whatever has
  // moved to row 1.
  w.PopupMenuCompte()->setSelectedRowIndex(1);
  ASSERT_EQ(w.EditFieldUserNameIn()->Text(), "e");

  // Cancel after dragging: nothing moves.
  OnModal<WinReordCpte>([](WinReordCpte& d) {
    d.ListBoxUserCpte()->MoveRow(3, 0);
    d.PushButtonAnnul()->Press();
  });
  w.PushButtReord()->Press();
  EXPECT_EQ(T().UserCpte, (QStringList{"North", "East", "South", "West"}));
  // TampRepText is how the dialog reports its result: empty when nothing was applied,
  // kOrderChanged when the accounts were moved.
  EXPECT_TRUE(App::instance().TampRepText.isEmpty());
  EXPECT_FALSE(w.DrapCptesChgt);

  // West dragged to the top with the mouse.
  OnModal<WinReordCpte>([](WinReordCpte& d) {
    auto* list = d.ListBoxUserCpte();
    ASSERT_EQ(list->RowCount(), 4);
    QTreeView* view = list->view();
    const QPoint from = view->visualRect(view->model()->index(3, 0)).center();
    const QPoint to = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // The move is built by hand so that it reports the left button as held, which makes it a drag
    // and not a plain hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(list->CellTextAt(0, 0), "West");
    EXPECT_EQ(d.Close(), false) << "only the buttons end it";
    d.PushButtonOk()->Press();
  });
  w.PushButtReord()->Press();
  EXPECT_EQ(App::instance().TampRepText, WinReordCpte::kOrderChanged);
  // Moving row 3 to row 0 pushes the other three down by one. East goes from index 1 to 2, which
  // is the TampIndex expected below.
  EXPECT_EQ(T().UserCpte, (QStringList{"West", "North", "East", "South"}));
  EXPECT_EQ(T().UserNameIn, (QStringList{"w", "n", "e", "s"}));
  EXPECT_EQ(T().NbMessage.value(0), -1) << "the emptied list reset the counts";
  EXPECT_EQ(main().ListBoxMessages()->RowCount(), 0);
  EXPECT_EQ(w.PopupMenuCompte()->RowTextAt(0), "West");
  EXPECT_EQ(w.TampIndex, 2);
  EXPECT_EQ(w.PopupMenuCompte()->SelectedRowText(), "East");
  EXPECT_EQ(w.EditFieldUserNameIn()->Text(), "e");
  EXPECT_TRUE(w.DrapCptesChgt && w.DrapPassChgt);

  // OK without a change: nothing.
  OnModal<WinReordCpte>([](WinReordCpte& d) { d.PushButtonOk()->Press(); });
  w.PushButtReord()->Press();
  EXPECT_TRUE(App::instance().TampRepText.isEmpty());

  PressOk(w);
  Restart();
  EXPECT_EQ(T().UserCpte, (QStringList{"West", "North", "East", "South"}));
  // The passwords must follow their accounts into the stored file, not only in memory.
  EXPECT_EQ(T().UserPassIn, (QStringList{"w-pw", "n-pw", "e-pw", "s-pw"}));
}

TEST_F(PrefsWindowTest, ApplyingAnOrderMovesEveryArrayWithItsAccount) {
  Start({Account("North", "n"), Account("East", "e"), Account("South", "s"), Account("West", "w")});
  auto& t = Storage::Accounts();
  // Values that differ between neighbours, so a column left in its old order would show. North's
  // true and "sn" must end up last, together with its name.
  t.Include = {true, false, true, false};
  t.SignaturEm = {"sn", "se", "ss", "sw"};
  Fncts::DrapMenu = true;
  // The dialog is driven directly, without a Preferences window, so OK itself has to reorder the
  // table.
  WinReordCpte& d = WinReordCpte::instance();
  EXPECT_FALSE(Fncts::DrapMenu);
  ASSERT_NE(d.LabBlockUI(1), nullptr);
  // East, South, West, North: three moves.
  d.ListBoxUserCpte()->MoveRow(0, 3);
  d.PushButtonOk()->Press();
  EXPECT_TRUE(Fncts::DrapMenu);
  EXPECT_EQ(t.UserCpte, (QStringList{"East", "South", "West", "North"}));
  EXPECT_EQ(t.Include, (QList<bool>{false, true, false, true}));
  EXPECT_EQ(t.SignaturEm, (QStringList{"se", "ss", "sw", "sn"}));
  EXPECT_EQ(t.UserPassOut, (QStringList{"e-smtp", "s-smtp", "w-smtp", "n-smtp"}));
  // Columns whose contents are not compared must at least still have one entry per account.
  for (const auto size : {t.UserEmail.size(), t.PortIn.size(), t.ModeSMTP.size(), t.NbMessage.size()}) EXPECT_EQ(size, 4);
}

// The three dialogs of the Preferences window belong to it: each is attached to it and
// opens centred over it, wherever the window is.
TEST_F(PrefsWindowTest, TheDialogsOpenOverThePreferencesWindow) {
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  // Moved to a chosen place, so that a dialog centred on the screen would not pass as centred over
  // the window.
  w.setLeft(420);
  w.setTop(230);
  // A failed ASSERT leaves only this lambda, so the press that closes the dialog still runs.
  auto over = [&](platform::DesktopWindow& d) {
    ASSERT_NE(d.widget()->windowHandle(), nullptr);
    EXPECT_EQ(d.widget()->windowHandle()->transientParent(), w.widget()->windowHandle());
    const QPoint offset = d.widget()->geometry().center() - w.widget()->geometry().center();
    // The horizontal and vertical offsets are added: 3 and 3 pixels still pass, 4 and 3 do not.
    EXPECT_LE(offset.manhattanLength(), 6) << offset.x() << ", " << offset.y();
  };
  OnModal<WinSMTP>([&](WinSMTP& d) {
    over(d);
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
  OnModal<WinReordCpte>([&](WinReordCpte& d) {
    over(d);
    d.PushButtonAnnul()->Press();
  });
  w.PushButtReord()->Press();
  OnModal<WinNomCpte>([&](WinNomCpte& d) {
    over(d);
    d.PushButtonAnnul()->Press();
  });
  w.PushButtAdd()->Press();
  // The name dialog was cancelled, so the press on Add must not have added an account.
  EXPECT_EQ(T().UserCpte.size(), 3);
}

// With the authentication unticked the user name and password fields refuse input, and
// they must look it: their background is not the one of an enabled field.
TEST_F(PrefsWindowTest, SmtpCredentialFieldsLookDisabledWithoutAuthentication) {
  Start({Account("Home", "ann")});
  WinPrefs& w = Open();
  OnModal<WinSMTP>([&](WinSMTP& d) {
    // A pixel of the field's background, right of its text.
    auto background = [](platform::DesktopTextField* f) {
      const QImage shot = f->lineEdit()->grab().toImage();
      return shot.pixelColor(shot.width() - 6, shot.height() / 2);
    };
    ASSERT_FALSE(d.CheckBoxAuthentif()->Value());
    // The server field is the reference for an enabled look. The other two must differ from it now
    // and match it exactly once the box is ticked.
    const QColor enabled = background(d.EditFieldSMTPserver());
    EXPECT_NE(background(d.EditFieldUserNameOut()), enabled);
    EXPECT_NE(background(d.EditFieldUserPassOut()), enabled);
    d.CheckBoxAuthentif()->setValue(true);
    EXPECT_EQ(background(d.EditFieldUserNameOut()), enabled);
    EXPECT_EQ(background(d.EditFieldUserPassOut()), enabled);
    d.PushButtonFermer()->Press();
  });
  w.PushButtWsmtp()->Press();
}
