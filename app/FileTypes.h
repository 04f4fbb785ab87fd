#pragma once
// The kinds of file the program names to the desktop (dialog filters, drop targets).

#include <QStringList>

namespace FileTypes {

// Every file type defined so far.
inline QStringList pAllFileTypes;

// Module initialiser: the list starts empty.
void InitProperties();
// Defines the file types (early start-up).
void _Initialize();

}  // namespace FileTypes
