// Construction of the Preferences window: its own settings, then its 45 controls in their
// creation order. Each control gets its texts, its settings and last its
// handler, so that no handler runs while the window is built.

#include "common/Fncts.h"
#include "preferences/WinPrefs.h"
#include "texts/Localisation.h"

using namespace platform;

namespace {

// Shared by the label and field builders below.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// Geometry and tab position are given by each caller, so the tab order does not depend on the
// creation order. The locks are the same for each control placed here, as the dialog has a fixed
// size.
void place(DesktopControl* c, int left, int top, int width, int height, int tabIndex, int fontSize) {
  c->setBounds(left, top, width, height);
  c->setLocks(true, true, false, false);
  c->TabIndex = tabIndex;
  c->setFontSize(fontSize);
}

}  // namespace

// Layout gives the window its title and size, then the controls are placed at fixed coordinates
// that rely on that size. No account is loaded here; the fields hold starting values until
// LoadAccountFields fills them.
WinPrefs::WinPrefs() : ModalWindow(QStringLiteral("WinPrefs")) {
  Layout();
  CreateControls();
}

WinPrefs::~WinPrefs() = default;

// The positions below assume these dimensions: the OK button ends at 460 + 80 = 540 across and 592
// + 20 = 612 down, which leaves a margin of 20 on both sides. A change of size means moving the
// controls too.
void WinPrefs::Layout() { FixedDialog(Localisation::Prefs_Title(), 560, 632); }

void WinPrefs::CreateControls() {
  // The four builders create a control, hand it to own and return the pointer, so that the caller
  // can keep it in c_ and adjust what differs.
  auto label = [this](const char* name, const QString& text, const QString& tip, int l, int t, int w, int h, int tab,
                      int size) {
    auto* c = own(new DesktopLabel(this, QString::fromLatin1(name)));
    c->setText(text);
    c->setTooltip(tip);
    c->setTextColor(kBlack);
    c->setMultiline(false);
    c->setSelectable(false);
    // Right alignment brings the text up against its field: most account labels end at 20 + 121 =
    // 141, and the fields start at about 148.
    c->setTextAlignment(DesktopLabel::TextAlignments::Right);
    place(c, l, t, w, h, tab, size);
    return c;
  };
  // Takes no tooltip and no font size; a field that needs a tooltip, a mask or hidden text gets it
  // after this call.
  auto field = [this](const char* name, const QString& text, int l, int t, int w, int h, int tab) {
    auto* c = own(new DesktopTextField(this, QString::fromLatin1(name)));
    c->setText(text);
    // Text and background are set as a pair, since black text on a dark system background would be
    // hard to read.
    c->setTextColor(kBlack);
    c->setBackgroundColor(kWhite);
    c->setHasBorder(true);
    c->setTextAlignment(DesktopTextField::TextAlignments::Left);
    place(c, l, t, w, h, tab, 12);
    return c;
  };
  auto checkBox = [this](const char* name, const QString& caption, const QString& tip, int l, int t, int w, int h,
                         int tab) {
    auto* c = own(new DesktopCheckBox(this, QString::fromLatin1(name)));
    c->setCaption(caption);
    c->setTooltip(tip);
    // Every box starts unticked; the stored settings have to be applied after construction.
    c->setValue(false);
    place(c, l, t, w, h, tab, 12);
    return c;
  };
  auto button = [this](const char* name, const QString& caption, const QString& tip, int l, int t, int w, int h,
                       int tab, int size) {
    auto* c = own(new DesktopButton(this, QString::fromLatin1(name)));
    c->setCaption(caption);
    c->setTooltip(tip);
    // Neither role is given here, so a button that answers to a key must ask for it explicitly, as
    // PushButtonOk does.
    c->setDefault(false);
    c->setCancel(false);
    place(c, l, t, w, h, tab, size);
    return c;
  };

  // 1 to 4
  c_.StaticTextNomUser = label("StaticTextNomUser", Localisation::StText_NomUser(), Localisation::StText_UserName_HT(),
                               20, 113, 121, 20, 2, 12);
  c_.StaticTextMotPass = label("StaticTextMotPass", Localisation::StText_MotPass(), {}, 20, 145, 121, 20, 3, 12);
  c_.StaticTextServer = label("StaticTextServer", Localisation::StText_ServerIn(), {}, 20, 177, 121, 20, 4, 12);
  c_.StaticTextPort = label("StaticTextPort", Localisation::StText_Port(), {}, 20, 209, 121, 20, 5, 12);

  // 5 to 10: the shown account's incoming server
  auto* user = c_.EditFieldUserNameIn = field("EditFieldUserNameIn", {}, 148, 112, 392, 22, 7);
  // Narrower than its neighbours to leave room on the same row: it ends at 146 + 329 = 475,
  // PushButtIntKey runs from 479 to 505 and CheckBoxPassCrypt from 506 to 540, the right edge of
  // the other fields.
  auto* pass = c_.EditFieldUserPassIn = field("EditFieldUserPassIn", {}, 146, 144, 329, 22, 8);
  pass->setPassword(true);
  auto* server = c_.EditFieldServerPOP = field("EditFieldServerPOP", {}, 148, 176, 392, 22, 11);
  // A starting text, replaced when an account is loaded. It does not pass through the port filter,
  // whose handler is attached at the end.
  auto* port = c_.EditFieldPortIn = field("EditFieldPortIn", QStringLiteral("110"), 148, 208, 70, 22, 12);
  port->setTextAlignment(DesktopTextField::TextAlignments::Right);
  // Five places are enough for the highest port, 65535; the handler attached below also passes the
  // text through PortText.
  port->setInputMask(QStringLiteral("99999"));
  auto* ssl = c_.CheckBoxSSLin = checkBox("CheckBoxSSLin", Localisation::ChBoxSSL(), {}, 435, 209, 60, 21, 13);
  auto* sslType = c_.EditFieldSSLTypeIn = field("EditFieldSSLTypeIn", QStringLiteral("1"), 500, 208, 40, 22, 14);
  sslType->setTooltip(Localisation::EdFieldSSLType_HT());
  // Matches the SSL box, which starts unticked. It has to be set by hand, because the handler that
  // ties the two together is not attached yet; from then on CheckBoxSSLin_ValueChanged enables and
  // disables this field.
  sslType->setEnabled(false);
  sslType->setTextAlignment(DesktopTextField::TextAlignments::Right);
  sslType->setInputMask(QStringLiteral("9"));

  // 11 to 14
  c_.CheckBoxBounceDock = checkBox("CheckBoxBounceDock", Localisation::ChBoxBounceDock(),
                                   Localisation::ChBoxBounceDock_HT(), 20, 452, 295, 20, 23);
  auto* volume = c_.SliderVol = own(new DesktopSlider(this, QStringLiteral("SliderVol")));
  // Repeats the starting value of the slider as text; keep it equal to the value set below, since
  // no handler updates it during construction.
  volume->setTooltip(QStringLiteral("80"));
  place(volume, 400, 516, 140, 23, 29, 0);
  // The range comes before the value, so that 80 is set within limits that already run from 0 to
  // 100.
  volume->setMinimumValue(0);
  volume->setMaximumValue(100);
  volume->setValue(80);
  volume->setLineStep(1);
  // A page step crosses a fifth of the range, twenty times the line step.
  volume->setPageStep(20);
  volume->setHasTickMarks(false);
  volume->setLiveScroll(true);
  c_.CheckBoxMobPref = checkBox("CheckBoxMobPref", Localisation::ChBoxMobPref(), Localisation::ChBoxMobPref_HT(), 20,
                                592, 224, 20, 31);
  auto* ok = c_.PushButtonOk = button("PushButtonOk", Localisation::Btn_Ok(), {}, 460, 592, 80, 20, 39, 0);
  // The one default button of the window; no button here is given the cancel role.
  ok->setDefault(true);

  // 15 to 24: the account bar
  c_.StaticTextParamMessag =
      label("StaticTextParamMessag", Localisation::StText_ParamMessag(), {}, 20, 14, 520, 14, 32, 11);
  // This line of text spans the window from 20 to 540 and labels no field, so it gives up the
  // right alignment set by the builder.
  c_.StaticTextParamMessag->setTextAlignment(DesktopLabel::TextAlignments::Default);
  c_.StaticTextCompte =
      label("StaticTextCompte", Localisation::StText_Compte(), Localisation::StText_Mcpte_HT(), 72, 40, 69, 20, 35, 0);
  auto* accounts = c_.PopupMenuCompte = own(new DesktopPopupMenu(this, QStringLiteral("PopupMenuCompte")));
  // A single starting row, so that the menu has something to select. The account names must
  // replace it later.
  accounts->setInitialValue(Localisation::Txt_Compte_par_defaut());
  place(accounts, 148, 40, 333, 20, 36, 0);
  // The row has to exist before it is selected. PopupMenuCompte_SelectionChanged is not attached
  // yet, so this does not start the change check on an account that was never loaded.
  accounts->setSelectedRowIndex(0);
  c_.CheckBoxInclude = checkBox("CheckBoxInclude", Localisation::ChBoxInclude(), {}, 148, 242, 242, 21, 15);
  // The account bar shares the row at top 40: the add button from 20 to 46, remove from 49 to 75,
  // the menu from 148 to 481, rename from 485 to 511 and reorder from 514 to 540. Widening one
  // means shifting the others.
  auto* add = c_.PushButtAdd =
      button("PushButtAdd", QStringLiteral("+"), Localisation::BevBtn_Add_HT(), 20, 40, 26, 20, 33, 10);
  auto* remove = c_.PushButtSupp =
      button("PushButtSupp", QStringLiteral("-"), Localisation::BevBtn_Supp_HT(), 49, 40, 26, 20, 34, 10);
  auto* rename = c_.PushButtRenom =
      button("PushButtRenom", QStringLiteral("✎"), Localisation::BevBtn_Renom_HT(), 485, 40, 26, 20, 37, 12);
  c_.StaticTextVolume = label("StaticTextVolume", Localisation::StText_VolSfx(), {}, 260, 516, 130, 20, 28, 12);
  auto* reorder = c_.PushButtReord =
      button("PushButtReord", QStringLiteral("⇅"), Localisation::BevBtn_Reord_HT(), 514, 40, 26, 20, 38, 0);
  c_.CheckBoxPassCrypt = checkBox("CheckBoxPassCrypt", Localisation::ChBoxPassCrypt(),
                                  Localisation::ChBoxPassCrypt_HT(), 506, 145, 34, 20, 10);

  // 25, 26
  auto* email = c_.EditFieldUserEmail = field("EditFieldUserEmail", {}, 148, 80, 392, 22, 6);
  c_.StaticTextEmailAdr = label("StaticTextEmailAdr", Localisation::StText_EmailAdr(),
                                Localisation::StText_UserEmail_HT(), 20, 81, 121, 20, 1, 12);

  // 27 to 36: the options
  c_.CheckBoxMotsGras = checkBox("CheckBoxMotsGras", Localisation::ChBoxMotsGras(), {}, 20, 276, 365, 20, 16);
  c_.CheckBoxMessCpteG = checkBox("CheckBoxMessCpteG", Localisation::ChBoxMessCpteG(), {}, 20, 420, 303, 20, 22);
  auto* quitOnClose = c_.CheckBoxPasQuitQdClose =
      checkBox("CheckBoxPasQuitQdClose", Localisation::ChBoxPasQuitQdClose(), {}, 20, 308, 456, 20, 17);
  // Starting at 40 instead of 20 sets this box and the next one visually under
  // CheckBoxPasQuitQdClose.
  auto* autoActivate = c_.CheckBoxAutoActivWin =
      checkBox("CheckBoxAutoActivWin", Localisation::ChBoxAutoActivWin(), {}, 40, 332, 500, 20, 18);
  c_.CheckBoxAutoHideWin = checkBox("CheckBoxAutoHideWin", Localisation::ChBoxAutoHideWin(), {}, 40, 356, 500, 20, 19);
  c_.CheckBoxQueSiNouvMess = checkBox("CheckBoxQueSiNouvMess", Localisation::ChBoxQueSiNouvMess(),
                                      Localisation::ChBoxQueSiNouvMess_HT(), 320, 452, 220, 20, 24);
  c_.CheckBoxAutoUpdt = checkBox("CheckBoxAutoUpdt", Localisation::ChBoxAutoUpdt(), {}, 20, 548, 286, 20, 30);
  c_.StaticTextTriCol = label("StaticTextTriCol", Localisation::StTextTriCol(), {}, 20, 483, 295, 20, 25, 0);
  auto* sortColumn = c_.PopupMenuTriCol = own(new DesktopPopupMenu(this, QStringLiteral("PopupMenuTriCol")));
  // The carriage return separates the rows, so this makes two; index 1, counted from zero, selects
  // "Col2".
  sortColumn->setInitialValue(QStringLiteral("Col1\rCol2"));
  place(sortColumn, 320, 483, 190, 20, 26, 0);
  sortColumn->setSelectedRowIndex(1);
  auto* helpTags = c_.CheckBoxAffHlpTg =
      checkBox("CheckBoxAffHlpTg", Localisation::ChBoxAffHlpTg(), {}, 20, 516, 236, 20, 27);

  // 37 to 41
  auto* keychain = c_.PushButtIntKey =
      button("PushButtIntKey", QStringLiteral("≚"), Localisation::BevBtn_IntKey_HT(), 479, 144, 26, 20, 9, 14);
  c_.StTextAppPassW = label("StTextAppPassW", Localisation::StText_AppPassW(), Localisation::StText_AppPassW_HT(), 20,
                            388, 293, 20, 20, 12);
  auto* launchPassword = c_.EditFieldAppPassW = field("EditFieldAppPassW", {}, 320, 387, 220, 22, 21);
  launchPassword->setPassword(true);
  // An invisible place to park the keyboard focus: PopupMenuCompte_SelectionChanged sends it here
  // when it is done. It must accept focus for that to work, and it is transparent so that nothing
  // shows in the corner it occupies.
  auto* focus = c_.CanvFocus = own(new DesktopCanvas(this, QStringLiteral("CanvFocus")));
  place(focus, 530, 0, 30, 20, 0, 0);
  focus->setTransparent(true);
  focus->setAllowFocus(true);
  focus->setTabStop(true);
  auto* sortDirection = c_.PushButtLBsortDir = button("PushButtLBsortDir", QStringLiteral("∧"),
                                                      Localisation::BevBtn_LBsortDir_HT(), 514, 483, 26, 20, 40, 12);

  // 42: the focus timer, off until the opening starts it
  auto* focusTimer = c_.TimerFocus = new Timer(this);
  focusTimer->setObjectName(QStringLiteral("TimerFocus"));
  registerMember(QStringLiteral("TimerFocus"), focusTimer);
  // Off before the period is given, so it cannot fire while the rest of the window is being built.
  focusTimer->setRunMode(Timer::RunModes::Off);
  focusTimer->setPeriod(10);

  // 43, 44
  auto* smtp = c_.PushButtWsmtp =
      button("PushButtWsmtp", Localisation::BevBtn_Smtp(), {}, 422, 242, 118, 20, 41, 12);
  c_.CheckBoxBadgeIcon = checkBox("CheckBoxBadgeIcon", Localisation::ChBoxBadgeIcon(), {}, 325, 420, 215, 20, 42);

  // 45: element 0 of the blocking label
  PlaceBlockLabel(43);

  // Handlers last.
  user->TextChanged = [this, user] { EditFieldUserNameIn_TextChanged(user); };
  // Each lambda holds the window and the raw pointer of the control that stores it. The control's
  // pointer is good for as long as the lambda exists; the window must not go away while one of its
  // handlers can still be called.
  pass->TextChanged = [this, pass] { EditFieldUserPassIn_TextChanged(pass); };
  server->TextChanged = [this, server] { EditFieldServerPOP_TextChanged(server); };
  port->TextChanged = [this, port] { EditFieldPortIn_TextChanged(port); };
  // The port has two handlers: the one above filters while typing, this one fills an empty field
  // on leaving it.
  port->FocusLost = [this, port] { EditFieldPortIn_FocusLost(port); };
  ssl->ValueChanged = [this, ssl] { CheckBoxSSLin_ValueChanged(ssl); };
  sslType->TextChanged = [this, sslType] { EditFieldSSLTypeIn_TextChanged(sslType); };
  volume->ValueChanged = [this, volume] { SliderVol_ValueChanged(volume); };
  ok->Pressed = [this, ok] { PushButtonOk_Pressed(ok); };
  // From here on a selection made by code can reach the handler too, so such code sets TampIndex
  // to -1 around it, as the handler does for its own correction.
  accounts->SelectionChanged = [this, accounts] { PopupMenuCompte_SelectionChanged(accounts); };
  add->Pressed = [this, add] { PushButtAdd_Pressed(add); };
  remove->Pressed = [this, remove] { PushButtSupp_Pressed(remove); };
  rename->Pressed = [this, rename] { PushButtRenom_Pressed(rename); };
  reorder->Pressed = [this, reorder] { PushButtReord_Pressed(reorder); };
  email->TextChanged = [this, email] { EditFieldUserEmail_TextChanged(email); };
  quitOnClose->ValueChanged = [this, quitOnClose] { CheckBoxPasQuitQdClose_ValueChanged(quitOnClose); };
  autoActivate->ValueChanged = [this, autoActivate] { CheckBoxAutoActivWin_ValueChanged(autoActivate); };
  helpTags->ValueChanged = [this, helpTags] { CheckBoxAffHlpTg_ValueChanged(helpTags); };
  keychain->Pressed = [this, keychain] { PushButtIntKey_Pressed(keychain); };
  launchPassword->TextChanged = [this, launchPassword] { EditFieldAppPassW_TextChanged(launchPassword); };
  // Unlike the other handlers this one returns a result, the answer of CanvFocus_KeyDown, so the
  // return must stay.
  focus->KeyDown = [this, focus](const QString& key) { return CanvFocus_KeyDown(focus, key); };
  sortDirection->Pressed = [this, sortDirection] { PushButtLBsortDir_Pressed(sortDirection); };
  // Attached while the timer is still off; nothing happens until its run mode is changed.
  focusTimer->Action = [this, focusTimer] { TimerFocus_Action(focusTimer); };
  smtp->Pressed = [this, smtp] { PushButtWsmtp_Pressed(smtp); };
}
