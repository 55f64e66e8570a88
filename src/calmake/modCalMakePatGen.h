#pragma once
// What the calibration-file maker needs of the video source that the pattern generator
// link does not offer yet.
#include <QString>

// The status line "Video Control: " and the source's name.
inline QString gstrVideoControlStatus = QStringLiteral("Video Control: ");
// The last full-field colour asked of an external pattern generator (tests read it).
inline int giLastExternalPatGenRed = -1, giLastExternalPatGenGreen = -1, giLastExternalPatGenBlue = -1;
inline int giExternalPatGenColorCalls = 0;
// Sets a full-field colour on the selected external pattern generator.
void SetExternalPatGenColor(int red, int green, int blue);
