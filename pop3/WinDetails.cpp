/*
 * Builds the fixed-size details window and keeps its fields, pause slider and deletion option in
 * step with the session. The constructor creates the controls before anything can reach them
 * through the accessors, and opening then loads the stored pause. Slider changes go to the App
 * instance, moves go to the shared placement code, and closing is decided by the base class. The
 * placement memory sits outside the window object.
 */
#include "pop3/WinDetails.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "common/FnctsDialogs.h"
#include "common/FnctsHelpTags.h"
#include "common/FnctsSystem.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "pop3/Placement.h"
#include "storage/PrefsText.h"
#include "texts/Localisation.h"

using namespace platform;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// Kept for the whole run, also if the window were made again.
pop3::PlacementMemory& DetailsPlacement() {
  static pop3::PlacementMemory memory;
  return memory;
}

// Bounds, locks and tab index are set together for each control; only the left and right locks
// vary between callers.
void place(DesktopControl* c, int left, int top, int width, int height, bool lockLeft, bool lockRight, int tab) {
  c->setBounds(left, top, width, height);
  c->setLocks(lockLeft, true, lockRight, false);
  c->TabIndex = tab;
  c->setTabStop(true);
  c->setEnabled(true);
  c->setVisible(true);
}

}  // namespace

WinDetails::WinDetails() : SessionWindow(QStringLiteral("WinDetails")) {
  Layout();
  CreateControls();
}

WinDetails::~WinDetails() = default;

void WinDetails::Layout() {
  setType(Types::Floating);
  setTitle(QStringLiteral("✓"));
  setWidth(292);
  setHeight(134);
  // Minimum and maximum equal the size set above, so a change of size has to be made in all three
  // places.
  setMinimumSize(292, 134);
  setMaximumSize(292, 134);
  setResizeable(false);
  setDefaultVisible(false);
}

void WinDetails::CreateControls() {
  // Both helpers create a control, style it and hand it to place; the returned pointer is kept in
  // c_ for the accessors.
  auto label = [this](const char* name, const QString& text, int left, int top, int width, int height, bool lockLeft,
                      bool lockRight, int tab, int size, DesktopLabel::TextAlignments align) {
    auto* l = own(new DesktopLabel(this, QString::fromLatin1(name)));
    l->setText(text);
    l->setTextColor(kBlack);
    l->setFontSize(size);
    l->setTextAlignment(align);
    l->setMultiline(false);
    l->setSelectable(false);
    place(l, left, top, width, height, lockLeft, lockRight, tab);
    return l;
  };
  auto field = [this](const char* name, int left, int top, int width, int lockLeft, bool lockRight, int tab,
                      DesktopTextField::TextAlignments align) {
    auto* f = own(new DesktopTextField(this, QString::fromLatin1(name)));
    f->setReadOnly(true);
    f->setHasBorder(true);
    f->setTextColor(kBlack);
    f->setBackgroundColor(kWhite);
    f->setFontSize(11);
    f->setTextAlignment(align);
    place(f, left, top, width, 22, lockLeft, lockRight, tab);
    return f;
  };
  using A = DesktopLabel::TextAlignments;
  using F = DesktopTextField::TextAlignments;
  // The number row fits edge to edge: the sent field ends at 148 + 50 = 198, where the sign
  // starts, and the sign ends at 198 + 32 = 230, where the received field starts. Each label is
  // centred on its field, for example 143 + 30 = 148 + 25 = 173.
  c_.StaticTextIDenv = label("StaticTextIDenv", Localisation::StText_IDenv(), 143, 67, 60, 18, false, true, 0, 9, A::Center);
  c_.EditFieldCpte = field("EditFieldCpte", 59, 16, 221, true, true, 1, F::Left);
  c_.StaticTextIDrecu =
      label("StaticTextIDrecu", Localisation::StText_IDrecu(), 225, 67, 60, 18, false, true, 2, 9, A::Center);
  c_.EditFieldIDenv = field("EditFieldIDenv", 148, 45, 50, false, true, 3, F::Right);
  c_.EditFieldIDrecu = field("EditFieldIDrecu", 230, 45, 50, false, true, 4, F::Right);
  c_.StaticTextCpte = label("StaticTextCpte", Localisation::StText_Cpte(), 12, 17, 43, 20, true, false, 5, 11, A::Default);
  c_.StaticTextTest = label("StaticTextTest", Localisation::Txt_Attente(), 198, 45, 32, 19, false, true, 6, 16, A::Center);

  auto* box = c_.CheckBoxPasSupp = own(new DesktopCheckBox(this, QStringLiteral("CheckBoxPasSupp")));
  box->setCaption(Localisation::ChBoxPasSupp());
  box->setFontSize(11);
  // Ticked before the handler is attached below, so this first value cannot raise the question
  // about unticking.
  box->setValue(true);
  place(box, 12, 88, 268, 20, true, true, 7);
  box->ValueChanged = [this, box] { CheckBoxPasSupp_ValueChanged(box); };

  c_.StaticTextFin = label("StaticTextFin", Localisation::StText_Fin(), 12, 44, 112, 20, true, false, 8, 11, A::Default);
  c_.StaticTextNbSpam =
      label("StaticTextNbSpam", Localisation::Txt_spam(), 12, 62, 90, 20, true, false, 9, 11, A::Default);

  auto* slider = c_.SliderPause = own(new DesktopSlider(this, QStringLiteral("SliderPause")));
  slider->setMinimumValue(0);
  // The range 0 to 138 fits the 16-bit value in which the pause is stored.
  slider->setMaximumValue(138);
  slider->setValue(0);
  slider->setLineStep(1);
  slider->setPageStep(20);
  slider->setLiveScroll(false);
  place(slider, 122, 109, 158, 23, true, true, 10);
  slider->ValueChanged = [this, slider] { SliderPause_ValueChanged(slider); };

  c_.StaticTextPause =
      label("StaticTextPause", Localisation::StText_Pause(), 12, 109, 108, 16, true, false, 11, 11, A::Default);

  // Takes the index after the controls' 0 to 11. The tab order is applied last, once every index
  // is set.
  MakeBlockLabel(12);
  applyTabOrder();
}

void WinDetails::CheckBoxPasSupp_ValueChanged(DesktopCheckBox* box) {
  // Only unticking after start-up asks for confirmation; ticking the box needs none.
  if (!Fncts::AinitProg || box->Value()) return;
  Fncts::BeepNbT(1);
  // The window may be destroyed while the dialog is up. The guarded pointer is tested before the
  // box, which belongs to the window, is touched.
  const QPointer<WinDetails> self(this);
  const int answer = Fncts::MyDialogBox(Localisation::Txt_LaissezCochee(), QString(), Localisation::Btn_Uncheck(),
                                        Localisation::Btn_Annuler(), QString(), 1, nullptr, true);
  // A forced quit answers as Cancel does: the box is ticked again before it is saved.
  if (answer == 2 && self) box->setValue(true);
}

void WinDetails::SliderPause_ValueChanged(DesktopSlider* slider) {
  App::instance().ValSlidPause = std::int16_t(slider->Value());
}

bool WinDetails::Event_KeyDown(const QString& key) {
  StopOnEscape(key);
  // False for Tab (character 9) alone; Escape has already been passed to StopOnEscape and still
  // gives true.
  return key != QString(QChar(9));
}

void WinDetails::Event_Opening() {
  Fncts::DecPosCtrl(this);
  SliderPause()->setTop(SliderPause()->Top() - 2);
  AffMasqHelpTag(QString(), QString());
  // The App instance holds the lasting value, so a window made again shows the pause chosen
  // before.
  SliderPause()->setValue(App::instance().ValSlidPause);
}

void WinDetails::Event_Moved() {
  // Moves made during start-up are not recorded as the user's choice of place.
  if (!Fncts::AinitProg) return;
  // Alt held during the move asks for the first place again, under the main window; otherwise the
  // new place is recorded as the offset to keep.
  RePosFenetr(false, KeyModifiers().testFlag(Qt::AltModifier));
}

bool WinDetails::Event_CancelClosing(bool appQuitting) {
  App& app = App::instance();
  // Checked only once the quit is confirmed: the opening and the slider's handler should have kept
  // both values equal.
  if (app.DrapOkQuit && SliderPause()->Value() != app.ValSlidPause)
    MessageBox(QStringLiteral("Error ! Please contact the authors, WinDetails.Close\nSliderPause.Value and "
                              "App.ValSlidPause should be equal.\n%1 ≠ %2")
                   .arg(SliderPause()->Value())
                   .arg(app.ValSlidPause));
  WinMain* main = WinMain::existing();
  // Without a main window there is no toggle to deselect, and the base class accepts null for it.
  return HideUnlessQuitting(appQuitting, main ? main->SegButtDetails() : nullptr);
}

void WinDetails::AffIDs(const QString& sent, const QString& received) {
  EditFieldIDenv()->setText(sent);
  EditFieldIDrecu()->setText(received);
  // With either number empty there is nothing to compare, so the previous sign and its colour
  // stay.
  if (sent.isEmpty() || received.isEmpty()) return;
  // Compared as numbers rather than as text, green for a match and red for a difference.
  const bool equal = PrefsText::ReadNumber(sent) == PrefsText::ReadNumber(received);
  StaticTextTest()->setTextColor(equal ? QColor(0, 200, 0) : QColor(255, 0, 0));
  StaticTextTest()->setText(equal ? QStringLiteral("=") : QStringLiteral("≠"));
}

void WinDetails::AffMasqHelpTag(const QString& controlName, const QString& text) {
  // The returned list replaces the stored one and is handed back on the next call, so the result
  // must not be dropped.
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, text);
}

void WinDetails::RePosFenetr(bool follow, bool initial) {
  // The last argument is false, so the first place lines up with the main window's left edge.
  pop3::RePosBesideMain(*this, DetailsPlacement(), follow, initial, false);
}
