#pragma once
// Test Q1: the head beside a CA-100 colour analyser at ten grey levels. Both look at this
// window's own background; a row of the ten levels is recorded back to back (quick run)
// or every 20 minutes (long run) and written on request to a tab-delimited file. The
// CA-100 streams its readings to this window's own port. Modal; one instance while open.
#include "platform/ModalWindow.h"
#include "ui_frmTestQ1.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

class QTimer;
class SerialPort;

inline bool gbooFrmTestQ1IsOpen = false;

// x, y and Y as one CA-100 record gives them.
struct MinoltaReading {
    double x = 0, y = 0, L = 0;
};

// A record as the meter link took it from the stream.
struct MeterRecord {
    MinoltaReading values;
    // Every field a number: a reading. Any other record is shown, never kept by a run.
    bool readable = false;
    // The receive pass that brought its first character (see MeterMark).
    qint64 arrival = 0;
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
    // The CA-100 streams a record about every 200 ms; the search takes every other one. Fifteen
    // frames without a readable record (some seven missed in a row): the meter stopped.
    static constexpr int kMeterFrameMs = 200;
    static constexpr int kMeterSilentMs = 15 * kMeterFrameMs;

    explicit frmTestQ1(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmTestQ1() override;
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmTestQ1* Instance();

    // One look at the receive buffer: when a whole record is there it is moved to
    // `record` with the buffer emptied; a buffer without one is cut to its latest
    // characters. True when a record was taken; `at` gets its place in the buffer.
    static bool TakeMinoltaRecord(QString& buffer, QString& record, qsizetype* at = nullptr);
    // The values of a record: characters 4-6 and 8-10 in thousandths, 12-15 whole.
    static MinoltaReading MinoltaRecordValues(const QString& record);
    // Grey level of step 1 (255) to 10 (10).
    static int GreyLevelOfStep(int step);
    // The moment as days since 30 December 1899, the time of day as the fraction.
    static double DateSerial(const QDateTime& moment);
    // True when the record's three fields are numbers (digits, at most one point).
    static bool IsReadableMinoltaRecord(const QString& record);

    // ---- the meter link: the CA-100 on this window's port, for the runs that read it ----
    // Why the CA-100 cannot serve a run now ("port not open", "port gone", "reception halted",
    // a give-up's reason); empty when it streams or its port was just opened.
    static QString MeterNotThereReason();
    // Takes in what the port holds now and returns the mark of the next receive pass: a record
    // whose arrival is at or after the mark began to arrive after this call.
    static qint64 MeterMark();
    // The link gives up on the meter: the runs on it end, and when one was under way one
    // message names the meter and why.
    static void GiveUpOnMeter(const QString& why);
    static QString MeterStoppedText(const QString& why);
    static QString MeterNotThereText(const QString& why);
    // The head's or the meter's link gave up: a run under way ends, quietly; true when one was.
    static bool RunEndedByTheLink(const QString& why);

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
    // A run is under way: stepping through its levels or waiting between rows.
    bool booRunning = false;
    // The latest readable CA-100 record that began to arrive after the step began.
    std::optional<MinoltaReading> stepMeter;
    QTimer* tmrMeterWatch;

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    // Opens port 5 with the settings, DTR and RTS on; false when it did not open.
    bool OpenMinTestPort(const QString& settings);
    void StartReceivingIfOpen(bool emptyBuffer);
    void PaintBackground(int level);
    void ShowReceiveBuffer();
    // Ends the run as its end would, without a word.
    void EndMinTestRun();
    // frmTestQ1_meter.cpp
    void ConnectMeterLink();
    void MeterReceptionStarted();
    void MeterReceptionEnded(const QString& why);
    void MeterRecordTaken(const MeterRecord& record);
    void tmrMeterWatch_Timer();
    // The stamps follow the buffer when something else changed it.
    void AlignArrivalStamps();
    bool m_loaded = false;
    // Per character of strMinTestAccum: the receive pass that brought it.
    QList<qint64> m_arrival;
    qint64 m_receivePass = 0;
    qint64 m_recordArrival = 0;
    qint64 m_stepMark = std::numeric_limits<qint64>::max();
    // The head's newest request when the level was painted: only readings of later ones are of it.
    long m_headStepMark = 0;
    // Since the last readable record: characters received, records that were no reading.
    qsizetype m_charsSinceReading = 0;
    int m_unreadableSinceReading = 0;
    // Why the link gave up on the meter; empty while it streams.
    QString m_meterGaveUp;
};
