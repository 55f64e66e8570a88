#pragma once
// The window that shows the PC test patterns: it opens where the screen-choice window
// stands, maximised on that display, measures its picture and asks the control window to
// draw. For pattern 21 it carries a panel for the box's colour and size and the reading.
#include <QWidget>
#include <array>
#include <map>

#include "patterns/ModPatGenFastDraw.h"
#include "ui_FormPatGenPicture.h"

class QLineEdit;
class QTimer;

// The three windows of the PC patterns: each unloads once as it closes, whichever way it
// is closed, and Esc in any of them shows or closes the pattern window.
class PatGenWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Runs once for each load, as the window closes.
    virtual void UnloadOnClose() = 0;
    void MarkLoaded() { m_loaded = true; }
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_loaded = false;
};

class FormPatGenPicture : public PatGenWindow, public Ui::FormPatGenPicture {
    Q_OBJECT
public:
    explicit FormPatGenPicture(QWidget* parent = nullptr);   // shown through Show only
    ~FormPatGenPicture() override;
    // Loads and shows the window on the screen-choice window's display; an open one only
    // comes to the front.
    static void Show();
    static FormPatGenPicture* Instance();
    // Closes the window when it is open.
    static void Unload();
    // Esc in the pattern windows: shows the window when it is closed, closes it when open.
    static void Toggle();
    // The box colour and size panel of pattern 21.
    static void ShowFrame_SmBoxDataAndControls(bool visible);

    std::array<QLineEdit*, 4> TextColor{};      // W, R, G, B
    std::map<int, QLineEdit*> TextSize;         // by percentage: 95, 85, ... 25
    QTimer* TimerWaitThenInitializeFormWhenItFirstOpens;   // 50 ms
    long lngFormWidthTwips = 0;
    long lngFormHeightTwips = 0;

    void Form_Load();
    void Form_Unload();
    void TimerWaitThenInitializeFormWhenItFirstOpens_Timer();
    void TextColor_Click(int index);
    void TextSize_Click(int index);

private:
    // Pattern 21 again after a change of its colour or size, on cleared pictures.
    void RedrawTheBox();

protected:
    void UnloadOnClose() override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
