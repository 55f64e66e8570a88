// The Kelvin calculator's conversions: each row's button reads its row and fills the
// others through the program's colour conversions.
#include "colour/frmKelvinCalculator.h"

#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"

#include <QList>
#include <cmath>
#include <stdexcept>

namespace {

// A value that is no number ends the conversion, as a run-time error would.
double Finite(double v)
{
    // A division by zero or an overflow becomes an exception that the callers' try blocks catch.
    // Each caller decides whether that shows a message or ends silently.
    if (!std::isfinite(v))
        throw std::domain_error("calculator value out of range");
    return v;
}

QString UvText(double v) { return RegionalUngrouped(v, 5) + QStringLiteral("   "); }
// A duv outside [-1, 1) shows as dashes; for example, 1.2 gives " --  ", while 0.0123 is shown to
// four decimals.
QString DuvBoxText(double duv) { return duv < -1 || duv >= 1 ? QStringLiteral(" --  ") : RegionalUngrouped(duv, 4) + QStringLiteral("   "); }

// Both ends are inclusive, so 0.001 and 0.999 each pass the x,y check.
bool InRange(double v, double low, double high) { return v >= low && v <= high; }

// Each message is shown when the range check of the matching button fails.
const QString kEnterXy = QStringLiteral("Enter an x and y between 0.001 and 0.999");
const QString kEnterK = QStringLiteral("Enter a value of degrees Kelvin between 1667 and 100000");
const QString kEnterUv =
    QStringLiteral("Enter a u' value between 0.001 and 0.600, and a v' value between 0.001 and 0.650");

} // namespace

// Only the listed rows' boxes are emptied. The luminance boxes belong to no row, so a typed Y
// survives a conversion.
void frmKelvinCalculator::ClearRows(std::initializer_list<Row> rows)
{
    for (Row r : rows) {
        QList<QLineEdit*> boxes;
        switch (r) {
        case RowXY: boxes = {txt_x, txt_y}; break;
        case RowK: boxes = {txt_K, txt_duv}; break;
        case RowUV: boxes = {txt_up, txt_vp}; break;
        case RowNM: boxes = {txt_nm, txt_duv_nm}; break;
        case RowHelmholtz: boxes = {textHelmholtzNM, textHelmholtzPurity}; break;
        // The XYZ row is X and Z alone. Its Y box is one of the luminance boxes that
        // Show_Y_InAllRows fills.
        case RowXYZ: boxes = {Text_X_of_XYZ, Text_Z_of_XYZ}; break;
        case RowLab: boxes = {Text_L, Text_a, Text_b}; break;
        case RowLHc: boxes = {Text_L2, Text_H, Text_c}; break;
        case RowRGB: boxes = {textNTSC_D65_RGB_R, textNTSC_D65_RGB_G, textNTSC_D65_RGB_B}; break;
        }
        for (QLineEdit* box : boxes)
            box->clear();
    }
}

// ---- shared procedures ----

bool frmKelvinCalculator::BoxesHoldNumbers(std::initializer_list<std::pair<QLineEdit*, const char*>> boxes)
{
    // The row's boxes are checked in order and the first failure stops the check, so only one
    // message shows. The white's boxes are checked last for every caller.
    for (const auto& [box, name] : boxes)
        if (!EditedBoxNumber(box, name))
            return false;
    return EditedBoxNumber(Text_Xw, "Xw") && EditedBoxNumber(Text_Yw, "Yw") && EditedBoxNumber(Text_Zw, "Zw");
}

bool frmKelvinCalculator::Read_xy()
{
    // Out-of-range values leave m_x and m_y as they were and return false; for example, an x of
    // 0.0005 is refused.
    const double x = Safe_CDbl(txt_x->text());
    const double y = Safe_CDbl(txt_y->text());
    if (!InRange(x, 0.001, 0.999) || !InRange(y, 0.001, 0.999))
        return false;
    m_x = x;
    m_y = y;
    return true;
}

bool frmKelvinCalculator::ReadAndShow_Y(const QString& text)
{
    // An empty box counts as a Y of 0, which Show_Y accepts. Show_Y_InAllRows then empties every
    // luminance box.
    if (text.isEmpty())
        return Show_Y(0);
    const std::optional<double> Y = TypedNumber(text);
    if (!Y) {
        ShowText(RefusedNumberMessage("Y", text));
        Show_Y_InAllRows();   // the last good Y again
        return false;
    }
    return Show_Y(*Y);
}

bool frmKelvinCalculator::Show_Y(double Y)
{
    // Zero is accepted but a negative Y is not. A Y of -5 stores 0, empties the boxes and returns
    // false, which stops the callers' XYZ and Lab steps.
    const bool accepted = Y >= 0;
    m_Y = accepted ? Y : 0;
    Show_Y_InAllRows();
    return accepted;
}

void frmKelvinCalculator::Show_Y_InAllRows()
{
    // A Y of 0 shows as empty boxes rather than "0", so an unset luminance and a cleared one look
    // the same.
    const QString t = m_Y == 0 ? QString() : RegionalUngrouped(m_Y, 3);
    // Text_Y_of_XYZ is among these boxes, and Convert_XYZ_to_Lab_and_print reads it back as Y.
    for (QLineEdit* box : {text_Y_of_xy, Text_Y_of_degK, Text_Y_of_uv, Text_Y_of_nm, Text_Y_of_helmholtz_nm,
                           Text_Y_of_XYZ})
        box->setText(t);
}

bool frmKelvinCalculator::ReadPositive(QLineEdit* box, double& value)
{
    // Zero and negative values return false and store 0 in the member. Later Lab steps then see 0
    // rather than an older value.
    value = Safe_CDbl(box->text());
    if (value > 0)
        return true;
    value = 0;
    return false;
}

void frmKelvinCalculator::Show_xy(int decimals)
{
    txt_x->setText(RegionalUngrouped(m_x, decimals));
    txt_y->setText(RegionalUngrouped(m_y, decimals));
}

void frmKelvinCalculator::Convert_xy_to_DegK_and_print()
{
    try {
        if (!Read_xy())
            return;
        // Convert_xy_to_CCT_duv leaves its results in gvarCCT_DegK and gdou_duv, which are read
        // right after the call.
        Convert_xy_to_CCT_duv(m_x, m_y);
        txt_K->setText(RegionalUngrouped(gvarCCT_DegK, 0));
        txt_duv->setText(DuvBoxText(gdou_duv));
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in Convert_xy_to_DegK_and_print"));
    }
}

void frmKelvinCalculator::Convert_xy_to_upvp_and_print()
{
    // Every row gives an x of at most 1, so the denominator of u', v' cannot reach 0.
    if (m_x > 0 && m_y > 0) {
        m_up = Convert_xy_to_u(m_x, m_y);
        m_vp = Convert_xy_to_v(m_x, m_y);
        txt_up->setText(UvText(m_up));
        txt_vp->setText(UvText(m_vp));
    } else {
        // With no usable x,y the u'v' members are zeroed but their boxes are left as they are. The
        // buttons clear that row before converting.
        m_up = m_vp = 0;
    }
}

bool frmKelvinCalculator::Convert_upvp_to_xy_and_print()
{
    // The boxes are read back rather than using m_up and m_vp, so the spectral point that
    // Convert_nm writes as text comes through here too.
    m_up = Safe_CDbl(txt_up->text());
    m_vp = Safe_CDbl(txt_vp->text());
    // The u', v' rows keep v' below 0.75 + 0.375 u', so the denominator of x, y cannot reach 0.
    if (m_up > 0 && m_vp > 0) {
        m_x = Convert_uv_to_x(m_up, m_vp);
        m_y = Convert_uv_to_y(m_up, m_vp);
        Show_xy();
        return true;
    }
    // A zero or negative u' or v' gives this message and leaves m_x and m_y unchanged.
    ShowText("u' or v' values are not valid");
    return false;
}

void frmKelvinCalculator::Show_DominantWavelength()
{
    // The u'v' point is used, so this must run after m_up and m_vp are set by
    // Convert_xy_to_upvp_and_print or Convert_upvp_to_xy_and_print.
    Calc_DominantWavelength_nm_duv(m_up, m_vp);
    txt_nm->setText(RegionalUngrouped(gintDominantWavelength_nm, 0));
    txt_duv_nm->setText(RegionalUngrouped(gdouDominantWavelength_duv, 5));
}

void frmKelvinCalculator::Convert_xy_to_NTSC_RGB_and_Print()
{
    try {
        // x and y are read again from their boxes, at the decimals shown. Y comes from the x,y
        // row's box, which Show_Y_InAllRows has filled from whichever row was read.
        if (!Read_xy() || !ReadAndShow_Y(text_Y_of_xy->text()))
            return;
        Convert_xyY_To_gNTSC_D65_RGB(m_x, m_y, m_Y);
        QLineEdit* boxes[] = {textNTSC_D65_RGB_R, textNTSC_D65_RGB_G, textNTSC_D65_RGB_B};
        // gNTSC_D65_RGB is indexed from 1 and the boxes from 0. Each value is rounded to four
        // decimals in the global as well as in the box; for example, 0.123456 becomes
        // floor(1234.56 + 0.5) / 10000 = 0.1235.
        for (int i = 1; i <= 3; ++i) {
            gNTSC_D65_RGB[i] = std::floor(gNTSC_D65_RGB[i] * 10000 + 0.5) / 10000;
            boxes[i - 1]->setText(RegionalUngrouped(gNTSC_D65_RGB[i], 4));
        }
        // This puts back the button's plain text, dropping the Y that the RGB-to-xy conversion
        // writes into it.
        btnConvertNTSC_RGB->setText("Convert NTSC RGB D65");
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in sub Convert_xy_to_NTSC_RGB_and_Print"));
    }
}

void frmKelvinCalculator::Convert_xyY_to_XYZ_and_print()
{
    try {
        // Only a positive Y gives X and Z, as X = Y·x/y and Z = (1 − x − y)·Y/y. For example, x
        // 0.3, y 0.3 and Y 100 give X 100 and Z ≈ 133.333.
        if (m_Y > 0) {
            m_X = Finite(m_Y * m_x / m_y);
            m_Z = Finite((1 - m_x - m_y) * m_Y / m_y);
            Text_X_of_XYZ->setText(RegionalUngrouped(m_X, 3));
            Text_Z_of_XYZ->setText(RegionalUngrouped(m_Z, 3));
            return;
        }
    } catch (const std::exception&) {
    }
    // A zero Y, or a Finite failure, clears X, Y and Z in both the members and the boxes.
    m_X = m_Y = m_Z = 0;
    for (QLineEdit* box : {Text_X_of_XYZ, Text_Y_of_XYZ, Text_Z_of_XYZ})
        box->clear();
}

void frmKelvinCalculator::Convert_XYZ_to_Lab_and_print()
{
    // A run-time error here ends the conversion without a message.
    try {
        // L* uses t = Y / Yw: below 0.008856 it is the linear 903.3·t, otherwise 116·f(t) − 16. A
        // white Y that is not positive puts "need Yw" in both L* boxes.
        if (!ReadPositive(Text_Yw, m_Yw)) {
            Text_L->setText("need Yw");
            Text_L2->setText("need Yw");
        } else if (!ReadPositive(Text_Y_of_XYZ, m_Y)) {
            Text_L->setText("need Y val");
        } else {
            const double t = m_Y / m_Yw;
            gdouL_star = t < 0.008856 ? 903.3 * t : 116 * LabCubeRoot(t) - 16;
            Text_L->setText(RegionalUngrouped(gdouL_star, 3));
            Text_L2->setText(RegionalUngrouped(gdouL_star, 3));
        }
        // fY is called only when a* or b* has its own white and value. Finite throws when m_Yw is
        // 0, which ends the whole conversion silently.
        const auto fY = [this] { return LabCubeRoot(Finite(m_Y / m_Yw)); };

        if (!ReadPositive(Text_Xw, m_Xw)) {
            // A missing white component zeroes the stored a*, while a missing X keeps the last a*.
            gdou_a_star = 0;
            Text_a->setText("need Xw");
        } else if (!ReadPositive(Text_X_of_XYZ, m_X)) {
            Text_a->setText("need X val");
        } else {
            gdou_a_star = 500 * (LabCubeRoot(Finite(m_X / m_Xw)) - fY());
            Text_a->setText(RegionalUngrouped(gdou_a_star, 4));
        }

        if (!ReadPositive(Text_Zw, m_Zw)) {
            gdou_b_star = 0;
            Text_b->setText("need Zw");
        } else if (!ReadPositive(Text_Z_of_XYZ, m_Z)) {
            Text_b->setText("need Z val");
            // A missing Z returns before the hue and chroma, so H and c keep their text. A missing
            // Zw carries on with b* of 0.
            return;
        } else {
            gdou_b_star = 200 * (fY() - LabCubeRoot(Finite(m_Z / m_Zw)));
            Text_b->setText(RegionalUngrouped(gdou_b_star, 4));
        }

        // The reading display's L*Hc: the hue on the full circle, on the axes too.
        Convert_ab_to_LHc(gdou_a_star, gdou_b_star, gdouLHc_H, gdouLHc_c);
        Text_H->setText(RegionalUngrouped(gdouLHc_H, 3));
        Text_c->setText(RegionalUngrouped(gdouLHc_c, 3));
    } catch (const std::exception&) {
    }
}

void frmKelvinCalculator::Convert_Lab_or_LHc_to_XYZ(bool fromLHc)
{
    // The L, H, c or L*, a*, b* boxes are checked as numbers first, then the white's boxes.
    if (fromLHc ? !BoxesHoldNumbers({{Text_L2, "L"}, {Text_H, "H"}, {Text_c, "c"}})
                : !BoxesHoldNumbers({{Text_L, "L*"}, {Text_a, "a*"}, {Text_b, "b*"}}))
        return;
    try {
        double L = 0, a = 0, b = 0;
        if (fromLHc) {
            L = Safe_CDbl(Text_L2->text());
            Convert_LHc_to_ab(Safe_CDbl(Text_H->text()), Safe_CDbl(Text_c->text()), a, b);
        } else {
            L = Safe_CDbl(Text_L->text());
            a = Safe_CDbl(Text_a->text());
            b = Safe_CDbl(Text_b->text());
        }
        // This inverts the Lab formulas: f(Y) = (L + 16)/116, f(X) = f(Y) + a/500 and f(Z) = f(Y)
        // − b/200, each cubed and scaled by the white held in m_Xw, m_Yw and m_Zw. For example, L
        // 100 gives fy 1 and Y = m_Yw.
        const double fy = (L + 16) / 116;
        const double X = Finite(m_Xw * std::pow(fy + a / 500, 3));
        const double Y = Finite(m_Yw * std::pow(fy, 3));
        const double Z = Finite(m_Zw * std::pow(fy - b / 200, 3));
        // A ratio under 0.008856 lies in the linear part of the Lab formulas, where the cube does
        // not invert it, so no x,y is produced. Only the first such component is named.
        if (Finite(Y / m_Yw) < 0.008856)
            ShowText("for this small value of Y, we do not compute from L*a*b*");
        else if (Finite(X / m_Xw) < 0.008856)
            ShowText("for this small value of X, we do not compute from L*a*b*");
        else if (Finite(Z / m_Zw) < 0.008856)
            ShowText("for this small value of Z, we do not compute from L*a*b*");
        else
            Convert_XYZ_to_xyY_and_print(X, Y, Z);
    } catch (const std::exception&) {
        // Any Finite failure, such as a white of 0, gives this single message.
        ShowText(fromLHc ? "Bad LHc values." : "Bad La*b values.");
    }
}

void frmKelvinCalculator::Convert_XYZ_to_xyY_and_print(double X, double Y, double Z)
{
    try {
        // For example, X 95, Y 100 and Z 108 give a sum of 303, so x ≈ 0.3135 and y ≈ 0.3300.
        const double sum = X + Y + Z;
        m_x = Finite(X / sum);
        m_y = Finite(Y / sum);
        Show_xy();
        // The computed Y goes into the x,y row's luminance box, where the x,y button reads it
        // back.
        text_Y_of_xy->setText(RegionalUngrouped(Y, 3));
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error making XYZ into xyY"));
        return;
    }
    // The remaining rows are filled by the x,y button's own path, outside this try.
    btn_xy_to_DegK_Click();
}

bool frmKelvinCalculator::ConvertNM()
{
    try {
        // The wavelength is rounded to a whole nanometre, so 550.5 gives 551.
        const double nm = std::floor(Safe_CDbl(txt_nm->text()) + 0.5);
        if (!InRange(nm, 380, 720)) {
            ShowText("The nm value must be between 380 and 720");
            return false;
        }
        // The d_uv' box is only range-checked; its value does not enter the lookup, and Convert_nm
        // sets the box to 0 afterwards.
        if (!InRange(Safe_CDbl(txt_duv_nm->text()), 0, 1)) {
            ShowText("The d_uv' value must be between 0 and 1");
            return false;
        }
        // The spectral locus point goes to m_nmUp and m_nmVp, which Convert_nm writes into the u'
        // and v' boxes.
        Get_uvp_OfSpectralLocus_nm(nm, m_nmUp, m_nmVp);
        return true;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine ConvertNM"));
        return false;
    }
}

// ---- the buttons ----

void frmKelvinCalculator::btn_xy_to_DegK_Click()
{
    // The factory word is checked before the number check, so the word is not refused as a number.
    // Typing 0 switches factory mode off and then fails the x,y range check.
    if (CheckHiddenCommandWord() || !BoxesHoldNumbers({{txt_x, "x"}, {txt_y, "y"}}))
        return;
    // The rows this button refills are cleared first, so a failing step leaves them empty rather
    // than stale. The RGB and wavelength rows are overwritten in place.
    ClearRows({RowK, RowUV, RowXYZ, RowLab});
    try {
        if (Read_xy()) {
            // The order matters: u'v' must come before the dominant wavelength, which reads it.
            Convert_xy_to_DegK_and_print();
            Convert_xy_to_upvp_and_print();
            Show_DominantWavelength();
            Convert_xy_to_NTSC_RGB_and_Print();
            Plot_CalculatorPoint();
            // XYZ and L*a*b* need an accepted Y. Any failing step here, a refused Y included, ends
            // on the x,y range message.
            if (ReadAndShow_Y(text_Y_of_xy->text())) {
                Convert_xyY_to_XYZ_and_print();
                Convert_XYZ_to_Lab_and_print();
                return;
            }
        }
    } catch (const std::exception&) {
    }
    ShowText(kEnterXy);
}

void frmKelvinCalculator::btn_K_to_xy_Click()
{
    if (!BoxesHoldNumbers({{txt_K, "the colour temperature"}, {txt_duv, "duv"}}))
        return;
    // A duv is reported and then replaced by 0 in its box. Only the kelvin value is converted, to
    // the point returned in gvarPlanck_x and gdouPlanck_y.
    if (std::fabs(Safe_CDbl(txt_duv->text())) > 0.001)
        ShowText("In converting the degrees Kelvin, this calculator substitutes a value of zero for duv rather than "
                 "the current value.");
    ClearRows({RowXY, RowUV, RowRGB, RowNM, RowXYZ, RowLab});
    const double K = Safe_CDbl(txt_K->text());
    if (Safe_CDbl(txt_duv->text()) != 0)
        txt_duv->setText("0");
    try {
        // The range is 1667 to 100000 inclusive; for example, 1500 ends on the kelvin range
        // message.
        if (InRange(K, 1667, 100000)) {
            Convert_CCT_to_xy(K);
            m_x = gvarPlanck_x;
            m_y = gdouPlanck_y;
            Show_xy();
            Convert_xy_to_upvp_and_print();
            Show_DominantWavelength();
            // The kelvin row's own Y box is read and shown in every row before the RGB step, which
            // reads the x,y row's Y box.
            if (ReadAndShow_Y(Text_Y_of_degK->text())) {
                Convert_xy_to_NTSC_RGB_and_Print();
                Convert_xyY_to_XYZ_and_print();
                Convert_XYZ_to_Lab_and_print();
                Plot_CalculatorPoint();
                return;
            }
        }
    } catch (const std::exception&) {
        // A caught failure ends here without the range message.
        return;
    }
    ShowText(kEnterK);
}

void frmKelvinCalculator::btn_from_u_prime_v_prime_Click()
{
    if (!BoxesHoldNumbers({{txt_up, "u'"}, {txt_vp, "v'"}}))
        return;
    ClearRows({RowXY, RowK, RowRGB, RowNM, RowXYZ, RowLab});
    try {
        // u' must lie in [0.001, 0.6] and v' in (0.001, 0.65], so a v' of exactly 0.001 is
        // refused.
        m_up = Safe_CDbl(txt_up->text());
        m_vp = Safe_CDbl(txt_vp->text());
        // The row's own luminance is taken before any conversion shows the x,y row's.
        if (InRange(m_up, 0.001, 0.6) && m_vp > 0.001 && m_vp <= 0.65 && ReadAndShow_Y(Text_Y_of_uv->text())) {
            // The conversion reads the boxes again rather than the members just read.
            Convert_upvp_to_xy_and_print();
            Show_DominantWavelength();
            Convert_xy_to_DegK_and_print();
            Convert_xy_to_NTSC_RGB_and_Print();
            Convert_xyY_to_XYZ_and_print();
            Convert_XYZ_to_Lab_and_print();
            Plot_CalculatorPoint();
            return;
        }
    } catch (const std::exception&) {
    }
    ShowText(kEnterUv);
}

void frmKelvinCalculator::Convert_nm()
{
    if (!BoxesHoldNumbers({{txt_nm, "the wavelength"}, {txt_duv_nm, "the wavelength's d_uv'"}}))
        return;
    ClearRows({RowXY, RowK, RowUV, RowRGB, RowXYZ, RowLab});
    try {
        // A rejected wavelength ends here: nothing is converted from an earlier one.
        if (!ConvertNM())
            return;
        txt_up->setText(GeneralText(m_nmUp));   // ungrouped: the box may be read back
        txt_vp->setText(GeneralText(m_nmVp));
        // The wavelength point lies on the locus, so its d_uv' box is set to 0.
        txt_duv_nm->setText("0");
        // Y is read before the conversions. Without it, only XYZ and L*a*b* are skipped here,
        // although the RGB step reads the Y box again itself.
        const bool haveY = ReadAndShow_Y(Text_Y_of_nm->text());
        Convert_upvp_to_xy_and_print();
        Convert_xy_to_DegK_and_print();
        Convert_xy_to_NTSC_RGB_and_Print();
        Plot_CalculatorPoint();
        if (haveY) {
            Convert_xyY_to_XYZ_and_print();
            Convert_XYZ_to_Lab_and_print();
        }
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine Convert_nm"));
    }
}

void frmKelvinCalculator::btnConvertXYZ_Click()
{
    if (!BoxesHoldNumbers({{Text_X_of_XYZ, "X"}, {Text_Y_of_XYZ, "Y"}, {Text_Z_of_XYZ, "Z"}}))
        return;
    ClearRows({RowXY, RowUV, RowRGB, RowNM, RowK, RowLab});
    try {
        // All three values are read before the test, so each member is set, with 0 where its box
        // is not positive.
        const bool okX = ReadPositive(Text_X_of_XYZ, m_X);
        const bool okY = ReadPositive(Text_Y_of_XYZ, m_Y);
        const bool okZ = ReadPositive(Text_Z_of_XYZ, m_Z);
        if (!okX || !okY || !okZ) {
            ShowText("One of the X, Y, or Z values is not valid");
            return;
        }
        const double sum = m_X + m_Y + m_Z;
        // All three values passed, so the sum is positive. For example, X 50, Y 50 and Z 100 give
        // x 0.25 and y 0.25.
        m_x = Finite(m_X / sum);
        m_y = Finite(m_Y / sum);
        Show_xy(4);
        Convert_xy_to_DegK_and_print();
        Convert_xy_to_upvp_and_print();
        Show_DominantWavelength();
        // A refused Y is thrown so that it ends in the same message as the other failures.
        if (!ReadAndShow_Y(Text_Y_of_XYZ->text()))
            throw std::domain_error("negative Y");
        Convert_xy_to_NTSC_RGB_and_Print();
        Plot_CalculatorPoint();
        // The Lab step reads X, Y and Z back from their boxes, which still hold the typed values.
        Convert_XYZ_to_Lab_and_print();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine btnConvertXYZ_Click"));
    }
}

void frmKelvinCalculator::btnConvertLab_Click() { Convert_Lab_or_LHc_to_XYZ(false); }

void frmKelvinCalculator::btnConvert_LHc_Click() { Convert_Lab_or_LHc_to_XYZ(true); }

void frmKelvinCalculator::Convert_NTSC_RGB_to_xyY_and_print()
{
    if (!BoxesHoldNumbers({{textNTSC_D65_RGB_R, "R"}, {textNTSC_D65_RGB_G, "G"}, {textNTSC_D65_RGB_B, "B"}}))
        return;
    // Only the x,y, kelvin and u'v' rows are cleared, so the typed RGB stays. XYZ, L*a*b* and the
    // wavelength are overwritten.
    ClearRows({RowXY, RowK, RowUV});
    try {
        NTSC_D65_RGB_To_xyY(Safe_CDbl(textNTSC_D65_RGB_R->text()), Safe_CDbl(textNTSC_D65_RGB_G->text()),
                            Safe_CDbl(textNTSC_D65_RGB_B->text()));
        // NTSC_D65_RGB_To_xyY leaves x, y and Y in gNTSC_D65_xyY[1..3]. An x or y of 0 ends the
        // conversion with the RGB range message.
        if (gNTSC_D65_xyY[1] == 0 || gNTSC_D65_xyY[2] == 0) {
            ShowText("R,G,B must be between 0 and 1 (0% and 100%)");
            return;
        }
        m_x = gNTSC_D65_xyY[1];
        m_y = gNTSC_D65_xyY[2];
        Show_xy();
        // A negative Y stops the conversion without a message, after x and y are already shown.
        if (!Show_Y(gNTSC_D65_xyY[3]))
            return;
        Convert_xyY_to_XYZ_and_print();
        Convert_XYZ_to_Lab_and_print();
        // The computed Y is shown on the button until the next x,y-to-RGB conversion puts its
        // plain text back.
        btnConvertNTSC_RGB->setText("Convert NTSC RGB D65,  Y =" + RegionalUngrouped(gNTSC_D65_xyY[3], 4));
        // Kelvin and u'v' come after XYZ and Lab here. The wavelength still follows u'v', which it
        // reads.
        Convert_xy_to_DegK_and_print();
        Convert_xy_to_upvp_and_print();
        Show_DominantWavelength();
        Plot_CalculatorPoint();
    } catch (const std::exception&) {
    }
}
