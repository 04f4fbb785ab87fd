#pragma once
// The helper module: module-wide flags every part reads and writes directly, and the
// shared helpers (declared in the headers included below).

#include "common/FnctsHelpTags.h"
#include "common/FnctsTexts.h"
#include "common/FnctsCleanup.h"
#include "common/FnctsCoDec.h"
#include "common/FnctsFiles.h"
#include "common/FnctsDialogs.h"
#include "common/FnctsSystem.h"
#include "common/FnctsUpdate.h"
#include "platform/system/FolderItem.h"
#include "platform/mail/TextEncoding.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace Fncts {

// True while the program is idle: menus, list commands and timed actions are allowed.
inline bool DrapMenu = false;
// True while a dialog of this module is showing.
inline bool DrapDiagBox = false;
// The running fetch or purge must stop as soon as possible.
inline bool ArretUrg = false;
// Start-up has finished (until the quit goes ahead).
inline bool AinitProg = false;
// The user's choice to show help tags.
inline bool AffHelpTag = false;
// The running or next update check reports every outcome.
inline bool AlertVerAjour = false;
// Raw result of the last update request, waiting to be parsed.
inline QString TexteVerMaJ;
// The preferences folder (nil until the main window's opening sets it).
inline platform::FolderItem DossierPref;
// Encoding of the program's own files (UTF-8 once the application has opened).
inline platform::TextEncoding DefAppEncod;
// Locale of text searches; none means locale-independent comparison.
inline std::optional<QLocale> AlocaleProg;

// Opening line of the developer messages (a state that should not occur).
inline const QString kErreurAuteurs = QStringLiteral("Error ! Please contact the authors.");

// Puts every flag back to its start value (program start).
void InitModuleFlags();

}  // namespace Fncts
