#pragma once
// The pattern generator's link. Only the entry point of the main window's timer exists so far.

inline bool gbooVPGCommPortOpen = false;
inline int giVPGCommPortNo = 0;

// One tick of the pattern generator's reply collection.
void VPGCommAccumTimerSub();

#include <QByteArray>
#include <QString>

// Pattern generator settings the main window restores at start-up and saves at exit.
inline long geVideoSource = 0;                   // the selected make
inline QString gstrVideoSource;                  // its display name, set by GetPatGenName
inline bool gbooVidHookupOnStartup = false;      // connect the generator at start-up
inline long geChromaPattern = 0;
inline int giMaxVideoLevel = 256;
inline int giMaxNumberOfWestarVideoLevels = 64;
inline long geMeasPanelTestMode = 2;             // how the test panel opens: 1 Delta E patch, 2 plain

// Display name of a make; also stores it in gstrVideoSource.
QString GetPatGenName(long make);
void ShowVideoControlStatus();
// Closes and reopens the generator's port on that number; gbooVPGCommPortOpen tells the result.
void OpenPatGenCommPortIfFree(int& port);
void LoadRecentPatGenCommSettings(long& make);
void ConnectPatternGenerator();
bool IsVideoSourceAnyAstro();
void SendPatGenCommString(const QByteArray& text);
