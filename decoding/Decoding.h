#pragma once
// Helpers of the text decoding that App's decoding methods are built on.

#include "platform/mail/TextEncoding.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

class App;
namespace platform {
class DesktopPopupMenu;
}

namespace Decodage {

// The code-table resource "Z_ListeCodeUTF8.txt" as stored (UTF-8 bytes), read on the
// first call and kept; empty when it cannot be read.
QByteArray TableCodesResource();

// Appends the rows of a code-table resource to App's four code-table lists (the work of
// App::CreerTabCodes on the given resource text).
void LireTableCodes(App& app, const QByteArray& resource);

// The clean-up of the encodings list and its display names: entries without an internet
// name go, and so does every later entry that repeats the code, the internet name or the
// display name of an earlier one (the WindowsANSI entry keeps its repeats). Works on
// indices 0..fin of both lists and answers the last index of the cleaned lists.
int NettoyerEncodages(std::vector<platform::TextEncoding>& encod, QStringList& noms, int fin);

// Puts the names 0..fin into the popup as its only rows; answers the popup's row count.
int RemplirPopup(platform::DesktopPopupMenu& popup, const QStringList& noms, int fin);

}  // namespace Decodage
