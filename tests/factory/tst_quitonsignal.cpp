// A signal (logout, shutdown, Ctrl+C) sent to the program while the heater window is open
// and the element heating: the modal heater window and the main window close the normal
// way, so the board gets its "A1" and is off, the settings are saved, and the program quits.
#include "factory/ClockedInstruments.h"
#include "factory/FormCalHeaterControl.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/QuitOnSignal.h"
#include "platform/TimeSeam.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <csignal>

class TestQuitOnSignal : public QObject {
    Q_OBJECT
    ClockedInstruments* rig = nullptr;
    int quits = 0;

private slots:
    void initTestCase()
    {
        rig = new ClockedInstruments;
        QuitOnSignals(&MainForm(), [this] { ++quits; });
    }
    void cleanupTestCase() { delete rig; }

    void signalClosesEverythingTheNormalWay_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalClosesEverythingTheNormalWay()
    {
        QFETCH(int, signal);
        rig->reset();
        ScriptedMessageSink sink;
        MainForm().show();
        QVERIFY(MainForm().isVisible());
        quits = 0;
        bool heating = false;
        OnNextModal([&](QWidget* modal) {
            auto* w = qobject_cast<FormCalHeaterControl*>(modal);
            QVERIFY(w);
            OpenHeaterPort(*w);
            w->Text_th2_max->setText("100");
            w->Text_th2_min->setText("100");
            w->btnBeginSinusoidalThermalTest->click();
            heating = TimeSeam::AdvanceUntil([this] { return rig->board.powerOn(); }, 30'000);
            rig->settings.writes.clear();
            std::raise(signal);
        });
        FormCalHeaterControl::ShowModal();
        QVERIFY(heating);
        QCOMPARE(rig->board.commands().last(), QByteArray("A1"));
        QVERIFY(!rig->board.powerOn());
        QCOMPARE(FormCalHeaterControl::Instance(), nullptr);
        QVERIFY(!MainForm().isVisible());
        QCOMPARE(quits, 1);
        QStringList written;
        for (const auto& [key, value] : rig->settings.writes)
            written << key;
        QVERIFY2(written.contains("Settings/MSCommColormtrHeaterControlPortNo"), qPrintable(written.join(" ")));
        QVERIFY2(written.contains("Settings/geViewMode"), qPrintable(written.join(" ")));
    }
};

QTEST_MAIN(TestQuitOnSignal)
#include "tst_quitonsignal.moc"
