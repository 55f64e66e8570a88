// The maker's choices: reference unit, display kind, data-entry units and the calibration
// display type of new files.
#include "calmake/FormCalFileMakeGeneral.h"

#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modCommRefClmtr.h"
#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/SettingsStore.h"

#include <QEvent>

QString FormCalFileMakeGeneral::TellMeDisplayNameOfThisEnum(long value)
{
    // Names are indexed by enum value 0..12. Value 4 has an empty name, so it returns an empty
    // string just as out-of-range values do.
    static const char* const names[] = {"Olvan LCD",       "Olvan CRT", "Q DLP Lux",    "Q SMPTE_C",
                                        "",                "TVL TVM245", "Q LED bklit LCD", "Q Plasma",
                                        "Q DLP Screen",    "TVL LEM150", "Sony EL OLED", "Eizo CG LCD",
                                        "Olvan All Types"};
    return value >= 0 && value <= 12 ? QString::fromLatin1(names[value]) : QString();
}

// Prepares the form for a new file: the measure buttons are shown, the boxes are cleared, and the
// reference controls and boxes are then set by reference type.
void FormCalFileMakeGeneral::SetUpFormCalFileMakeGeneralForMakeNewCalFile()
{
    gbooMakeNewMatrixFromMeas = true;
    for (QWidget* w : {static_cast<QWidget*>(btnBeginQ_ClmtrMeasAutoSequence), static_cast<QWidget*>(btnMeasureWhite),
                       static_cast<QWidget*>(btnMeasureRed), static_cast<QWidget*>(btnMeasureGreen),
                       static_cast<QWidget*>(btnMeasureBlue)})
        w->setVisible(true);
    SetVideoTargetToThisDisplay(booVideoTargetIsThisDisplay);
    LabelVidControlMsg->setVisible(false);
    btnStoreMatrix->setVisible(true);
    EraseRefAndMeasTextFields();
    // An argument of true makes every reference box editable. Each case below then sets its own
    // state, and an unknown type keeps them editable.
    LockRefEntryBoxes(true);
    mnuVidGenSetup->setVisible(true);
    mnuRefCormtrSetup->setVisible(true);
    // Type 0 hides the instrument controls and keeps the boxes editable for typing. Types 1–4 make
    // the boxes read-only, because a unit fills them.
    switch (geRefClmtrType) {
    case 0:
        ShowRefUnitControls(false);
        LockRefEntryBoxes(true);
        frameRefClmtr->setTitle("Reference Unit:  Manual Data Entry");
        break;
    case 1:
        ShowRefUnitControls(true);
        LockRefEntryBoxes(false);
        frameRefClmtr->setTitle("Reference Unit: " + gstrMakerName + " Colorimeter");
        break;
    case 2:
    case 4:
        ShowRefUnitControls(true);
        LockRefEntryBoxes(false);
        // PR-650 and CS-2000 show no matrix number or matrix-file label.
        textRefClmtrMatrixNumberName->setVisible(false);
        labelOlvanMatrixFile->setVisible(false);
        frameRefClmtr->setTitle(geRefClmtrType == 2 ? "Reference Unit:  PR-650 SpectraScan" : "Reference Unit:  Minolta CS-2000");
        break;
    case 3:
        ShowRefUnitControls(false);
        LockRefEntryBoxes(false);
        frameRefClmtr->setTitle(" " + gstrProductName + "  Self-Reference (for RGB file)");
        break;
    default:
        break;
    }
}

void FormCalFileMakeGeneral::TryToConnectRefClmtr()
{
    // Type 0 is manual entry and has no port to open.
    if (geRefClmtrType != 0)
        OpenRefClmtrCommPort(giRefClmtrCommPortNumber);
}

void FormCalFileMakeGeneral::ClearRefClmtrDataBecauseOfCommFailure()
{
    // The reference measure button is re-enabled so the user can try again after the failure.
    btnMeasureTargetsWithRefColorimeter->setEnabled(true);
    textRefModelAndSN->clear();
    txtRefClmtrCommPort->setText("no comm");
    textRefClmtrMatrixNumberName->clear();
}

void FormCalFileMakeGeneral::PrintSeekingRefClmtrToScreen()
{
    textRefModelAndSN->setText("seeking colorimeter..");
    textRefClmtrMatrixNumberName->clear();
    AddNoteToMainFormCaption(QString());
}

void FormCalFileMakeGeneral::AdjustFormForFactoryColorCal()
{
    // When the option is already checked, its handler is called directly, so the units and the
    // note are still set.
    if (optCalView_xy->isChecked())
        optCalView_xy_Click();
    else
        optCalView_xy->setChecked(true);
    LockRefEntryBoxes(false);
    EraseRefAndMeasTextFields();
    // The setup runs before connecting, so the reference controls match the type before the port
    // opens.
    SetUpFormCalFileMakeGeneralForMakeNewCalFile();
    TryToConnectRefClmtr();
}

void FormCalFileMakeGeneral::ShowRefUnitControls(bool show)
{
    for (QWidget* w : {static_cast<QWidget*>(textRefModelAndSN), static_cast<QWidget*>(txtRefClmtrCommPort),
                       static_cast<QWidget*>(textRefClmtrMatrixNumberName),
                       static_cast<QWidget*>(btnMeasureTargetsWithRefColorimeter),
                       static_cast<QWidget*>(FrameGreenOutlineRefBtn), static_cast<QWidget*>(labelOlvanMatrixFile)})
        w->setVisible(show);
}

// Despite the name, true makes the boxes editable and false makes them read-only.
void FormCalFileMakeGeneral::LockRefEntryBoxes(bool manual)
{
    for (QLineEdit* box : RefBoxes())
        box->setReadOnly(!manual);
}

void FormCalFileMakeGeneral::ShowRefUnitSetupDialog()
{
    frmCalFileMakeRefClmtrSetup::ShowModal();
    // After the modal setup closes, only manual entry (type 0) leaves the reference boxes
    // editable.
    LockRefEntryBoxes(geRefClmtrType == 0);
}

void FormCalFileMakeGeneral::mnuRefCormtrSetup_Click() { ShowRefUnitSetupDialog(); }

void FormCalFileMakeGeneral::PreviewTargetColorOnRefFrame(long colour)
{
    // The preview runs only while idle: no sequence, no reference-head run and manual entry.
    if (!gbooCalAutoSequenceOn && !gbooCalRunMeasuresRefHead && geRefClmtrType == 0)
        UpdateTargetColor(colour);
}

bool FormCalFileMakeGeneral::eventFilter(QObject* watched, QEvent* event)
{
    // On entry, a reference frame previews its colour, while a measure button shows its target
    // directly.
    if (event->type() == QEvent::Enter) {
        // Entering, not every movement: an external generator gets each colour once.
        const std::pair<QObject*, long> refFrames[] = {
            {frmWhiteReference, 1}, {frmRedReference, 2}, {frmGreenReference, 3}, {frmBlueReference, 4}};
        const std::pair<QObject*, long> buttons[] = {
            {btnMeasureWhite, 1}, {btnMeasureRed, 2}, {btnMeasureGreen, 3}, {btnMeasureBlue, 4}};
        for (const auto& [w, colour] : refFrames)
            if (w == watched)
                Trapped("PreviewTargetColorOnRefFrame", [this, c = colour] { PreviewTargetColorOnRefFrame(c); })();
        for (const auto& [w, colour] : buttons)
            if (w == watched)
                Trapped("UpdateTargetColor", [this, c = colour] { UpdateTargetColor(c); })();
    }
    // A click on the reference's model opens its setup, as the menu does.
    if (watched == textRefModelAndSN && event->type() == QEvent::MouseButtonRelease) {
        Trapped("textRefModelAndSN_Click", [this] { ShowRefUnitSetupDialog(); })();
        // The click is consumed here. Every other event goes on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- data-entry units

void FormCalFileMakeGeneral::optCalView_xy_Click() { SetCalDataUnits(0); }
void FormCalFileMakeGeneral::optCalView_uv_Click() { SetCalDataUnits(1); }

void FormCalFileMakeGeneral::SetCalDataUnits(long mode)
{
    // Mode 0 shows x, y and any other mode shows u′v′. The same geToleranceMode decides how
    // readings are displayed.
    geToleranceMode = mode;
    ShowCalDataUnits();
}

void FormCalFileMakeGeneral::ShowCalDataUnits()
{
    const bool uv = geToleranceMode != 0;
    const QString a = uv ? QStringLiteral("u'") : QStringLiteral("x");
    const QString b = uv ? QStringLiteral("v'") : QStringLiteral("y");
    lblDataEntered_x->setText(a);
    lblDataEntered_y->setText(b);
    lblDataMeasured_x->setText(a);
    lblDataMeasured_y->setText(b);
    ShowUnitsNote();
}

void FormCalFileMakeGeneral::ShowUnitsNote()
{
    // The note is raised above other widgets so the units choice is seen before data entry.
    frameWelcomeToCal->setVisible(true);
    frameWelcomeToCal->raise();
    labelWelcomeText->setText(QStringLiteral("The CIE color units are currently set to ")
                              + (geToleranceMode == 1 ? QStringLiteral("u'v'.") : QStringLiteral("xy."))
                              + "\n\nChange these data entry units now if you wish, before you begin entering data.\n");
}

void FormCalFileMakeGeneral::btnOKWelcomToCal_Click() { frameWelcomeToCal->setVisible(false); }

// ---- display kind

void FormCalFileMakeGeneral::mnuFullColorRGB_Click()
{
    geColorOrMonoDisplayTypeForCal = 1;
    SetDisplayKindLabels();
}

void FormCalFileMakeGeneral::mnuMonochrome_Click()
{
    geColorOrMonoDisplayTypeForCal = 2;
    SetDisplayKindLabels();
}

void FormCalFileMakeGeneral::SetDisplayKindLabels()
{
    bool showColours = false;
    // Full colour shows the red, green and blue frames. Monochrome hides them and puts up the
    // white target. An unknown kind also hides them.
    if (geColorOrMonoDisplayTypeForCal == 1) {
        mnuFullColorRGB->setChecked(true);
        mnuMonochrome->setChecked(false);
        mnuDisplayType->setTitle("Display Type: Full Color RGB");
        frmWhiteReference->setTitle("White Ref");
        btnMeasureWhite->setText("W Meas");
        showColours = true;
    } else if (geColorOrMonoDisplayTypeForCal == 2) {
        mnuMonochrome->setChecked(true);
        mnuFullColorRGB->setChecked(false);
        mnuDisplayType->setTitle("Display Type: Monochrome");
        frmWhiteReference->setTitle("Monochrome Ref");
        btnMeasureWhite->setText(" Meas");
        UpdateTargetColor(1);
    } else {
        // A stored kind the menu does not know: both entries stay as they are.
        mnuFullColorRGB->setChecked(mnuFullColorRGB->isChecked());
    }
    for (QWidget* w : {static_cast<QWidget*>(frmRedReference), static_cast<QWidget*>(frmRedMeasured),
                       static_cast<QWidget*>(frmGreenReference), static_cast<QWidget*>(frmGreenMeasured),
                       static_cast<QWidget*>(frmBlueReference), static_cast<QWidget*>(frmBlueMeasured)})
        w->setVisible(showColours);
    // Every change of kind discards the boxes and all stored readings.
    ClearCalRunTextsAndValues();
}

// ---- calibration display type

void FormCalFileMakeGeneral::mnuOlvanAutoCalType_Click(int n)
{
    // The choice is saved to the settings so that it persists, after the menu checks are updated.
    geOlvanAutoSelectCalDisplayType = n;
    CheckSelectedAutoCalType();
    SaveSetting("Settings", "geOlvanAutoSelectCalDisplayType", QString::number(n));
}

void FormCalFileMakeGeneral::CheckSelectedAutoCalType()
{
    // Checks only the entry whose index equals the stored value. An out-of-range value leaves
    // every entry unchecked.
    for (int i = 0; i < int(mnuOlvanAutoCalType.size()); ++i)
        mnuOlvanAutoCalType[i]->setChecked(i == geOlvanAutoSelectCalDisplayType);
}
