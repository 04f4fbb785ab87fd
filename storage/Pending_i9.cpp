// TEMPORARY stand-ins, removed when the issues that build them land.
#include "storage/Pending_i9.h"

#include "app/App.h"
#include "platform/MessageDialog.h"
#include "platform/System.h"

#include <QDir>

namespace Fncts {
void BeepNbT(int count) {
  for (int i = 0; i < count; ++i) platform::Beep();
}
QString CoDec(const QString& text, const QString& key, bool encode, int) {
  if (text.isEmpty() || key.isEmpty()) return text;
  const QByteArray k = key.toUtf8();
  if (encode) {
    QByteArray b = text.toUtf8();
    for (qsizetype i = 0; i < b.size(); ++i) b[i] = char(uchar(b[i]) + uchar(k[(i + 1) % k.size()]));
    return QString::fromLatin1(b.toHex());
  }
  QByteArray b = QByteArray::fromHex(text.toLatin1());
  for (qsizetype i = 0; i < b.size(); ++i) b[i] = char(uchar(b[i]) - uchar(k[(i + 1) % k.size()]));
  return QString::fromUtf8(b);
}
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
bool PasNil_Existe_Alias(const platform::FolderItem& item, bool) { return item && item.Exists(); }
platform::FolderItem GetItemMoT_f(const platform::FolderItem& item, bool) { return item; }
platform::FolderItem RetDossCetApp() { return platform::FolderItem(QDir::currentPath()); }
QString AbsPath_f(const platform::FolderItem& item, bool) { return item.NativePath(); }
platform::FolderItem GetFitemAbsPath(const QString& path, bool) { return platform::FolderItem(path); }
}  // namespace Fncts

namespace Localisation {
QString Txt_Compte_par_defaut() { return QStringLiteral("‡Compte par défaut"); }
}  // namespace Localisation

PendingAccountTable_i9& PendingAccounts_i9() {
  static PendingAccountTable_i9 t;
  return t;
}

int App::VrifPort(int port, int defaultPort) { return port >= 1 && port <= 65535 ? port : defaultPort; }
int App::VrifSockType(int type, bool secure) {
  if (secure) return (type == 1 || (type >= 3 && type <= 6)) ? type : 1;
  return (type == 0 || type == 1) ? type : 1;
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
