/*
 * Shows modal messages and blocks the other windows while one is up. MyDialogBox raises the flags
 * through DialogUp, has CtrlDsFenetrDiag stretch a cover control over the other visible windows,
 * shows the dialog, then uncovers them and puts the focus back. The window that owns the dialog is
 * kept in g_owner, which mode 1 of CmLabBlockUI sets or clears and mode 2 brings to the front.
 * Loops over the windows use a snapshot of watched pointers, because a window can close while a
 * message box is up.
 */
#include "common/FnctsDialogs.h"

#include "common/Fncts.h"
#include "platform/core/Application.h"
#include "platform/controls/DesktopControl.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"

#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace Fncts {

namespace {

// Mode 0 of CmLabBlockUI names the new label by adding "1" to the first one's name, and cover and
// uncover search for this result, so the names must stay in step.
const QString kCoverName = QStringLiteral("LabBlockUI1");

// Dialogs open now: the flag stays up until the outermost one closes.
int g_dialogDepth = 0;

// The window that owns the dialog now showing, and the tick of the last CmLabBlockUI call.
QPointer<platform::DesktopWindow> g_owner;
std::int64_t g_lastBlockTicks = 0;

QString developerText(const QString& detail) {
  return QStringLiteral("Error !\nPlease contact the authors.\n") + detail;
}

// The application's windows, front first, each watched so a window closed meanwhile is
// skipped.
std::vector<QPointer<platform::DesktopWindow>> windowSnapshot() {
  std::vector<QPointer<platform::DesktopWindow>> list;
  if (auto* app = platform::DesktopApplication::current())
    for (int i = 0; i < app->WindowCount(); ++i) list.emplace_back(app->Window(i));
  return list;
}

platform::MessageDialog::IconTypes iconFor(int kind) {
  using Icon = platform::MessageDialog::IconTypes;
  switch (kind) {
    case 0: return Icon::Note;
    case 1: return Icon::Caution;
    case 2: return Icon::Question;
    case 3: return Icon::Stop;
    default: return Icon::None;
  }
}

void cover(platform::DesktopWindow* w) {
  // The loop and the final test ask guard before they use w, so a window closed during a message
  // box ends the loop and is not reported as lacking its cover.
  const QPointer<platform::DesktopWindow> guard(w);
  platform::DesktopControl* found = nullptr;
  for (int i = 0; guard && i < w->ControlCount(); ++i) {
    platform::DesktopControl* c = w->ControlAt(i);
    if (!c || c->widget()->objectName() != kCoverName) continue;
    if (found) {
      platform::MessageBox(developerText(QStringLiteral("CtrlDsFenetrDiag, there is more than one 'LabBlockUI' in window '") +
                                         w->Title() + QStringLiteral("'")));
      return;
    }
    found = c;
    c->setBounds(0, 0, w->Width(), w->Height());
    c->setVisible(true);
    // It must lie above every other control to take their clicks.
    c->widget()->raise();
    if (!(c->LockLeft && c->LockTop)) {
      platform::MessageBox(developerText(QStringLiteral("CtrlDsFenetrDiag, 'LabBlockUI' should be Lock Left and Lock Top")));
      c->LockLeft = true;
      c->LockTop = true;
    }
    // With left and top these locks tie all four sides, so the cover goes on filling the window
    // after a resize.
    c->LockRight = true;
    c->LockBottom = true;
  }
  if (guard && !found)
    platform::MessageBox(developerText(QStringLiteral("CtrlDsFenetrDiag, there is not 'LabBlockUI' in window '") +
                                       w->Title() + QStringLiteral("'")));
}

// Shrinks each control of that name to 16 by 16 and frees its right and bottom locks; the left and
// top locks stay, as cover expects them the next time.
void uncover(platform::DesktopWindow* w) {
  for (int i = 0; i < w->ControlCount(); ++i) {
    platform::DesktopControl* c = w->ControlAt(i);
    if (!c || c->widget()->objectName() != kCoverName) continue;
    c->setVisible(false);
    c->setWidth(16);
    c->setHeight(16);
    c->LockRight = false;
    c->LockBottom = false;
  }
}

}  // namespace

// Nests: with DrapMenu true, the outer object saves true and sets false, and an inner one saves
// that false. When the inner one ends, DrapMenu stays false and the depth is 1, so DrapDiagBox
// stays true; the end of the outer one gives back true and lowers DrapDiagBox. Objects must
// therefore end in the reverse order of their creation.
DialogUp::DialogUp() : savedMenu_(DrapMenu) {
  ++g_dialogDepth;
  DrapDiagBox = true;
  DrapMenu = false;
}

DialogUp::~DialogUp() {
  DrapMenu = savedMenu_;
  --g_dialogDepth;
  DrapDiagBox = g_dialogDepth > 0;
}

int MyDialogBox(const QString& message, const QString& explanation, const QString& actionCaption,
                const QString& cancelCaption, const QString& alternateCaption, int iconKind,
                platform::DesktopWindow* parent, bool block) {
  platform::MessageDialog dialog;
  const QPointer<platform::DesktopWindow> owner(parent);

  // Declared before restore, hence destroyed after it: the windows are uncovered while the flags
  // are still up.
  const DialogUp up;
  bool covered = false;
  // Whatever happens below, the windows are uncovered.
  const auto restore = qScopeGuard([&] {
    if (covered) CtrlDsFenetrDiag(owner, false);
  });

  dialog.IconType = iconFor(iconKind);
  platform::DesktopWindow* showParent = parent;
  if (block) {
    covered = CtrlDsFenetrDiag(parent, true);
    // With no parent, or a hidden one, nothing was covered, and the dialog is shown without a
    // parent.
    if (!covered) showParent = nullptr;
  }

  if (actionCaption.isEmpty())
    platform::MessageBox(developerText(QStringLiteral("My DialogBox, BtnAct = ''")));
  else
    dialog.ActionButton.Caption = actionCaption;
  if (!cancelCaption.isEmpty()) {
    dialog.CancelButton.Visible = true;
    dialog.CancelButton.Caption = cancelCaption;
  }
  if (!alternateCaption.isEmpty()) {
    dialog.AlternateActionButton.Visible = true;
    dialog.AlternateActionButton.Caption = alternateCaption;
  }
  dialog.Message = message.isEmpty() ? QStringLiteral(" ") : message;
  if (!explanation.isEmpty()) dialog.Explanation = explanation;

  // A parent closed while a developer box was up is shown no dialog.
  const int answer = dialog.ShowModal(showParent && owner ? showParent : nullptr);
  if (covered) {
    // Cleared first, so that restore does not uncover the windows a second time.
    covered = false;
    CtrlDsFenetrDiag(owner, false);
  }
  if (block && owner) WrkArrSegButBugF(owner);
  return answer;
}

// Answers whether the other windows are now blocked: true after a block with a visible parent,
// false when the parent is missing or hidden and after a release.
bool CtrlDsFenetrDiag(platform::DesktopWindow* parent, bool block) {
  auto windows = windowSnapshot();
  if (block) {
    if (!parent || !parent->Visible()) return false;
    // The owner is recorded before the first cover shows, so a mode 2 call made while windows are
    // being covered already finds it.
    CmLabBlockUI(1, parent, nullptr, nullptr);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      if (*it && *it != parent && (*it)->Visible()) cover(*it);
    return true;
  }
  CmLabBlockUI(1, nullptr, nullptr, nullptr);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it && *it != parent && (*it)->Visible()) uncover(*it);
  return false;
}

bool KbAsyncShCutKey() { return platform::ControlKey(); }

void WAcrashWinClose(platform::DesktopWindow*) {}

// In each mode the answer is true when no owner is recorded, which means that no window is
// blocked. An unknown mode is reported but still updates the tick.
bool CmLabBlockUI(int mode, platform::DesktopWindow* window, platform::DesktopLabel* label,
                  platform::DesktopLabel* newLabel) {
  switch (mode) {
    case 0:
      if (window && label && newLabel) {
        if (label->PanelParent() || label->widget()->parentWidget() != window->contentWidget())
          platform::MessageBox(developerText(QStringLiteral("LabBlockUI, LabBlockUI(0).Parent is not Nil")));
        newLabel->widget()->setObjectName(label->Name() + QStringLiteral("1"));
        newLabel->setText(QStringLiteral(" "));
        newLabel->setBounds(label->Left(), label->Top(), label->Width(), label->Height());
        // A new member of a control set starts as a copy of the first one.
        newLabel->setVisible(label->Visible());
        newLabel->setLocks(label->LockLeft, label->LockTop, label->LockRight, label->LockBottom);
        label->setText(QStringLiteral(" "));
      }
      break;
    case 1:
      g_owner = window;
      break;
    case 2:
      if (g_owner && g_owner != window) {
        // Beeps when more than 12 ticks have passed since the last call in any mode: after a call
        // at tick 100, one at 112 is silent and one at 113 beeps.
        if (g_lastBlockTicks + 12 < platform::Ticks()) BeepNbT(1);
        g_owner->BringToFront();
      }
      break;
    default:
      platform::MessageBox(developerText(QStringLiteral("CmLabBlockUI, Which case ? TampNbre = ") + QString::number(mode)));
      break;
  }
  g_lastBlockTicks = platform::Ticks();
  return !g_owner;
}

// Goes from back to front, so the window that was in front is shown last. The snapshot keeps this
// order even if showing a window changes the application's list.
void TteFenPplan() {
  auto windows = windowSnapshot();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it && (*it)->Visible()) (*it)->Show();
}

// Hidden windows count too. The walk goes from back to front and puts each title before the
// earlier ones, so the single message lists the front window first.
void CtrlFenetrOuv(const std::vector<platform::DesktopWindow*>& expected) {
  auto windows = windowSnapshot();
  QString unexpected;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    platform::DesktopWindow* w = *it;
    if (!w || std::find(expected.begin(), expected.end(), w) != expected.end()) continue;
    unexpected = QStringLiteral("\n • '") + w->Title() + QStringLiteral("'") + unexpected;
  }
  if (!unexpected.isEmpty())
    platform::MessageBox(
        QStringLiteral("Error ! Please contact the authors, CtrlFenetrOuv, Those windows shouldn't be already opened:") +
        unexpected);
}

void WrkArrSegButBugF(platform::DesktopWindow* window) {
  if (!window) return;
  QWidget* focus = window->widget()->focusWidget();
  // The control that holds the focused widget (the widget itself or one of its parents).
  std::unordered_map<const QWidget*, platform::DesktopControl*> byWidget;
  for (int i = 0; i < window->ControlCount(); ++i)
    if (platform::DesktopControl* c = window->ControlAt(i)) byWidget[c->widget()] = c;
  platform::DesktopControl* control = nullptr;
  // Climbs from the focused widget towards the window and stops at the nearest parent that belongs
  // to a control.
  for (QWidget* w = focus; w && w != window->widget() && !control; w = w->parentWidget()) {
    auto it = byWidget.find(w);
    if (it != byWidget.end()) control = it->second;
  }
  // Without a focused widget no control is found, so the window takes the focus here and focus is
  // not null in the other branch.
  if (!control || control->Kind() == platform::DesktopControl::Kinds::SegmentedButton)
    window->widget()->setFocus();
  else
    focus->setFocus();
}

}  // namespace Fncts
