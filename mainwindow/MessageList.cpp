// The message list: column set-up, the order of every column, its keys, the double click
// that toggles a message's mark and the click that shows a message.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "messages/MessagesShared.h"
#include "platform/core/System.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using platform::DesktopListBox;

namespace {

// Columns of the message list.
constexpr int kColPicture = 0;
constexpr int kColNo = 1;
constexpr int kColID = 2;
constexpr int kColDate = 6;
constexpr int kColTaille = 7;
constexpr int kColPJ = 8;
constexpr int kColClasse = 10;
constexpr int kFirstHidden = 9;
constexpr int kLastHidden = 12;

// The whole number a text begins with (blanks before it skipped, a sign allowed, a
// fraction dropped), 0 when it begins with none; saturates at the 64-bit limits.
std::int64_t leadingNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const int digit = text[i].unicode() - u'0';
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

// A size or number as shown: the ">" of a cut message and the blanks between digit
// groups (plain, no-break and narrow no-break spaces) are not part of the number.
std::int64_t shownNumber(const QString& text) {
  QString digits;
  digits.reserve(text.size());
  for (QChar c : text)
    if (c != u'>' && c != u' ' && c != QChar(0x00A0) && c != QChar(0x202F)) digits.append(c);
  return leadingNumber(digits);
}

template <class T>
int compareKeys(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

void WinMain::ListBoxMessages_Opening(DesktopListBox* list) {
  using A = DesktopListBox::Alignments;
  list->setColumnAlignmentAt(kColPicture, A::Center);
  list->setColumnAlignmentAt(kColNo, A::Right);
  list->setColumnAlignmentAt(kColID, A::Right);
  list->setColumnAlignmentAt(kColTaille, A::Right);
  for (int c = kFirstHidden; c <= kLastHidden; ++c) {
    list->setColumnMinimumWidthAt(c, 0);
    list->setColumnMaximumWidthAt(c, 0);
  }
  KeepHeadingsWhole();
}

void WinMain::KeepHeadingsWhole() {
  DesktopListBox* list = ListBoxMessages();
  for (int c = 0; c < kFirstHidden; ++c) list->setColumnMinimumWidthAt(c, std::max(10, list->HeadingWidthAt(c)));
}

QPixmap WinMain::ListBoxMessages_RowPicture(DesktopListBox* list, int row) {
  // The dot is the class in effect, the one the purge reads, looked up each time the row
  // is drawn: no copy of it can be left behind by a change of class, a sort or a new row.
  const int code = Messages::ClassCode(list->CellTextAt(row, kColClasse));
  return code < 0 ? QPixmap() : Messages::ClassPicture(code);
}

bool WinMain::ListBoxMessages_RowComparison(DesktopListBox* list, int row1, int row2, int column, int& result) {
  // The list number is the order of the fetch; it breaks every tie.
  const std::int64_t no1 = leadingNumber(list->CellTextAt(row1, kColNo));
  const std::int64_t no2 = leadingNumber(list->CellTextAt(row2, kColNo));
  const int o = compareKeys(no1, no2);

  // While a run is going the rows stay in fetch order whatever the column and direction.
  if (!Fncts::DrapMenu) {
    result = list->ColumnSortDirectionAt(column) == DesktopListBox::SortDirections::Ascending ? o : -o;
    return true;
  }

  int keys = 0;
  switch (column) {
    case kColPicture:
      keys = list->CellTextAt(row1, kColClasse).compare(list->CellTextAt(row2, kColClasse), Qt::CaseInsensitive);
      break;
    case kColNo:
      break;
    case kColID:
    case kColTaille:
      keys = compareKeys(shownNumber(list->CellTextAt(row1, column)), shownNumber(list->CellTextAt(row2, column)));
      break;
    case kColDate: {
      auto seconds = [this](std::int64_t no) -> std::int64_t {
        const std::int64_t i = no - 1;
        return i >= 0 && i < EmailDate.size() ? EmailDate.at(qsizetype(i)).toSecsSinceEpoch() : 0;
      };
      keys = compareKeys(seconds(no1), seconds(no2));
      break;
    }
    case kColPJ:
      // "Ԏ" and a blank, then the number of attachments; an empty cell counts 0.
      keys = compareKeys(leadingNumber(QStringView(list->CellTextAt(row1, column)).mid(2)),
                         leadingNumber(QStringView(list->CellTextAt(row2, column)).mid(2)));
      break;
    default:
      keys = list->CellTextAt(row1, column).compare(list->CellTextAt(row2, column), Qt::CaseInsensitive);
      break;
  }
  result = keys < 0 ? -1 : (keys > 0 ? 1 : o);
  return true;
}

bool WinMain::ListBoxMessages_KeyDown(DesktopListBox* list, const QString& key) {
  const QChar c = key.size() == 1 ? key.at(0) : QChar();
  // The arrows are taken here: the row shown is the one selected, so that the next key
  // acts on the message the user reads. Left to the list, an arrow with a modifier (or
  // while busy) would move its current row from where the program does not count.
  const bool arrow = c == QChar(30) || c == QChar(31);
  if (!Fncts::DrapMenu) {
    Fncts::BeepNbT(1);
    return arrow;
  }
  int step;
  QString command;
  if (c == QChar(30)) {
    step = -1;
  } else if (c == QChar(31)) {
    step = 1;
  } else {
    step = 0;
    if (c == u' ') command = QStringLiteral("inco");
    else if (c == QChar(28)) command = QStringLiteral("connu");
    else if (c == QChar(29) || c == QChar(8) || c == QChar(127)) command = QStringLiteral("spam");
    else if (c == u'v' || c == u'V') command = QStringLiteral("vrif");
    else if (c == u'b' || c == u'B') command = QStringLiteral("insp");
    else return false;
  }
  if (Fncts::KbAsyncShCutKey() || NbTousMess < 1) return arrow;

  if (step != 0) {
    const int row = App::instance().SelLignListe(list, step, NbTousMess - 1, false);
    list->setSelectedRowIndex(row);
    ClicMessage(row, platform::OptionKey(), platform::MetaKey());
    return true;
  }
  RevertMessages(platform::ShiftKey() ? -1 : -2, command);
  return false;
}

void WinMain::ListBoxMessages_DoublePressed(DesktopListBox* list) {
  if (!Fncts::DrapMenu) {
    Fncts::BeepNbT(1);
    return;
  }
  // A double click toggles one message; without a selected row there is none (-1 would
  // mean every row).
  const int row = list->SelectedRowIndex();
  if (row >= 0) RevertMessages(row, QStringLiteral("inco"));
}

bool WinMain::ListBoxMessages_CellPressed(DesktopListBox* list, int row, int, int, int) {
  App& app = App::instance();
  // Showing a message lets the workers run; a click arriving meanwhile is dropped. A
  // click whose message is not shown is taken here, so the list selects nothing either.
  if (app.DrapEventEnCours) return true;
  if (!Fncts::DrapMenu) {
    Fncts::BeepNbT(1);
    return true;
  }
  app.DrapEventEnCours = true;
  const bool raw = platform::MetaKey() || platform::IsContextualClick();
  // Ctrl+click on a selected row takes it out of the selection; the list would do that
  // only at the release, with this message already shown. The message shown is the one
  // row left selected, or none, so that the next command acts on what the user reads.
  if (Fncts::KbAsyncShCutKey() && !platform::ShiftKey() && !platform::IsContextualClick() && list->RowSelectedAt(row)) {
    list->setRowSelectedAt(row, false);
    int left = -1;
    for (int r = 0; r < list->RowCount(); ++r) {
      if (!list->RowSelectedAt(r)) continue;
      left = left == -1 ? r : -2;
    }
    if (left >= 0) {
      list->setSelectedRowIndex(left);
      ClicMessage(left, platform::OptionKey(), raw);
    } else {
      TxtAreaSource()->setText(QString());
      PtitRond = 1;
      RefreshPtitRond();
    }
    app.DrapEventEnCours = false;
    return true;
  }
  // With Ctrl or Shift the list leaves its selection as it is on a contextual click: a row
  // outside it becomes the selection, as it does without them.
  if (platform::IsContextualClick() && !list->RowSelectedAt(row)) list->setSelectedRowIndex(row);
  ClicMessage(row, platform::OptionKey(), raw);
  app.DrapEventEnCours = false;
  return false;
}
