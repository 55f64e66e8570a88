#pragma once
// What the identification text of the start-up string tells about the head: its model
// family, the name of its factory calibration file, the luminance below which no
// chromaticity is shown, and whether its serial number is usable.
#include <QString>

inline QString gstrFactoryCalFileName;        // 20 characters
inline double gdouMinY_ForShowing_xy = 0.2;   // cd/m2

// The model-family table, on characters 1-7 of gstrStartupString.
void SetXYZ_AveragingType();
// The family as the comm menus tag the head's port: " Q-x", " Q-1", " Q-10", " Q-8", or
// nothing for a value outside the table.
QString ModelFamilyTag();
// Factory file of a Q-8 head from its 9-character serial number: LCD or OLED.
QString TellMeQ_8_FactoryFileName(const QString& serial);
// Warns about a serial number that is blank or too short; start-up goes on either way.
void LoadDistributorOfThisSNto_geDistributor(const QString& serial);

// A newly chosen port may have another head on it: nothing of the previous head's
// identity (text, family, thresholds, file names, flicker channel) may outlive the
// choice, so a garbled start-up string from the new head ends the exchange instead of
// running on the old head's family.
void ForgetHeldHeadIdentity();
