#pragma once
// The control window of the test patterns the PC draws on a second display: 22 pattern
// buttons, the guns, the 0-255 or 16-235 levels, the box size of pattern 21 and a preview.
// It opens the screen-choice window at once and the pattern window on first use.
#include <QWidget>
#include <array>

#include "patterns/FormPatGenPicture.h"
#include "patterns/ModPatGenFastDraw.h"
#include "ui_FormPatGenControl.h"

class QLabel;
class QTimer;

inline bool gbooFormPatGenControlIsOpen = false;
inline bool gbooFormPatGenPictureIsOpen = false;   // the full PC pattern window

class FormPatGenControl : public PatGenWindow, public Ui::FormPatGenControl {
    Q_OBJECT
public:
    explicit FormPatGenControl(QWidget* parent = nullptr);   // shown through Show only
    ~FormPatGenControl() override;
    // Shows the window modeless, loading it on first use; when it is open it comes to the front.
    static void Show();
    // The loaded window, or nullptr.
    static FormPatGenControl* Instance();

    // Copies the main window's reading into the pattern that carries a read-out.
    static void CheckIf_xyY_needsToBePrintedOntoPatGenPicture();
    // What the drawing asks of the window: the slider's value, pattern 20's blinking.
    static void SetSlider1Value(long value);
    static void EnableTimerPatternGenFlop();

    std::array<QLabel*, 22> btnPicture{};
    std::array<QLabel*, 3> btnGun{};
    QTimer* TimerPauseThenRedraw;   // 50 ms
    QTimer* TimerPatternGenFlop;    // 750 ms
    long lngCurrentPatternNumber = 0;

    void Form_Load();
    void Form_Unload();
    // Both pictures show the current pattern 50 ms from now.
    void RedrawThePatterns_AfterVideoChange_OrAfterWaitWhenBigWindowOpens();
    void MaybeCreateBigPictureThenDrawBoth(long pattern);
    // Both pictures (the big one once measured) to the black of the level mode, so a pattern
    // that does not fill them stands on that black and nothing of the last one stays.
    void ClearBothPicturesToBlackLevel();

    void btnPicture_Click(int index);
    void btnGun_Click(int index);
    void btnVidLevels255_Click();
    void btnVidLevels235_Click();
    void btnCloseSetup_Click();
    void mnuSetup_Click();
    void btnShowLocator_Click();
    void PictureMini_Click();
    void TextSmBoxSize_Change();
    void TimerPauseThenRedraw_Timer();
    void TimerPatternGenFlop_Timer();

protected:
    void UnloadOnClose() override;

private:
    void ShowLocatorIfNotOpen();
    void SetVideoLevelsAndCaption();
    // After a change of level mode: both pictures cleared to the new black, then redrawn.
    void RedrawOnTheNewBlack();
    void GoAheadWithTheFlopBoxes();
};
