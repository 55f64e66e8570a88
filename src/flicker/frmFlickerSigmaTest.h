#pragma once
// The flicker sigma test: the noise of the main head's raw flicker samples. While the
// stream runs, the last 1024 samples are kept in a boxcar and once a second (every eighth
// frame) their spread is shown; the last eleven results stay on view, newest on top.
#include "platform/ModalWindow.h"
#include "ui_frmFlickerSigmaTest.h"

#include <array>

class QLineEdit;

// Set while the window is open: every accepted frame feeds it, and the correction check
// before a flicker run lets the run start unchecked.
inline bool gbooFlickerSigmaTestOpen = false;

// Hands the main head's newest frame to the open window; nothing while none is open.
void AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma();

class frmFlickerSigmaTest : public UnloadOnCloseDialog, public Ui::frmFlickerSigmaTest {
    Q_OBJECT
public:
    static constexpr int kBoxcarSize = 1024;
    static constexpr int kResults = 11;

    explicit frmFlickerSigmaTest(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmFlickerSigmaTest() override;
    // Opens the window modally and returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmFlickerSigmaTest* Instance();

    std::array<QLineEdit*, kResults> TextSigma{};   // results, newest at 0

    void Form_Load();
    void Form_Unload();
    void btn1000SigmaSamples_Click();
    void btnHalt_Click();
    // Moves the boxcar up by one frame, takes the 32 oldest samples of the main head's
    // window and, at every eighth frame, shows a result once the boxcar is full.
    void AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma();

    // The shown spread of boxcar entries 1..1024: the root of their summed squared
    // deviations from the mean, divided by 1023.
    static double BoxcarSigma(const std::array<double, kBoxcarSize + 1>& boxcar);

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    std::array<double, kBoxcarSize + 1> m_boxcar{};   // 1..1024; 0 unused
    int m_frameCount = 0;                             // frames since the last result
};
