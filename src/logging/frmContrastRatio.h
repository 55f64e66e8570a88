#pragma once
// The contrast ratio test window: full-field white and black, each the trimmed mean of
// eleven readings in a row, their ratio and its OK/NoPass verdict against a kept limit.
// The target is painted on the window itself, or set on an external pattern generator.
// Modal; one instance while it is open.
#include "platform/ModalWindow.h"
#include "ui_frmContrastRatio.h"

#include <array>

inline bool gbooFrmContrastRatioIsOpen = false;

class frmContrastRatio : public UnloadOnCloseDialog, public Ui::frmContrastRatio {
    Q_OBJECT
public:
    static constexpr int kReadingsPerPhase = 11;

    explicit frmContrastRatio(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmContrastRatio() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmContrastRatio* Instance();
    // A device of the phase gave up: it ends, its buttons free, and says why; true when one ran.
    static bool RunEndedByTheLink(const QString& why);

    // A head reply of the running phase (the reply dispatcher's step 3).
    static void ContrastRatioDataProcess();
    // Caption of the video-control menu: the video source's status line.
    static void SetVidGenSetupCaption(const QString& status);
    // The window's own target shows when the video source is this PC's screen.
    static void MakeVideoTargetVisibleOrNot(bool visible);

    // The mean of readings 4 to 10 without their largest and smallest.
    static double TrimmedMean(const std::array<double, kReadingsPerPhase>& readings);

    void Form_Load();
    void Form_Unload();
    void btnRunContrastRatioTest_Click();
    void btnReRunWhite_Click();
    void btnReRunBlack_Click();
    void btnClear_Click();
    void mnuSetupContrastRatioTest_Click();
    // The typed limit, clamped to 1...1,000,000, taken and written back as the box is left.
    void txtContrastRatioOK_LostFocus();
    void mnuVidGenSetup_Click();
    void mnuPrint_Click();

    bool IsHeadAndVideoHookupReady();
    void ClearContrastRatioReadings(long mode);
    void SetContrastRatioTargetLevel(long level);
    void BeginBlackIntensityReadings();
    void ShowContrastRatioResult();
    void TakeReading();

    std::array<double, kReadingsPerPhase> douIntensityReadings{};
    int intIntensityReadingCount = 0;
    long lngContrastTestMode = 2;
    bool booWhiteIntensityDone = false, booBlackIntensityDone = false;
    double douWhiteIntensity = 0, douBlackIntensity = 0;
    double douContrastRatioOK_limit = 200;
    // A chain of readings is under way; replies outside one are not ours.
    bool booPhaseRunning = false;
    int intBadReplyCount = 0;
    long lngStepMark = 0;   // the newest request asked before the level was on view

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    // Starts a phase: clears, sets the target, sends the first reading.
    void StartPhase(long mode, long level);
    void SendReadingCmd();
    void SetPhaseRunning(bool running);
    bool m_loaded = false;
};
