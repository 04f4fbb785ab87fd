/*
 * Settles Fncts::DossierPref: a portable folder beside the program comes first, then a portable
 * link there; failing both, DefDossAppDataPref takes over and its result is returned.
 */
#include "common/Fncts.h"
#include "storage/Storage.h"

namespace Storage {

bool ChoosePrefsFolder() {
  const platform::FolderItem beside = Fncts::RetDossCetApp();
  Fncts::DossierPref = beside.Child(kPortableFolder);
  if (!Fncts::PasNil_Existe_Alias(Fncts::DossierPref, false)) Fncts::DossierPref = beside.Child(kPortableLink);
  if (Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true) && Fncts::GetItemMoT_f(Fncts::DossierPref, true).IsFolder())
    return true;
  return Fncts::DefDossAppDataPref();
}

}  // namespace Storage
