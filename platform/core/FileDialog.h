#pragma once
// The open-file and save-file dialogs. In test mode they are answered by the test
// responder (kinds OpenFile and SaveFile; the answer's path, empty for a cancel).

#include "platform/system/FolderItem.h"

#include <QString>

namespace platform {

class DesktopWindow;

class FolderItemDialog {
public:
  virtual ~FolderItemDialog() = default;
  QString Title;
  // Shown above the file list.
  QString PromptText;
  FolderItem InitialFolder;
  // The text form of a file type (FileType::text()).
  QString Filter;

  // The chosen item, or nil when cancelled. With a parent window the dialog is attached
  // to it; without, it is modal to the whole application.
  FolderItem ShowModal(DesktopWindow* parent = nullptr);

protected:
  virtual bool saving() const = 0;
  virtual QString suggestedName() const { return {}; }
};

class OpenFileDialog : public FolderItemDialog {
protected:
  bool saving() const override { return false; }
};

class SaveFileDialog : public FolderItemDialog {
public:
  QString SuggestedFileName;

protected:
  bool saving() const override { return true; }
  QString suggestedName() const override { return SuggestedFileName; }
};

}  // namespace platform
