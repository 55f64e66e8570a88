// The maker's checks of the reference and measured values before a matrix is stored.
#include "calmake/FormCalFileMakeGeneral.h"

#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"

#include <cmath>
#include <stdexcept>

// With the factory-calibration menu setting on and a matching display-type and averaging
// combination, the click takes the factory path and returns. In every other case the two checks
// run and, if both pass, the white-spec editor opens with QC report mode 1.
void FormCalFileMakeGeneral::btnStoreMatrix_Click()
{
    // The setting defaults to false when it is absent. Display type 0 needs averaging type 2 or 3,
    // and display type 1 needs averaging type 1.
    if (GetSettingBool("Settings", "menuItemSpecialTestFactoryCal_visible", false)
        && ((geOlvanAutoSelectCalDisplayType == 0 && (geXYZ_AveragingType == 2 || geXYZ_AveragingType == 3))
            || (geOlvanAutoSelectCalDisplayType == 1 && geXYZ_AveragingType == 1))) {
        ProgramFactoryMatrix();
        return;
    }
    // The && means the XYZ check runs only after the text check passes, so it sees the gRef that
    // the text check may just have rewritten for manual or self reference.
    if (Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals() && VerifyGlobalXYZ_RefValues()) {
        geQCReportMode = 1;
        frmCalFileEditMakeWhiteSpec::ShowModal();
    }
}

void FormCalFileMakeGeneral::ProgramFactoryMatrix()
{
    // Same two checks as the plain store, but success goes to QC report mode 2 and its setup form
    // instead of the white-spec editor.
    if (Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals() && VerifyGlobalXYZ_RefValues()) {
        geQCReportMode = 2;
        QCreportSetupForm(2);
    }
}

bool FormCalFileMakeGeneral::Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals()
{
    // Reference types 0 and 3 are typed in by hand, so all twelve boxes are parsed and turned into
    // gRef. Any other type already holds measured values, so only the white Y box is checked
    // against the measured white.
    if (geRefClmtrType == 0 || geRefClmtrType == 3) {
        if (!Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(true))
            return false;
    } else {
        // The relative test needs a measured white Y: none is a failure, not a division by 0.
        if (!(gRef[11] > 0) || !std::isfinite(gRef[11])) {
            ShowText("error in function Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals", vbOKOnly);
            return false;
        }
        const std::optional<double> t = TypedNumber(txtRefWhite_L->text());
        if (!t) {
            ShowText(RefusedNumberMessage("White Reference Y", txtRefWhite_L->text()), vbOKOnly);
            return false;
        }
        // This is a relative difference of at most 1%. With gRef[11] = 100, a text of 100.9 gives
        // 0.009 and passes, while 101.5 gives 0.015 and fails. Written as a negation, the test
        // also refuses a NaN result.
        if (!(std::fabs(*t - gRef[11]) / gRef[11] <= 0.01)) {
            ShowText("the reference white Y text does not match the reference white as it was measured", vbOKOnly);
            return false;
        }
    }
    if (!AreMeasuredValuesLargeEnough()) {
        ShowText("At least one of the Measured values is too small.", vbOKOnly);
        return false;
    }
    return true;
}

bool FormCalFileMakeGeneral::Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(bool copy)
{
    const long order[] = {2, 3, 4, 1};   // red, green, blue, white
    static const char* const prefixes[] = {"Red Reference ", "Green Reference ", "Blue Reference ", "White Reference "};
    // On a mono display only white is required and range-checked. The other colours' boxes may
    // hold refused text, which becomes 0.
    const bool mono = geColorOrMonoDisplayTypeForCal == 2;
    std::array<double, 13> v{};
    for (int k = 0; k < 4; ++k)
        for (int e = 0; e < 3; ++e) {
            static const char* const endings[] = {"_x", "_y", "_L"};
            static const char* const names[] = {"x", "y", "Y"};
            const QString text = Box("Ref", order[k], endings[e])->text();
            const std::optional<double> value = TypedNumber(text);
            // A text the reader refuses is said by its box, not checked as 0.
            if (!value && !(mono && order[k] != 1)) {
                ShowText(RefusedNumberMessage(prefixes[k] + QString(names[e]), text), vbOKOnly);
                return false;
            }
            // A refused or non-finite value is stored as 0.
            v[3 * k + e + 1] = value && std::isfinite(*value) ? *value : 0.0;
        }
    // Only the first failing reason per colour is reported, in the order x high, x low, y high, y
    // low, Y low. The accepted range is 0.01..0.8 for x and y, and at least 0.01 for Y.
    for (int k = 1; k <= 4; ++k) {
        if (mono && k != 4)
            continue;
        const double x = v[3 * k - 2], y = v[3 * k - 1], Y = v[3 * k];
        QString reason;
        if (x > 0.8)
            reason = "x too large";
        else if (x < 0.01)
            reason = "x too small";
        else if (y > 0.8)
            reason = "y too large";
        else if (y < 0.01)
            reason = "y too small";
        else if (Y < 0.01)
            reason = "Y Intensity too small";
        if (!reason.isEmpty()) {
            ShowText(prefixes[k - 1] + reason, vbOKOnly);
            return false;
        }
    }
    if (!mono) {
        static const char* const names[] = {"", "Red", "Green", "Blue", "White"};
        const std::pair<int, int> pairs[] = {{1, 2}, {1, 3}, {1, 4}, {3, 2}, {3, 4}, {2, 4}};
        for (const auto& [a, b] : pairs) {
            // Only exactly equal x and y pairs are refused; chromaticities that are near but not
            // equal pass.
            if (v[3 * a - 2] == v[3 * b - 2] && v[3 * a - 1] == v[3 * b - 1]) {
                ShowText(QString(names[a]) + " and " + names[b] + " xy Reference values are too close", vbOKOnly);
                return false;
            }
        }
    }
    std::array<double, 13> out = v;
    for (int k = 1; k <= 4; ++k) {
        if (mono && k != 4)
            continue;
        double x = v[3 * k - 2], y = v[3 * k - 1];
        const double Y = v[3 * k];
        // In tolerance mode 1 the boxes hold u, v, which are converted to x, y before XYZ is
        // formed.
        if (geToleranceMode == 1) {
            const double u = x, vv = y;
            x = Convert_uv_to_x(u, vv);
            y = Convert_uv_to_y(u, vv);
        }
        // A pair that converts to y 0 would give no finite X, Z.
        if (!(y > 0)) {
            ShowText("error in Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ", vbOKOnly);
            return false;
        }
        // X = xY/y and Z = (1-x-y)Y/y. For example, x 0.3127, y 0.329, Y 100 gives X ≈ 95.05 and Z
        // ≈ 108.91.
        out[3 * k - 2] = x * Y / y;
        out[3 * k - 1] = Y;
        out[3 * k] = (1 - x - y) * Y / y;
        // Red's Z lands in out[3]. A tiny negative value there, from x+y just over 1, is set to 0
        // so that VerifyGlobalXYZ_RefValues does not refuse it. Anything at or below -0.01 is
        // kept.
        if (k == 1 && out[3] > -0.01 && out[3] < 0)
            out[3] = 0;
    }
    // gRef is replaced whole, and slot 0 becomes 0. On a mono display the red, green and blue
    // slots keep their x, y, Y text values rather than XYZ.
    if (copy)
        gRef = out;
    return true;
}

bool FormCalFileMakeGeneral::VerifyGlobalXYZ_RefValues()
{
    // Slots 1..12 are checked and slot 0 is not. Zero passes; only a negative value fails.
    for (int i = 1; i <= 12; ++i) {
        if (gRef[i] < 0) {
            ShowText("One or more of the 'Reference Colorimeter Readings of the Target' is not appropriate.", vbOKOnly);
            return false;
        }
    }
    return true;
}
