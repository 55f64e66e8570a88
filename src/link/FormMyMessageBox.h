#pragma once
// The program's own modal message window and the message routine every window uses.
#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "ui_FormMyMessageBox.h"


// One call's data into the window and its answer back.
inline QString gstrMyMsgBoxText;
inline int gintMyMsgBoxButtons = 0;
inline int gintMyMsgBoxAnswer = 0;
// The window's title for the call; empty: the text itself, as the window always had.
inline QString gstrMyMsgBoxTitle;

// Button-set codes and answer codes, as the standard message box numbers them.
enum MsgButtons { vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4 };
enum MsgAnswer { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

// Shows the text with a button set and returns the answer code. Timers keep running
// while the box is up, so a reply handler may stack a second box on top. A title, when
// given, is the window's title; without one the window is titled with the text.
int ShowText(const QString& text, int buttons = vbOKOnly, const QString& title = {});
// A handler that no failure of the given one escapes from into the event loop: a failure
// shows the report instead.
std::function<void()> TrapFailures(const QString& report, std::function<void()> handler);
// The same, with the usual report "error in sub <name>".
std::function<void()> Trapped(const QString& name, std::function<void()> handler);
// How a command shows its window: the caller waits until it closes, or goes on at once.
enum class WindowStyle { Modal, Modeless };
// What a command says while the window it opens is not part of this version.
void ShowWindowNotAvailable(const QString& caption, WindowStyle style = WindowStyle::Modal);
// Tests watch which missing window a command asked for, and in which style.
using WindowRequestWatcher = std::function<void(const QString& caption, WindowStyle style)>;
void SetWindowRequestWatcher(WindowRequestWatcher watcher);

class FormMyMessageBox : public QDialog, public Ui::FormMyMessageBox {
    Q_OBJECT
public:
    // Left edges in twips where Form_Load puts the buttons (the form holds the rest).
    static constexpr int kLeftOK = 960, kLeftYes = 1680, kLeftCancel = 2280, kLeftXX = 3000, kLeftNo = 3600;
    // The designed heights in twips, from which the window grows with a longer text.
    static constexpr int kDesignHeightTwips = 3135, kDesignLabelHeightTwips = 1815, kDesignButtonsTopTwips = 2400;

    explicit FormMyMessageBox(QWidget* parent = nullptr);

    void Form_Load();
    void btnOK_Click();
    void btnCancel_Click();
    void btnYes_Click();
    void btnNo_Click();

    // Where a window of the size goes on the work area: upper left, not centred.
    static QPoint PlaceOnWorkArea(const QRect& workArea, const QSize& size);
    // Grows the window downwards until its text fits, at most to the work area's height;
    // a longer text scrolls. The buttons move down with it.
    void FitToText(const QRect& workArea);

    // Left edge of a button in twips, as laid out by Form_Load.
    static int TwipsOf(int pixels) { return pixels * 15; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool m_answered = false;
    int m_buttons = 0;
    void answer(int code);
};
