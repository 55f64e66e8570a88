#pragma once
// The window of the gamma, timed intensity and gamut tests: a test target (a patch this
// PC paints, or a notice naming the external generator), a video scroll bar with five
// colour buttons, the data log, graph and chart pictures, the setup frames and the menus.
// Modal; one instance while it is open.
#include "platform/ModalWindow.h"
#include "ui_frmMeasGamma.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class QPainter;
class QTimer;
class PictureSurface;

// A text the graph page, the chart or a printout put down, as tests read it back.
struct GammaDrawnText {
    QString text;
    double x = 0, y = 0;     // top-left corner, surface units
    double size = 0;         // points
    bool bold = false;
    long colour = 0;
    QString font;
    double width = 0, height = 0;   // the text's box, surface units
    int panel = 0;                  // the graph panel it belongs to; 0 for the page's own texts
};

// A graph panel's frame as drawn, surface units.
struct GammaDrawnPanel {
    int panel = 0;
    QRectF rect;
};

inline bool gbooFrmMeasGammaOpen = false;
// The test the window runs, set by the main window before it opens the window:
// 0 gamma, 1 intensity, 2 gamut.
inline long geGammaTestMode = 0;

// Window geometry recorded at load, twips.
struct GammaWindowGeometry {
    double windowHeight = 0, windowWidth = 0;
    double targetLeft = 0, targetTop = 0, targetHeight = 0, targetWidth = 0;
    double pictureHeight = 0, pictureWidth = 0, pictureLeft = 0, pictureTop = 0;
};

class frmMeasGamma : public UnloadOnCloseDialog, public Ui::frmMeasGamma {
    Q_OBJECT
public:
    explicit frmMeasGamma(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmMeasGamma() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmMeasGamma* Instance();

    // ---- called from other windows (each does nothing while the window is closed) ----
    // Caption of the window's video generator menu: the video source's status line.
    static void SetVidGenSetupCaption(const QString& status);
    // The window's own PC-drawn target shows when the video source is this PC's screen.
    static void MakeVideoTargetVisibleOrNot(bool visible);
    // The level range and target follow the video source, after the generator setup closed.
    static void InitializeScrollBarOnFrmGammaMeas();
    // The target (or generator) shows the scroll bar's level again, after the test panel closed.
    static void ResetVideoLevelsAfterClosingMeasPanel();

    // ---- loading and closing ----
    void Form_Load();
    void Form_Unload();
    void Form_Resize();

    // ---- target, scroll bar, colour buttons ----
    void SetVideoScrollRange();
    void scrollWhite_Change();
    long FindStepNearestVideoScroll();
    void btnSetColor_Click(int index);
    void SetTestVideoLevel(int level);
    void SendVideoLevelToPatternGenerator(int red, int green, int blue);
    void ShowLargeTestTarget();
    // A click or Escape on the large target: the window as it was before it.
    void LeaveLargeTestTarget();
    void ClearGammaYArrays();
    void LockGraphAndColorButtons();
    void UnlockGraphAndColorButtons();
    void UnlockColorButtons();

    // ---- views ----
    long eGammaView() const { return m_eGammaView; }
    // The window's inside width and height in twips, as its size rules see them.
    double WindowWidth() const;
    double WindowHeight() const;
    void SetGammaView(long view) { m_eGammaView = view; }
    void btnShowData_Click();
    bool IsGammaDataReadyForGraphs();
    bool CheckGammaDataAcquired();
    void ShowYandxyGraphs();
    void ShowLogYandGammaGraphs();
    void ShowGammaAndDeltaYGraphs();
    void ShowGammaAndDeltaYpercentGraphs();
    void ShowQuickGammaView();
    void ShowGamutChartView();
    void RedrawCurrentGraphView();
    void CloseGraphPanel();
    void RestoreNormalWindowSize();
    void RestoreTargetPosition();
    void btnCloseGraph_Click();

    // ---- the run ----
    // A head reply of step 4; nothing unless the window is loaded and a run is on.
    static void Run_GammaRecording();
    void btnRunGammaRGBW_Click();
    void StopGammaTest();
    // A device of the run gave up, or the head kept refusing: the run ends as Stop ends it, without
    // asking it for more, and the window says why. True when a run was under way.
    static bool RunEndedByTheLink(const QString& why);
    void EndGammaRunBecause(const QString& why);
    static inline const QString kGeneratorPortClosedReason = QStringLiteral("pattern generator port closed");
    // Stop is offered only while a run is on.
    void ShowRunOrStopOffered(bool running);
    void btnTestGamma_Click();
    void SnapshotGammaTestSettings();
    // False when the run cannot start (no matrix, the generator's port closed).
    bool PrepareGammaTest();
    void BeginGammaTestPass();
    void ApplyFirstVideoLevelOfPass();
    void WriteGammaListHeadingAndStart();
    void ProcessGammaReading();
    QString StringTogetherPrintData(int colour, long step);
    void FinishGammaTestPass();
    bool IsSingleColorTest() const;
    void DetermineVESA_gammaFactor_fromgYGammaVal_and_gGammaVidCnt_array();
    double TellMeTheGamutForTheCurrentNTSC_EBU_setting();
    // The end of a whole run: white at the top, measuring on, buttons free, "Test Completed."
    void EndGammaTestRun();
    // What ending a run by Stop and by a failure share: controls free, nothing more awaited.
    void EndGammaRunControls();

    // ---- the timed intensity test ----
    QTimer* tmrIntensityTestDelay = nullptr;   // 850 ms; runs only while a level's first reply waits
    void tmrIntensityTestDelay_Timer();
    void RequestIntensityReading();
    void ScheduleIntensityTestStep();
    void ProcessIntensityReading();
    QString IntensityLogLine(long row) const;
    // False, after its message, when the passes' rows would not fit the step table.
    bool IntensityRowsFitTheTable();
    void PrepareIntensityTest();
    void SaveIntensityTestSettings();
    void UpdateIntensityTestLength();
    // Seconds of a time text ("30 sec", "2 min", "1 hour"); wide, so 10 hours still convert.
    static double TimeTextToSeconds(const QString& text);
    static QString FormatSecondsAsDuration(double seconds);
    void ValidateIntensityStepsEntry();
    void ValidateIntensityTimeEntry();
    void ValidateIntensityRepeatsEntry();
    void ValidateIntensityBeginEntry();
    void ValidateIntensityEndEntry();
    int iIntensityVideoLevel = 0;    // level shown next
    int iIntensityRowLevel = 0;      // level of the row being averaged
    long lngIntensityRow = 0;        // row of the table being filled, across the passes
    long lngIntensityRepeatsLeft = 0;
    long lngIntensityDelayCount = 0; // delay ticks still to wait
    bool booIntensityStopped = false;

    // ---- graph page (target 0 picGamma, 1 the printer) ----
    void OpenGammaGraphPanel();
    // Where Close Graph puts the window back, taken as a graph view opens from the window's
    // own view (a graph view may have moved it to fit the screen).
    void KeepPlaceBeforeGraphs();
    void ShowTheGammaGraphs();   // on picGamma
    void ShowTheGammaGraphs(PictureSurface& surface, int target);
    void GammaGraphHeading(double D, PictureSurface& surface, int target);
    void DrawSelectedGammaGraphs(int panel, double D, double C, double B, double A, PictureSurface& surface,
                                 int target, bool drawFrame);
    bool ShouldDrawGraphPanel(int panel, int colour) const;
    bool IsDeltaYView() const { return m_eGammaView == 5 || m_eGammaView == 6; }
    bool IsColorInTest(int colour) const;
    void GraphAnotherGamma(int c, double D, double top, double C, double B, double A, PictureSurface& surface,
                           int target, bool drawFrame);
    double GetGammaGraphValue(int colour, long step) const;
    QString AppendGammaCorrectionHint(const QString& text, double gamma) const;
    void Graph_xy_uv(int c, double D, double top, double left, double A, double C, PictureSurface& surface,
                     int target);
    void Draw_xy_uv_LablesOnGraph(int c, double left, double width, double top, double height, double range,
                                  PictureSurface& surface, double centre1, double centre2, double upper,
                                  double lower, double xMax, double xMin, double yMax, double yMin);
    static bool IsLabelClearOfOthers(double y, double y1, double y2, double y3);
    // A click on the graph picture at (X, Y) in picture units.
    void picGamma_MouseDown(double X, double Y);

    // ---- gamut chart (target 2 picCIE2, 3 the printer) ----
    void ShowCIE2Graph();
    void DrawCIE2(PictureSurface& surface, long target);
    void DrawDotOn_picCIE2(PictureSurface& surface, double a, double b, int sizeCode, long colour,
                           const QString& label);

    // ---- printouts and files ----
    void PrintGammaDataLog();
    void PrintGammaGraph(long view);
    void SetPrinterFontName(const QString& name);
    void PrintStringToPrinterAtX(long x, const QString& text);
    void ShowPrintingDataFrame(const QString& text);
    void timerPrintingData_Timer();
    void btnSaveToText_Click();
    void ExportDataChosenToTabDelimitedFile(const QString& extension);
    void StoreTabDelimitedGamma(const QString& path);
    void StoreGammaDataToTabDelimitedFile(const QString& path);
    void btnRecallGammaFile_Click();
    void RecallGammaTabDelimitedFile();
    void ReadGammaDataFile(const QString& path);
    void btnSaveToExcel_Click();

    // Texts of the last page, chart or printout, in drawing order.
    QVector<GammaDrawnText> drawnTexts;
    // Frames of the graph page's panels, in drawing order.
    QVector<GammaDrawnPanel> drawnPanels;
    long lngCIE2PrintedWidth = 0;
    QTimer* timerPrintingData = nullptr;   // ends the printing notice

    // ---- menus ----
    void mnuGammaSetup_Click();
    void mnuTestPanel_Click();
    void mnuGammaHelp2_Click();
    void mnuVidGenSetup_Click();
    void mnuCloseGraph_Click();

    // ---- setup frames ----
    void ShowGammaSetupFrame();
    void SaveGammaTestSettings();
    void ShowIntensitySetupFrame();
    void UpdateGamutCompareReferenceAndCaption();
    void CmbNoGammaSteps_Click();
    void cmbTimeBetweenGammaSteps_Click();
    void textGammaSpec_Change();
    void txtGammaOK_min_Change();
    void txtGammaOK_max_Change();
    void textGammaThresholdVidCntSetup_Change();
    void btnShowGamutRefValues_Click();
    void btnNTSC_Compare_Click();

    // Option buttons of the setup frame: each sets one choice (the test type also the
    // gamut chart button, the standard also the reference and its caption).
    void btnAddedPause_Click(int index);
    void SetGammaTestType(long type);
    void SetGamutCompareStandard(long standard);

    // Option buttons chosen from code run their handlers, as a click does.
    void SelectTestTypeOption(long type);
    void SelectStandardOption(long standard);
    void SelectAddedPauseOption(int counts);
    void SelectBooleanOption(QRadioButton* on, QRadioButton* off, bool value, bool& setting);

    // Form fields.
    bool booGammaTestRunning = false;
    int iGammaTestColor = 0;                   // 0 white, 1 red, 2 green, 3 blue
    int iLastColorButton = 0;
    long geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = 1;
    bool gbooMakeGammaTargetLarge = false;
    int iAddedGammaTestStabilityPause = 0;
    int iEnlargedGraphPanel = 0;
    int iMinVideoLevel = 0;
    long lngStepNearestVideoScroll = 0;
    long lngCIE2DrawnWidth = 0;
    QString strUserGraphNotes;
    GammaWindowGeometry geometryAtLoad;
    long lngSavedGammaStepsInData = 0, lngSavedNumberOfGammaSteps = 0, lngSavedTestType = 0;

    // Run state.
    long lngGammaStepIndex = 0;
    long lngGammaLastStepIndex = 0;
    int iGammaVideoLevel = 0;
    float sinGammaVideoStep = 0;
    int iGammaReadingCount = 0;
    int iGammaReplyCount = 0;
    int iGammaReadingsToAverage = 4;
    double dblAvgX = 0, dblAvgY = 0, dblAvgZ = 0;
    // The newest request asked before the level on view was set and taken by the generator:
    // replies to it and to earlier requests are no reading of the level.
    long lngStepMark = 0;

    std::array<QRadioButton*, 5> btnSetColor{};
    std::array<QRadioButton*, 6> btnAddedPause{};

protected:
    void UnloadOnClose() override { Form_Unload(); }
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    void ConnectControls();
    void ConnectSetupControls();
    void ConnectIntensityControls();
    void ReadWindowSettings();
    void WriteUnloadSettings();
    void SetCaptionsByMode();
    // Setting the window's inside width and height (framed or not); the resize rules of the
    // view then run.
    void SetWindowWidth(double twips);
    void SetWindowHeight(double twips);
    double FrameWidthTwips() const;
    double FrameHeightTwips() const;
    // The screen's available area, and the inside width a window filling it has.
    QRect AvailableArea() const;
    double AvailableWidth() const;
    double AvailableHeight() const;
    // The window is moved so that its frame lies in the available area.
    void KeepInsideAvailableArea();
    // The data log beside the target; on a narrow screen in the target's column, or while a
    // run measures the target, over the left column's lower part.
    enum class LogPlace { Beside, OverTarget, OverColumn };
    LogPlace DataLogPlace() const;
    void PlaceDataLog();
    void PlaceDataLogOverColumn();
    // The widest inside the window may take: the screen's, or while a run measures the
    // target, what reaches the screen's right edge from where the window stands.
    double WidestWindowWidth() const;
    int m_logLeft = 0;
    int m_saveButtonDx = 0;   // the log's two buttons side by side, as designed
    LogPlace m_logPlace = LogPlace::Beside;
    QList<QRect> m_logBeside;   // the log and its buttons, while they stand over the column
    QList<QWidget*> m_hiddenForLog;
    void CloseDataLogOverTarget();
    void StackLogButtonsWhereNarrow();
    // The "White Y" label and box: beside Close Graph in the chart view, else where designed.
    void PlaceWhiteYBox();
    int m_whiteYBoxTop = 0, m_whiteYLabelDrop = 0;
    // Top of the gamut chart in its view: below the scroll bar and the "White Y" row.
    int ChartTop() const;
    // Controls whose edge the gamut chart would cut are hidden while it shows: no part of
    // one peeks past the chart. Shown again as the chart goes.
    void HideControlsCutByChart();
    void ShowControlsCutByChart();
    QList<QWidget*> m_hiddenUnderChart;
    // The graph page's height: its share of the window, or the whole where its foot would
    // cut a control.
    int GraphPageHeight() const;
    // The gamut chart view's inside height: the chart picture whole.
    double ChartViewHeight() const;
    void SetColorButtonsLocked(bool locked);
    void AddLine(const QString& line);
    void SendGammaReadingCmd(const char* cmd);
    // A typed gamma value in its range is kept; else the message, the old value stays.
    void ValidateGammaValue(QLineEdit* box, const QString& boxName, double low, double high, double& setting,
                            const QString& message);

    long m_eGammaView = 1;
    // Where the window was, and its view, before the large target filled the screen.
    QPoint m_placeBeforeLarge;
    long m_viewBeforeLarge = 1;
    // Where the window's client area was before a graph page maximised it: the frame round
    // a maximised window differs, so the client's place is what comes back.
    QPoint m_clientBeforePage;
    bool m_loaded = false;
    bool m_colorButtonsLocked = false;
    bool m_inResize = false;
    bool m_drawingGraphs = false;
    int m_drawingPanel = 0;   // the panel whose texts are being put down
    struct HeadingFit {
        double D = 0;          // the heading's size unit
        double rightTop = 0;   // top of the right column's lines
    };
    HeadingFit FitGammaGraphHeading(PictureSurface& s, double D, const QString& title, const QStringList& lines,
                                    const QStringList& right);
    void RecordPanel(double left, double top, double width, double height);
    // Puts a text at (x, y) on the surface and records it.
    void PrintAt(PictureSurface& s, double x, double y, const QString& text);
    // Puts a text at the print position (which moves to the next line) and records it.
    void PrintLine(PictureSurface& s, const QString& text);
    // Puts a text at (x, y) unless it would lie over a text already on the page; says
    // whether it did.
    bool PrintAtIfClear(PictureSurface& s, double x, double y, const QString& text);
    // Puts a text at (x, y), or lower where a text already on the page lies there: below
    // each text it would touch, down to no lower than the limit.
    void PrintAtClearBelow(PictureSurface& s, double x, double y, double limit, const QString& text);
    void SetupGraphOutput();
};

// Draws a line between two chart points (x, y or u', v') in a colour (R + 256 G + 65536 B)
// on the gamut chart's surface, its picture or the printer; nothing when a mapped
// coordinate lies beyond 100000.
void DrawLineOn_picCIE2(QPainter& surface, double x1, double y1, double x2, double y2, long colour);
