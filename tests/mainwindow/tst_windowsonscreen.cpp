// Windows on a laptop screen and a desk screen side by side: the main window started with
// a size stored on a larger screen, every window the menus open (and the windows those
// open), and message windows; each lies inside the available area of the screen it opens
// on, scrolling what no longer fits, every shown control of it within reach.
#include "calfiles/frmCalFileRecall.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlacement.h"
#include "support/OffscreenScreens.h"
#include "support/TestSupport.h"
#include "support/WindowOpeners.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QtTest>
#include <functional>

namespace {

// The laptop screen is the primary one; the desk screen stands to its right.
const QRect kLaptop(0, 0, 1366, 768);
const QRect kDesk(1366, 0, 1920, 1080);

afrmMain& f() { return MainForm(); }

} // namespace

class TestWindowsOnScreen : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    QScreen* ScreenAt(const QRect& r) { return QGuiApplication::screenAt(r.center()); }

    // Puts the main window, shown and active, on the screen.
    void WorkOn(const QRect& screen)
    {
        f().move(screen.topLeft() + QPoint(10, 10));
        if (!f().isVisible())
            f().show();
        f().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f()));
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(ScreenAt(kLaptop)->availableGeometry(), kLaptop);
        QCOMPARE(ScreenAt(kDesk)->availableGeometry(), kDesk);
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        f().hide();
        delete head;
    }

    // A size factor stored on a 1920 x 1074 work area, started on the laptop: the factor is
    // held to the work area and the whole window lies on it.
    void mainWindowStartsInsideTheWorkArea()
    {
        ScriptedMessageSink sink;
        // The factor that fills 1920 x 1074 pixels: (28800 - 90) / 11415 wide, (16110 - 680) / 6135 high.
        const double stored = std::min((1920.0 * 15 - 90) / 11415, (1074.0 * 15 - 680) / 6135);
        head->settings().values["Settings/gsinSizeFactor"] = QString::number(stored);
        f().move(400, 200);
        f().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f()));
        QTRY_VERIFY_WITH_TIMEOUT(!f().tmrStartupPause->isActive(), 5000);
        // The laptop's own filling factor, by the same rule: the lesser of the two.
        const double fits = std::min((1366.0 * 15 - 90) / 11415, (768.0 * 15 - 680) / 6135);
        QVERIFY2(gsinSizeFactor <= fits + 1e-6, qPrintable(QString::number(gsinSizeFactor)));
        QVERIFY2(kLaptop.contains(f().frameGeometry()), qPrintable(Describe(&f())));
    }

    // Every window opens inside the screen the user works on, whichever screen that is.
    void everyWindowOpensOnTheScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::newRow("1366 x 768") << kLaptop;
        QTest::newRow("1920 x 1080") << kDesk;
    }
    void everyWindowOpensOnTheScreen()
    {
        QFETCH(QRect, screen);
        WorkOn(screen);
        const QString grabs = qEnvironmentVariable("QCOLORIMETER_GRAB_DIR");
        QStringList opened, outside;
        for (const Opener& o : Openers()) {
            auto check = [&](QWidget* w) {
                opened << w->objectName();
                // Inside the screen it opened on: where the user works, or the primary
                // screen for the windows that open there whatever the user works on.
                const QScreen* on = QGuiApplication::screenAt(w->frameGeometry().center());
                if (!on || !on->availableGeometry().contains(w->frameGeometry()))
                    outside << Describe(w);
                for (const QString& control : ControlsOutOfReach(*w, o.untilGrown)) {
                    qDebug() << w->objectName() << "out of reach:" << control;
                    outside << w->objectName() + ": " + control;
                }
                qDebug() << Describe(w) << (ContentScrollArea(*w) ? "scrolls" : "");
                if (!grabs.isEmpty())
                    w->grab().save(QDir(grabs).filePath(QStringLiteral("%1-%2x%3.png").arg(w->objectName())
                                                            .arg(screen.width()).arg(screen.height())));
            };
            OpenCheckAndClose(o, check);
            QVERIFY2(opened.contains(o.window), o.window);
            WorkOn(screen);
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join("; ")));
    }

    // A window that grows itself past the screen while open is held to it, its close
    // button still in view: the cal file window grown.
    void aWindowThatGrowsStaysOnTheScreen()
    {
        WorkOn(kLaptop);
        ScriptedMessageSink sink;
        QRect frame;
        bool closeInView = false;
        OnNextModal([&](QWidget* w) {
            w->setFixedSize(1286, 719 + 200);
            RunFor(20);
            frame = w->frameGeometry();
            auto* close = w->findChild<QWidget*>("btnClose2");
            closeInView = close && w->rect().contains(QRect(close->mapTo(w, QPoint()), close->size()));
            w->close();
        });
        frmCalFileRecall::ShowModal();
        QVERIFY2(kLaptop.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                          .arg(frame.width()).arg(frame.height())));
        QVERIFY(closeInView);
    }

    // A message window opens centred over the window it belongs to, on that window's screen.
    void messageWindowIsCentredOnItsWindow_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("mainAt");
        QTest::newRow("laptop") << kLaptop << QPoint(300, 100);
        QTest::newRow("desk") << kDesk << QPoint(1366 + 400, 300);
    }
    void messageWindowIsCentredOnItsWindow()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, mainAt);
        WorkOn(screen);
        f().move(mainAt);
        RunFor(20);
        gintMyMsgBoxButtons = vbOKOnly;
        gstrMyMsgBoxText = "A message";
        gstrMyMsgBoxTitle.clear();
        FormMyMessageBox box;
        box.Form_Load();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect owner = f().frameGeometry();
        const QRect frame = box.frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(Describe(&box)));
        // Within a pixel of the owner's centre on each axis.
        QVERIFY2(qAbs(frame.center().x() - owner.center().x()) <= 1, qPrintable(Describe(&box) + " over " + Describe(&f())));
        QVERIFY2(qAbs(frame.center().y() - owner.center().y()) <= 1, qPrintable(Describe(&box) + " over " + Describe(&f())));
        box.close();
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!UseOffscreenScreens(dir, {kLaptop, kDesk}))
        return 2;
    QApplication app(argc, argv);
    TestWindowsOnScreen t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_windowsonscreen.moc"
