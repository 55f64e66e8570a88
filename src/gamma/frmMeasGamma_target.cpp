// The gamma window's test target and video scroll bar, the colour buttons, the locks a
// run puts on them, and the graph buttons that switch between the views.
#include "gamma/frmMeasGamma.h"

#include "colour/modGammaCode.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modHeadReadings.h"
#include "patterns/modVidPatGenComm.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <cmath>
#include <memory>

namespace {
// The target colour of a level by colour index: white, red, green, blue; else black.
void ColourOfLevel(int colour, int level, int& red, int& green, int& blue)
{
    red = green = blue = 0;
    switch (colour) {
    case 0: red = green = blue = level; break;
    case 1: red = level; break;
    case 2: green = level; break;
    case 3: blue = level; break;
    default: break;
    }
}

void PaintTarget(QWidget* target, int red, int green, int blue)
{
    QPalette p = target->palette();
    p.setColor(QPalette::Window, QColor(red, green, blue));
    target->setPalette(p);
    target->update();
}

// Sets the bar's value; true when that changed it (its handler then ran).
bool SetScrollValue(QScrollBar* bar, int value)
{
    const int before = bar->value();
    bar->setValue(value);
    return bar->value() != before;
}
} // namespace

// ---- level range, target or notice ----

void frmMeasGamma::SetVideoScrollRange()
{
    LabelMaxVidCnt->setText(QString::number(giMaxVideoLevel - 1));
    scrollWhite->setMaximum(giMaxVideoLevel - 1);
    if (geNTSC_EBU_GamutCompare == 3) {
        LabelVideoIntensityScroll->setText("Video Intensity for REC 709: 16-234");
        scrollWhite->setMinimum(16);
        LabelScrollMin->setText("16");
        iMinVideoLevel = 16;
    } else {
        LabelVideoIntensityScroll->setText("Video Intensity");
        scrollWhite->setMinimum(0);
        LabelScrollMin->setText("0");
        iMinVideoLevel = 0;
    }
}

void frmMeasGamma::scrollWhite_Change()
{
    if (booGammaTestRunning)
        return;
    if (m_eGammaView == 7) {
        const long step = FindStepNearestVideoScroll();
        const int level = int(std::lround(gGammaVidCnt[step]));
        if (scrollWhite->value() != level) {
            scrollWhite->setValue(level);   // the handler runs again at the measured level
            return;
        }
        ShowCIE2Graph();
        textGammaY->setText(QLocale().toString(gYGammaVal[0][step]));
    }
    const int value = scrollWhite->value();
    txt_greyVal->setText(QString::number(value));
    QPalette p = textGammaY->palette();
    p.setColor(QPalette::Text, m_eGammaView == 7 ? QColor(Qt::black) : QApplication::palette().color(QPalette::Dark));
    textGammaY->setPalette(p);
    int red, green, blue;
    ColourOfLevel(iGammaTestColor, value, red, green, blue);
    if (geVideoSource != 0)
        SendVideoLevelToPatternGenerator(red, green, blue);
    else
        PaintTarget(picGammaTarget, red, green, blue);
}

long frmMeasGamma::FindStepNearestVideoScroll()
{
    long best = 100000, index = 0;
    const long last = std::clamp(glngNumberOfGammaSteps, 0L, long(kGammaStepSlots - 1));
    for (long i = 0; i <= last; ++i) {
        const long d = std::labs(std::lround(gGammaVidCnt[i]) - scrollWhite->value());
        if (d < best) {
            best = d;
            index = i;
        }
    }
    lngStepNearestVideoScroll = index;
    return index;
}

void frmMeasGamma::SetTestVideoLevel(int level)
{
    int red, green, blue;
    ColourOfLevel(iGammaTestColor, level, red, green, blue);
    lngStepMark = HeadStepMark();   // requests asked so far read the colour before this one
    if (geVideoSource == 0)
        PaintTarget(picGammaTarget, red, green, blue);
    else
        SendVideoLevelToPatternGenerator(red, green, blue);
}

void frmMeasGamma::SendVideoLevelToPatternGenerator(int red, int green, int blue)
{
    if (geVideoSource == 1) {
        const int answer = ShowText("Set the Manually Controlled Pattern Generator to \rR,G,B = ( "
                                        + QString::number(red) + ", " + QString::number(green) + ", "
                                        + QString::number(blue) + " )",
                                    vbOKCancel, "Manually Controlled Pattern Generator");
        if (answer != vbOK)
            StopGammaTest();
        return;
    }
    SetExternalPatGenColor(red, green, blue);
}

// ---- colour buttons ----

void frmMeasGamma::btnSetColor_Click(int index)
{
    if (index < 0 || index >= int(btnSetColor.size()))
        return;
    if (iLastColorButton == 3 && booGammaTestRunning) {
        if (geGammaRunAndGraph4ColorsOrWhiteAndRGBpct == 1) {
            const int top = scrollWhite->maximum();
            PaintTarget(picGammaTarget, top, top, top);
        }
        scrollWhite->setValue(scrollWhite->maximum());
    }
    iGammaTestColor = index;
    textGammaY->clear();
    for (int i = 0; i < int(btnSetColor.size()); ++i) {
        QFont font = btnSetColor[i]->font();
        font.setPointSize(i == index ? 12 : 10);
        font.setItalic(i == index);
        btnSetColor[i]->setFont(font);
    }
    btnSetColor[index]->setChecked(true);
    iLastColorButton = index;
    bool changed;
    if (index == 4) {
        iGammaTestColor = 0;
        changed = SetScrollValue(scrollWhite, scrollWhite->minimum());
    } else {
        changed = SetScrollValue(scrollWhite, scrollWhite->maximum());
    }
    if (!changed && !booGammaTestRunning)
        scrollWhite_Change();
}

namespace {
// Swallows the mouse and keyboard input of a colour button while the buttons are locked.
class LockedInput : public QObject {
public:
    LockedInput(QObject* parent, const bool& locked) : QObject(parent), m_locked(locked) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return m_locked;
        default:
            return false;
        }
    }

private:
    const bool& m_locked;
};
} // namespace

void frmMeasGamma::SetColorButtonsLocked(bool locked)
{
    // Locked buttons keep their look but take no input.
    m_colorButtonsLocked = locked;
    for (QRadioButton* b : btnSetColor) {
        if (!b->property("_lockFilter").toBool()) {
            b->installEventFilter(new LockedInput(b, m_colorButtonsLocked));
            b->setProperty("_lockFilter", true);
        }
    }
}

void frmMeasGamma::LockGraphAndColorButtons()
{
    for (QPushButton* b : {btnShowGammaAnd_xyGraph, btnShowLogYandGamma, btnShowGammaAndDeltaY,
                           btnShowGammaAndDeltaYpercent, btnShowNTSC_RGB_graph})
        b->setEnabled(false);
    Label20->hide();
    Label18->hide();
    textGammaVidCntThreshold->hide();
    SetColorButtonsLocked(true);
}

void frmMeasGamma::UnlockGraphAndColorButtons()
{
    if (geGammaTestMode == 0) {
        for (QPushButton* b : {btnShowGammaAnd_xyGraph, btnShowLogYandGamma, btnShowGammaAndDeltaY,
                               btnShowGammaAndDeltaYpercent})
            b->setEnabled(true);
        Label20->show();
        Label18->show();
        textGammaVidCntThreshold->show();
    }
    btnShowNTSC_RGB_graph->setEnabled(geGammaRunAndGraph4ColorsOrWhiteAndRGBpct == 1);
    UnlockColorButtons();
}

void frmMeasGamma::UnlockColorButtons() { SetColorButtonsLocked(false); }

void frmMeasGamma::ClearGammaYArrays()
{
    LockGraphAndColorButtons();
    ResetGammaYData();
}

// ---- views ----

bool frmMeasGamma::CheckGammaDataAcquired()
{
    bool acquired = geGammaTestMode != 1;
    // The colour measured last by test type: white, blue, red, green, blue.
    static constexpr int kLastColour[5] = {0, 3, 1, 2, 3};
    const long type = geGammaRunAndGraph4ColorsOrWhiteAndRGBpct;
    const int colour = type >= 0 && type <= 4 ? kLastColour[type] : 0;
    const long step = glngGammaStepsInData - 1;
    if (step < 0 || step >= kGammaStepSlots || gYGammaVal[colour][step] < 0)
        acquired = false;
    if (!acquired)
        ShowText("First, acquire the data.", vbOKOnly);
    return acquired;
}

bool frmMeasGamma::IsGammaDataReadyForGraphs()
{
    if (CheckGammaDataAcquired())
        return true;
    // Every graph button is released, the log-log one too, so none stays pressed.
    for (QPushButton* b : {btnShowGammaAnd_xyGraph, btnShowLogYandGamma, btnShowGammaAndDeltaY,
                           btnShowGammaAndDeltaYpercent, btnShowNTSC_RGB_graph})
        b->setChecked(false);
    return false;
}

namespace {
// What the four graph buttons share: the view, its page, the button free again.
void OpenGraphView(frmMeasGamma& w, long view, QPushButton* own)
{
    if (!w.IsGammaDataReadyForGraphs())
        return;
    w.picGamma->hide();
    w.picGamma->show();
    w.lngCIE2DrawnWidth = 0;
    w.KeepPlaceBeforeGraphs();   // before the page's size moves it
    w.SetGammaView(view);
    w.OpenGammaGraphPanel();
    if (own)
        own->setChecked(false);
}
} // namespace

void frmMeasGamma::ShowYandxyGraphs() { OpenGraphView(*this, 3, btnShowGammaAnd_xyGraph); }
void frmMeasGamma::ShowLogYandGammaGraphs() { OpenGraphView(*this, 4, btnShowLogYandGamma); }
void frmMeasGamma::ShowGammaAndDeltaYGraphs() { OpenGraphView(*this, 5, btnShowGammaAndDeltaY); }
void frmMeasGamma::ShowGammaAndDeltaYpercentGraphs() { OpenGraphView(*this, 6, btnShowGammaAndDeltaYpercent); }

void frmMeasGamma::ShowQuickGammaView()
{
    OpenGraphView(*this, 5, nullptr);
    if (m_eGammaView != 5)
        return;
    iEnlargedGraphPanel = 3;
    ShowTheGammaGraphs();
}

void frmMeasGamma::ShowGamutChartView()
{
    if (!IsGammaDataReadyForGraphs())
        return;
    labelY->setText("White Y");
    picGamma->show();
    picGamma->hide();
    btnCloseGraph->show();
    btnCloseGraph->raise();
    textUserGraphNotes->hide();
    textGammaVidCntThreshold->hide();
    btnShowNTSC_RGB_graph->setChecked(false);
    scrollWhite->setEnabled(geGammaTestMode != 2);
    lngCIE2DrawnWidth = 0;
    KeepPlaceBeforeGraphs();   // before the chart's height moves it
    m_eGammaView = 7;
    SetWindowWidth(geometryAtLoad.windowWidth);
    scrollWhite->setValue(giMaxVideoLevel - 1);
    txt_greyVal->setText(QString::number(giMaxVideoLevel - 1));
    ShowCIE2Graph();
    mnuCloseGraph->setVisible(true);
}

void frmMeasGamma::RedrawCurrentGraphView()
{
    switch (m_eGammaView) {
    case 3: ShowYandxyGraphs(); break;
    case 4: ShowLogYandGammaGraphs(); break;
    case 5: ShowGammaAndDeltaYGraphs(); break;
    case 6: ShowGammaAndDeltaYpercentGraphs(); break;
    case 7: ShowGamutChartView(); break;
    default: break;
    }
}

void frmMeasGamma::CloseGraphPanel()
{
    labelY->setText("Y");
    picCIE2->hide();
    ShowControlsCutByChart();
    picGamma->hide();
    btnCloseGraph->hide();
    textUserGraphNotes->show();
    // The gamut test never shows the threshold.
    textGammaVidCntThreshold->setVisible(geGammaTestMode != 2);
    m_eGammaView = 1;
    iEnlargedGraphPanel = 0;
    mnuCloseGraph->setVisible(false);
    textGammaY->clear();
    PlaceWhiteYBox();
}

void frmMeasGamma::btnCloseGraph_Click()
{
    if (iEnlargedGraphPanel != 0 && !(iEnlargedGraphPanel == 3 && gbooQuickGammaView)) {
        iEnlargedGraphPanel = 0;
        ShowTheGammaGraphs();
        return;
    }
    iEnlargedGraphPanel = 0;
    scrollWhite->setEnabled(true);
    const bool wasPage = windowState() & Qt::WindowMaximized;
    // The gamut chart is not maximised, but its height may have moved the window up.
    const bool wasChart = m_eGammaView == 7;
    CloseGraphPanel();
    RestoreNormalWindowSize();
    RestoreTargetPosition();
    if (!wasPage && !wasChart)
        return;
    setGeometry(QRect(m_clientBeforePage, size()));
    // A window manager answers the return from maximised later (much later on a busy machine)
    // and may put the window where it likes then: the place is given again until it has held
    // for half a second, for one second at least and three at most.
    auto* timer = new QTimer(this);
    timer->setInterval(50);
    auto ticks = std::make_shared<int>(0);
    auto held = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, ticks, held] {
        const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
        if (normal && isVisible() && geometry().topLeft() != m_clientBeforePage && m_eGammaView == 1) {
            setGeometry(QRect(m_clientBeforePage, size()));
            *held = 0;
        } else {
            ++*held;
        }
        if (++*ticks >= 60 || (*ticks >= 20 && *held >= 10) || !normal || m_eGammaView != 1) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
