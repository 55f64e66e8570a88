#pragma once
// The factory window for a head's black level over temperature: cold and hot black
// captures and the black thermal coefficients made from them; the raw counts read in a
// loop with the channel gains and ranging; and the thermal intensity count log.
#include "calfiles/modBlackCalRecords.h"
#include "platform/ModalWindow.h"
#include "ui_frmFactoryBlackAndRangeCal.h"

#include <QString>
#include <array>

class QLineEdit;

inline bool gbooFrmFactoryBlackAndRangeCalIsOpen = false;

class frmFactoryBlackAndRangeCal : public UnloadOnCloseDialog, public Ui::frmFactoryBlackAndRangeCal {
    Q_OBJECT
public:
    explicit frmFactoryBlackAndRangeCal(QWidget* parent = nullptr);
    ~frmFactoryBlackAndRangeCal() override;
    // Opens the window modally; returns when it has closed. Its sets and coefficients
    // stay from one opening to the next, as the window is made once.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmFactoryBlackAndRangeCal* Instance();

    std::array<QLineEdit*, kBlackItems + 1> textBlkCnt{};   // 1..19 in the head's black item order

    // Window-level sets (1..19) and coefficients (1..18).
    std::array<long, kBlackItems + 1> lngBlackCntRAM{};
    std::array<long, kBlackItems + 1> lngBlackCntFlash{};
    std::array<double, kBlackCoeffItems + 1> douBlackThermCoeff{};

    void Form_Load();
    void Form_Unload();

    // Black work.
    void btnActivateColdCal_Click();
    void btnActivateHotCal_Click();
    void btnMeasBlackToRAM_Click();
    void btnCaptureHotBlackToRAM_Click();
    void btnRecallFlashBlackMatrix2_Click();
    void btnRecalRamBlackMatrix_Click();
    void btnRecallFlashCoeffMatrix_Click();
    void btnMakeAndStore40CMatrix_Click();

    // Reply steps 66-76.
    void NewBlackMatrixObtainedNowProcessItOnFactoryBlackCalForm();
    bool PrintReturningBlackMatrixRAM_ToFactoryBlackCalForm();
    void GotBlackFlashStoreCmdResponseNowSendCodeOnFactoryBlackCalForm();
    void BlackFlashStoredResponseOnFactoryBlackCalForm();
    void ParseAndDisplayBlackRAMMatrixOnFactoryBlackCalForm();
    void ParseAndDisplayBlackROMMatrixOnFactoryBlackCalForm();
    void StoreCoeffMatrixCmdSentNowSendMatrixData();
    void StoredCoeffMatrixNowReportSuccess();
    void ParseAndDisplayMeasCountsToGlobalsAndPrintBlackCalForm();
    void ParseAndDisplayBlackCoeffMatrixOnFactoryBlackCalForm();
    void JustPrintResponseToFactoryCal();

    // Raw counts and ranges.
    void btnMeasureCounts_Click();
    void btnStopMeasure_Click();
    void SendRangeCmd(const QByteArray& cmd, int replyLen);

    // The count log.
    void btnLogRawCounts_Click();
    bool booLogRawCounts = false;
    long lngLogReadingNo = 0;
    long lngLogSetNo = 0;
    // The log's file for the serial number of the head's start-up string.
    static QString ThermalIntensityLogPath();
    // The head's link gave up: the set under way ends unwritten and the log with it.
    static void CountLogEndedByTheLink();

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void ConnectControls();
    bool SendCmdUnlessAutoMeasuring(const QByteArray& cmd, int replyLen, long step);
    void SendB9_ColdBlackCal();
    bool AreBothThermistorValuesInRange() const;
    void SendB7_StoreBlackToFlash();
    void SendB4_GetFlashBlackMatrix();
    void SendB8_GetRAMBlackMatrix();
    void SendS5_StoreCoeffMatrix();
    void ClearBlackCountTexts();
    void ShowBlackSet(std::array<long, kBlackItems + 1>& set);
    void SendM6_MeasCounts();
    void ShowRangeStatusFromMeasCounts();
    // False when the log could not be written (said, the count loop to stop).
    bool LogRawCountsToThermalIntensityFile();

    // One element per reading of the log's current set (1..10).
    struct LogReading {
        double th1 = 0, th2 = 0, therm = 0;
        int errByte = 0;
        QString redRange, greenRange, blueRange;
        double redHi = 0, redLo = 0, greenHi = 0, greenLo = 0, blueHi = 0, blueLo = 0;
    };
    std::array<LogReading, 11> m_log{};
    // The start-up string of the head whose readings fill the set: a set is one head's.
    QString m_logSetHead;
};
