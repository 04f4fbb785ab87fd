/*
 * Shows the account names in a list that can be reordered and, on OK, rearranges the live account
 * table to match. Opening fills the rows from the table; OK walks them from the top and calls
 * MoveAccount for each one that is out of place, so that the parallel arrays shift together. The
 * outcome is left in App::TampRepText, which cancelling empties.
 */
#include "preferences/WinReordCpte.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "platform/core/MessageDialog.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <numeric>

using namespace platform;

namespace {

// Moves account from to index to in every array of the table; those between shift by one.
void MoveAccount(int from, int to) {
  auto& t = Storage::Accounts();
  // One helper makes the same move in each parallel array, so that one index still describes one
  // account. An array left out would pair an account with another one's server or password.
  auto move = [from, to](auto& a) { a.move(from, to); };
  move(t.UserCpte), move(t.UserEmail), move(t.UserNameIn), move(t.UserPassIn), move(t.PassCrypt);
  move(t.ServerPOP), move(t.PortIn), move(t.SecureSLin), move(t.SSLTypeIn), move(t.Include);
  move(t.UserNameOut), move(t.UserPassOut), move(t.ServerSMTP), move(t.PortOut), move(t.SecureSLout);
  move(t.SSLTypeOut), move(t.ModeSMTP), move(t.AuthentifOut), move(t.SignaturEm), move(t.NbMessage);
  // Stored passwords held back move with their accounts too.
  QList<qsizetype> order(t.UserCpte.size());
  // After the move, order[i] holds the old index of the account now at i: with three accounts,
  // moving 2 to 0 turns 0,1,2 into 2,0,1.
  std::iota(order.begin(), order.end(), qsizetype(0));
  order.move(from, to);
  Storage::AccountsMoved({order.begin(), order.end()}, order.size());
}

}  // namespace

WinReordCpte::WinReordCpte() : ModalWindow(QStringLiteral("WinReordCpte")) {
  Layout();
  CreateControls();
}

WinReordCpte::~WinReordCpte() = default;

void WinReordCpte::Layout() { FixedDialog(QString(), 300, 283); }

void WinReordCpte::CreateControls() {
  auto* ok = PushButtonOk_ = BottomButton("PushButtonOk", Localisation::Btn_Ok(), ButtonRole::Default, 197, 243, 80, 0);
  auto* cancel = PushButtonAnnul_ =
      BottomButton("PushButtonAnnul", Localisation::Btn_Annuler(), ButtonRole::Cancel, 90, 243, 95, 1);
  StaticTextGlissCptes_ =
      TopLabel("StaticTextGlissCptes", Localisation::StText_GlissCptes(), 20, 14, 260, 14, 11, 2);

  auto* list = ListBoxUserCpte_ = own(new DesktopListBox(this, QStringLiteral("ListBoxUserCpte")));
  list->setColumnCount(1);
  list->setHasHeader(false);
  list->setBounds(20, 40, 260, 191);
  list->setLocks(true, true, true, true);
  list->setRowSelectionType(DesktopListBox::RowSelectionTypes::Single);
  list->setHasVerticalScrollbar(true);
  list->setHasHorizontalScrollbar(false);
  list->setHasBorder(true);
  list->setColumnsResizable(false);
  list->setFontSize(11);
  list->setAllowRowReordering(true);
  list->TabIndex = 3;

  PlaceBlockLabel(4);

  ok->Pressed = [this, ok] { PushButtonOk_Pressed(ok); };
  cancel->Pressed = [this, cancel] { PushButtonAnnul_Pressed(cancel); };
}

void WinReordCpte::Event_Opening() {
  EnterModal();
  for (const QString& name : Storage::Accounts().UserCpte) ListBoxUserCpte()->AddRow(name);
}

void WinReordCpte::PushButtonOk_Pressed(platform::DesktopButton*) {
  App& app = App::instance();
  auto& names = Storage::Accounts().UserCpte;
  // Emptied first, so that an unchanged order answers empty whatever an earlier dialog left here.
  app.TampRepText.clear();
  auto* list = ListBoxUserCpte();
  if (list->RowCount() != names.size())
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nReorderCpte Pas bon nb de Cpte dans liste."));
  // The shorter count is the bound, so neither the rows nor the names are read past their end when
  // the two differ.
  const int rows = std::min<int>(list->RowCount(), int(names.size()));
  // Rows above j are settled, so the search starts at j + 1, in the live table as earlier moves
  // left it. With table A,B,C and rows C,A,B, j = 0 moves index 2 to 0 and gives C,A,B; rows 1 and
  // 2 then match and nothing more moves.
  for (int j = 0; j < rows; ++j) {
    const QString name = list->CellTextAt(j, 0);
    if (name.compare(names[j], Qt::CaseInsensitive) == 0) continue;
    int i = j + 1;
    while (i < names.size() && name.compare(names[i], Qt::CaseInsensitive) != 0) ++i;
    if (i >= names.size()) {
      // No account left to bring here: the rest keeps its order.
      platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nReorderCpte jNbre > Nbre de Cpte."));
      continue;
    }
    app.TampRepText = kOrderChanged;
    MoveAccount(i, j);
  }
  EndModal();
}

void WinReordCpte::PushButtonAnnul_Pressed(platform::DesktopButton*) {
  Cancelled();
  EndModal();
}

void WinReordCpte::Cancelled() { App::instance().TampRepText.clear(); }
