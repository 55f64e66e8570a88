#pragma once
// The monochromator scan window: the monochromator and the optical power meter on ports
// of their own (each link one command at a time, replies collected by a 50 ms timer),
// the head under test identified through the main head's link, and the grid saved as a
// tab-delimited file.
#include "factory/modMonochromatorScan.h"
#include "link/modRunsOnDevices.h"
#include "platform/ModalWindow.h"
#include "ui_frmMonochromatorScan.h"

#include <QByteArray>
#include <QString>
#include <array>

class SerialPort;
class SeamTimer;
class QLineEdit;

// Port numbers the instruments were last opened on (0: none).
inline long gMonochromatorCommPortNo = 0;
inline long gOPMCommPortNo = 0;

// The reference diode's calibration value at a whole nm (0 outside 300..1100).
double RefDiodeCalAt(int nm);

// The head's replies of the hook-up, steps 80 and 81 of the reply dispatcher.
void MonochromatorScanStep80();
void MonochromatorScanStep81();
// A scan reading of the head under test, step 42; nothing while the window is closed.
void MonochromatorScanStep42();
// The store chain's replies, steps 32 to 39; nothing while the window is closed.
void MonochromatorStoreStep32();
void MonochromatorStoreStep33();
void MonochromatorStoreStep34();
void MonochromatorStoreStep35();
void MonochromatorStoreStep36();
void MonochromatorStoreStep37();
void MonochromatorStoreStep38();
void MonochromatorStoreStep39();

class frmMonochromatorScan : public UnloadOnCloseDialog, public Ui::frmMonochromatorScan {
    Q_OBJECT
public:
    static constexpr int kTickMs = 50;
    static constexpr int kGridRows = 17;  // room for the factory matrix (rows 7 to 16) before any scan

    explicit frmMonochromatorScan(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmMonochromatorScan() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmMonochromatorScan* Instance();
    // The head link gave up: a scan waiting on the head ends as "Stop Meas." ends it.
    static void RunEndedByTheLink();
    // The monochromator's and the power meter's entry in the table of runs on devices: a scan
    // under way ends as "Halt" ends it (the window's link then says why); false when none was.
    static bool ScanEndedByItsInstrument(const QString& why);

    SerialPort* MSCommMonochromator = nullptr;
    SerialPort* MSCommOPM = nullptr;
    SeamTimer* TimerMonochromatorMsgAccum = nullptr;    // 50 ms
    SeamTimer* TimerOPM_MsgAccum = nullptr;             // 50 ms
    SeamTimer* TimerTryHookupCommAfterPause = nullptr;  // 250 ms, once
    std::array<QLineEdit*, 10> TextAMatrixFromHead{};        // 1..9
    std::array<QLineEdit*, 10> TextInvertedFactoryMatrix{};  // 1..9

    // The monochromator's link.
    struct MonochromatorLinkState {
        QByteArray reply;
        long timeoutMs = 0;
        long elapsedMs = 0;
        QByteArray lastCmd;   // as sent, LF included
        QString log;          // shown in the reply box
    } Monochromator;
    long MonochromatorNextStep = 0;
    double douGrat1Correction_nm = 0.2;
    double douGrat2Correction_nm = -1.2;
    long intGratingNow = 1;
    double douMonochromatorSet_nm = 0;
    double douTargetOpen_nm = 0;

    // The power meter's link.
    struct OPMLinkState {
        QByteArray reply;
        long elapsedMs = 0;
        long timeoutMs = 0;
        int quietTicks = 0;   // ticks in a row that brought nothing
    } OPM;
    long OPMNextStep = 0;

    // The scan.
    long MonochromatorScanMode = 4;
    long intReadingsAtThisPoint = 0;
    long lngScanPoint = 0;
    long lngGridColGroup = 0;
    int intGridTopRow = 0;
    double douScanNow_nm = 0;
    double douScanEnd_nm = 0;
    double douOPM_Sum = 0, douOPM_Black = 0;
    double douUUTSumX = 0, douUUTSumY = 0, douUUTSumZ = 0;
    double douUUTBlackX = 0, douUUTBlackY = 0, douUUTBlackZ = 0;
    std::array<double, 1101> douRefDiodeCal{};
    NmCurve douRefDiodeResponse{};  // by scan point
    NmCurve douFilterX{}, douFilterY{}, douFilterZ{}, douFilterX2{};
    // Begin and step of the last reference-diode scan since the window opened.
    bool booDiodeScanDone = false;
    double douDiodeScanBegin_nm = 0, douDiodeScanStep_nm = 0;

    // The analysis.
    std::array<double, 10> douBestMatrix{};
    std::array<double, 3> douBestFitCoeff{};
    NmCurve douBestX{}, douBestY{}, douBestZ{};
    double douBestMismatchX = 0, douBestMismatchY = 0, douBestMismatchZ = 0;
    // The last analysis found no best matrix: nothing may be stored until one is found again.
    bool booBestMatrixMissing = false;

    // The head under test.
    QString strUUT_Model;
    std::array<double, 10> douUUTFactoryMatrix{};
    std::array<double, 10> douUUTFactoryMatrixInverse{};
    bool booScanAfterHookup = false;
    // The monochromator goes back to the scan's start after a scan: a scan begun meanwhile
    // waits for that move (a command sent into it would be answered only after it).
    bool booReturningToStart = false;
    bool booBeginScanAfterReturn = false;

    void Form_Load();
    void Form_Unload();

    bool SendMonochromatorMsg(const QByteArray& text, long nextStep, long timeoutMs);
    bool SendOPM_Msg(const QByteArray& text, long nextStep, long timeoutMs);
    bool OpenMonochromatorCommPort(long port);
    bool OpenOPMCommPort(long port);
    void HookupMonochromatorComm();
    void HookupOPMComm();
    void AskMonochromatorWaveForHookup();
    void AskOPM_DataForHookup();
    void AskOPM_SingleReading();
    void AskOPM_ScanReading();
    void SetMonochromatorTo_nm(double& nm);
    void SendGratingCmd();
    void SendFilterCmd();
    void SendGoWaveCmd();
    void SendWaveQueryAfterMove();
    double GratingCorrected_nm(double nm) const;
    void MonochromatorReplyDoneRunNextStep();
    void OPM_ReplyDoneRunNextStep();
    void OPM_Single_ReadingGotSoProcessIt();

    void TimerMonochromatorMsgAccum_Timer();
    void TimerOPM_MsgAccum_Timer();
    void TimerTryHookupCommAfterPause_Timer();
    void btnSetToThis_nm_Click();
    void btnAskWave_Click();
    void FrameTest_Click();
    void btnHideTestFrame_Click();
    void btnClr400_500nmYes_Click();
    void btnClr400_500nmNo_Click();

    // The head under test.
    void btnHookupQColorimeter_Click();
    void btnQColorimeterScan_Click();
    // Some point begin + k step (up to end) lies on the best-fit grid, 350 + 4k nm up to 750.
    static bool ScanMeetsBestFitGrid(double begin, double step, double end);
    void AskUUT_ForModelAndSN();
    void ClearUUTValuesAndGrid();
    void ClearUUTAndHookup();
    void GotMonochromatorUUT_Clmtr_SN_ProcessIt_GetMatrix_LoadToGlobals();
    void GotMonochromatorUUTColorMatrix_LoadToGlobals();
    static QString ConvertBinaryStringToUNICODE(const QByteArray& reply);
    void InvertUUTFactoryMatrix();
    void PutTextIntoGridCell(int row, int col, const QString& text);
    // The name the save dialog proposes, without folder.
    QString ProposedGridFileName() const;
    // "yyyy_mm_dd___hh_mm_<serial>" of the head under test, the stem of its files.
    static QString DatedUUTFileStem();
    void SaveGridToExcel();

    // The scan and the analysis.
    void LoadRefDiodeCalTable();
    void btnRefDiodeScan_Click();
    void btnRefDiodeSpectralLines_Click();
    void btnHaltOPM_Data_Click();
    void BeginScan();
    void GoToCurrentScanWavelength();
    void WaveCmdReplyIsDone();
    void OPM_ReadingGotSoProcessIt();
    void AskUUT_ScanReading();
    void Got_QClmtr_xyY_forMonochrometerScanSoProcessIt();
    void StoreUUTFilterValuesAt_nm(long nm, double X, double Y, double Z);
    void PrintGlobalOlvanXYZvaluesToFlexGrid(long nm);
    static bool IsScanWaveHalfStep(double nm);
    bool MaybeChooseNew_gdouNextScanWavelength_DependingOnHgSpectralLines();
    bool SpectralLineAhead() const;
    void FinishScanAndReturnToStart(const QString& message);
    void ScaleCIE_to_XYZ_and_PrintToMSFlexGrid();
    // The five-column CIE table of one analysis: [column][nm].
    using CieColumns = std::array<NmCurve, 6>;
    void ForgetBestMatrix();
    // False when the search failed (its message shown).
    bool DetermineBestFitCalMatrixUsingReportedValues(const NmCurve& base, const NmCurve& other1,
                                                      const NmCurve& other2, const CieColumns& cie, int refColumn,
                                                      int matrixRow);
    void StoreFactoryXYZfiltersInHead();

    // The four records between packing and sending, 128 bytes each.
    QByteArray strXfilterRecord, strYfilterRecord, strZfilterRecord, strIllumA_Record;
    QByteArray PackGlobalBestFilterMatrix();
    static QByteArray BuildFilterRecordStoreFrame(int location, const QByteArray& record);
    void StoreXYZFilterMatricesToHead();
    void NowSendXfilterMatrixForStorageToColorimeter();
    void StoredX_nowStoreYfilterMatrixToHead();
    void NowSendYfilterMatrixForStorageToColorimeter();
    void StoredY_nowStoreZfilterMatrixToHead();
    void NowSendZfilterMatrixForStorageToColorimeter();
    void StoredZfilterMatrixToHeadNowStoreIllumAMatrix();
    void NowSendIllumA_MatrixForStorageToColorimeter();
    void StoredIllumA_matrixToHeadNowTellSuccess();

    // Messages and displays the tests read.
    static QString TimeoutMessage(const QString& instrument, long port, long elapsedMs, const QByteArray& reply);
    static QString DisplayForm(const QByteArray& reply);
    // The meter's reply as a number; false when it is none.
    static bool ReadMeterNumber(const QByteArray& reply, double* value);
    // Why the meter's reply is no reading (no number, or its overflow value 9.9E+37 for a
    // current past its range); empty when it is one, with the reading in value.
    static QString MeterReadingFault(const QByteArray& reply, double* value);
    // Whether a meter reply is complete: 12 characters or more ending in CR or LF, or
    // 12 or more after a tick that brought nothing.
    static bool MeterReplyComplete(const QByteArray& reply, bool tickBroughtNothing);
    static bool MonochromatorReplyComplete(const QByteArray& lastCmd, const QByteArray& reply);

protected:
    void UnloadOnClose() override { Form_Unload(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stops whatever the three links still await: nothing of an earlier exchange is booked.
    void AbandonAwaitedReplies();
    // A scan ends as "Stop Meas." ends it: both instrument links idle, no next point.
    void EndScan();
    // An instrument's link failed: a scan that waited on it ends, then the message says why.
    void EndScanAndTell(const QString& message);
    // The same for a fault of one of its instruments, through the table of runs on devices.
    void EndScanAndTell(RunDevice device, const QString& message);
    // Whether the ports of the instruments the scan mode drives are open; else the scan ends
    // before anything moves, with the closed port's message.
    bool ScanInstrumentsThere(long mode);
    void BeginFilterRecordStore(const char* which, int location, long step);
    // A store chain's frame after the head echoed "D9"; else the chain ends with its message.
    void SendRecordAfterD9Echo(int location, const QByteArray& record, long nextStep);
    // True for "<0>"; otherwise tells which record the head refused.
    bool RecordStoredElseTell(const char* which);
    // After a point's readings: the next point, skipping what the half-step rule skips.
    void AdvanceToNextScanPoint();
    void RaiseGridTopRow();
    void FoldTestFrame(bool folded);
    int PortBoxNumber(const QString& text, bool* ok) const;
    // Opens the port named in the box and sends the instrument's check; the messages of a
    // box that is no number and of a port that does not open.
    void HookupInstrument(QLineEdit* box, bool (frmMonochromatorScan::*open)(long),
                          void (frmMonochromatorScan::*check)(), const char* invalid, const char* notAvailable);
};
