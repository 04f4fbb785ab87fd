/*
 * Holds App helpers that vet connection settings, convert the stored mail application path and
 * choose the next row of a list. The path functions share MailAppPath and treat
 * kDefaultMailAppPath apart: for that value the desktop's default mail handler can stand in. The
 * row choice is kept apart from the list control, which only supplies a test for selected rows.
 */
#include "app/App.h"

#include "common/Fncts.h"
#include "platform/controls/DesktopListBox.h"
#include "platform/core/MessageDialog.h"
#include "platform/system/DesktopEntry.h"
#include "platform/system/SystemFolders.h"
#include "texts/Localisation.h"

const QString App::kDefaultMailAppPath = QStringLiteral(":Mail.app");

int App::VrifPort(int port, int defaultPort) { return port >= 1 && port <= 65535 ? port : defaultPort; }

// A secure connection keeps 1, 3, 4, 5 or 6 and a plain one keeps 0 or 1; other values become 1,
// so 0 with secure set gives 1.
int App::VrifSockType(int connectionType, bool secure) {
  if (secure) {
    switch (connectionType) {
      case 1:
      case 3:
      case 4:
      case 5:
      case 6: return connectionType;
      default: return 1;
    }
  }
  return connectionType == 0 || connectionType == 1 ? connectionType : 1;
}

// Works in two directions: a given path is shortened, while an empty one asks for MailAppPath to
// be expanded.
QString App::FaireMailAppPath(const QString& path) {
  // The folders of desktop entries play the part of the Applications folder: the short
  // form ":" + name names an entry found in any of them.
  QStringList prefixes;
  for (const platform::FolderItem& folder : platform::SpecialFolder::Applications())
    if (Fncts::PasNil_Existe_Alias(folder, true)) prefixes << Fncts::AbsPath_f(folder, true);

  if (!path.isEmpty()) {
    // The cut keeps the last character of the prefix: a prefix of 20 characters gives mid(19).
    for (const QString& p : prefixes)
      if (path.startsWith(p)) return path.mid(p.size() - 1);
    return path;
  }
  if (!MailAppPath.startsWith(QLatin1Char(':'))) return MailAppPath;
  const QString below = MailAppPath.mid(1);
  // Folder order decides: the first folder that holds the entry wins.
  for (const QString& p : prefixes)
    if (Fncts::GetFitemAbsPath(p + below, false).Exists()) return p + below;
  if (MailAppPath == kDefaultMailAppPath) {
    const platform::FolderItem handler = platform::SpecialFolder::DefaultMailApplication();
    if (handler) return Fncts::AbsPath_f(handler, true);
  }
  // Nothing was found, so the result may name an entry that does not exist.
  return prefixes.isEmpty() ? below : prefixes.front() + below;
}

QString App::MailAppLabel() const {
  if (MailAppPath != kDefaultMailAppPath) return MailAppPath;
  const platform::FolderItem handler = platform::SpecialFolder::DefaultMailApplication();
  if (!handler) return Localisation::Txt_AucuneAppliMail();
  const QString name = platform::DesktopEntryName(handler.NativePath(), Localisation::CurrentLanguage());
  return name.isEmpty() ? handler.Name() : name;
}

int App::SelLignListeRows(const std::function<bool(int)>& isSelected, int step, int lastRow, bool beep) {
  if (lastRow < 0) {
    if (beep) Fncts::BeepNbT(1);
    return -1;
  }
  // Starting values that cannot be equal: with lastRow 4 and nothing selected, first stays 5 and
  // last stays -1, so the single-row branch is skipped.
  int first = lastRow + 1;
  int last = -1;
  for (int row = 0; row <= lastRow; ++row)
    if (isSelected(row)) {
      if (row < first) first = row;
      last = row;
    }
  int r;
  if (first == last) {
    r = first + step;
    if (r < 0) {
      if (beep) Fncts::BeepNbT(1);
      r = 0;
    }
    if (r > lastRow) {
      if (beep) Fncts::BeepNbT(1);
      r = lastRow;
    }
    return r;
  }
  // With rows 2 and 5 selected, step -1 gives 2 and step 1 gives 5, without moving past the
  // selection.
  if (step == -1) {
    r = first;
  } else if (step == 1) {
    r = last;
  } else {
    Fncts::BeepNbT(1);
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nSelLignListe\nnNbre = ") +
                         QString::number(step));
    r = lastRow + 1;
  }
  // Turns the values left by an empty selection (5 or -1 when lastRow is 4) into row 0.
  if (r < 0 || r > lastRow) r = 0;
  return r;
}

int App::SelLignListe(platform::DesktopListBox* list, int step, int lastRow, bool beep) {
  if (!list) return -1;
  return SelLignListeRows([list](int row) { return list->RowSelectedAt(row); }, step, lastRow, beep);
}
