// The first-run white-point window, headless, and the program's start against the
// simulated head: the window on the first load of file 0, and a stored user file that
// ends in continuous measuring.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <functional>

namespace {

// The custom spec's keys in the order the window writes them. Index i-1 holds gC[i]: X, Y, Z, then
// the xy and Y% tolerances.
const QStringList kCustomKeys{"Settings/CustomXspec", "Settings/CustomYspec", "Settings/CustomZspec",
                              "Settings/Custom_xy_tolerance", "Settings/Custom_Ypercent_tolerance"};
// A recognisable spec. Comparing gC with it shows whether an action assigned gC at all.
const WhiteSpecRecord kUntouched{0, 1, 2, 3, 4, 5};
const QString kZeroMessage =
    QStringLiteral("error in subroutine CloseButFirstRunInitialize. One or more of the custom values is probably zero.");
// The range message on a desktop whose decimal mark is m.
QString RangeMessage(const QString& m)
{
    // With m = "," this gives "Custom x,y must be between ,02 and ,99." and the same mark before
    // the Y bound.
    return "Custom x,y must be between " + m + "02 and " + m + "99.\rCustom Y must be between " + m + "02 and 9999 cd/m2";
}
const QString kRangeMessage = RangeMessage(".");

// A relative tolerance with a floor of 1. For b = 119.9 and tol = 1e-6 it allows about 1.2e-4;
// below 1 it allows tol itself.
bool Near(double a, double b, double tol = 1e-6) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

// The keys written, in order, without the section.
QStringList WrittenKeys(const MemorySettings& s)
{
    // Keeps only the keys in write order, so tests check exactly which settings were written and
    // in what sequence.
    QStringList keys;
    for (const auto& w : s.writes)
        keys << w.first;
    return keys;
}

// Messages of the start-up, without the data folders' note on a fresh data root.
QStringList OwnMessages(const ScriptedMessageSink& sink)
{
    QStringList texts = sink.texts();
    // The fresh temporary data root makes the start-up announce new empty folders. Dropping those
    // leaves only the messages a test cares about.
    texts.removeIf([](const QString& t) { return t.startsWith("I am creating a new (empty)"); });
    return texts;
}

} // namespace

class TestFirstRun : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    MemorySettings& settings() { return head->settings(); }

    // Opens the window modally and runs the action inside it; the action closes it.
    void WithWindow(const std::function<void(frmSetStartupDefaults&)>& action)
    {
        bool ran = false;
        // Registers the callback before ShowModal, which blocks until the window closes. The
        // callback checks the window is the single frmSetStartupDefaults instance, runs the
        // action, and closes the window if the action left it open. Afterwards Instance() must be
        // null, and ran catches a window that never appeared.
        OnNextModal([&](QWidget* w) {
            auto* window = qobject_cast<frmSetStartupDefaults*>(w);
            QVERIFY(window);
            QCOMPARE(window, frmSetStartupDefaults::Instance());
            ran = true;
            action(*window);
            if (window->isVisible())
                window->close();
        });
        frmSetStartupDefaults::ShowModal();
        QVERIFY(ran);
        QVERIFY(!frmSetStartupDefaults::Instance());
    }
    // The white point was already chosen or read in this run.
    static void ChoiceOfThisRun(long choice)
    {
        // Marks the choice as already read. The window then opens on geDefaultWhiteSpec rather
        // than on the stored Settings/geDefaultWhiteSpec, which choiceInARunWithoutFileZeroIsKept
        // relies on.
        geDefaultWhiteSpec = choice;
        gbooDefaultWhiteSpecSettingRead = true;
    }
    static QStringList Fields(frmSetStartupDefaults& w)
    {
        // The five box texts in the order Type fills them: x, y, Y, xy tolerance, Y% tolerance.
        return {w.TextCustomWhiteSpec_x->text(), w.TextCustomWhiteSpec_y->text(), w.TextCustomWhiteSpec_L->text(),
                w.TextCustomWhiteSpec_xyTolerance->text(), w.TextCustomWhiteSpec_L_Tolerance->text()};
    }
    static void Type(frmSetStartupDefaults& w, const QStringList& values)
    {
        QLineEdit* boxes[] = {w.TextCustomWhiteSpec_x, w.TextCustomWhiteSpec_y, w.TextCustomWhiteSpec_L,
                              w.TextCustomWhiteSpec_xyTolerance, w.TextCustomWhiteSpec_L_Tolerance};
        for (int i = 0; i < 5; ++i)
            boxes[i]->setText(values[i]);
    }
    void MapPortsAndStore(int calFileNo, const QString& calFileName = {})
    {
        // Ports 2 to 16 point at paths that do not exist and Comm1 at the simulated head, with
        // port 1 chosen. The cal file name is stored only when given, so the default leaves that
        // key absent.
        for (int i = 2; i <= 16; ++i)
            settings().values[QStringLiteral("Ports/Comm%1").arg(i)] = QStringLiteral("/nonexistent/olvan-tty%1").arg(i);
        settings().values["Ports/Comm1"] = sim().devicePath();
        settings().values["Settings/MScommColormtr1PortNo"] = "1";
        settings().values["Settings/CalFileNo"] = QString::number(calFileNo);
        if (!calFileName.isNull())
            settings().values["Settings/CalFileName"] = calFileName;
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    void init()
    {
        head->reset();
        // Only the Comm1 mapping survives between tests. The white spec marker, file 0, an unread
        // choice, no pending start-up matrix and a non-fL unit are restored as well.
        const QString comm1 = settings().values.value("Ports/Comm1");
        settings().values.clear();
        settings().values["Ports/Comm1"] = comm1;
        settings().writes.clear();
        gC = kUntouched;
        gintCalFileNo = 0;
        geDefaultWhiteSpec = 0;
        gbooDefaultWhiteSpecSettingRead = false;
        gbooFirstStartupMatrixPending = false;
        f().SetNits_fL_to_fL(false);
    }

    void openingShowsTheStoredChoice_data()
    {
        QTest::addColumn<long>("choice");
        QTest::addColumn<QString>("offerStored");
        QTest::addColumn<int>("selected");   // -1 none
        QTest::addColumn<bool>("customShown");
        QTest::addColumn<bool>("fLAfter");   // the unit was fL before opening
        QTest::addColumn<bool>("ticked");
        // The unit starts as fL except for US Broadcast, where it starts not fL. fLAfter true in
        // every row thus shows the window switches to fL for US Broadcast and leaves it alone
        // otherwise. A stored "False" ticks the box, and choice 5 checks no button.
        QTest::newRow("D65 leaves the unit alone") << 0L << QString() << 0 << false << true << false;
        QTest::newRow("US Broadcast switches to fL") << 1L << "True" << 1 << false << true << false;
        QTest::newRow("custom shows its frame") << 2L << "False" << 2 << true << true << true;
        QTest::newRow("outside the three") << 5L << QString() << -1 << false << true << false;
    }
    void openingShowsTheStoredChoice()
    {
        QFETCH(long, choice);
        QFETCH(QString, offerStored);
        QFETCH(int, selected);
        QFETCH(bool, customShown);
        QFETCH(bool, fLAfter);
        QFETCH(bool, ticked);
        ScriptedMessageSink sink;
        if (!offerStored.isNull())
            settings().values["Settings/booShowFirstRunInitialize"] = offerStored;
        f().SetNits_fL_to_fL(choice == 1 ? false : true);
        ChoiceOfThisRun(choice);
        WithWindow([&](frmSetStartupDefaults& w) {
            QCOMPARE(w.windowTitle(), QString("White Point"));
            QVERIFY(w.LabelExplainFirstRunning->text().startsWith(
                "Please select a White Balance Spec for the Default (#0 Cal File). This Spec only controls"));
            for (int i = 0; i < 3; ++i)
                QCOMPARE(w.btnFirstRunInitialize[i]->isChecked(), i == selected);
            QCOMPARE(w.FrameCustomDefaultWhiteSpec->isVisible(), customShown);
            QCOMPARE(w.CheckDoNotShowFirstRunInitialize->isChecked(), ticked);
            QCOMPARE(gboo_fLmode, fLAfter);
        });
        // Closing without OK keeps the choice and gC. Only the show-again key is written: "False"
        // when ticked, "True" otherwise.
        QCOMPARE(geDefaultWhiteSpec, choice);
        QCOMPARE(gC, kUntouched);
        QCOMPARE(WrittenKeys(settings()), QStringList{"Settings/booShowFirstRunInitialize"});
        QCOMPARE(settings().values["Settings/booShowFirstRunInitialize"], ticked ? QString("False") : QString("True"));
        QCOMPARE(sink.count(), 0);
    }

    // D65 and US Broadcast take effect with the next load of file 0 and set the unit;
    // Custom with OK is taken at once and stored as X, Y, Z.
    void choices_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("typed");  // empty: the fields as shown
        QTest::addColumn<bool>("fL");            // the window opens on US Broadcast, or on D65 for it
        QTest::addColumn<QList<double>>("spec"); // empty: gC untouched
        QTest::newRow("D65 CRT") << 0 << QStringList{} << false << QList<double>{};
        QTest::newRow("US Broadcast") << 1 << QStringList{} << true << QList<double>{};
        // From the shown defaults x 0.3127, y 0.3291, Y 80: X = x*Y/y = 25.016/0.3291 ≈ 76.013,
        // and Z = (1-x-y)*Y/y = 28.656/0.3291 ≈ 87.074.
        QTest::newRow("Custom as shown")
            << 2 << QStringList{} << true << QList<double>{0.3127 * 80 / 0.3291, 80, (1 - 0.3127 - 0.3291) * 80 / 0.3291, 0.005, 5};
        // A leading space and a trailing " %" are accepted as part of numbers.
        QTest::newRow("Custom typed") << 2 << QStringList{" 0.3127", "0.3290", "35", "0.005", "5 %"} << true
                                      << QList<double>{0.3127 * 35 / 0.3290, 35, (1 - 0.3127 - 0.3290) * 35 / 0.3290, 0.005, 5};
    }
    void choices()
    {
        QFETCH(int, option);
        QFETCH(QStringList, typed);
        QFETCH(bool, fL);
        QFETCH(QList<double>, spec);
        ScriptedMessageSink sink;
        // The window opens on an option other than the one clicked, so every click is a change.
        ChoiceOfThisRun(option == 1 ? 0 : 1);
        WithWindow([&](frmSetStartupDefaults& w) {
            w.btnFirstRunInitialize[option]->click();
            if (option == 2) {
                // Custom shows its defaults with four decimals, except the Y% tolerance, which has
                // two.
                QCOMPARE(Fields(w), (QStringList{"0.3127", "0.3291", "80.0000", "0.0050", "5.00"}));
                if (!typed.isEmpty())
                    Type(w, typed);
            }
            w.btnCloseButFirstRunInitialize->click();
            QVERIFY(!w.isVisible());
        });
        QCOMPARE(geDefaultWhiteSpec, long(option));
        QCOMPARE(gboo_fLmode, fL);  // Custom leaves the unit as the opening set it
        // D65 and US Broadcast leave gC for the next load of file 0. Custom writes its five keys
        // before the show-again key, each equal to the gC value just set.
        if (spec.isEmpty()) {
            QCOMPARE(gC, kUntouched);
            QCOMPARE(WrittenKeys(settings()), QStringList{"Settings/booShowFirstRunInitialize"});
        } else {
            QCOMPARE(WrittenKeys(settings()), kCustomKeys + QStringList{"Settings/booShowFirstRunInitialize"});
            for (int i = 1; i <= 5; ++i) {
                QVERIFY2(Near(gC[i], spec[i - 1]), qPrintable(QString::number(gC[i], 'g', 12)));
                QCOMPARE(settings().values[kCustomKeys[i - 1]].toDouble(), gC[i]);
            }
        }
        // The window never writes the choice itself; the main window does so at exit.
        QVERIFY(!settings().values.contains("Settings/geDefaultWhiteSpec"));
        QCOMPARE(sink.count(), 0);
    }

    // Nothing of the custom spec is taken unless every value is usable; the window closes,
    // except on a text that is no number.
    void unusableCustomValues_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        // A y of 0 gets the zero message. x 0.995 is above .99, Y 0 is below .02, and 12000 is
        // above 9999, so each of those gets the range message.
        QTest::newRow("y 0") << QStringList{"0.3127", "0", "80", "0.005", "5"} << kZeroMessage;
        // A text that is no number is said by its box's name.
        QTest::newRow("y empty") << QStringList{"0.3127", "", "80", "0.005", "5"}
                                 << "\"\" in Custom y is not a number (type it without group separators). "
                                    "Custom y keeps its last value.";
        QTest::newRow("y not a number") << QStringList{"0.3127", "y", "80", "0.005", "5"}
                                        << "\"y\" in Custom y is not a number (type it without group separators). "
                                           "Custom y keeps its last value.";
        QTest::newRow("Y grouped") << QStringList{"0.3127", "0.3291", "1,200", "0.005", "5"}
                                   << "\"1,200\" in Custom Y is not a number (type it without group separators). "
                                      "Custom Y keeps its last value.";
        QTest::newRow("x 0.995") << QStringList{"0.995", "0.3291", "80", "0.005", "5"} << kRangeMessage;
        QTest::newRow("Y 0") << QStringList{"0.3127", "0.3291", "0", "0.005", "5"} << kRangeMessage;
        QTest::newRow("Y above 9999") << QStringList{"0.3127", "0.3291", "12000", "0.005", "5"} << kRangeMessage;
        QTest::newRow("xy tolerance 0") << QStringList{"0.3127", "0.3291", "80", "0", "5"}
                                        << "Custom +/- xy and +/- Y% tolerances must be above 0.";
        QTest::newRow("Y% tolerance negative") << QStringList{"0.3127", "0.3291", "80", "0.005", "-5"}
                                               << "Custom +/- xy and +/- Y% tolerances must be above 0.";
    }
    void unusableCustomValues()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        ChoiceOfThisRun(2);
        WithWindow([&](frmSetStartupDefaults& w) {
            Type(w, typed);
            w.btnCloseButFirstRunInitialize->click();
            // A text that is no number leaves the window open, to be typed again.
            QCOMPARE(w.isVisible(), message.startsWith('"'));
        });
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(gC, kUntouched);
        QCOMPARE(WrittenKeys(settings()), QStringList{"Settings/booShowFirstRunInitialize"});
    }

    // The custom Y typed in each desktop's way (x, y and the tolerances in its own mark): taken
    // within .02 to 9999, or said, naming the box, and nothing of the spec changed.
    void typedCustomY_data() { AddTypedTextRows("Y", std::nan("")); }
    void typedCustomY()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, Y);
        ScriptedMessageSink sink;
        // x, y and the xy tolerance are typed with this locale's decimal mark, so only the Y text
        // varies.
        QLocale::setDefault(QLocale(locale));
        const QString m = QLocale().decimalPoint();
        ChoiceOfThisRun(2);
        bool openAfterOK = false;
        WithWindow([&](frmSetStartupDefaults& w) {
            Type(w, {"0" + m + "3127", "0" + m + "3291", typed, "0" + m + "005", "5"});
            w.btnCloseButFirstRunInitialize->click();
            openAfterOK = w.isVisible();
        });
        // The default locale is restored before any check. A failing check returns at once and
        // would otherwise leave the locale changed for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A refused text leaves the window open to be typed again; anything else closes it.
        QCOMPARE(openAfterOK, std::isnan(Y));
        if (std::isnan(Y)) {
            QCOMPARE(sink.texts(), QStringList{RefusedTypedText(typed, "Custom Y")});
            QCOMPARE(gC, kUntouched);
        } else if (Y < 0.02) {
            QCOMPARE(sink.texts(), QStringList{RangeMessage(m)});
            QCOMPARE(gC, kUntouched);
        } else {
            QCOMPARE(sink.texts(), QStringList{});
            QCOMPARE(gC[2], Y);
            QVERIFY(Near(gC[1], 0.3127 * Y / 0.3291));
            QCOMPARE(settings().values["Settings/CustomYspec"].toDouble(), Y);
        }
    }

    // The custom spec is file 0's: with a user file loaded it is stored for later only.
    void customWithAUserFileLoadedIsOnlyStored()
    {
        ScriptedMessageSink sink;
        // With file 5 loaded, OK on the shown custom values writes all five keys but leaves gC as
        // it was.
        gintCalFileNo = 5;
        ChoiceOfThisRun(2);
        WithWindow([](frmSetStartupDefaults& w) { w.btnCloseButFirstRunInitialize->click(); });
        QCOMPARE(gC, kUntouched);
        QCOMPARE(WrittenKeys(settings()), kCustomKeys + QStringList{"Settings/booShowFirstRunInitialize"});
        QCOMPARE(sink.count(), 0);
    }

    // A run that has not loaded file 0: the window opens on the stored choice, and the
    // main window stores at exit what was picked.
    void choiceInARunWithoutFileZeroIsKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("picked");
        QTest::newRow("stored US Broadcast, D65 picked") << "1" << 0;
        QTest::newRow("stored D65, Custom picked") << "0" << 2;
        QTest::newRow("stored Custom, US Broadcast picked") << "2" << 1;
    }
    void choiceInARunWithoutFileZeroIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(int, picked);
        ScriptedMessageSink sink;
        // No ChoiceOfThisRun here, so the window reads this stored number. Exactly that button
        // starts checked, and Form_Unload writes the picked one back.
        settings().values["Settings/geDefaultWhiteSpec"] = stored;
        QList<bool> shown;
        WithWindow([&](frmSetStartupDefaults& w) {
            for (QRadioButton* b : w.btnFirstRunInitialize)
                shown << b->isChecked();
            w.btnFirstRunInitialize[picked]->click();
            w.btnCloseButFirstRunInitialize->click();
        });
        QList<bool> expected{false, false, false};
        expected[stored.toInt()] = true;
        QCOMPARE(shown, expected);
        QCOMPARE(geDefaultWhiteSpec, long(picked));
        f().Form_Unload();
        QCOMPARE(settings().values["Settings/geDefaultWhiteSpec"], QString::number(picked));
        QCOMPARE(sink.count(), 0);
    }

    void storedCustomValues_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");   // empty: left as they were
        QTest::addColumn<QStringList>("messages");
        // Stored X, Y, Z are shown as x, y, Y. With a sum of 3734.5, x = 1200/3734.5 ≈ 0.3213 and
        // y = 1234.5/3734.5 ≈ 0.3306, and Y has four decimals and no group separator.
        QTest::newRow("above one thousand, no grouping")
            << QStringList{"1200", "1234.5", "1300", "0.002", "2.5"}
            << QStringList{"0.3213", "0.3306", "1234.5000", "0.0020", "2.50"} << QStringList{};
        // All-zero stored values leave the boxes empty and give a single message.
        QTest::newRow("zero") << QStringList{"0", "0", "0", "0.005", "5"} << QStringList{}
                              << QStringList{"Stored Values of xyY spec are zero."};
    }
    void storedCustomValues()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        for (int i = 0; i < 5; ++i)
            settings().values[kCustomKeys[i]] = stored[i];
        ChoiceOfThisRun(2);
        WithWindow([&](frmSetStartupDefaults& w) {
            QVERIFY(w.FrameCustomDefaultWhiteSpec->isVisible());
            const QStringList expected = shown.isEmpty() ? QStringList{"", "", "", "", ""} : shown;
            QCOMPARE(Fields(w), expected);
            w.close();
        });
        QCOMPARE(sink.texts(), messages);
    }

    void unchangedLargeValueReadsBack()
    {
        ScriptedMessageSink sink;
        // The box shows "1234.5000". Closing with it unchanged must write back "1234.5" and set
        // gC[2] to 1234.5.
        settings().values["Settings/CustomYspec"] = "1234.5";
        ChoiceOfThisRun(2);
        WithWindow([](frmSetStartupDefaults& w) { w.btnCloseButFirstRunInitialize->click(); });
        QCOMPARE(settings().values["Settings/CustomYspec"], QString("1234.5"));
        QCOMPARE(gC[2], 1234.5);
    }

    // --- the program's start ---

    void cleanup()
    {
        // Unloads the main window only if a start-up test left it loaded. Its own sink keeps exit
        // messages away from the next test.
        if (gbooMainFormLoaded) {
            ScriptedMessageSink sink;
            f().Form_Unload();
            gbooMainFormLoaded = false;
        }
    }

    // First load of file 0 in the run: the window is offered once; the choice is used by
    // the next load of file 0 and saved by the main window at exit.
    void firstLoadOfFileZeroOffersTheWindow()
    {
        ScriptedMessageSink sink;
        MapPortsAndStore(0);
        settings().values["Settings/geDefaultWhiteSpec"] = "0";
        int offered = 0;
        // The hook may wait up to 10 s, because the window appears during the asynchronous
        // start-up. It checks that the stored D65 is checked and that file 0 is loaded, then picks
        // US Broadcast.
        OnNextModal(
            [&](QWidget* w) {
                auto* window = qobject_cast<frmSetStartupDefaults*>(w);
                QVERIFY(window);
                ++offered;
                QVERIFY(window->btnFirstRunInitialize[0]->isChecked());
                QCOMPARE(gintCalFileNo, 0);
                window->btnFirstRunInitialize[1]->click();
                window->btnCloseButFirstRunInitialize->click();
            },
            10000);
        f().Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(offered == 1 && gbooMatrixLoaded, 10000);
        // For file 0 the head gets only "P4". Compare the user file start, which also sends "D1"
        // and the file byte.
        QCOMPARE(sim().commands(), QList<QByteArray>{"P4"});
        QCOMPARE(geDefaultWhiteSpec, 1L);
        QVERIFY(gboo_fLmode);
        // The choice is file 0's spec at once: US Broadcast's Y of 119.9190685 and fL mode. The
        // show-again key stays "True".
        QCOMPARE(gC[2], 119.9190685);  // the choice is file 0's spec at once
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, gC);
        QCOMPARE(settings().values["Settings/booShowFirstRunInitialize"], QString("True"));
        QVERIFY(!gbooContinuousMeasure);

        // A restart loads file 0 again: the US Broadcast spec, and no second offer.
        sim().clearMessages();
        f().RestartProgram();
        QTRY_VERIFY_WITH_TIMEOUT(gbooMatrixLoaded, 6000);
        // Gives a second, late offer time to appear before the count is checked.
        RunFor(300);
        QCOMPARE(offered, 1);
        QCOMPARE(gC[2], 119.9190685);
        QCOMPARE(gdouCurrentlyUsedWhiteSpec[2], 119.9190685);

        f().Form_Unload();
        gbooMainFormLoaded = false;
        QCOMPARE(settings().values["Settings/geDefaultWhiteSpec"], QString("1"));
        QCOMPARE(settings().values["Settings/CalFileNo"], QString("0"));
        QCOMPARE(OwnMessages(sink), QStringList{});
    }

    // The white point chosen in the window offered at start-up is in use at once, with the
    // simulated head measuring: the verdict's spec, the L*a*b* white, and a reading of that
    // white as L* 100, a* 0, b* 0.
    void firstRunChoiceTakesEffectAtOnce_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<double>>("white");  // X, Y, Z in cd/m2
        // The chosen white's X, Y, Z in cd/m2. The head is set to it, so a measurement should read
        // L* 100, a* 0, b* 0.
        QTest::newRow("D65 CRT") << 1 << 0 << QStringList{} << QList<double>{76.01337, 80, 87.07384};
        QTest::newRow("US Broadcast") << 0 << 1 << QStringList{} << QList<double>{113.94316, 119.9190685, 130.52267};
        QTest::newRow("Custom") << 1 << 2 << QStringList{"0.3127", "0.3290", "35", "0.005", "5"}
                                << QList<double>{0.3127 * 35 / 0.3290, 35, (1 - 0.3127 - 0.3290) * 35 / 0.3290};
    }
    void firstRunChoiceTakesEffectAtOnce()
    {
        QFETCH(int, stored);
        QFETCH(int, choice);
        QFETCH(QStringList, typed);
        QFETCH(QList<double>, white);
        ScriptedMessageSink sink;
        MapPortsAndStore(0);
        settings().values["Settings/geDefaultWhiteSpec"] = QString::number(stored);
        sim().setXYZ(white[0], white[1], white[2]);
        bool offered = false;
        OnNextModal(
            [&](QWidget* w) {
                auto* window = qobject_cast<frmSetStartupDefaults*>(w);
                QVERIFY(window);
                offered = true;
                window->btnFirstRunInitialize[choice]->click();
                if (!typed.isEmpty())
                    Type(*window, typed);
                window->btnCloseButFirstRunInitialize->click();
            },
            10000);
        f().Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(offered && gbooMatrixLoaded, 10000);
        QCOMPARE(geDefaultWhiteSpec, long(choice));
        for (int i = 1; i <= 3; ++i)
            QVERIFY2(Near(gdouCurrentlyUsedWhiteSpec[i], white[i - 1]), qPrintable(QString::number(gdouCurrentlyUsedWhiteSpec[i])));

        f().opt_Lab->click();
        // In fL mode the white spec boxes show cd/m2 divided by 3.4262591, the cd/m2 in one
        // foot-lambert. For example, US Broadcast's Y of 119.9190685 shows as 35.00.
        const double k = gboo_fLmode ? 1 / 3.4262591 : 1;
        QCOMPARE(f().TextWhiteSpec1->text(), QLocale().toString(k * white[0], 'f', 2));
        QCOMPARE(f().TextWhiteSpec2->text(), QLocale().toString(k * white[1], 'f', 2));
        QCOMPARE(f().TextWhiteSpec3->text(), QLocale().toString(k * white[2], 'f', 2));
        f().btnMeasure->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f().txbVal1->text().isEmpty(), 5000);
        // The boxes are parsed after trimming and in the current locale, since they may be padded.
        const double L = QLocale().toDouble(f().txbVal1->text().trimmed());
        const double a = QLocale().toDouble(f().txbVal2->text().trimmed());
        const double b = QLocale().toDouble(f().txbVal3->text().trimmed());
        QVERIFY2(std::fabs(L - 100) < 0.05 && std::fabs(a) < 0.05 && std::fabs(b) < 0.05,
                 qPrintable(f().txbVal1->text() + '|' + f().txbVal2->text() + '|' + f().txbVal3->text()));
        f().TurnOffMeasurementProcess();
        f().opt_xyY->click();
        QCOMPARE(OwnMessages(sink), QStringList{});
    }

    void windowNotOfferedOnceDeclined()
    {
        ScriptedMessageSink sink;
        MapPortsAndStore(0);
        settings().values["Settings/booShowFirstRunInitialize"] = "False";
        bool opened = false;
        OnNextModal([&](QWidget* w) {
            opened = true;
            w->close();
        }, 8000);
        f().Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(gbooMatrixLoaded, 8000);
        RunFor(300);
        QVERIFY(!opened);
        // A declined window is never offered, and no start-up matrix stays pending.
        QVERIFY(!gbooFirstStartupMatrixPending);
        // The window writes this key whenever it closes; the start-up never did.
        QVERIFY(!WrittenKeys(settings()).contains("Settings/booShowFirstRunInitialize"));
        QCOMPARE(settings().values["Settings/booShowFirstRunInitialize"], QString("False"));
    }

    // Program start with a stored user file: "P4", "D1", the file byte, then measuring.
    void programStartMeasuresWithTheStoredUserFile()
    {
        ScriptedMessageSink sink;
        SimCalFile file;
        file.name = "Panel A";
        file.correctionMatrix = {1.1, 0, 0, 0, 0.9, 0.01, 0, 0, 1.2};
        sim().setModel("Q-8");
        sim().setSerial("A1338    ");
        sim().setUserFile(5, file);
        MapPortsAndStore(5, "Panel A             ");
        f().Form_Load();
        // The start sends "P4", "D1", the file number as one byte and then "N5". Waiting for three
        // "N5" shows that measuring keeps going.
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().count("N5") >= 3, 12000);
        QCOMPARE(sim().commands().mid(0, 4), (QList<QByteArray>{"P4", "D1", "\x05", "N5"}));
        QVERIFY(gbooContinuousMeasure);
        QCOMPARE(geXYZ_AveragingType, 3L);
        QCOMPARE(gstrFactoryCalFileName, QString("Olvan OLED file     "));
        // The title ends with the model and serial exactly as the head sends them, padding
        // included.
        QVERIFY(f().windowTitle().endsWith("          The Attached Colorimeter is Q-8     SN: A1338    "));
        // The matrix's first entry, 1.1, is loaded from the head's user file.
        QVERIFY(Near(gA[1], 1.1, 1e-4));
        QCOMPARE(gintCalFileNo, 5);
        // The box shows the stored 20-character name cut to its first 16 characters.
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString("Panel A         "));
        QVERIFY(!frmSetStartupDefaults::Instance());
        f().Form_Unload();
        gbooMainFormLoaded = false;
        // Form_Unload stores file 5 and its name as they were used.
        QCOMPARE(settings().values["Settings/CalFileNo"], QString("5"));
        QCOMPARE(settings().values["Settings/CalFileName"], QString("Panel A             "));
        QCOMPARE(OwnMessages(sink), QStringList{});
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
