#pragma once
// The calibrated reading the main window shows and hands on, and the verdict against the
// white spec in use. Written by the reading display; read by the charts, the sliders and
// every window that takes readings from the main window.
#include <QString>
#include <array>
#include <limits>

// The calibrated reading (cd/m2): the loaded matrix times the raw reading.
inline double gdou_cor_X = 0, gdou_cor_Y = 0, gdou_cor_Z = 0;
inline double gsin_cor_L = 0;                   // the calibrated Y
inline double gsin_cor_x = 0, gsin_cor_y = 0;   // clamped to 0..1
inline double gsin_cor_u = 0, gsin_cor_v = 0;
inline double gdouDisplayedY = 0;               // Y in the display unit
inline bool gbooShowBlackYnegative = false;     // keep small negative calibrated values
inline double gdouRpercent = 0, gdouGpercent = 0, gdouBpercent = 0;
inline double gdouRtoG_Ratio = 0, gdouBtoG_Ratio = 0;
// L*, a*, b* are the colour conversions' (modKelvin_calcs.h); L, H, c of the L*Hc mode:
inline double gdouLHc_L = 0, gdouLHc_H = 0, gdouLHc_c = 0;
inline bool gbooChromaticityShown = false;      // the charts plot only then
inline bool gbooNewReadingShown = false;        // set after every display

// Chromaticity of the white spec in use.
inline double gsin_x_spec = 0, gsin_y_spec = 0, gsin_u_spec = 0, gsin_v_spec = 0;

// The verdict of the last judged reading.
inline bool gbooMarkedPass = false;
inline bool gboo_xy_Pass = false;
inline bool gbooY_Pass = false;

// Verdict box texts and colours (Windows RGB).
inline const QString kPassText = QStringLiteral("Good White Balance");
inline const QString kNoPassText = QStringLiteral("Not Balanced White");
inline constexpr long kPassTextColour = 0x8000;
inline constexpr long kNoPassColour = 0xFF;
inline constexpr long kLuminancePassFill = 0xFF00;

// A value box's text for a value that is not shown.
inline const QString kNotShownText = QStringLiteral("---     ");
// The value behind a box that shows none, and the value a box shows (the not-shown value
// where its text is the not-shown text).
inline constexpr double kNotShownValue = std::numeric_limits<double>::quiet_NaN();
double ShownValue(double value);
// The decimals the main window shows a Y of that size with (the user's extra ones included).
int MagnitudeDecimals(double value);
// The values the three value boxes show, kept with their texts: windows that take the
// reading use these, never the texts read back.
inline std::array<double, 3> gdouShownValues{kNotShownValue, kNotShownValue, kNotShownValue};
// The same three values as files hold them: the shown decimals and tail with the desktop's
// decimal mark and no grouping (the not-shown text where a box shows none); empty while the
// boxes are empty. Writers take these, never the boxes' text.
inline std::array<QString, 3> gstrShownFileTexts;
// A value as ReadingText shows it, in the files' form.
QString ReadingFileText(double value, int decimals, const QString& tail);
// Fixed decimals in the user's number format followed by the tail; a value that is not
// finite or too wide for a value box gives the not-shown text instead.
QString ReadingText(double value, int decimals, const QString& tail);
// The unit the main window shows luminance in ("cd/m2", "fL", or "Lux" for an illuminance
// file); a luminance shown elsewhere is gdouLuminanceUnitFactor times cd/m2 and named so.
QString ShownLuminanceUnit();
double ShownLuminance(double cdm2);
// The colour temperature and duv texts of a reading (rounded to 10 K, 3 decimals, each
// followed by three blanks), or the not-shown text for both when either is unusable.
// Returns whether they were usable.
bool ColourTemperatureTexts(double cct, double duv, QString& K, QString& D);

// The xy or u'v' chart type to go back to when a mode other than L*a*b* replaces the
// a*b* chart.
inline long geSavedCIExy_uv_graph_mode = 0;
