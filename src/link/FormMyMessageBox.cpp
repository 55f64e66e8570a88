#include "link/FormMyMessageBox.h"
#include "platform/CaughtReason.h"
#include "platform/MessageSink.h"
#include "platform/ScreenText.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {
int px(int twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }

// The GUI sink: the program's own modal window, whose nested event loop keeps timers running.
class WindowSink : public MessageSink {
public:
    int show(const QString&, int, const QString&) override
    {
        FormMyMessageBox box;
        box.Form_Load();
        return box.exec();
    }
};
} // namespace

int ShowText(const QString& text, int buttons, const QString& title)
{
    gstrMyMsgBoxText = text;
    gintMyMsgBoxButtons = buttons;
    gstrMyMsgBoxTitle = title;
    static WindowSink windowSink;
    MessageSink* sink = CurrentMessageSink() ? CurrentMessageSink() : &windowSink;
    const int answer = sink->show(text, buttons, title);
    gintMyMsgBoxAnswer = answer;
    return answer;
}

std::function<void()> TrapFailures(const QString& report, std::function<void()> handler)
{
    return [report, handler = std::move(handler)] {
        try {
            handler();
        } catch (...) {
            ShowText(WithCaughtReason(report), vbOKOnly);
        }
    };
}

std::function<void()> Trapped(const QString& name, std::function<void()> handler)
{
    return TrapFailures("error in sub " + name, std::move(handler));
}

FormMyMessageBox::FormMyMessageBox(QWidget* parent) : QDialog(parent)
{
    UseScreenLineBreaks();
    setupUi(this);
    setFixedSize(size());
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    connect(btnYes, &QPushButton::clicked, this, [this] { btnYes_Click(); });
    connect(btnNo, &QPushButton::clicked, this, [this] { btnNo_Click(); });
}

void FormMyMessageBox::Form_Load()
{
    auto place = [](QPushButton* b, int leftTwips) {
        b->move(px(leftTwips), b->y());
        b->show();
    };
    m_buttons = gintMyMsgBoxButtons;
    switch (m_buttons) {
    case vbOKOnly:
        place(btnOK, kLeftCancel);
        break;
    case vbOKCancel:
        place(btnOK, kLeftYes);
        place(btnCancel, kLeftXX);
        break;
    case vbYesNoCancel:
        place(btnYes, kLeftOK);
        place(btnNo, kLeftCancel);
        place(btnCancel, kLeftNo);
        break;
    case vbYesNo:
        place(btnYes, kLeftCancel);
        // No keeps its own place: a button's width left of XX would cover most of Yes.
        place(btnNo, kLeftNo);
        break;
    default:
        break;  // any other code shows no button
    }
    // Enter answers with the first button of the set, as the window opens with it in focus.
    for (QPushButton* b : {btnOK, btnYes}) {
        if (!b->isHidden()) {
            b->setDefault(true);
            b->setFocus();
            break;
        }
    }
    setWindowTitle(OneLineText(gstrMyMsgBoxTitle.isEmpty() ? gstrMyMsgBoxText : gstrMyMsgBoxTitle));
    Label1->setText(ScreenText(gstrMyMsgBoxText));
    // Over the window it belongs to, on that window's screen; without one, upper left.
    const QRect area = AvailableAreaOf(*this);
    if (area.isEmpty())
        return;
    FitToText(area);
    if (const QWidget* owner = WindowInUse(this))
        CentreOver(*this, *owner);
    else
        move(PlaceOnWorkArea(area, size()));
}

void FormMyMessageBox::FitToText(const QRect& workArea)
{
    // Measured against the design's label; the window only ever grows from it.
    const int designHeight = px(kDesignHeightTwips);
    const int designLabelHeight = px(kDesignLabelHeightTwips);
    const int designButtonsTop = px(kDesignButtonsTopTwips);
    const int labelWidth = scrollLabel1->width();
    const int needed = Label1->heightForWidth(labelWidth);
    // The title bar stands above the client area on the work area too.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int roomLeft = qMax(0, workArea.height() - titleBar - designHeight);
    const int extra = qBound(0, needed - designLabelHeight, roomLeft);
    setFixedSize(width(), designHeight + extra);
    scrollLabel1->resize(labelWidth, designLabelHeight + extra);
    for (QPushButton* b : {btnOK, btnYes, btnCancel, btnXX, btnNo})
        b->move(b->x(), designButtonsTop + extra);
    // Beyond the work area the text scrolls; it starts at its first line.
    scrollLabel1->verticalScrollBar()->setValue(0);
}

// Only while no window of the program shows; otherwise the box is centred over the window in use.
QPoint FormMyMessageBox::PlaceOnWorkArea(const QRect& workArea, const QSize& size)
{
    // In twips, as the design measures: an eighth of the free width, a twelfth of the height.
    const double wTw = double(workArea.width()) * kTwipsPerPixel;
    const double hTw = double(workArea.height()) * kTwipsPerPixel;
    const double left = std::round((wTw - 1 - double(size.width()) * kTwipsPerPixel) / 8);
    const double top = std::round((hTw - 1 - double(size.height()) * kTwipsPerPixel) / 12);
    return {workArea.left() + px(int(left)), workArea.top() + px(int(top))};
}

void FormMyMessageBox::answer(int code)
{
    m_answered = true;
    gintMyMsgBoxAnswer = code;
    done(code);
}

void FormMyMessageBox::btnOK_Click() { answer(vbOK); }
void FormMyMessageBox::btnCancel_Click() { answer(vbCancel); }
void FormMyMessageBox::btnYes_Click() { answer(vbYes); }
void FormMyMessageBox::btnNo_Click() { answer(vbNo); }

void FormMyMessageBox::closeEvent(QCloseEvent* e)
{
    if (!m_answered)
        answer(DefaultAnswerForButtons(m_buttons));
    QDialog::closeEvent(e);
}

void FormMyMessageBox::reject()
{
    // Escape or the close box: Cancel where the set has it, No or OK otherwise.
    if (!m_answered)
        answer(DefaultAnswerForButtons(m_buttons));
}

namespace {
WindowRequestWatcher& Watcher()
{
    static WindowRequestWatcher watcher;
    return watcher;
}
} // namespace

void SetWindowRequestWatcher(WindowRequestWatcher watcher) { Watcher() = std::move(watcher); }

void ShowWindowNotAvailable(const QString& caption, WindowStyle style)
{
    if (Watcher())
        Watcher()(caption, style);
    ShowText("The window \"" + caption + "\" is not available in this version.", vbOKOnly);
}
