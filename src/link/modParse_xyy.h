#pragma once
// The measurement reply: raw X, Y, Z (before the calibration matrix), the range and
// error bytes, the aiming-lights warning and the two-command range change.
#include <QByteArray>
#include <array>

inline bool gbooContinuousMeasure = false;
inline double gdouRaw_x = 0, gdouRaw_y = 0, gdouRaw_Y = 0;
inline double gdouRawX = 0, gdouRawY = 0, gdouRawZ = 0;  // after low-light averaging
inline double gdouRawX_BeforeAveraging = 0, gdouRawY_BeforeAveraging = 0, gdouRawZ_BeforeAveraging = 0;
inline int gintErrByte = 0;                    // 48 "0" no error, 76 "L" aiming lights on
inline std::array<int, 10> gintClmtrRange{};   // the status byte as received; 0 the main head
inline bool gbooAimingLightsWarningShown = false;
inline bool gbooDevelopmentListShown = false;

// Pending range change, each padded with blanks to 20 characters.
inline QByteArray gstrRangeCmdFirst;
inline QByteArray gstrRangeCmdSecond;

inline constexpr int kMeasurementReplyLen = 15;

void ParseN5ReplyToXYZ_xyY(const QByteArray& reply);
void ShowAimingLightsOnWarning();
int GetRangeFromStatusByte(int b);
// Signed word i of the reply in gstrAccumCommMsg(0); i = 1 is the first word after the echo.
double GetSignedCoeffFromReplyWord(int i);
void RequestRangeChangeCmd(const QByteArray& cmd);
void SendSecondRangeChangeCmd();
// Pads a range command with blanks to its fixed 20 characters.
QByteArray PadRangeCmd(const QByteArray& cmd);
