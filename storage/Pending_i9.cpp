// TEMPORARY stand-ins, removed when the issues that build them land.
#include "storage/Pending_i9.h"

#include "app/App.h"
#include "platform/MessageDialog.h"

namespace Fncts {
int MyDialogBox(const QString& message, const QString& explanation, const QString& action, const QString& cancel,
                const QString& alternate, int icon, platform::DesktopWindow* parent, bool) {
  platform::MessageDialog d;
  d.Message = message;
  d.Explanation = explanation;
  d.ActionButton.Caption = action;
  d.CancelButton.Caption = cancel;
  d.CancelButton.Visible = !cancel.isEmpty();
  d.AlternateActionButton.Caption = alternate;
  d.AlternateActionButton.Visible = !alternate.isEmpty();
  d.IconType = platform::MessageDialog::IconTypes(icon);
  return d.ShowModal(parent);
}
}  // namespace Fncts

PendingAccountTable_i9& PendingAccounts_i9() {
  static PendingAccountTable_i9 t;
  return t;
}

int App::DefVolSon(int volume, bool set) {
  static int stored = 0;
  if (!set) return stored;
  stored = (volume < 0 || volume > 100) ? 80 : volume;
  return stored;
}

PendingMainWindow_i9& PendingMainWindow_i9Instance() {
  static PendingMainWindow_i9 w;
  return w;
}
void PendingSeparFenetres_i9(int newTop) {
  auto& w = PendingMainWindow_i9Instance();
  if (newTop > w.Height() - 160) newTop = w.Height() - 160;
  if (newTop < 100) newTop = 100;
  w.StaticTextSep()->setTop(newTop);
}
void PendingSecondaryWindow_i9::RePosFenetr(bool, bool initial) {
  auto& m = PendingMainWindow_i9Instance();
  if (initial) {
    left = m.Left();
    top = m.Top() + m.Height() + 26;
  }
  if (left < 0) left = 0;
  if (top < 68) top = 60;
}
PendingSecondaryWindow_i9& PendingWinDetails_i9() {
  static PendingSecondaryWindow_i9 w;
  return w;
}
PendingSecondaryWindow_i9& PendingWinSocket_i9() {
  static PendingSecondaryWindow_i9 w;
  return w;
}
void App::AffCpteMess(bool global, bool, bool, bool) { WinCptMessGlobal = global; }
