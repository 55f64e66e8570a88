#pragma once
// The stability and flicker test window: records the head's luminance for a set time at
// 8, 4 or 2 samples a second, draws it relative to the first reading, judges each test
// interval's variation and exports the run as a tab-delimited file. Modeless; one
// instance while it is open.
#include "platform/ModalWindow.h"
#include "ui_frmz_LongStability.h"

#include <QImage>
#include <QStringList>
#include <vector>

class QTimer;

inline bool gbooFrmz_LongStabilityIsOpen = false;
inline bool gbooLongStabilityTestRunning = false;
inline long glngStabilityStepMark = 0;   // the newest head request asked before the run began
// Readings counted in the run (see UpdateLongTimeDataView).
inline double gdouLongTimeDataCount = 0;

class frmz_LongStability : public UnloadOnCloseDialog, public Ui::frmz_LongStability {
    Q_OBJECT
public:
    explicit frmz_LongStability(QWidget* parent = nullptr);   // shown through Show
    ~frmz_LongStability() override;

    // Shows the window modeless; when it is open already it only comes to the front.
    static void Show();
    // The open window, or nullptr.
    static frmz_LongStability* Instance();

    // Prepares the displays for a new run without starting one.
    void InitializeLongTimeDataView();
    // Takes the main window's newest reading into the running test.
    static void UpdateLongTimeDataView();
    void TakeReading();

    void Form_Load();
    void Form_Unload();

    // Set-up.
    void ShowSetUpFrame();
    void btnCloseSetup_Click();
    void ReadSetUpEntries();
    // The typed value (the part before a "%") kept within [min, max]; a text the reader
    // refuses is said and the value kept is returned.
    double ClampSetUpValue(const QString& name, const QString& text, double min, double max, double kept);
    void comboSamplesPerSecond_Click();

    // Run control.
    void btnRunTest_Click();
    void btnRunDelayed_Click();
    void tmrDelayStart_Timer();
    void btnStopLongStabilityTest_Click() { StopLongStabilityTest(); }
    void RangeButton_Click(const QByteArray& cmd);
    void btnAutoRangeOff_Click();
    void btnAutoRangeOn_Click();
    void AdviseRangeLock();
    void StartLongStabilityTest();
    void StopLongStabilityTest();
    // The head link gave up: the run ends without asking the head for more, and says why; true
    // when one was under way.
    static bool RunEndedByTheLink(const QString& why);
    void mnuPrint_Click();
    void mnuAbout_Click();

    // Readings and export.
    // A sample formed, its group ending at the slot.
    void ProcessStabilitySample(long lastSlot);
    void StopTimeBetweenMeasTimer();
    void RestartTimeBetweenMeasTimer();
    void tmrTimeBetweenMeasurement_Timer();
    void btnExportToExcel_Click();
    QString ChooseIntensityDataFile();
    void WriteIntensityDataFile(const QString& path);
    // The export's lines, without their line ends.
    QStringList StabilityIntensityLines() const;

    // Graph and flicker test.
    void SetGraphScaleLabels();
    // Draws what the readings add since the last drawing, or the whole run again when
    // drawn readings or the settings changed.
    void RedrawStabilityGraph();
    // Clears the picture and draws the whole run from the first reading.
    void RedrawWholeStabilityGraph();
    void ShowFlickerCountVerdict();
    // Readings an interval spans: the interval in eighths of a second, whole, at least 1.
    long IntervalReadings() const;

    QTimer* tmrTimeBetweenMeasurement;
    QTimer* tmrDelayStart;

    // Settings ("Settings" section; saved only by "Save Set Up").
    double douTestSecondsLong = 80;
    int intStartDelaySec = 100;
    double douTestIntervalTime = 5;
    int intSamplesPerSecond = 8;
    int intGraphSensitivity = 3;
    double douAllowedFlickerHeightOverall = 10;
    double douAllowedFlickersPerTest = 0.1;
    double douAllowedFlickerHeightUCL = 5;
    double douAllowedFlickerHeightLCL = 5;

    bool booRangeLocked = false;
    int intDelayStartCnt = 0;

    // Run data; slot 0 is unused. Indexes are 32-bit and the arrays grow on demand, so
    // no accepted length or interval runs past them.
    std::vector<double> douLongTimeData;
    std::vector<double> douIntervalVariation;
    long intLongTimeDataIndex = 1;
    long lngTicksBetweenMeas = 0;
    long intMaxTicksBetweenMeas = 0;
    long intErrorByteCnt = 0;

    int intFlickerCount = 0;
    double douGreatestFlickerValue = 0;

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void ReadSettings();
    void SaveSettings1();
    void SetSlot(long k, double v);
    void ShowSamplesPerSecond();
    void ShowTestLength();
    // Once per run each: the two small-signal messages would otherwise come at every reading.
    bool m_toldTooSmallToProcess = false;
    bool m_toldTooSmallToCheck = false;
    double m_aveSum = 0;
    long m_aveCount = 0;
    long m_lastSampleSlot = 0;   // the last slot holding a formed sample

    // Where the last drawing stopped, so the next one draws only what is new.
    struct GraphState {
        bool valid = false;
        bool stopped = false;   // an interval too small to check ends every drawing there
        long drawn = 0;         // readings drawn
        long dirtyFrom = 0;     // lowest slot written since (0: none)
        double prevX = 0, prevY = 0, startX = 0;
        double sum = 0, max = 0, min = 1e8;
        QList<double> key;      // what the drawing depends on besides the readings
    } m_graph;
    QList<double> GraphKey();
    void DrawReadings(long from, long to);
    bool m_loaded = false;
};
