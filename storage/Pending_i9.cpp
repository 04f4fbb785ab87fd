// TEMPORARY stand-ins, removed when the issues that build them land.
#include "storage/Pending_i9.h"

#include "app/App.h"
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
int MyDialogBox(const QString&, const QString&, const QString&, const QString&, const QString&, int,
                platform::DesktopWindow*, bool) {
  return 0;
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
