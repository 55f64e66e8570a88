#pragma once
// The colorimeter setup window: how the main window shows a reading (pass/no-pass box,
// negative black noise, pot advice, gamut triangle, RGB style, small T duv read-out,
// luminance decimals and unit, the low-light chromaticity features), the head's aiming
// lights and the ways to the cal-file choice and to the white spec of file 0. Shown
// modally; lives only while shown.
#include <QByteArray>
#include <QDialog>

#include "ui_frmSetupQColorimeter.h"

class QCheckBox;

inline bool gbooFrmSetupQColorimeterIsOpen = false;
// The last saved state of: at least one special colour feature is on.
inline bool gbooOneOrMoreColorFeatureIsOn = false;

class frmSetupQColorimeter : public QDialog, public Ui::frmSetupQColorimeter {
    Q_OBJECT
public:
    explicit frmSetupQColorimeter(QWidget* parent = nullptr);  // shown through ShowModal only
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static frmSetupQColorimeter* Instance();

    void Form_Load();
    void Form_Unload();

    // Redraws the main window's big chart when a user file's gamut may be shown on it.
    void RedrawGamutOnMainCIEifAppropriate();
    // A user cal file is loaded and the big CIE chart is the chart kind.
    bool IsItOKtoDrawGamutOnMainCIE() const;

    void btnShowOKwindow_Click();
    void btnHideOKwindow_Click();
    void BtnShowBlackYnegative_Click();
    void BtnHideBlackYnegative_Click();
    void btnPotAdviceOn_Click();
    void btnPotAdviceOff_Click();
    void btnAlwaysGamutShow_Click();
    void btnNoGamutShow_Click();
    void btnShowGamutInRGBModeOnly_Click();
    void btnRGMmodeRGBpercent_Click();
    void btnRGBmodeFractionOfWhite_Click();
    void btnShowTduv2_Click();
    void hideTduv2_Click();
    void opt200_Click();
    void opt200_0_Click();
    void opt200_00_Click();
    void btn_fL_Click();
    void btnNoFL_Click();
    void btnCalibrate_Click();
    void btnSelectDefaultWhitePointSpec_Click();
    void Frame2_DragDrop();
    void btnShowSpecialColorFeatures_Click();
    void btnCloseFrameSpecialColorFeaturesSelect_Click();
    void btnShow_xy_when_Y_is_point_one_Click();
    void btnShow_xy_when_Y_is_above_point_zero_one_Click();
    void btnClearAllColorSpecialFeatures_Click();
    void BtnAimingLightsOn_Click();
    void BtnAimingLightsOff_Click();

protected:
    // Every way of closing ends here, so Form_Unload runs exactly once.
    void done(int result) override;

private:
    // Shows the last reading again unless measuring shows the next one anyway.
    void Redisplay();
    void SetGamutShow(long mode);
    void SetRGBmode(long mode);
    void SetDispPrecision(int decimals);
    void SpecialFeatureBox_Click(QCheckBox* box, bool& global, const char* key);
    void UpdateSpecialFeatureAnnouncement(bool featureChanged);
    void LoadSpecialFeatureChecks();
    // "L1" or "L0", with no reply awaited.
    void SendAimingLightsCommand(const QByteArray& cmd);
    bool m_loaded = false;
};
