#pragma once
// The kinds of file the program names to the desktop (dialog filters, drop targets).

#include "platform/system/FileType.h"

#include <memory>
#include <vector>

namespace FileTypes {

// The four types, each null until _Initialize has run.
inline std::shared_ptr<const platform::FileType> pQueApp;
inline std::shared_ptr<const platform::FileType> pQueText;
inline std::shared_ptr<const platform::FileType> pAny;
inline std::shared_ptr<const platform::FileType> pAcceptDrop;
// Every file type defined so far, in the order of definition.
inline std::vector<std::shared_ptr<const platform::FileType>> pAllFileTypes;

// Module initialiser: no type defined yet.
void InitProperties();
// Defines the file types (early start-up).
void _Initialize();

// Applications: desktop entries (and, through the dialog's every-file choice, executables).
const platform::FileType* QueApp();
// Text files.
const platform::FileType* QueText();
// Any file.
const platform::FileType* Any();
// What the attachment list accepts by dragging.
const platform::FileType* AcceptDrop();

}  // namespace FileTypes
