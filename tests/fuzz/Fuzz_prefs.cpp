// The preferences reader: any bytes as the preferences file, read as at start, written
// back and read again.

#include "app/App.h"
#include "common/Fncts.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

// Each input is written as the preferences file, loaded, saved and loaded again through one App
// kept for the whole process. The account lists are shared state that outlives an input, so they
// are emptied before each load.
void ClearAccounts() {
  auto& t = Storage::Accounts();
  t.UserCpte.clear(), t.UserEmail.clear(), t.UserNameIn.clear(), t.UserPassIn.clear(), t.PassCrypt.clear();
  t.ServerPOP.clear(), t.PortIn.clear(), t.SecureSLin.clear(), t.SSLTypeIn.clear(), t.Include.clear();
  t.UserNameOut.clear(), t.UserPassOut.clear(), t.ServerSMTP.clear(), t.PortOut.clear(), t.SecureSLout.clear();
  t.SSLTypeOut.clear(), t.ModeSMTP.clear(), t.AuthentifOut.clear(), t.SignaturEm.clear(), t.NbMessage.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kgfuzz::Init();
  static App* app = [] {
    auto* a = new App();
    a->CreerEncodTab();
    const QString folder = QDir::homePath() + QStringLiteral("/prefs");
    QDir().mkpath(folder);
    Fncts::DossierPref = platform::FolderItem(folder);
    Fncts::DefAppEncod = platform::TextEncoding::UTF8();
    return a;
  }();
  const QString path = Fncts::DossierPref.NativePath() + QStringLiteral("/") + Storage::kPrefsFileName;
  // A copy left by an earlier input would otherwise still be there and make the run depend on
  // input order.
  QFile::remove(path + QStringLiteral(".bak"));
  {
    // The inner scope closes the file, flushing its bytes to disk before PrefsCharger runs.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  ClearAccounts();
  app->PrefsCharger();
  app->PrefsSauver(false);
  // Without this, accounts from the first load would still be in memory during the second.
  ClearAccounts();
  app->PrefsCharger();
  return 0;
}
