#pragma once
// State the main window brings up at start-up: the maker's name strings, the data root,
// the start-up flags and the shared settings it restores at start and saves at exit.
#include <QString>
#include <array>

// Maker and product strings besides the three in afrmMain.h; set once by SetOEMStrings.
inline long geOEM = 3;                       // edition: 0 Brimholt, 1 Pelk, 2 Veltra, 3 our own
inline QString gstrOEM_FilePrefix = "Olvan_Q";
inline QString gstrOEM_ManualName = "OlvanColorManual";
inline QString gstrOEM_WebSite = "www.olvan.com";

// The data root folder, without a trailing "/"; empty when none could be found.
inline QString gstrBaseFilePath;

// Start-up state.
inline bool gbooStartupPauseOver = false;    // the 2.5 s pause after the first load has ended
inline bool gbooMainFormLoaded = false;      // the main window finished loading
inline bool gbooFirstStartupMatrixPending = false;
inline bool gbooHeadHasFlicker = true;       // false for a QV head
inline bool gbooSavingCIEPictureToBmp = false;
inline bool gbooPositiveY_SinceHookup = false;
inline int gintFlickerAmplitudeFactor = 2;
inline long glngCheckBlackCountDown = 0;
inline bool gbooTempWhiteSpecActive = false;
inline bool gbooFrmMonochromatorScanIsOpen = false;

// Per comm port 1..16: how long its last test open took, in days x 100000 (1 s = 1.157).
inline std::array<int, 17> gintCommPortOpenTime{};

// Chart picture layout recorded at load (entries 1..26, twips or font points).
inline std::array<long, 27> glngCIEPictureLayout{};
// Place of the colour test buttons and of the flicker view's menu frame, in twips.
inline int gintColorTestButtonsFrameTop = 0, gintColorTestButtonsFrameLeft = 0;
inline int gintFFT_MenuFrameTop = 0, gintFFT_MenuFrameLeft = 0;

// Settings of the main window and of the colorimeter setup window.
inline bool gbooShowOKwindow = false;        // pass/no-pass box shown
inline bool gbooPotAdvice = false;
inline bool gbooQuickSpec = false;
inline long geShowGamutOnCIEchart = 0;       // 0 always, 1 never, 2 in RGB mode only
inline long geGraphMode = 1;                 // 0 bar, 1 big CIE, 2 magnified, 3 three charts
inline bool gboo_fLmode = false;
inline double gdouLuminanceUnitFactor = 1.0; // cd/m2 to the shown unit
inline long geRGBmode = 1;
inline bool gbooTduv2Showing = true;
inline long geViewMode = 0;                  // 0 xyY .. 6 L*Hc
inline long geCurrentCIExy_uv_ab_graph_mode = 0;  // chart axes: 0 xy, 1 u'v', 2 a*b*
inline int gintDispPrecisionVal = 1;         // extra decimals 0..2
inline double gsinSizeFactor = 1.0;
inline bool gbooMainFormSetupFor3GraphCal = false;
inline bool gbooSpecialColorFeatureShow_xy_when_Y_is_point_one = false;
inline bool gbooShow_xy_when_Y_is_above_point_zero_one = false;
inline long geDefaultWhiteSpec = 0;          // white spec of file 0: 0 D65 CRT, 1 US Broadcast, 2 custom
inline QString gStrMainDataExcelFileName = "Olvan";  // base name of the main window's data file
// A stored name that is empty or could reach outside the data folder gives the default.
QString ValidMainDataFileName(const QString& name);
// The name a chosen path leaves for the next "Append Data To": its last component up to
// its first ".", checked as above.
QString MainDataFileBaseNameOfPath(const QString& path);
inline QString gstrCalFileName;              // 20 characters: name of the loaded file and its spec

// The gamma and intensity test settings the start-up reads belong to the gamma window.
#include "gamma/modGammaSettings.h"

// Reads a setting as the store's readers convert it: numbers with either decimal
// separator, the words True and False; a missing key or a text that cannot be converted
// to the type gives the default.
bool GetSettingBool(const QString& section, const QString& key, bool defaultValue);
int GetSettingInt(const QString& section, const QString& key, int defaultValue);     // 16-bit range
long GetSettingLong(const QString& section, const QString& key, long defaultValue);  // 32-bit range
double GetSettingDouble(const QString& section, const QString& key, double defaultValue);
// The conversions themselves; false when the text is not a value of the type.
bool SettingTextToBool(const QString& text, bool* value);
bool SettingTextToWhole(const QString& text, long minimum, long maximum, long* value);
bool SettingTextToDouble(const QString& text, double* value);

// Writes the main window's caption: program, note, version, edition and the attached head.
void AddNoteToMainFormCaption(const QString& note);
