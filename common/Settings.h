#pragma once
// Built-in settings of the program. The scrambling keys are part of the stored format:
// passwords written with one value read back only with the same value.

#include <QString>

namespace Settings {

// Scrambles the launch password in the preferences file.
inline const QString CoDecLaunchPasswordKey = QStringLiteral("rQuvDaX");
// Scrambles the account passwords when no launch password is set.
inline const QString CoDecDefaultKey = QStringLiteral("QuivarDelno");

}  // namespace Settings
