#pragma once
// "Calibration Reference Colorimeter Setup": the reference instrument, its comm port and,
// for a second head, the stored matrix that corrects it; the link's traffic; the PR-650's
// extra commands and its spectral-scan graph.
#include <QRect>
#include <QString>
#include <array>

#include "platform/ModalWindow.h"
#include "ui_frmCalFileMakeRefClmtrSetup.h"

class QTimer;

inline bool gbooFrmCalFileMakeRefClmtrSetupIsOpen = false;
// A complete PR-650 scan is held.
inline bool gbooPR650ScanLoaded = false;

class frmCalFileMakeRefClmtrSetup : public UnloadOnCloseDialog, public Ui::frmCalFileMakeRefClmtrSetup {
    Q_OBJECT
public:
    // Loads the window and shows it modally; returns when it has closed.
    static void ShowModal();

    QTimer* TimerPauseThenSendPR650ScanCmd;

    void Form_Load();
    void Form_Unload();
    void Form_Resize();

    // Public procedures the link and the drivers call.
    void BtnPR650_1color_SpectralScan_Click();
    void BtnPR650_4color_SpectralScan_Click();
    void SendPR650_ScanCmd();
    void PauseOK_NowSendPR650_ScanCmd();
    void WriteTenUserNamesToSetupList();
    void ParseRefClmtr96MatrixNames();
    void ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
    // Draws the scan just parsed and moves the sequence on (fromReply), or draws again
    // what is held (the regraph button, a resize) without moving it.
    void GraphSpectralScan(bool fromReply = false);
    void GotPR650SpectrumNowParse();
    void PrintPR650ScanColorCoordinates(long step, const std::array<float, 102>& points);
    void btnSavePR650ScanToTextFile_Click();
    // The reference link gave up: a scan under way ends where it is (true when one was).
    static bool ScanEndedByTheLink(const QString& why);

    void HookupRefClmtr();
    void ArrangeSetupFormForRefClmtrType();
    void ShowRefClmtrPortControls(bool show);
    bool TryRefClmtrCommPort(int port);
    void ChooseManualReferenceEntry();
    void ChooseRefColorimeterHead();
    void ChoosePR650Reference();
    void ChooseSelfReference();
    void ChooseCS2000Reference();
    void RequestRefClmtr96MatrixNames();

    // Handlers.
    void comboRefClmtrChoice_Click(int index);
    void comboRefClmtrCommPortChoice_Click(int index);
    void comboRefClmtrCommPortChoice_DropDown();
    void lstRefClmtrMatrixList_Click(int row);
    void lstRefClmtrMatrixList_Scroll();
    void btnPR650_Nits_Click();
    void btnPR650Lux_Click();
    void btnPR650Code120_Click();
    void btnClose_Click();
    void mnuTestPanel_Click();

    // The link's echo: appended as it comes.
    void AppendSent(const QString& text);
    void AppendReceived(const QString& text);
    void ShowPR650Frames();
    // Selects a list entry as a click on it would.
    void SelectMatrixListEntry(int row);

protected:
    void UnloadOnClose() override { Form_Unload(); }
    void resizeEvent(QResizeEvent* e) override;

private:
    friend frmCalFileMakeRefClmtrSetup& RefClmtrSetupInstance();
    explicit frmCalFileMakeRefClmtrSetup(QWidget* parent = nullptr);
    void ConnectControls();
    // Empties the matrix list without its handlers running.
    void ClearMatrixList();
    void AddMatrixListEntry(const QString& text);

    QRect m_graphFrameDesign, m_pictureDesign;   // the scan frames as designed
    float m_graphGain = 0;         // set by a white or one-colour scan, shared by the colour scans
    bool m_fourColourScan = false;
    void ClearPR650ScanArrays();
    // Starts a scan sequence at the step, on a hooked-up instrument only.
    void BeginPR650Scan(long step, bool fourColours);
    // Nothing more is asked for or awaited; the colours read stay as they are.
    void EndPR650Scan();
    void AdvancePR650ScanStep();
    // One curve with its grid (steps 0, 1), 1 nm spectrum, peaks and colour figures.
    bool DrawScanCurve(long step, const std::array<float, 102>& points);
};

frmCalFileMakeRefClmtrSetup& RefClmtrSetupInstance();

// What the link shows in the window while it is loaded (nothing otherwise).
void RefClmtrSetupEchoSent(const QString& text);
void RefClmtrSetupEchoReceived(const QString& text);
// A PR-650 answered: its command and scan frames are shown.
void RefClmtrSetupShowPR650Frames();
void ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
// Reference step 17: the 96 names of the reference head, for the loaded window only.
void ParseRefClmtr96MatrixNamesIfSetupOpen();
void WriteTenUserNamesToSetupListIfOpen();
// Selects entry 0 (the identity) and shows the matrix number and name while it is loaded.
void RefClmtrSetupSelectIdentityEntry();
void RefClmtrSetupShowMatrix();
// Reference step 5: the "M5" reply, for the loaded setup window with the maker loaded.
void GotPR650SpectrumNowParse();
