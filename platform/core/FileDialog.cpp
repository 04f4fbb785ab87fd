/*
 * Runs one modal open or save dialog for both dialog classes, told apart by saving() and
 * suggestedName(), and returns an empty FolderItem unless a path was chosen.
 */
#include "platform/core/FileDialog.h"

#include "platform/core/Application.h"
#include "platform/core/DesktopWindow.h"
#include "platform/system/FileType.h"
#include "platform/core/Testing.h"

#include <QFileDialog>

namespace platform {

FolderItem FolderItemDialog::ShowModal(DesktopWindow* parent) {
  // After a forced quit nothing may wait for a choice: as if cancelled.
  if (DesktopApplication::InForcedQuit()) return {};
  if (testing::Enabled()) {
    testing::DialogRequest r;
    r.kind = saving() ? testing::DialogRequest::Kind::SaveFile : testing::DialogRequest::Kind::OpenFile;
    r.message = PromptText;
    r.explanation = Title;
    r.initialFolder = InitialFolder.NativePath();
    r.suggestedName = suggestedName();
    r.filter = Filter;
    const QString path = testing::AnswerDialog(r).path;
    return path.isEmpty() ? FolderItem() : FolderItem(path);
  }
  // Declared before dlg, so it notes the active window before the dialog shows and, as locals go
  // in reverse order, reactivates it after dlg is destroyed.
  const KeyboardReturn keyboardReturn;
  QFileDialog dlg(parent ? parent->widget() : nullptr);
  // The desktop's dialogs have no prompt line: an empty title shows the prompt instead.
  dlg.setWindowTitle(Title.isEmpty() ? PromptText : Title);
  dlg.setAcceptMode(saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile accepts a name that does not exist yet; neither mode lets the user pick several files,
  // so the first selected one is the answer.
  dlg.setFileMode(saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setNameFilters(FileType::DialogNameFilters(Filter));
  // Otherwise the dialog keeps its own starting directory.
  if (InitialFolder.IsFolder()) dlg.setDirectory(InitialFolder.NativePath());
  if (saving() && !suggestedName().isEmpty()) dlg.selectFile(suggestedName());
  // exec() would default to application modal; WindowModal leaves unrelated windows usable.
  dlg.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  if (dlg.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dlg.selectedFiles();
  return chosen.isEmpty() ? FolderItem() : FolderItem(chosen.front());
}

}  // namespace platform
