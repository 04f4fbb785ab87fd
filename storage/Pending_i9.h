#pragma once
// TEMPORARY: what the storage code needs from issues still being built (shared state,
// helpers, texts). Removed when they land.

#include "platform/FolderItem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace platform {
class DesktopWindow;
}

namespace Fncts {
void BeepNbT(int count);
QString CoDec(const QString& text, const QString& key, bool encode, int alphabetType);
int MyDialogBox(const QString& message, const QString& explanation, const QString& actionCaption,
                const QString& cancelCaption, const QString& alternateCaption, int iconKind,
                platform::DesktopWindow* parent, bool block);
bool PasNil_Existe_Alias(const platform::FolderItem& item, bool checkAlias);
platform::FolderItem GetItemMoT_f(const platform::FolderItem& item, bool resolveAlias);
platform::FolderItem RetDossCetApp();
QString AbsPath_f(const platform::FolderItem& item, bool folderColon);
platform::FolderItem GetFitemAbsPath(const QString& path, bool resolveAlias);
}  // namespace Fncts

namespace Localisation {
QString Txt_Compte_par_defaut();
}

namespace PendingKeys_i9 {
inline const QString LaunchKey = QStringLiteral("rQuvDaX");
inline const QString AccountsKey = QStringLiteral("QuivarDelno");
}  // namespace PendingKeys_i9

struct PendingAccountTable_i9 {
  QStringList UserCpte, UserEmail, UserNameIn, UserPassIn;
  std::vector<bool> PassCrypt;
  QStringList ServerPOP;
  std::vector<int> PortIn;
  std::vector<bool> SecureSLin;
  std::vector<std::int16_t> SSLTypeIn;
  std::vector<bool> Include;
  QStringList UserNameOut, UserPassOut, ServerSMTP;
  std::vector<int> PortOut;
  std::vector<bool> SecureSLout;
  std::vector<std::int16_t> SSLTypeOut, ModeSMTP;
  std::vector<bool> AuthentifOut;
  QStringList SignaturEm;
  std::vector<std::int16_t> NbMessage;
  std::int16_t LBmessSortCol = 0;
  bool LBmessSortDirAsc = false;
};
PendingAccountTable_i9& PendingAccounts_i9();
