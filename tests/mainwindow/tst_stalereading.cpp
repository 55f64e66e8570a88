// A head that stops answering (unplugged, or silent) leaves its last reading on screen:
// shown greyed, the flicker pictures faded, until the next reading comes in; the title
// stops naming the head until one answers again. Showing it again (another display mode, a
// hook-up that does not measure) keeps it greyed.
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "platform/ForeColor.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/HeadFaultTexts.h"
#include "support/TestSupport.h"

#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

enum class Redisplay { None, DisplayMode, HookUpFile0 };
Q_DECLARE_METATYPE(Redisplay)

namespace {
const QString kAttached = QStringLiteral("          The Attached Colorimeter is ");
const QString kNotAttached = QStringLiteral("          Colorimeter Not Attached Yet. ");
} // namespace

// The link's patience for an owed reply (four sends x 2 s) and the hook-up's own exchanges.
constexpr int kHookUpAfterLossMs = 15000;

class TestStaleReading : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    afrmMain& f() { return MainForm(); }
    QList<QWidget*> Texts() { return {f().txbVal1, f().txbVal2, f().txbVal3, f().TextDegK_or_x, f().txtPassNoPass}; }

    void ExpectStale()
    {
        QVERIFY(f().IsLastReadingStale());
        for (QWidget* w : Texts())
            QVERIFY2(ForeColor(w) == kSysScrollBar, qPrintable(w->objectName()));
    }

    // Start-up string and factory matrix, then Measure.
    void MeasureUntilShown()
    {
        gintCalFileNo = 0;
        gbooMainFormLoaded = true;
        f().txbVal3->clear();
        f().GetStartupStringAndColorMatrix();
        // A reply the lost head still owed is awaited first, as long as the link waits for one.
        QTRY_VERIFY_WITH_TIMEOUT(gbooStartupStringReceived && gbooMatrixLoaded && !gbooWaitingForClmtrReply,
                                 kHookUpAfterLossMs);
        f().RunMeasure();
        QTRY_VERIFY_WITH_TIMEOUT(!f().txbVal3->text().isEmpty(), kHookUpAfterLossMs);
        QVERIFY(gbooContinuousMeasure);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        f().TurnOffMeasurementProcess();
        delete head;
    }

    void lastReadingGreyedUntilTheNextOne_data()
    {
        QTest::addColumn<bool>("unplugged");  // else silent: no reply after the resends
        // What the user does while the reading is stale: a redisplay is no reading.
        QTest::addColumn<Redisplay>("redisplay");
        QTest::newRow("unplugged") << true << Redisplay::None;
        QTest::newRow("silent") << false << Redisplay::None;
        QTest::newRow("unplugged, another display mode") << true << Redisplay::DisplayMode;
        QTest::newRow("silent, hooked up again with file 0") << false << Redisplay::HookUpFile0;
    }
    void lastReadingGreyedUntilTheNextOne()
    {
        QFETCH(bool, unplugged);
        QFETCH(Redisplay, redisplay);
        ScriptedMessageSink sink;
        head->reset();
        head->sim().setXYZ(95.05, 100, 108.91);
        gdouMinY_ForShowing_xy = 0.2;
        MeasureUntilShown();
        QList<long> current;
        for (QWidget* w : Texts()) {
            QVERIFY2(ForeColor(w) != kSysScrollBar, qPrintable(w->objectName()));
            current << ForeColor(w);
        }
        QVERIFY(!f().IsLastReadingStale());
        const QString shownY = f().txbVal3->text();
        QVERIFY2(f().windowTitle().contains(kAttached + gstrStartupString.left(7) + " SN: "), qPrintable(f().windowTitle()));

        if (unplugged)
            head->sim().vanish();
        else
            head->sim().setSilent(true);
        // Unplugged under the reading's exchange, its port closed; silent, the link gave up on it.
        // The user takes the message as read; Cancel would ask for the details.
        sink.queue(vbOK);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 20000);
        QVERIFY2(sink.texts() == QStringList{unplugged ? kHeadPortClosed : kHeadSilent}, qPrintable(sink.texts().join(" | ")));
        // The values stay, greyed as below the low-light gate; the pictures fade.
        QCOMPARE(f().txbVal3->text(), shownY);
        QVERIFY(f().IsLastReadingStale());
        for (QWidget* w : Texts())
            QVERIFY2(ForeColor(w) == kSysScrollBar, qPrintable(w->objectName()));
        QVERIFY(f().picFFT->graphicsEffect());
        QVERIFY(f().picPeakList->graphicsEffect());
        // The title no longer names the lost head.
        QVERIFY2(f().windowTitle().endsWith(kNotAttached), qPrintable(f().windowTitle()));
        QVERIFY(!f().windowTitle().contains(kAttached));

        // The head answers again, looking at twice the light.
        if (!unplugged)
            head->sim().setSilent(false);
        head->sim().setXYZ(2 * 95.05, 200, 2 * 108.91);
        if (redisplay == Redisplay::DisplayMode) {
            f().opt_uvY->click();
            QCOMPARE(f().txbVal3->text(), shownY);
            ExpectStale();
            f().opt_xyY->click();
            QCOMPARE(f().txbVal3->text(), shownY);
            ExpectStale();
        } else if (redisplay == Redisplay::HookUpFile0) {
            // The port chosen again in the menu; file 0 does not start measuring: the lost
            // head's reading is all there is to show.
            gintCalFileNo = 0;
            f().mnuMainComm[1]->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(gbooStartupStringReceived && gbooMatrixLoaded && !gbooWaitingForClmtrReply,
                                     kHookUpAfterLossMs);
            QVERIFY(!gbooContinuousMeasure);
            ExpectStale();
        }
        if (unplugged)
            head->reset();   // plugged in again where it was
        head->sim().setXYZ(2 * 95.05, 200, 2 * 108.91);
        // The next reading is shown as current.
        MeasureUntilShown();
        QVERIFY(f().txbVal3->text() != shownY);
        QVERIFY(!f().IsLastReadingStale());
        for (int i = 0; i < Texts().size(); ++i)
            QVERIFY2(ForeColor(Texts()[i]) == current[i], qPrintable(Texts()[i]->objectName()));
        QVERIFY(!f().picFFT->graphicsEffect());
        QVERIFY(!f().picPeakList->graphicsEffect());
        QVERIFY2(f().windowTitle().contains(kAttached + gstrStartupString.left(7) + " SN: "), qPrintable(f().windowTitle()));
        f().TurnOffMeasurementProcess();
    }

    // A flicker frame that comes in is a new reading too: the faded pictures are current again.
    void newFlickerFrameEndsTheStaleState()
    {
        ScriptedMessageSink sink;
        head->resetForFlicker();
        f().ShowLastReadingAsStale();
        QVERIFY(f().picPeakList->graphicsEffect());
        f().btnFlicker->click();
        QTRY_VERIFY(!f().IsLastReadingStale());
        QVERIFY(!f().picFFT->graphicsEffect());
        QVERIFY(!f().picPeakList->graphicsEffect());
        f().TurnOffMeasurementProcess();
    }
};

QTEST_MAIN(TestStaleReading)
#include "tst_stalereading.moc"
