/*
 * Reads the head's model family from the first seven characters of gstrStartupString. From it, it
 * sets the averaging type, the 20-character factory calibration file name and the luminance below
 * which xy is hidden. ModelFamilyTag turns that averaging type back into a port tag. A Q-8 head's
 * file is chosen from the number in its serial. ForgetHeldHeadIdentity clears the text and reruns
 * the table, so nothing of a previous head survives.
 */
#include "link/modSN_Recognize.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"

#include <QStringList>
#include <cmath>

namespace {

// Plain substring test, case-sensitive; an empty tag list gives false.
bool ContainsAny(const QString& text, const QStringList& tags)
{
    for (const QString& t : tags)
        if (text.contains(t, Qt::CaseSensitive))
            return true;
    return false;
}

// The Q-10 family's threshold, also used when no family is recognised.
double Q10MinY()
{
    // The later switch wins: with both set the threshold is 0.0095.
    double y = 0.2;
    if (gbooSpecialColorFeatureShow_xy_when_Y_is_point_one)
        y = 0.095;
    if (gbooShow_xy_when_Y_is_above_point_zero_one)
        y = 0.0095;
    return y;
}

// Leading number of a text as the serial-number rule reads it: blanks skipped, digits
// with an optional sign and decimal point; anything else ends it.
double LeadingNumber(const QString& text)
{
    QString digits;
    bool point = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (digits.isEmpty() && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            digits += c;
        } else if (c.isDigit()) {
            digits += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            digits += c;
        } else {
            break;
        }
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

void SetXYZ_AveragingType()
{
    try {
        const QString model = gstrStartupString.left(7);
        // Tried in this order: "Q10" also contains "Q1".
        if (ContainsAny(model, {"Q10", "Q-10", "QV-10", "QV10"})) {
            geXYZ_AveragingType = 2;
            gstrFactoryCalFileName = gstrMakerName + " LCD file                 ";
            gdouMinY_ForShowing_xy = Q10MinY();
        } else if (ContainsAny(model, {"Q1", "Q-1", "QV-1", "QV1"})) {
            geXYZ_AveragingType = 1;
            gstrFactoryCalFileName = gstrMakerName + " CRT file             ";
            gdouMinY_ForShowing_xy = 0.004;
        } else if (ContainsAny(model, {"Q8", "Q-8", "QV-8", "QV8"})) {
            geXYZ_AveragingType = 3;
            // The 9 characters after the 7-character model text are taken as the serial.
            gstrFactoryCalFileName = TellMeQ_8_FactoryFileName(gstrStartupString.mid(7, 9));
            gdouMinY_ForShowing_xy = 0.095;
            if (gbooShow_xy_when_Y_is_above_point_zero_one)
                gdouMinY_ForShowing_xy = 0.0095;
        } else {
            geXYZ_AveragingType = 0;
            gstrFactoryCalFileName = gstrMakerName + " ??? file              ";
            gdouMinY_ForShowing_xy = Q10MinY();
        }
        // Whatever the maker name's length, the result is cut to 20 characters; the blank padding
        // fills a short one out.
        gstrFactoryCalFileName = gstrFactoryCalFileName.left(20);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine SetXYZ_AveragingType"), vbOKOnly);
    }
}

QString TellMeQ_8_FactoryFileName(const QString& serial)
{
    try {
        QString s = serial;
        // Leading characters from ':' upward, letters included, are dropped one at a time while
        // three or more remain, keeping at most 8 after each drop: "AB1400xyz" becomes "1400xyz",
        // whose 1400 picks the LCD file.
        while (s.size() >= 3 && s.at(0).unicode() >= 58)
            s = s.mid(1, 8);
        const long n = s.size() >= 3 ? std::lround(LeadingNumber(s)) : 0;
        // LCD for 1377 and above, for 1339, and for 0, which is also the result for fewer than
        // three characters; OLED otherwise, e.g. for 1200.
        const QString name = (n >= 1377 || n == 1339 || n == 0) ? gstrMakerName + " LCD file      "
                                                                : gstrMakerName + " OLED file     ";
        return name.left(20);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine TellMeQ_8_FactoryFileName"), vbOKOnly);
        return {};
    }
}

void LoadDistributorOfThisSNto_geDistributor(const QString& serial)
{
    try {
        // Any serial of two or more characters that is not all blanks returns silently; only a
        // shorter or blank one is warned about.
        if (serial.size() >= 2 && !serial.trimmed().isEmpty())
            return;
        // The flicker calibration window feeds its own signal; no warning then.
        if (gbooCalSignalInput)
            return;
        ShowText("A  " + gstrProductName + "  is communicating," + QStringLiteral("\r") + "but its serial number  "
                     + serial + "  is not valid.",
                 vbOKOnly);
    } catch (...) {
        ShowText(WithCaughtReason("Error in subroutine LoadDistributorOfThisSNto_geDistributor"), vbOKOnly);
    }
}

void ForgetHeldHeadIdentity()
{
    gstrStartupString.clear();
    gstrTenUserColorMatrixNames.clear();
    gbooHeadHasFlicker = true;
    SetXYZ_AveragingType();  // on the empty text: no family, its file name and threshold
}

QString ModelFamilyTag()
{
    // Same numbering as SetXYZ_AveragingType assigns: 0 none, 1 Q-1, 2 Q-10, 3 Q-8.
    switch (geXYZ_AveragingType) {
    case 0: return " Q-x";
    case 1: return " Q-1";
    case 2: return " Q-10";
    case 3: return " Q-8";
    default: return {};
    }
}
