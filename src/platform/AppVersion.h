#pragma once
// The program's own version numbers, shown in captions and messages.
#include <QString>

inline constexpr int App_Major = QCOLORIMETER_VERSION_MAJOR;
inline constexpr int App_Minor = QCOLORIMETER_VERSION_MINOR;
inline constexpr int App_Revision = QCOLORIMETER_VERSION_PATCH;

// "4.2.682": major, minor and revision in plain decimal.
inline QString AppVersionText() { return QStringLiteral("%1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision); }

// A window's caption with the version after its title: "Title  v 4.2.682".
inline QString CaptionWithVersion(const QString& title) { return title + QStringLiteral("  v ") + AppVersionText(); }
