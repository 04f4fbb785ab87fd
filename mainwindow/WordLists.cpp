// The two word lists of the Filtres tab: "+" adds the word of the field (or the text
// selected in the message) after marking the words it overlaps, "-" removes the selected
// words; with Ctrl and Alt held, "+" sorts the list and "-" removes every word that holds
// another one. A click or an arrow key in a list copies a word into its field, and giving
// the field the focus clears the list's selection.
//
// An empty row (an empty line of a word-list file) never matches: it neither holds nor is
// held by another word, so no overlap test can select it and no word can remove it.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "messages/MessagesShared.h"
#include "platform/controls/LineEnds.h"
#include "platform/core/System.h"

using platform::DesktopButton;
using platform::DesktopListBox;
using platform::DesktopTextField;

namespace {

// a holds b, letter case ignored, without locale.
bool holds(const QString& a, const QString& b) {
  return !a.isEmpty() && !b.isEmpty() && a.contains(b, Qt::CaseInsensitive);
}

// The Command+Option variant of a button (Ctrl and Alt here).
bool secondAction() { return Fncts::KbAsyncShCutKey() && platform::OptionKey(); }

}  // namespace

WinMain::WordList WinMain::PassList() { return {ListBoxMotsPasser(), EditFieldPasser(), NbPasser}; }
WinMain::WordList WinMain::BlockList() { return {ListBoxMotsBloquer(), EditFieldBloquer(), NbBloquer}; }

void WinMain::PushButtPasserPlus_Pressed(DesktopButton*) { WordPlus(PassList()); }
void WinMain::PushButtBloquerPlus_Pressed(DesktopButton*) { WordPlus(BlockList()); }
void WinMain::PushButtPasserMoins_Pressed(DesktopButton*) { WordMinus(PassList()); }
void WinMain::PushButtBloquerMoins_Pressed(DesktopButton*) { WordMinus(BlockList()); }

void WinMain::WordPlus(const WordList& l) {
  if (secondAction()) {
    SortWords(l);
    return;
  }
  AddWord(l);
}

void WinMain::WordMinus(const WordList& l) {
  if (secondAction()) {
    RemoveContainingWords(l);
    return;
  }
  RemoveSelectedWords(l);
}

void WinMain::AddWord(const WordList& l) {
  // A word is one line, so that the saved list reads back the same.
  QString w = platform::FirstLine(l.field->Text());
  if (w.isEmpty()) w = platform::FirstLine(TxtAreaSource()->SelectedText());
  w = w.toLower();
  if (w.isEmpty()) {
    Fncts::BeepNbT(1);
    return;
  }

  // Mark every word equal to the new one or overlapping it.
  int last = -1;
  bool present = false;
  const int n = l.count;
  for (int i = 0; i < n; ++i) {
    const QString t = l.list->CellTextAt(i, 0);
    const bool equal = w == t;
    const bool overlaps = equal || holds(w, t) || holds(t, w);
    l.list->setRowSelectedAt(i, overlaps);
    if (overlaps) last = i;
    if (equal) present = true;
  }
  // A full list takes no more: its file would not be read past them.
  if (present || l.count >= Messages::kMaxWords) {
    if (present) l.list->setScrollPosition(last);
    Fncts::BeepNbT(1);
    return;
  }

  l.list->AddRow(w);
  l.list->setRowSelectedAt(l.list->LastAddedRowIndex(), true);
  ++l.count;
  if (last == -1) {
    last = l.count;  // past the end: the list scrolls to the new word
    JouerSon(QStringLiteral("Bop"), false);
  } else {
    JouerSon(QStringLiteral("TuutTuut"), false);
  }
  l.list->setScrollPosition(last);
  TxtAreaSource()->setSelectionLength(0);
  l.field->setText(QString());
  VerifierMessages();
}

void WinMain::SortWords(const WordList& l) {
  l.list->setColumnSortDirectionAt(0, DesktopListBox::SortDirections::Ascending);
  l.list->setSortingColumn(0);
  l.list->Sort();
}

void WinMain::RemoveSelectedWords(const WordList& l) {
  int h = -1;
  for (int n = l.count - 1; n >= 0; --n) {
    if (!l.list->RowSelectedAt(n)) continue;
    l.list->RemoveRowAt(n);
    --l.count;
    h = h == -1 ? n : h - 1;
  }
  if (h == -1) {
    Fncts::BeepNbT(1);
    return;
  }
  JouerSon(QStringLiteral("Whit"), false);
  // The row that followed the highest removed one, or the new last row.
  const int m = std::min(h, l.count - 1);
  if (m >= 0) l.list->setRowSelectedAt(m, true);
  VerifierMessages();
}

void WinMain::RemoveContainingWords(const WordList& l) {
  // Of two words where one holds the other, the shorter stays; of equal words, the first.
  int i = 0;
  while (i < l.count) {
    l.list->setRowSelectedAt(i, false);
    int j = i + 1;
    bool restart = false;
    while (j < l.count) {
      const QString a = l.list->CellTextAt(i, 0);
      const QString b = l.list->CellTextAt(j, 0);
      if (holds(b, a)) {
        l.list->RemoveRowAt(j);
        --l.count;
      } else if (holds(a, b)) {
        l.list->RemoveRowAt(i);
        --l.count;
        restart = true;
        break;
      } else {
        ++j;
      }
    }
    if (!restart) ++i;
  }
  l.list->setScrollPosition(l.count);
  VerifierMessages();
}

// ---- The lists and their fields.

bool WinMain::ListBoxMotsPasser_CellPressed(DesktopListBox* list, int row, int, int, int) {
  EditFieldPasser()->setText(list->CellTextAt(row, 0));
  return false;
}

bool WinMain::ListBoxMotsBloquer_CellPressed(DesktopListBox* list, int row, int, int, int) {
  EditFieldBloquer()->setText(list->CellTextAt(row, 0));
  return false;
}

bool WinMain::ListBoxMotsPasser_KeyDown(DesktopListBox*, const QString& key) { return WordListKey(PassList(), key); }

bool WinMain::ListBoxMotsBloquer_KeyDown(DesktopListBox*, const QString& key) {
  return WordListKey(BlockList(), key);
}

bool WinMain::WordListKey(const WordList& l, const QString& key) {
  // The arrows are taken here and the row whose word goes into the field is the one
  // selected: "-" then removes the word the user sees.
  const bool arrow = key == QString(QChar(30)) || key == QString(QChar(31));
  if (!Fncts::DrapMenu) {
    Fncts::BeepNbT(1);
    return arrow;
  }
  const int last = l.list->RowCount() - 1;
  if (!arrow || Fncts::KbAsyncShCutKey() || last < 0) return arrow;
  const int row = App::instance().SelLignListe(l.list, key == QString(QChar(30)) ? -1 : 1, last, false);
  l.list->setSelectedRowIndex(row);
  l.field->setText(l.list->CellTextAt(row, 0));
  return true;
}

void WinMain::EditFieldPasser_FocusReceived(DesktopTextField*) { DeselectWords(PassList()); }
void WinMain::EditFieldBloquer_FocusReceived(DesktopTextField*) { DeselectWords(BlockList()); }

void WinMain::DeselectWords(const WordList& l) {
  for (int i = 0; i < l.count; ++i) l.list->setRowSelectedAt(i, false);
}
