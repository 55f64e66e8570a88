// The calibration run of the maker: targets, buttons and the boxes of the readings.
#include "calmake/FormCalFileMakeGeneral.h"

#include "calmake/modCalMakePatGen.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"

namespace {

const char* const kColours[] = {"White", "Red", "Green", "Blue"};

} // namespace

QList<QLineEdit*> FormCalFileMakeGeneral::RefBoxes() const
{
    QList<QLineEdit*> boxes;
    for (const char* c : kColours)
        for (const char* e : {"_x", "_y", "_L"})
            boxes << findChild<QLineEdit*>(QStringLiteral("txtRef") + c + e);
    return boxes;
}

QList<QLineEdit*> FormCalFileMakeGeneral::MeasBoxes() const
{
    QList<QLineEdit*> boxes;
    for (const char* c : kColours)
        for (const char* e : {"_x", "_y", "_L"})
            boxes << findChild<QLineEdit*>(QStringLiteral("txtMeas") + c + e);
    return boxes;
}

void FormCalFileMakeGeneral::EraseRefTextFields()
{
    for (QLineEdit* box : RefBoxes())
        box->clear();
}

void FormCalFileMakeGeneral::EraseMeasTextFields()
{
    for (QLineEdit* box : MeasBoxes())
        box->clear();
}

void FormCalFileMakeGeneral::EraseRefAndMeasTextFields()
{
    EraseRefTextFields();
    EraseMeasTextFields();
}

void FormCalFileMakeGeneral::ClearCalRunTextsAndValues()
{
    EraseRefTextFields();
    EraseMeasTextFields();
    ZeroCalRunValues();
}

void FormCalFileMakeGeneral::ZeroCalRunValues()
{
    gRef.fill(0.0);
    gMeasured.fill(0.0);
    douMeas_xyY.fill(0.0);
    douStashMeas_xyY.fill(0.0);
    douStashRefXYZ.fill(0.0);
}

void FormCalFileMakeGeneral::UpdateTargetColor(long colour)
{
    static const int rgb[5][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    if (geVideoSource == 0) {
        if (colour < 1 || colour > 4)
            return;
        QPalette p = Picture60percentOfScreenForCal->palette();
        p.setColor(QPalette::Window, QColor(rgb[colour][0], rgb[colour][1], rgb[colour][2]));
        Picture60percentOfScreenForCal->setPalette(p);
    } else if (geVideoSource != 1) {
        const int k = colour >= 1 && colour <= 4 ? int(colour) : 0;
        SetExternalPatGenColor(rgb[k][0], rgb[k][1], rgb[k][2]);
    }
}

void FormCalFileMakeGeneral::EnableMeasureTargetButtons(bool enable)
{
    for (QPushButton* b : {btnMeasureWhite, btnMeasureRed, btnMeasureGreen, btnMeasureBlue})
        b->setEnabled(enable);
}

bool FormCalFileMakeGeneral::AreMeasuredValuesLargeEnough() const
{
    const int firstSlots[] = {10, 1, 4, 7};
    for (int slot : firstSlots) {
        if (slot != 10 && geColorOrMonoDisplayTypeForCal == 2)
            continue;
        if (gMeasured[slot] + gMeasured[slot + 1] + gMeasured[slot + 2] < 0.1)
            return false;
    }
    return true;
}

void FormCalFileMakeGeneral::EnableCalBtns(bool enable)
{
    btnBeginQ_ClmtrMeasAutoSequence->setEnabled(enable);
    btnFreshQClmtrHookup->setEnabled(enable);
    btnStoreQCreport->setEnabled(enable && AreMeasuredValuesLargeEnough());
    EnableMeasureTargetButtons(enable);
    EnableRefMeasureButton(enable);
    btnStoreMatrix->setEnabled(enable);
    if (GetSettingBool("Settings", "menuItemSpecialTestFactoryCal_visible", false))
        btnWriteUnityCalMatrixToHead->setEnabled(false);
}
