// The reading display end to end: the simulated head with a stored calibration file,
// measuring from the start-up on, read back through the main window's controls by name.
#include "colour/modKelvin_calcs.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/ForeColor.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

class TestReadingSim : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    QString Text(const char* name) { return f().findChild<QLineEdit*>(name)->text(); }
    QString Caption(const char* name) { return f().findChild<QLabel*>(name)->text(); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();   // as the window's loading does
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        f().TurnOffMeasurementProcess();
        delete head;
    }

    void storedFileReadingShownInEveryView()
    {
        ScriptedMessageSink sink;
        // File 5 halves the head's values, adding a quarter of Y to X, and holds a D65
        // white of 100 cd/m2.
        SimCalFile file;
        file.name = "Panel A";
        file.whiteSpec = {95.047, 100, 108.883, 0.005, 5};
        file.correctionMatrix = {0.5, 0.25, 0, 0, 0.5, 0, 0, 0, 0.5};
        sim().setUserFile(5, file);
        sim().setXYZ(90.094, 200, 217.766);
        head->settings().values["Settings/CalFileName"] = "Panel A         ";
        gintCalFileNo = 5;
        gintDispPrecisionVal = 1;
        gdouMinY_ForShowing_xy = 0.2;
        gbooPositiveY_SinceHookup = false;
        f().findChild<QRadioButton*>("opt_xyY")->click();
        gbooMainFormLoaded = true;

        f().GetStartupStringAndColorMatrix();
        QTRY_COMPARE(Text("txbVal1"), QString("0.313   "));
        QCOMPARE(Text("txbVal2"), QString("0.329   "));
        QCOMPARE(Text("txbVal3"), QString("100.0  "));
        QCOMPARE(Caption("lbl_fL_cd"), QString("cd/m2"));
        QCOMPARE(Text("TextDegK_or_x"), QString("6500   K"));
        QCOMPARE(Text("txtPassNoPass"), QString("Good White Balance"));
        QCOMPARE(ForeColor(f().findChild<QLineEdit*>("txtPassNoPass")), 0x8000L);
        QVERIFY(gbooContinuousMeasure);

        // A new view while measuring: the next reading fills the boxes in it.
        f().findChild<QRadioButton*>("opt_uvY")->click();
        QCOMPARE(Caption("lblVal1"), QString("u'"));
        QTRY_COMPARE(Text("txbVal1"), QString("0.198   "));
        QCOMPARE(Text("txbVal2"), QString("0.468   "));
        f().findChild<QRadioButton*>("opt_Lab")->click();
        QTRY_COMPARE(Text("txbVal1"), QString("100.00  "));
        QCOMPARE(Text("txbVal3"), QString("0.00  "));

        // Too bright by 10 %: the chromaticity is on the spec, the luminance is not.
        sim().setXYZ(99.1034, 220, 239.5426);
        f().findChild<QRadioButton*>("opt_xyY")->click();
        QTRY_COMPARE(Text("txbVal3"), QString("110.0  "));
        QTRY_COMPARE(Text("txtPassNoPass"), QString("Not Balanced White"));
        QCOMPARE(ForeColor(f().findChild<QLineEdit*>("txtPassNoPass")), 0xFFL);
        QVERIFY(gbooContinuousMeasure);
        QCOMPARE(sink.texts(), QStringList{});
        f().TurnOffMeasurementProcess();
        gbooMainFormLoaded = false;
    }
};

QTEST_MAIN(TestReadingSim)
#include "tst_readingsim.moc"
