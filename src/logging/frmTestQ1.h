#pragma once
// Test Q1: the head beside a CA-100 colour analyser at ten grey levels. Both look at this
// window's own background; a row of the ten levels is recorded back to back (quick run)
// or every 20 minutes (long run) and written on request to a tab-delimited file. The
// CA-100 streams its readings to this window's own port. Modal; one instance while open.
#include "platform/ModalWindow.h"
#include "ui_frmTestQ1.h"

#include <array>
#include <vector>

class QTimer;
class SerialPort;

inline bool gbooFrmTestQ1IsOpen = false;

// x, y and Y as one CA-100 record gives them.
struct MinoltaReading {
    double x = 0, y = 0, L = 0;
};

class frmTestQ1 : public UnloadOnCloseDialog, public Ui::frmTestQ1 {
    Q_OBJECT
public:
    static constexpr int kPort = 5;
    static constexpr int kRecordLength = 18;
    // A stream without "P1" keeps only its latest characters.
    static constexpr int kMostBufferChars = 256;
    static constexpr int kRows = 300, kColumns = 61;
    static constexpr int kSteps = 10;
    static constexpr int kLongRunWaitSeconds = 1200;

    explicit frmTestQ1(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmTestQ1() override;
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmTestQ1* Instance();

    // One look at the receive buffer: when a whole record is there it is moved to
    // `record` with the buffer emptied; a buffer without one is cut to its latest
    // characters. True when a record was taken.
    static bool TakeMinoltaRecord(QString& buffer, QString& record);
    // The values of a record: characters 4-6 and 8-10 in thousandths, 12-15 whole.
    static MinoltaReading MinoltaRecordValues(const QString& record);
    // Grey level of step 1 (255) to 10 (10).
    static int GreyLevelOfStep(int step);
    // The moment as days since 30 December 1899, the time of day as the fraction.
    static double DateSerial(const QDateTime& moment);

    void Form_Load();
    void Form_Unload();
    void btnCommSetup_Click();
    void btn9600e72_Click();
    void btn9600_n81_Click();
    void btnF1_Click();
    void btnF0_Click();
    void btnSendP1ToMinolta_Click();
    void btnBeginTest_Click();
    void btn100quickMeas_Click();
    void btnHalt_Click();
    void btnMeas_5_at_ea_meas_Click();
    void btnWriteArray_Click();
    void tmrMinTestAccum_Timer();
    void tmrVideoStabalize_Timer();
    void tmrMinOneSec_Timer();

    void BeginMinTestRun(int kind);  // 0 long run, 1 quick run
    void ClearMinTestArray();
    void StartMinTestRows();
    void SetMinTestVideoStep();
    void ParseMinoltaRecord(const QString& record);
    void ChooseMinTestFileAndStore();
    void WriteMinTestFile(const QString& path);
    // The file's lines without their CR LF: the header, then rows 1 to 300.
    QStringList MinTestFileLines() const;

    SerialPort* MinTestComm;
    QTimer* tmrMinTestAccum;
    QTimer* tmrVideoStabalize;
    QTimer* tmrMinOneSec;
    std::array<QLineEdit*, 24> Text1{};  // elements 1 to 23

    QString strMinTestAccum;
    double douMinx = 0, douMiny = 0, douMinL = 0;
    std::vector<std::array<double, kColumns + 1>> douMinTestArray;  // rows 0 to 300
    int intMinTestRow = 1;
    qint16 intVideoStep = 1;
    qint16 intNoDataCount = 0;
    qint16 intWaitSeconds = 0;
    bool booLongRun = false;

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    // Opens port 5 with the settings, DTR and RTS on; false when it did not open.
    bool OpenMinTestPort(const QString& settings);
    void StartReceivingIfOpen(bool emptyBuffer);
    void PaintBackground(int level);
    void ShowReceiveBuffer();
    bool m_loaded = false;
};
