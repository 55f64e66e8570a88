// The gamma window on a real X display, its own Xvfb with a screen lower than the graph
// views ask for: first with no window manager, so that maximising is not honoured, then
// under openbox, which frames the window. Each after a real run of the simulated head
// reading the PC's own target.
#include "colour/modGammaCode.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "sim/SimDisplay.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"
#include "support/XvfbSession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {
// Lower than the 1.2 x 576 px the graph views ask for; wide and high enough for the
// normal window in openbox's frame.
const QSize kScreen(1280, 660);
} // namespace

class TestGammaWindowOnX : public QObject {
    Q_OBJECT
    XvfbSession& x;
    HeadOnComm1* head = nullptr;
    ScriptedMessageSink* sink = nullptr;
    SimDisplay display;
    std::unique_ptr<frmMeasGamma> win;
    std::unique_ptr<QObject> target;
    frmMeasGamma& w() { return *win; }

    void Open()
    {
        geGammaTestMode = 0;
        head->settings().values["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = "0";
        win = std::make_unique<frmMeasGamma>();
        w().Form_Load();
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
        target = display.coupleTarget(*w().picGammaTarget, head->sim());
    }
    void Run()
    {
        w().btnRunGammaRGBW->click();
        QElapsedTimer t;
        t.start();
        while (w().booGammaTestRunning && t.elapsed() < 60000)
            QTest::qWait(5);
        RunFor(100);
        QVERIFY2(!w().booGammaTestRunning && w().btnShowGammaAnd_xyGraph->isEnabled(),
                 qPrintable(sink->texts().join(" | ")));
    }
    QString Size(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

public:
    explicit TestGammaWindowOnX(XvfbSession& session) : x(session) {}

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
    }
    void cleanupTestCase()
    {
        target.reset();
        win.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        head->resetForColour(*sink);
        gD = kIdentityMatrix;
        gintCalFileNo = 1;   // a user file: the RGB% of a white-only run are its own
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
        glngTimeBetweenGammaSteps = 0;
        glngGammaThresholdVidCnt = 1;
        geNTSC_EBU_GamutCompare = 1;
        giMaxVideoLevel = 256;
        geVideoSource = 0;   // the PC's own target
        display = SimDisplay{};
    }
    void cleanup()
    {
        target.reset();
        if (win && win->isVisible())
            win->close();
        win.reset();
        MainForm().TurnOffMeasurementProcess();
        RunFor(20);
    }

    void graphViewsFitTheScreenWithoutAWindowManager()
    {
        QVERIFY(!x.windowManagerRunning());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(area.size(), kScreen);
        Open();
        Run();
        if (QTest::currentTestFailed())
            return;
        for (QPushButton* b : {w().btnShowGammaAnd_xyGraph, w().btnShowLogYandGamma, w().btnShowGammaAndDeltaY,
                               w().btnShowGammaAndDeltaYpercent}) {
            w().move(area.topLeft() + QPoint(0, 40));
            RunFor(100);
            b->click();
            RunFor(200);
            QVERIFY(w().eGammaView() >= 3);
            // Not maximised: the size asked for, on the screen.
            const QRect frame = w().frameGeometry();
            QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3").arg(frame.x()).arg(frame.y()).arg(Size(frame.size()))));
            // The page drawn at that size, its last line in the window.
            QCOMPARE(w().picGamma->geometry(), QRect(0, 0, w().width(), int(std::lround(0.95 * w().height()))));
            const GammaDrawnText* hint = nullptr;
            for (const GammaDrawnText& t : w().drawnTexts)
                if (t.text == "Click On Graph To Enlarge or Redraw Multiple Graphs")
                    hint = &t;
            QVERIFY(hint);
            const double bottom = hint->y / PictureImage::kUnitsPerPixel + w().picGamma->fontMetrics().height();
            QVERIFY2(bottom <= w().picGamma->height(), qPrintable(QString::number(bottom)));
            if (qEnvironmentVariableIsSet("GAMMA_WINDOW_GRABS"))
                w().grab().save(QStringLiteral("%1/gamma_x11_view%2.png").arg(qEnvironmentVariable("GAMMA_WINDOW_GRABS")).arg(w().eGammaView()));
            w().btnCloseGraph->click();
            RunFor(100);
        }
    }

    void framedWindowKeepsItsFirstSize()
    {
        // The size recorded at load and the size set after a run or a graph view mean the
        // same inside the frame: the first layout comes back, every control in it.
        QVERIFY2(x.StartWindowManager(), qPrintable(x.why()));
        Open();
        QTRY_VERIFY_WITH_TIMEOUT(!w().windowHandle()->frameMargins().isNull(), 10000);
        RunFor(300);
        const QSize first = w().size();
        Run();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY2_WITH_TIMEOUT(w().size() == first, qPrintable(Size(w().size()) + " after the run, first " + Size(first)), 5000);
        w().btnShowGammaAnd_xyGraph->click();
        RunFor(300);
        QCOMPARE(w().eGammaView(), 3L);
        w().btnCloseGraph->click();
        QTRY_VERIFY2_WITH_TIMEOUT(w().size() == first, qPrintable(Size(w().size()) + " after Close Graph, first " + Size(first)), 5000);
        RunFor(300);
        QCOMPARE(w().size(), first);
        for (QWidget* c : {static_cast<QWidget*>(w().btnClose), static_cast<QWidget*>(w().btnShowData),
                           static_cast<QWidget*>(w().frameGammaTarget)})
            QVERIFY2(c->geometry().bottom() < w().height(), qPrintable(c->objectName()));
    }
};

int main(int argc, char** argv)
{
    XvfbSession x(kScreen);
    if (!x.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(x.why()));
        return 1;
    }
    QApplication app(argc, argv);
    TestGammaWindowOnX t(x);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_gammawindowonx.moc"
