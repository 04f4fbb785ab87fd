// The application's two entry points to the count windows: showing, closing and
// switching the variant in use, and the list and marker requests.

#include "app/App.h"
#include "countwindows/WinCpteMess.h"
#include "platform/core/MessageDialog.h"

namespace {

WinCpteMess& fenetreCourante(bool global) {
  if (global) return WinCpteMessG::instance();
  return WinCpteMessN::instance();
}

void fermer(bool global) {
  WinCpteMess* w = global ? static_cast<WinCpteMess*>(WinCpteMessG::existing()) : WinCpteMessN::existing();
  if (w) w->Close();
}

}  // namespace

void App::AffCpteMess(bool global, bool open, bool show, bool refresh) {
  // A change of variant closes the old window; the new one opens below when wanted.
  if (open && global != WinCptMessGlobal) {
    fermer(WinCptMessGlobal);
    open = false;
  }
  WinCptMessGlobal = global;
  bool shownHere = false;
  if (open) {
    if (!show) fermer(global);
  } else if (show) {
    fenetreCourante(global).Show();
    shownHere = true;
  }
  if (refresh && show && !shownHere) RefreshCpteMess(-1, -1, true);
}

void App::RefreshCpteMess(int row, int value, bool setList) {
  if (setList) {
    fenetreCourante(WinCptMessGlobal).DemanderListe(row, value);
    return;
  }
  if (row != 1 && row != 2) {
    platform::MessageBox(QStringLiteral("Error ! Please contact the authors, RefreshCpteMess\nWrong LigneOuBounc = ") +
                         QString::number(row));
    return;
  }
  fenetreCourante(WinCptMessGlobal).Clignoter(row == 2);
}
