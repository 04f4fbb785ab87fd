// Moving or copying the preferences folder between the data folder and the portable
// folder beside the program. A move is a copy, checked, then the removal of the source,
// so the preferences are never only half in one place, across file systems too; the
// folder in use is never removed, and a link in the way is removed, never its target.

#include "preferences/WinPrefs.h"

#include "common/Fncts.h"
#include "platform/core/MessageDialog.h"
#include "texts/Localisation.h"

#include <QFileInfo>

using platform::FolderItem;

namespace {

QString WithSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

// Two items at the same path (file paths compare exactly).
bool SamePath(const FolderItem& a, const FolderItem& b) {
  return !a.isNull() && !b.isNull() && WithSlash(a.URLPath()) == WithSlash(b.URLPath());
}

// The real folder an item leads to, every link followed; empty when it leads nowhere.
QString RealPath(const FolderItem& item) {
  return item.isNull() ? QString() : QFileInfo(item.NativePath()).canonicalFilePath();
}

// inner is outer or lies inside it.
bool Within(const QString& inner, const QString& outer) {
  return !inner.isEmpty() && !outer.isEmpty() && WithSlash(inner).startsWith(WithSlash(outer));
}

bool IsRealFolder(const FolderItem& item) { return item.Exists() && !item.IsAlias() && item.IsFolder(); }

QString DevMessage(const QString& tail) { return Fncts::kErreurAuteurs + QStringLiteral(" DeplDossPref") + tail; }

}  // namespace

void WinPrefs::DeplDossPref(const FolderItem& DossPrefSrc, const QString& NomPrefSrc, const FolderItem& DossPrefDest,
                            const QString& NomPrefDest) {
  Fncts::BeepNbT(1);
  const FolderItem source = DossPrefSrc.Child(NomPrefSrc, false);
  const FolderItem sourceFollowed = DossPrefSrc.Child(NomPrefSrc, true);
  if (!SamePath(Fncts::DossierPref, source)) {
    platform::MessageBox(DevMessage(QStringLiteral(" B\nDossierPref : ")) + Fncts::AbsPath_f(Fncts::DossierPref, true) +
                         QStringLiteral("\n DossPrefSrc+NomPrefSrc : ") + Fncts::AbsPath_f(source, true));
    return;
  }

  // A forced quit during the question answers as Cancel does: nothing moves or goes.
  const int rep = Fncts::MyDialogBox(Localisation::Txt_CopierOuDeplPref(), Localisation::Txt_CopierOuDeplPref_HT(),
                                     Localisation::Btn_Deplacer(), Localisation::Btn_Annuler(),
                                     Localisation::Btn_Copier(), 0, nullptr, true);
  bool failed = rep != 2;
  // Something is in the way at the destination: a link goes without asking, a real
  // folder or file only when the user agrees. True when the place is free.
  auto clear = [this](const FolderItem& item, const QString& inUse) {
    if (!item.Exists()) return true;
    if (Within(inUse, RealPath(item)) && !item.IsAlias()) return false;
    if (!item.IsAlias()) {
      Fncts::BeepNbT(1);
      const QString question = Fncts::FracTexte(Localisation::Txt_DossPref_Remplacer(), 1) +
                               Fncts::AbsPath_f(item, true) + Fncts::FracTexte(Localisation::Txt_DossPref_Remplacer(), 2);
      if (Fncts::MyDialogBox(question, QString(), Localisation::Btn_Remplacer(), Localisation::Btn_Annuler(),
                             QString(), 1, this, true) != 1)
        return false;
    }
    return !Fncts::RemoveFileOrFolder(item, false);
  };

  [&] {
    if (rep == 2) return;
    if (!Fncts::PasNil_Existe_Alias(DossPrefDest, true)) return;

    const FolderItem real = Fncts::GetItemMoT_f(Fncts::DossierPref, true);
    const bool aliasSource = Fncts::DossierPref.IsAlias();
    if (real.IsAlias()) platform::MessageBox(DevMessage(QStringLiteral("\nDossPrefReel shouldn't be an alias !")));
    const QString realPath = RealPath(real);
    if (realPath.isEmpty()) return;

    // The folder already where it should go (or the destination inside it): nothing to
    // carry, and clearing the way would remove the preferences themselves.
    const QString destPath = RealPath(DossPrefDest);
    if (Within(destPath, realPath) || RealPath(DossPrefDest.Child(real.Name(), false)) == realPath ||
        RealPath(DossPrefDest.Child(NomPrefDest, false)) == realPath)
      return;

    const FolderItem occupant = DossPrefDest.Child(real.Name(), false);
    if (!clear(occupant, realPath)) return;

    const std::int32_t count = Fncts::CountVis_fSH(real);
    if (rep != 1 && rep != 3) {
      Fncts::BeepNbT(1);
      platform::MessageBox(DevMessage(QStringLiteral("\nrep = ")) + QString::number(rep));
      return;
    }
    if (!real.CopyTo(DossPrefDest)) return;

    FolderItem copy = DossPrefDest.Child(real.Name(), false);
    if (!IsRealFolder(copy) || count == 0 || Fncts::CountVis_fSH(copy) != count) {
      if (IsRealFolder(copy)) Fncts::RemoveFileOrFolder(copy, false);
      return;
    }
    if (copy.Name() != NomPrefDest) {
      const FolderItem finalItem = DossPrefDest.Child(NomPrefDest, false);
      if (!clear(finalItem, realPath) || !copy.setName(NomPrefDest)) {
        Fncts::RemoveFileOrFolder(copy, false);
        return;
      }
    }
    Fncts::DossierPref = DossPrefDest.Child(NomPrefDest, true);
    failed = false;

    if (rep != 1) return;
    if (!Fncts::DossierPref.Exists()) return;
    if (!SamePath(real, sourceFollowed))
      platform::MessageBox(DevMessage(QStringLiteral(" A\nDossPrefReel : ")) + Fncts::AbsPath_f(real, true) +
                           QStringLiteral("\n DossPrefSrc+NomPrefSrc : ") + Fncts::AbsPath_f(sourceFollowed, true));
    // The old place goes only now that the new one is in use; never the folder in use.
    if (Within(RealPath(Fncts::DossierPref), realPath)) return;
    if (!aliasSource) {
      if (real.Exists()) Fncts::RemoveFileOrFolder(real, false);
    } else {
      if (!source.Exists())
        platform::MessageBox(DevMessage(QStringLiteral("\nIt should exist : ")) + Fncts::AbsPath_f(source, true));
      // A link is removed as a link: the folder it led to stays.
      Fncts::RemoveFileOrFolder(source, false);
    }
  }();

  if (failed) {
    Fncts::BeepNbT(1);
    const QString inUse = Fncts::AbsPath_f(Fncts::GetItemMoT_f(Fncts::DossierPref, true), true);
    Fncts::MyDialogBox(Fncts::FracTexte(Localisation::Txt_DossPref_Echec(), 1) + inUse +
                           Fncts::FracTexte(Localisation::Txt_DossPref_Echec(), 2),
                       QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
  } else if (!Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true)) {
    Fncts::BeepNbT(3);
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nPrefsClose, problem with Prefs folder!"));
  }
}
