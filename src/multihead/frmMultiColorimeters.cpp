/*
 * Resets the multi-colorimeter station's shared per-box state and limits, and builds the station
 * window: it gathers the per-box control arrays from the form, makes one serial port per index
 * 0..9, builds the menu bar and timers, and wires each box's controls to handlers that carry the
 * box number. Most handlers run inside named Trapped or TrapFailures wrappers. The constructor
 * makes the window the one Instance() returns only after everything else is built, and the
 * destructor stops the poll timer before giving that up. Port labels are re-placed by
 * ArrangePortLabel whenever a comm list shows or hides, from the geometry recorded at
 * construction.
 */
#include "multihead/frmMultiColorimeters.h"

#include "link/FormMyMessageBox.h"
#include "platform/Controls.h"
#include "platform/DropDownComboBox.h"
#include "platform/SerialPort.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

namespace {
// The window Instance() returns; set as the constructor's last step and cleared only by the
// destructor of that same window.
frmMultiColorimeters* g_instance = nullptr;

} // namespace

// Value-initializes every per-box array, so all become zeros, false and empty strings. Each reply
// ledger is re-attached with a default-constructed argument. Then the roving box is set back to 5,
// the record number to 1 and the uniformity to 0, and finally the limits are reset.
void InitializeMultiColorimeterGlobals()
{
    glngMultiColorPortNo = {};
    gbooMultiColorPortOpen = {};
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox = {};
    gintMultiColorExpectedLenB = {};
    gintMultiColorTimeoutSec = {};
    gintMultiColorTicks = {};
    glngMultiColorNextStep = {};
    gbooMeasBtnHasBeenPressed = {};
    gbooFFT_is_Active = {};
    gbooBoxInitialized = {};
    gbooBoxCalFileLoaded = {};
    gbooBoxFlickerCalLoaded = {};
    // Covers all ten ledgers, the volt-control index 0 included.
    for (ReplyLedger& owed : gBoxReplyLedger)
        owed.Attach({});
    gstrBoxSN = {};
    gintBoxCalFileNo = {};
    gstrBoxCalFileName = {};
    gdouBoxColorMatrix = {};
    // Box 5 is the centre of the 3 x 3 grid.
    gintRovingProbeBox = 5;
    gdouMultiClmtr_L = {};
    gdouBrightnessUniformity = 0;
    // Records are numbered from 1.
    gintMultiColorimeterListCount = 1;
    gstrCurrentBrightnessUniformityFileNamePath.clear();
    ResetMultiColorimeterLimits();
}

void ResetMultiColorimeterLimits()
{
    // Runs from index 0, so the volt-control slot also gets limits; its name stays empty, while
    // boxes 1..9 are named "1".."9".
    for (int k = 0; k <= kStationBoxes; ++k) {
        gdouPassYMin[k] = 0;
        gdouPassYmax[k] = 200;
        gdou_x_pass[k] = 0.333;
        gdou_y_pass[k] = 0.333;
        gdou_xy_passTolerance[k] = 0.01;
        gdouFlickerPassMax[k] = FirstStartFlickerMax(true);
        gstrBoxName[k] = k == 0 ? QString() : QString::number(k);
    }
    gdouBrightnessUniformitySpec = 50;
}

frmMultiColorimeters* frmMultiColorimeters::Instance() { return g_instance; }


// The layout value indexes the table directly, so the seven names must stay in layout order; for
// example, 3 gives "Five Colorimeters".
QString frmMultiColorimeters::LayoutName(long layout)
{
    static const char* const names[] = {"One Colorimeter",
                                        "One Colorimeter, Five Boxs",
                                        "One Colorimeter Center plus One Colorimeter 4 corners",
                                        "Five Colorimeters",
                                        "One Colorimeter, Six Boxes",
                                        "One Colorimeter, Nine Boxes",
                                        "Nine Colorimeters"};
    // A value outside 0..6 returns an empty string instead of reading past the table.
    return layout >= 0 && layout <= 6 ? QString::fromLatin1(names[layout]) : QString();
}

// GatherBoxControls throws std::logic_error when any "stem_1".."stem_9" control is missing, so a
// form mismatch ends construction before any port or timer exists and before the instance is set.
frmMultiColorimeters::frmMultiColorimeters(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    GatherBoxControls(this, frameMultiClmtr, "frameMultiClmtr");
    GatherBoxControls(this, frameMulti_xyY, "frameMulti_xyY");
    GatherBoxControls(this, frameMultiRipple, "frameMultiRipple");
    GatherBoxControls(this, labelProbeCommMsg, "labelProbeCommMsg");
    GatherBoxControls(this, labelCalFileMsg, "labelCalFileMsg");
    GatherBoxControls(this, labelMultiClmtr_x, "labelMultiClmtr_x");
    GatherBoxControls(this, labelMultiClmtr_y, "labelMultiClmtr_y");
    GatherBoxControls(this, labelMultiClmtr_L, "labelMultiClmtr_L");
    GatherBoxControls(this, labelFFTval, "labelFFTval");
    GatherBoxControls(this, labelFreq, "labelFreq");
    GatherBoxControls(this, cmboCommList, "cmboCommList");
    GatherBoxControls(this, textMultiClmtr_x, "textMultiClmtr_x");
    GatherBoxControls(this, textMultiClmtr_y, "textMultiClmtr_y");
    GatherBoxControls(this, textMultiClmtr_L, "textMultiClmtr_L");
    GatherBoxControls(this, TextFFTval, "TextFFTval");
    GatherBoxControls(this, textFreq, "textFreq");
    GatherBoxControls(this, btnRunMeas, "btnRunMeas");
    GatherBoxControls(this, btnHold, "btnHold");
    // Each label's designed rectangle is recorded before ArrangePortLabel first moves it; the
    // event filter installed here lets later show/hide of the list re-place the label from that
    // record.
    for (int k = 1; k <= kStationBoxes; ++k) {
        m_portLabelArea[k] = labelProbeCommMsg[k]->geometry();
        cmboCommList[k]->installEventFilter(this);
        ArrangePortLabel(k);
    }

    shpCommFlash->setShapeKind(3);
    shpCommFlash->setFillColor(0xFFFFFF);

    // The File submenu holds the two Excel actions; print, setup, port test and close sit directly
    // on the bar.
    menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    QMenu* file = menuBar->addMenu(mnuFile->text());
    file->setObjectName("mnuFileMenu");
    mnuFile->setMenu(file);
    file->addAction(mnuSaveToNewExcelFile);
    file->addAction(mnuAppendToExistingExcelFile);
    menuBar->addAction(mnuPrintMultiClmtrPage);
    menuBar->addAction(mnuMultiColorimeterSetup);
    menuBar->addAction(mnuTestCommPorts);
    menuBar->addAction(mnuClose);
    layoutForm->setMenuBar(menuBar);

    // Every index 0..9 gets a port at 9600 baud, no parity, 8 data bits, 1 stop bit, with a
    // 4096-byte input buffer, but only boxes 1..9 connect the lost signal to BoxPortLost.
    for (int i = 0; i <= kStationBoxes; ++i) {
        auto* port = new SerialPort(QStringLiteral("MSCommMultipleColorimeters_%1").arg(i), this);
        MSCommMultipleColorimeters[i] = port;
        port->setSettings("9600,n,8,1");
        port->setInBufferSize(4096);
        if (i > 0)
            connect(port, &SerialPort::lost, this, [this, i] { BoxPortLost(i); });
    }

    // Both timers are set to 50 ms; the flash timer's timeout puts the comm indicator out.
    tmrAccumCommMsg = new QTimer(this);
    tmrAccumCommMsg->setObjectName("tmrAccumCommMsg");
    tmrAccumCommMsg->setInterval(50);
    connect(tmrAccumCommMsg, &QTimer::timeout, this, [this] { tmrAccumCommMsg_Timer(); });
    timerFlashIndicator = new QTimer(this);
    timerFlashIndicator->setObjectName("timerFlashIndicator");
    timerFlashIndicator->setInterval(50);
    connect(timerFlashIndicator, &QTimer::timeout, this, [this] { StopFlashingCommIndicator(); });

    for (int k = 1; k <= kStationBoxes; ++k) {
        DropDownComboBox* c = cmboCommList[k];
        // The dropDown wrapper is built once. The activated handler needs the entry from the
        // signal, so it builds its wrapper on each signal and calls it at once.
        connect(c, &DropDownComboBox::dropDown, this,
                TrapFailures("error in sub cmboCommList_DropDown", [this, k] { cmboCommList_DropDown(k); }));
        connect(c, &QComboBox::activated, this, [this, k](int entry) {
            TrapFailures("error in cmboCommListClick subroutine", [this, k, entry] { cmboCommList_Click(k, entry); })();
        });
    }
    for (int k = 1; k <= kStationBoxes; ++k) {
        connect(btnRunMeas[k], &QPushButton::clicked, this, Trapped("btnRunMeas_Click", [this, k] { btnRunMeas_Click(k); }));
        connect(btnHold[k], &QPushButton::clicked, this, Trapped("btnHold_Click", [this, k] { btnHold_Click(k); }));
    }
    connect(btnClearData, &QPushButton::clicked, this, Trapped("btnClearData_Click", [this] { btnClearData_Click(); }));
    connect(textModel, &QLineEdit::textChanged, this, Trapped("textModel_Change", [this] { textModel_Change(); }));
    connect(textSN, &QLineEdit::textChanged, this, Trapped("textSN_Change", [this] { textSN_Change(); }));
    connect(TextWorkOrder, &QLineEdit::textChanged, this, Trapped("TextWorkOrder_Change", [this] { TextWorkOrder_Change(); }));
    connect(textSN, &QLineEdit::returnPressed, this, Trapped("textSN_KeyPress", [this] { textSN_KeyPress(13); }));
    connect(btnIncrementSN, &QPushButton::clicked, this, Trapped("btnIncrementSN_Click", [this] { btnIncrementSN_Click(); }));
    connect(btnSelectNewSaveFile, &QPushButton::clicked, this,
            Trapped("btnSelectNewSaveFile_Click", [this] { btnSelectNewSaveFile_Click(); }));
    connect(btnTestBrightnessUniformity, &QPushButton::clicked, this,
            Trapped("btnTestBrightnessUniformity_Click", [this] { btnTestBrightnessUniformity_Click(); }));
    // Ticks once a second.
    TimerToErase_OK_NG_AfterShowingItFor4Seconds = new QTimer(this);
    TimerToErase_OK_NG_AfterShowingItFor4Seconds->setObjectName("TimerToErase_OK_NG_AfterShowingItFor4Seconds");
    TimerToErase_OK_NG_AfterShowingItFor4Seconds->setInterval(1000);
    connect(TimerToErase_OK_NG_AfterShowingItFor4Seconds, &QTimer::timeout, this,
            [this] { TimerToErase_OK_NG_AfterShowingItFor4Seconds_Timer(); });
    MSFlexGridMultiColormeterData->setObjectName("MSFlexGridMultiColormeterData");
    connect(btnSave_xyY_ColorToExcel, &QPushButton::clicked, this,
            Trapped("btnSave_xyY_ColorToExcel_Click", [this] { btnSave_xyY_ColorToExcel_Click(); }));
    connect(mnuAppendToExistingExcelFile, &QAction::triggered, this,
            Trapped("mnuAppendToExistingExcelFile_Click", [this] { mnuAppendToExistingExcelFile_Click(); }));
    connect(mnuSaveToNewExcelFile, &QAction::triggered, this,
            Trapped("mnuSaveToNewExcelFile_Click", [this] { mnuSaveToNewExcelFile_Click(); }));
    connect(mnuClose, &QAction::triggered, this, Trapped("mnuClose_Click", [this] { mnuClose_Click(); }));
    // The only menu action connected without a Trapped wrapper.
    connect(mnuTestCommPorts, &QAction::triggered, this, [this] { mnuTestCommPorts_Click(); });
    connect(mnuPrintMultiClmtrPage, &QAction::triggered, this,
            Trapped("mnuPrintMultiClmtrPage_Click", [this] { mnuPrintMultiClmtrPage_Click(); }));
    connect(mnuMultiColorimeterSetup, &QAction::triggered, this,
            Trapped("mnuMultiColorimeterSetup_Click", [this] { mnuMultiColorimeterSetup_Click(); }));
    for (int k = 1; k <= kStationBoxes; ++k) {
        OnClick(labelCalFileMsg[k], Trapped("labelCalFileMsg_Click", [this, k] { labelCalFileMsg_Click(k); }));
        OnClick(labelProbeCommMsg[k], Trapped("labelProbeCommMsg_Click", [this, k] { labelProbeCommMsg_Click(k); }));
    }

    // Set last, so Instance() never hands out a half-built window.
    g_instance = this;
}

// The poll timer is stopped first, and g_instance is cleared only while it still points here, so a
// later window's registration is left in place.
frmMultiColorimeters::~frmMultiColorimeters()
{
    tmrAccumCommMsg->stop();
    if (g_instance == this)
        g_instance = nullptr;
}

// Accepts 0..9, the volt-control index included, whereas CheckShownBox accepts only 1..9; both
// throw std::out_of_range outside their range.
void frmMultiColorimeters::CheckBox(int box)
{
    if (box < 0 || box > kStationBoxes)
        throw std::out_of_range("box");
}

void frmMultiColorimeters::CheckShownBox(int box)
{
    if (box < 1 || box > kStationBoxes)
        throw std::out_of_range("box");
}

// The base class handles the resize first, then the controls are laid out again for the new size.
void frmMultiColorimeters::resizeEvent(QResizeEvent* e)
{
    UnloadOnCloseDialog::resizeEvent(e);
    Form_Resize();
}

void frmMultiColorimeters::mnuClose_Click() { close(); }

// A comm list being shown or hidden re-places that box's port label; every event, those included,
// still goes on to the base filter.
bool frmMultiColorimeters::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
        for (int k = 1; k <= kStationBoxes; ++k)
            if (watched == cmboCommList[k])
                ArrangePortLabel(k);
    return UnloadOnCloseDialog::eventFilter(watched, e);
}

// With its list hidden, the label takes its whole recorded area. Otherwise it starts 4 px right of
// the list and keeps the area's right edge. For example, with the area's right at 209 and the
// list's right at 80, left is 84 and the width is 209 + 1 - 84 = 126.
void frmMultiColorimeters::ArrangePortLabel(int box)
{
    const QRect area = m_portLabelArea[box];
    const QWidget* list = cmboCommList[box];
    if (list->isHidden()) {
        labelProbeCommMsg[box]->setGeometry(area);
        return;
    }
    const int left = list->geometry().right() + 4;
    labelProbeCommMsg[box]->setGeometry(left, area.y(), area.right() + 1 - left, area.height());
}
