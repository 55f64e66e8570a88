#pragma once
// Where the white spec comes from and how it reaches the main window: the loaded file's
// spec gC, the factory white point of file 0, and the up to three specs of a multi-spec
// file, which sit in the loaded file and the files after it in the head.
#include "link/modPublicVariables.h"

#include <QString>
#include <array>

inline long geToleranceMode = 0;                // tolerance shape in use: 0 xy box, 1 u'v' circle
inline int gintMultiSpecBaseFileNo = 0;         // file of slot 1 while the others come down
// File being fetched by the multi-spec download. The file number in use stays at the
// base file throughout, so an interrupted download cannot leave it on another file.
inline int gintMultiSpecDownloadFileNo = 0;
inline long geMultiSpecToleranceMode1 = 0, geMultiSpecToleranceMode2 = 0, geMultiSpecToleranceMode3 = 0;
inline QString gstrMultiSpecName2, gstrMultiSpecName3;
inline long geWhiteSpecDisplayMode = 0;         // 0 x, y, Y; 1 Tc, duv, Y; 2 X, Y, Z
inline bool gbooWhiteSpecUnlockedForEdit = false;
inline std::array<bool, 6> gbooWhiteSpecFieldEdited{};  // 1..5
inline bool gbooWhiteSpecFileNameEdited = false;
// Learning a temporary white from readings: the sums of the readings taken and the count,
// which starts below 1 for the readings left out.
inline double gdouLearnWhiteSumX = 0, gdouLearnWhiteSumY = 0, gdouLearnWhiteSumZ = 0;
inline int gintLearnWhiteCount = 0;
// The stored "geDefaultWhiteSpec" is taken once per run, before file 0 first needs it;
// later loads keep what the first-run window chose until the main window saves it.
inline bool gbooDefaultWhiteSpecSettingRead = false;

// The gB of the factory default and of the "C" record kind.
inline constexpr CalMatrix DefaultRGBMatrix{0,
                                            3.85266, -1.7702026, -0.59213258,
                                            -1.09594727, 2.027709961, 0.020358086,
                                            0.05136680603, -0.190895080566, 0.9453125};

// Value 1..5 (X, Y, Z, xy tolerance, Y% tolerance) of the factory white point that
// geDefaultWhiteSpec selects: 0 D65 CRT, 1 US Broadcast, 2 the stored custom spec.
double TellMeFactoryWhitePoint(int index);
void LoadFactoryWhiteSpec();
// File 0: identity correction, default RGB matrix, factory white point.
void LoadFactoryDefaultCalState();
// Reads "geDefaultWhiteSpec" unless it was read already this run; outside 0..2 counts as 1.
void ReadDefaultWhiteSpecSettingOnce();

void ApplyWhiteSpecToMainForm();
// Takes typed temporary white-spec values before the boxes change meaning.
void RefreshTempWhitePoint();
void RefreshWhiteSpecDisplay();
void PrintWhiteSpecValuesToMainForm();
void PrintWhiteSpecTolerancesToMainForm();

void StartMultiSpecDownload();
void GotMultiSpecNowParse();
void CopyCurrentSpecToMultiSpecSlot1();

// Fixed decimals in the user's regional number format.
QString Regional(double v, int decimals);
// A number's text without the zero before the desktop's decimal mark ("0.3" as ".3",
// "-0,5" as "-,5").
QString WithoutLeadingZero(QString text);
// duv as the spec displays show it: 4 decimals, or "--" off the chart (999 included).
QString DuvText(double duv);

// Trims blanks at both ends; an empty result becomes one blank. Changes and returns it.
QString TrimSpacesOrBlank(QString& text);
// True when x and y are within .02..99 and Y within .02..9999 cd/m2; else says so.
bool CheckWhiteSpecEntry_xyY(double x, double y, double Y, const QString& name);
