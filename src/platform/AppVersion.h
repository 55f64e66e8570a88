#pragma once
// The program's own version numbers, shown in captions and messages.
inline constexpr int App_Major = QCOLORIMETER_VERSION_MAJOR;
inline constexpr int App_Minor = QCOLORIMETER_VERSION_MINOR;
inline constexpr int App_Revision = QCOLORIMETER_VERSION_PATCH;
