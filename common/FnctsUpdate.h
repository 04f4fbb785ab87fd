#pragma once
// The update check: the reply of the version file judged and its result shown.

#include <QString>

namespace Fncts {

// The version file on the update server, and the help page beside it.
inline const QString UpdateVersionPath = QStringLiteral("/Vorn/NtVers/Kestrelgate_V.txt");
inline const QString UpdateHelpPath = QStringLiteral("/Vorn/PgAide/Kestrelgate_FAQ.html");
// The update server (scheme and host, no path). One setting; tests point it at a server
// of their own.
inline QString UpdateServer = QStringLiteral("https://www.kestrelgate.org");
inline QString UpdateVersionUrl() { return UpdateServer + UpdateVersionPath; }
inline QString UpdateHelpUrl() { return UpdateServer + UpdateHelpPath; }

// Judges TexteVerMaJ (the requested address, a line end and the reply; or one line with
// the error) against the running version and shows the result: every outcome when the
// user asked (AlertVerAjour), only a new version for the automatic check. Answers true,
// doing nothing, while the program is busy (DrapMenu false); the caller tries again later.
bool VrfVerMaJ(const QString& version, const QString& upToDate, const QString& newVersion,
               const QString& impossible, const QString& okCaption, const QString& historyCaption,
               const QString& webCaption, const QString& closeCaption);

}  // namespace Fncts
