#pragma once
// Test Q2: how the head and the CA-100 follow a step in luminance. The window's background
// shows a set-up grey for five seconds, then the measurement grey, and at once 21 head
// readings are taken in a row, each stamped with the ticks since the switch and stored
// beside the CA-100's latest reading of the cycle (Test Q1's meter link hands its records
// over and shows them in this window's boxes).
// Eleven cycles make a test; the file gives differences against a baseline reading.
// Modal; one instance while open.
#include "platform/ModalWindow.h"
#include "ui_frmTestQ2.h"

#include <array>
#include <optional>

class QTimer;
struct MeterRecord;

inline bool gbooFrmTestQ2IsOpen = false;

class frmTestQ2 : public UnloadOnCloseDialog, public Ui::frmTestQ2 {
    Q_OBJECT
public:
    static constexpr int kCycles = 11, kReadings = 21, kFields = 10;
    static constexpr int kLastCycle = kCycles - 1;
    static constexpr int kSetupMs = 5000;
    static constexpr int kMostBadReplies = 3;

    explicit frmTestQ2(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmTestQ2() override;
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmTestQ2* Instance();
    // The head link gave up: the test ends and measuring is not restarted on that head; true
    // when one was under way.
    static bool RunEndedByTheLink(const QString& why);
    // The CA-100's link gave up or its reception ended: the test ends as its end does, the head
    // given back to measuring; true when one was under way.
    static bool RunEndedByTheMeter(const QString& why);

    // A head reply of the running cycle (the reply dispatcher's step 54).
    static void Q2testComeToHereAfterOlvan_xyYvaluesGot();
    // A record of the CA-100, shown in the boxes; a readable one that began to arrive after the
    // cycle began is the cycle's meter reading.
    void MeterRecordTaken(const MeterRecord& record);
    bool HasMeterReadingOfThisCycle() const { return m_meter.has_value(); }

    // Whole sixtieths of a second from one steady-clock reading to another, held to the
    // 16-bit count's range.
    static qint16 TicksBetween(qint64 fromMs, qint64 toMs);

    void Form_Load();
    void Form_Unload();
    void btnBeginTest_Click();
    void btnWriteArray_Click();
    void tmrWaitBeforeRun_Timer();
    void tmrMSecCntClock_Timer();

    void StartSetupPhase();
    void ShowSetupLevel();
    void ShowMeasLevelAndStartClock();
    void ChooseMinTest2FileAndStore();
    void WriteMinTest2File(const QString& path);

    QTimer* tmrMSecCntClock;
    QTimer* tmrWaitBeforeRun;

    double douSetupLevel = 0;
    qint16 intMeasLevel = 0;
    int intCycleNo = 0;
    qint16 intMeasNo = 0;
    qint16 intMSecCount = 0;
    using Reading = std::array<double, kFields>;
    std::array<std::array<Reading, kReadings>, kCycles> douCycleArray{};
    // A test is under way (from "Begin Test" to its end).
    bool booTestRunning = false;
    // A step-54 reading is awaited from the head.
    bool booReplyAwaited = false;
    int intBadReplyCount = 0;

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void TakeReading();
    // The cycle's 21 readings are in and the meter answered after them: the next cycle, or the end.
    void CycleKept();
    void SendReadingCmd();
    // Stops the clocks and gives the head back to continuous measuring when the test took it.
    void EndTest();
    void PaintBackground(int level);
    bool m_loaded = false;
    bool m_restoreMeasuring = false;
    qint64 m_switchMs = 0;   // steady clock at the switch to the measurement level
    std::optional<std::array<double, 3>> m_meter;   // the meter's latest reading of the cycle
    qint64 m_meterMark = 0;   // a record is of the cycle when it arrived from this mark on
    bool m_cycleAwaitsMeter = false;   // the cycle's readings are in; a later meter record keeps it
    // The levels of the last start, in percent: the boxes' first texts until then.
    double m_setupPercent = 20, m_measPercent = 80;
};
