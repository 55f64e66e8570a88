#pragma once
// The head's own number formats: the 3-byte HeadFloat3 (calibration records), its
// measurement variant (worth half, used in readings) and the 4-byte HeadFloat4.
#include <QByteArray>
#include <QString>
#include <optional>

inline bool gbooCDblOK = false;  // set by TryCDbl

// First three bytes as HeadFloat3.
double UnpackQ_float(const QByteArray& bytes);
// First three bytes in the measurement variant: half the HeadFloat3 value.
double UnpackQ_floatMeasurement(const QByteArray& bytes);
// Packs a Double as HeadFloat3. On failure shows the conversion message, sets *ok false
// and returns an empty array.
QByteArray PackQ_float(double x, bool* ok = nullptr);
// First four characters (one byte each) as HeadFloat4.
double Convert_qfloat_String2Real(const QByteArray& text);

// A number typed by the user: "." or the desktop's decimal mark, never a group
// separator (on a comma desktop "0.3127" and "0,3127" are both 0.3127, "95.04" is 95.04,
// not 9504; "1.234E-03" is 0.001234 everywhere; where "." groups digits, "95.046" is a
// grouped number, link/GroupMark.h). Junk around the number is skipped; nothing
// readable, or a grouped number, gives 0 and clears gbooCDblOK.
double Safe_CDbl(const QString& text);
// The number Safe_CDbl reads from a typed text, or nothing when it reads none (a group
// separator, no digits): a refused text is never taken as 0.
std::optional<double> TypedNumber(const QString& text);
// A number an instrument sent: "." is the decimal mark and there are no group
// separators, whatever the desktop's locale. Junk around it is skipped as Safe_CDbl
// does; nothing readable gives 0.
double DeviceCDbl(const QString& text);
// A number from one of the program's own files, which are written with ".": read in
// the C locale first, then as Safe_CDbl reads typed text.
double FileCDbl(const QString& text);
// One attempt with the desktop's decimal mark, no group separators; sets gbooCDblOK.
double TryCDbl(const QString& text);
// Packs x as HeadFloat4 (sign byte, exponent byte, 16-bit fraction high byte first);
// below 2^-126 it is four bytes 0. A value it cannot hold (above 2^126, not finite)
// shows the conversion message, sets *ok false and returns an empty array.
QByteArray ConvertReal2_qfloatString(double x, bool* ok = nullptr);
