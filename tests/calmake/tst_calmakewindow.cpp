// The calibration-file maker's window: opening and closing with its settings, the
// arrangement for each reference, display kind and entry units, the video target and the
// aiming lights, against the simulated head.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/LayoutCheck.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

// Each test opens the same maker form through this accessor; Close in cleanup unloads it again.
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
// The colour order that Boxes follows, White first.
const QStringList kColours = {"White", "Red", "Green", "Blue"};

// Collects twelve boxes, colour by colour with x, y and L within each, named "txt" + kind + colour
// + suffix, such as "txtRefRed_y"; kind is "Ref" or "Meas".
QList<QLineEdit*> Boxes(const QString& kind)
{
    QList<QLineEdit*> out;
    for (const QString& c : kColours)
        for (const char* e : {"_x", "_y", "_L"})
            out << W().findChild<QLineEdit*>("txt" + kind + c + e);
    return out;
}

} // namespace

// Checks the maker's window with the head on Comm1 and a pattern generator simulator; each test
// calls Open itself, so it can first set the store and globals that the opening reads.
class TestCalMakeWindow : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Created and started once in initTestCase; init resets it and clears what it has received.
    SimQuantumData* generator = nullptr;
    SimHead& sim() { return head->sim(); }
    QMap<QString, QString>& store() { return head->settings().values; }

    // Unlike the unit tests, the welcome frame is left up, since entryUnits and layout check it.
    void Open()
    {
        W().Form_Load();
        W().setGeometry(SysInfo::WorkArea());
        W().show();
    }
    // A Quantum Data generator on Comm3, its port open, nothing received yet.
    void UseQuantumDataGenerator()
    {
        geVideoSource = 3;
        store()[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = generator->devicePath();
        QVERIFY(patgen::OpenOnGenerator());
    }
    // Closes the generator port and clears both globals so the next test does not find a generator
    // port still open.
    void ClosePatGenPort()
    {
        MainForm().MSCommPatGen->setPortOpen(false);
        gbooVPGCommPortOpen = false;
        giVPGCommPortNo = 0;
    }
    // Showing FrameData and clearing the factory flag first lets close() unload the form;
    // closingDuringTheWaitOnlyEndsIt and factoryModeAsksBeforeClosing show what close() does
    // otherwise.
    void Close()
    {
        if (W().IsLoaded()) {
            gbooFactoryMenusVisible = false;
            W().FrameData->setVisible(true);
            W().close();
        }
    }

private slots:
    // If the generator fails to start, its error string is printed with the failure.
    void initTestCase()
    {
        head = new HeadOnComm1;
        generator = new SimQuantumData;
        QVERIFY2(generator->start(), qPrintable(generator->errorString()));
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
    }
    void cleanupTestCase()
    {
        Close();
        ClosePatGenPort();
        delete generator;
        delete head;
    }
    // Resets the store and every global the opening reads: reference type 0 in the global matters
    // to firstOpeningEnablesTheRunButtons, and file number 7 with the 20-character name gives the
    // file text checked on opening.
    void init()
    {
        store().clear();
        head->reset();
        gbooFactoryMenusVisible = false;
        gbooFactoryColorCal = false;
        geRefClmtrType = 0;
        giRefClmtrCommPortNumber = 0;
        geVideoSource = 0;
        geToleranceMode = 0;
        geOlvanAutoSelectCalDisplayType = 12;
        gstrMakerName = "Olvan";
        gstrStartupString = "Q-10   A00012345v01.12aA";
        gintCalFileNo = 7;
        gstrCalFileName = "Panel A         M2  ";
        generator->reset();
        generator->clearReceived();
    }
    void cleanup()
    {
        Close();
        ClosePatGenPort();
    }

    void openingReadsDefaultsAndClosingWritesThem()
    {
        // With an empty store the opening falls back to reference type 2, port 0 and display kind
        // 1, and closing writes all three back as text.
        Open();
        QCOMPARE(W().windowTitle(), QString("Make Calibration File  v ") + AppVersionText());
        QCOMPARE(W().frameOlvanMeasClmtr->title(), QString("Unit Under Test or Calibration:    Olvan Colorimeter"));
        QCOMPARE(geRefClmtrType, 2L);
        QCOMPARE(giRefClmtrCommPortNumber, 0);
        QCOMPARE(geColorOrMonoDisplayTypeForCal, 1L);
        QCOMPARE(W().frameRefClmtr->title(), QString("Reference Unit:  PR-650 SpectraScan"));
        QCOMPARE(W().textQclmtrModelSN->text(), QString("Q-10       SN# A00012345"));
        // The 20-character name splits into its first 16 characters and its last four, joined by a
        // dash: "Panel A         " + "-" + "M2  ", after the number 7 padded to two places.
        QCOMPARE(W().textMeasQ_ClmtrMatrixFileName->text(), QString(" 7:  Panel A         -M2  "));
        QVERIFY(gbooFormCalFileMakeGeneralIsOpen);
        QVERIFY(!gbooCalAutoSequenceOn);
        QVERIFY(gbooMakeNewMatrixFromMeas);  // set up for a new file

        gstrCalFileName = "Plain           " + QString(4, ' ');
        gintCalFileNo = 0;
        W().FillInMeasQ_Clmtr_SN_etc_Texts();
        // With the last four characters blank, neither the dash nor those four spaces appear: only
        // the first 16 characters follow " 0:  ".
        QCOMPARE(W().textMeasQ_ClmtrMatrixFileName->text(), QString(" 0:  Plain           "));

        W().close();
        QVERIFY(!gbooFormCalFileMakeGeneralIsOpen);
        QCOMPARE(store().value("Settings/RefClmtrType"), QString("2"));
        QCOMPARE(store().value("Settings/RefClmtrCommPortNumber"), QString("0"));
        QCOMPARE(store().value("Settings/geColorOrMonoDisplayTypeForCal"), QString("1"));
        QVERIFY(!gbooMakeNewMatrixFromMeas);
    }

    void factoryModeShowsItsControls_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("user") << false;
        QTest::newRow("factory") << true;
    }
    // The factory controls follow the stored text "True" or "False" of the factory menu setting;
    // in factory mode the unity-matrix button is also enabled.
    void factoryModeShowsItsControls()
    {
        QFETCH(bool, factory);
        store()["Settings/menuItemSpecialTestFactoryCal_visible"] = factory ? "True" : "False";
        Open();
        QCOMPARE(W().btnReactivateButtons->isVisible(), factory);
        QCOMPARE(W().FrameStashRef->isVisible(), factory);
        QCOMPARE(W().btnWriteUnityCalMatrixToHead->isVisible(), factory);
        QCOMPARE(W().mnuSelectOlvanCalDisplayTypeForAutoCal->menuAction()->isVisible(), factory);
        QCOMPARE(W().mnuTimedMeasAndRefLogging->isVisible(), factory);
        for (QWidget* w : {static_cast<QWidget*>(W().TextBlackX), static_cast<QWidget*>(W().LabelBlack),
                           static_cast<QWidget*>(W().LabelTextBlackZ)})
            QCOMPARE(w->isVisible(), factory);
        if (factory)
            QVERIFY(W().btnWriteUnityCalMatrixToHead->isEnabled());
    }

    void referenceTypesArrangeTheWindow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("matrixBox");
        QTest::addColumn<bool>("typing");
        QTest::newRow("manual") << 0 << "Reference Unit:  Manual Data Entry" << false << false << true;
        QTest::newRow("second head") << 1 << "Reference Unit: Olvan Colorimeter" << true << true << false;
        QTest::newRow("PR-650") << 2 << "Reference Unit:  PR-650 SpectraScan" << true << false << false;
        QTest::newRow("self") << 3 << " Q Colorimeter  Self-Reference (for RGB file)" << false << false << false;
        QTest::newRow("CS-2000") << 4 << "Reference Unit:  Minolta CS-2000" << true << false << false;
    }
    // The stored reference type sets the caption and which controls show: only type 1 shows the
    // matrix name box, and only type 0, manual entry, leaves the twelve Ref boxes editable. The
    // Meas boxes stay read-only for every type, since with video source 0 from init this screen is
    // the target.
    void referenceTypesArrangeTheWindow()
    {
        QFETCH(int, type);
        QFETCH(QString, caption);
        QFETCH(bool, controls);
        QFETCH(bool, matrixBox);
        QFETCH(bool, typing);
        store()["Settings/RefClmtrType"] = QString::number(type);
        Open();
        QCOMPARE(geRefClmtrType, long(type));
        QCOMPARE(W().frameRefClmtr->title(), caption);
        for (QWidget* w : {static_cast<QWidget*>(W().textRefModelAndSN), static_cast<QWidget*>(W().txtRefClmtrCommPort),
                           static_cast<QWidget*>(W().btnMeasureTargetsWithRefColorimeter),
                           static_cast<QWidget*>(W().FrameGreenOutlineRefBtn)})
            QCOMPARE(w->isVisible(), controls);
        QCOMPARE(W().textRefClmtrMatrixNumberName->isVisible(), matrixBox);
        QCOMPARE(W().labelOlvanMatrixFile->isVisible(), matrixBox);
        const QList<QLineEdit*> ref = Boxes("Ref");
        QCOMPARE(ref.size(), 12);
        for (QLineEdit* box : ref)
            QCOMPARE(!box->isReadOnly(), typing);
        for (QLineEdit* box : Boxes("Meas"))
            QVERIFY(box->isReadOnly());  // this screen is the target
    }

    // Step 9 goes by the type of the previous opening: 0 at start enables the run buttons.
    void firstOpeningEnablesTheRunButtons()
    {
        // The store says 2 while the global from init is still 0, and it is the 0 that enables the
        // buttons.
        store()["Settings/RefClmtrType"] = "2";
        geRefClmtrType = 0;
        Open();
        QVERIFY(W().btnBeginQ_ClmtrMeasAutoSequence->isEnabled());
        QVERIFY(W().btnMeasureRed->isEnabled());
    }

    // Seeds a typed box, a reference, a measured value and two stored arrays, then switches to
    // monochrome and checks that each is cleared, the colour frames are hidden and the captions
    // change; switching back restores the captions and frames.
    void monochromeAndFullColour()
    {
        Open();
        W().btnOKWelcomToCal->click();
        W().txtMeasRed_x->setText("0.6400");
        W().txtRefWhite_L->setText("100");
        gRef[11] = 100;
        gMeasured[2] = 5;
        W().douStashRefXYZ[3] = 7;
        W().douMeas_xyY[1] = 0.64;
        W().UpdateTargetColor(3);
        W().mnuMonochrome->trigger();
        QCOMPARE(geColorOrMonoDisplayTypeForCal, 2L);
        QVERIFY(W().mnuMonochrome->isChecked());
        QVERIFY(!W().mnuFullColorRGB->isChecked());
        QCOMPARE(W().mnuDisplayType->title(), QString("Display Type: Monochrome"));
        QCOMPARE(W().frmWhiteReference->title(), QString("Monochrome Ref"));
        QCOMPARE(W().btnMeasureWhite->text(), QString(" Meas"));
        for (QWidget* w : {static_cast<QWidget*>(W().frmRedReference), static_cast<QWidget*>(W().frmRedMeasured),
                           static_cast<QWidget*>(W().frmGreenReference), static_cast<QWidget*>(W().frmBlueMeasured)})
            QVERIFY(!w->isVisible());
        QCOMPARE(W().PictureBackColor(), QColor(255, 255, 255));
        QVERIFY(W().txtMeasRed_x->text().isEmpty());
        QVERIFY(W().txtRefWhite_L->text().isEmpty());
        QCOMPARE(gRef[11], 0.0);
        QCOMPARE(gMeasured[2], 0.0);
        QCOMPARE(W().douStashRefXYZ[3], 0.0);
        QCOMPARE(W().douMeas_xyY[1], 0.0);

        W().mnuFullColorRGB->trigger();
        QCOMPARE(geColorOrMonoDisplayTypeForCal, 1L);
        QCOMPARE(W().mnuDisplayType->title(), QString("Display Type: Full Color RGB"));
        QCOMPARE(W().frmWhiteReference->title(), QString("White Ref"));
        QCOMPARE(W().btnMeasureWhite->text(), QString("W Meas"));
        QVERIFY(W().frmBlueReference->isVisible());

        // Closing without a store: the kind in memory goes back, the saved value stays.
        W().mnuMonochrome->trigger();
        W().close();
        // The store was empty at init, so the "2" found here was written during this test.
        QCOMPARE(geColorOrMonoDisplayTypeForCal, 1L);
        QCOMPARE(store().value("Settings/geColorOrMonoDisplayTypeForCal"), QString("2"));
    }

    void entryUnits()
    {
        // The welcome frame shows on opening with the current units and hides on OK; choosing u'v'
        // relabels the four x and y labels and shows the frame again with the new units.
        Open();
        QVERIFY(W().frameWelcomeToCal->isVisible());
        QCOMPARE(W().labelWelcomeText->text(),
                 QString("The CIE color units are currently set to xy.\n\nChange these data entry units now if you wish, "
                         "before you begin entering data.\n"));
        W().btnOKWelcomToCal->click();
        QVERIFY(!W().frameWelcomeToCal->isVisible());
        W().optCalView_uv->click();
        QCOMPARE(geToleranceMode, 1L);
        QCOMPARE(W().lblDataEntered_x->text(), QString("u'"));
        QCOMPARE(W().lblDataEntered_y->text(), QString("v'"));
        QCOMPARE(W().lblDataMeasured_x->text(), QString("u'"));
        QCOMPARE(W().lblDataMeasured_y->text(), QString("v'"));
        QVERIFY(W().frameWelcomeToCal->isVisible());
        QVERIFY(W().labelWelcomeText->text().startsWith("The CIE color units are currently set to u'v'.\n\n"));
        W().optCalView_xy->click();
        QCOMPARE(geToleranceMode, 0L);
        QCOMPARE(W().lblDataMeasured_y->text(), QString("y"));
        W().close();

        // Opening with u'v' in use sets the option from it.
        geToleranceMode = 1;
        Open();
        QVERIFY(W().optCalView_uv->isChecked());
        QCOMPARE(W().lblDataEntered_x->text(), QString("u'"));
    }

    // The factory setting makes this menu visible; its entries 0 to 12 carry number and name, and
    // only the entry matching geOlvanAutoSelectCalDisplayType is checked. Choosing 9 moves the
    // check, sets the global and saves "9"; numbers outside 0 to 12 give an empty name.
    void calDisplayTypeMenu()
    {
        store()["Settings/menuItemSpecialTestFactoryCal_visible"] = "True";
        geOlvanAutoSelectCalDisplayType = 3;
        Open();
        const QStringList expected = {"0 Olvan LCD",   "1 Olvan CRT",      "2 Q DLP Lux",   "3 Q SMPTE_C",  "4 ",
                                      "5 TVL TVM245",  "6 Q LED bklit LCD", "7 Q Plasma",   "8 Q DLP Screen",
                                      "9 TVL LEM150",  "10 Sony EL OLED",  "11 Eizo CG LCD", "12 Olvan All Types"};
        for (int i = 0; i <= 12; ++i) {
            QCOMPARE(W().mnuOlvanAutoCalType[i]->text(), expected[i]);
            QCOMPARE(W().mnuOlvanAutoCalType[i]->isChecked(), i == 3);
        }
        W().mnuOlvanAutoCalType[9]->trigger();
        QCOMPARE(geOlvanAutoSelectCalDisplayType, 9L);
        for (int i = 0; i <= 12; ++i)
            QCOMPARE(W().mnuOlvanAutoCalType[i]->isChecked(), i == 9);
        QCOMPARE(store().value("Settings/geOlvanAutoSelectCalDisplayType"), QString("9"));
        QCOMPARE(FormCalFileMakeGeneral::TellMeDisplayNameOfThisEnum(13), QString());
        QCOMPARE(FormCalFileMakeGeneral::TellMeDisplayNameOfThisEnum(-1), QString());
    }

    void videoTarget()
    {
        Open();
        const QRect r = W().Picture60percentOfScreenForCal->geometry();
        // Rounded to the nearest pixel: 0.17·1280 = 217.6 gives 218, 0.17·1024 = 174.08 gives 174,
        // 0.66·1280 = 844.8 gives 845, and 0.66·1024 = 675.84 gives 676.
        QCOMPARE(r, QRect(218, 174, 845, 676));   // 0.17 and 0.66 of 1280 x 1024
        QCOMPARE(W().PictureBackColor(), QColor(255, 255, 255));
        QVERIFY(!W().LabelVidControlMsg->isVisible());
        W().close();

        // With video source 3 the target goes black and the message names the automatic generator;
        // once the target is moved off this display the label shows and the Meas boxes become
        // editable.
        geVideoSource = 3;
        Open();
        QCOMPARE(W().PictureBackColor(), QColor(0, 0, 0));
        QCOMPARE(W().LabelVidControlMsg->text(), QString("Video control is automatic pattern generator to an external display"));
        W().SetVideoTargetToThisDisplay(false);
        QVERIFY(W().LabelVidControlMsg->isVisible());
        for (QLineEdit* box : Boxes("Meas"))
            QVERIFY(!box->isReadOnly());
        W().close();

        // Video source 1 gives the manual-control message and leaves the blue measure button
        // enabled.
        geVideoSource = 1;
        Open();
        QCOMPARE(W().LabelVidControlMsg->text(), QString("Video control is set to manual control to an external display"));
        QVERIFY(W().btnMeasureBlue->isEnabled());
    }

    // The preview acts once when the mouse enters, not on each movement over the frame.
    void previewOnEnterOnly()
    {
        // The generator simulator receives the pattern commands; reference type 0 is manual entry.
        UseQuantumDataGenerator();
        store()["Settings/RefClmtrType"] = "0";
        Open();
        // Cleared after Open, so only the bytes the Enter events send are compared.
        generator->clearReceived();
        const QByteArray green = "FRGB  0 255 0\r", blue = "FRGB  0 0 255\r", black = "FRGB  0 0 0\r";
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(W().frmGreenReference, &enter);
        QVERIFY(patgen::WaitForReceived(*generator, green.size()));
        QCOMPARE(generator->received(), green);
        // shown() is the colour the generator simulator displays after reading the command.
        QCOMPARE(generator->shown(), (std::array<int, 3>{0, 255, 0}));
        for (int i = 0; i < 5; ++i)
            QTest::mouseMove(W().frmGreenReference, QPoint(10 + i, 10));
        // Bytes arrive in order: had a move sent green again, it would stand before blue.
        QCoreApplication::sendEvent(W().btnMeasureBlue, &enter);
        QVERIFY(patgen::WaitForReceived(*generator, green.size() + blue.size()));
        QCOMPARE(generator->received(), green + blue);
        QCOMPARE(generator->shown(), (std::array<int, 3>{0, 0, 255}));
        // UpdateTargetColor(9) is expected to send the black command, third in order.
        W().UpdateTargetColor(9);
        QVERIFY(patgen::WaitForReceived(*generator, green.size() + blue.size() + black.size()));
        QCOMPARE(generator->received(), green + blue + black);
        QCOMPARE(generator->shown(), (std::array<int, 3>{0, 0, 0}));
        QVERIFY(generator->unexpected().isEmpty());
    }

    // What the video source tells the open window reaches its menu caption and its target.
    void videoSourceReachesTheWindow()
    {
        Open();
        ShowVideoControlStatus();
        QCOMPARE(W().mnuVidGenSetup->text(), QString("Video Control: PC Monitor Video"));
        SetVideoColor(255, 0, 0);
        QCOMPARE(W().PictureBackColor(), QColor(255, 0, 0));
        SetVideoColor(10, 20, 30);  // not a target colour: left as it is
        QCOMPARE(W().PictureBackColor(), QColor(255, 0, 0));
        SetVideoColor(0, 100, 255);
        QCOMPARE(W().PictureBackColor(), QColor(0, 0, 255));

        // Telling open forms of video source 1 moves the target off this display, turning it black
        // with the manual-control message; video source 0 brings it back, white.
        geVideoSource = 1;
        TellOpenFormsIfInternalVideo();
        QVERIFY(!W().booVideoTargetIsThisDisplay);
        QCOMPARE(W().PictureBackColor(), QColor(0, 0, 0));
        QCOMPARE(W().LabelVidControlMsg->text(), QString("Video control is set to manual control to an external display"));
        ShowVideoControlStatus();
        QCOMPARE(W().mnuVidGenSetup->text(), QString("Video Control: Manually Controlled"));
        geVideoSource = 0;
        TellOpenFormsIfInternalVideo();
        QVERIFY(W().booVideoTargetIsThisDisplay);
        QCOMPARE(W().PictureBackColor(), QColor(255, 255, 255));
    }

    void aimingLights()
    {
        Open();
        // The trigger sends only "L1" with a carriage return and leaves no reply awaited.
        W().mnuTurnOnAimingLights->trigger();
        QTRY_VERIFY(sim().aimingLightsOn());
        QCOMPARE(sim().messages(), QList<QByteArray>{"L1\r"});
        QVERIFY(!gbooWaitingForClmtrReply);
    }

    // A hidden FrameData, disabled buttons and a running colour-change timer stand for the wait
    // after a colour change; close() then only ends that wait: the form stays loaded and open,
    // FrameData shows again, the timer stops and the buttons return.
    void closingDuringTheWaitOnlyEndsIt()
    {
        Open();
        W().FrameData->setVisible(false);
        W().EnableCalBtns(false);
        W().tmrTimeAfterColorChange->start(1000);
        W().close();
        QVERIFY(W().IsLoaded());
        QVERIFY(gbooFormCalFileMakeGeneralIsOpen);
        QVERIFY(W().FrameData->isVisible());
        QVERIFY(!W().tmrTimeAfterColorChange->isActive());
        QVERIFY(W().btnBeginQ_ClmtrMeasAutoSequence->isEnabled());
        QVERIFY(W().btnStoreMatrix->isEnabled());
    }

    // Each answer is queued before close() because the sink answers the question in place of a
    // person: No and Cancel keep the form loaded, Yes unloads it and clears the open flag; the
    // first question is checked for its text and buttons.
    void factoryModeAsksBeforeClosing()
    {
        ScriptedMessageSink sink;
        Open();
        gbooFactoryMenusVisible = true;
        sink.queue(vbNo);
        W().close();
        QVERIFY(W().IsLoaded());
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.shown()[0].text,
                 QString("Are you sure you want to quit?\rPerhaps you want to measure the screen again with the reference "
                         "device to make sure it has not shifted.\r\rPress 'Yes' to quit."));
        QCOMPARE(sink.shown()[0].buttons, int(vbYesNoCancel));
        sink.queue(vbCancel);
        W().close();
        QVERIFY(W().IsLoaded());
        sink.queue(vbYes);
        W().close();
        QVERIFY(!W().IsLoaded());
        QVERIFY(!gbooFormCalFileMakeGeneralIsOpen);
    }

    void hostileSettingsOpenTheWindow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "PR650" << "COM3" << "mono";
        QTest::newRow("out of range") << "99" << "-40000" << "7";
        QTest::newRow("negative") << "-1" << "999999999999" << "-3";
    }
    // Non-numeric, out-of-range and negative texts, among them a port number too large for 32
    // bits, must still let the window open, switch to full colour and close.
    void hostileSettingsOpenTheWindow()
    {
        QFETCH(QString, type);
        QFETCH(QString, port);
        QFETCH(QString, kind);
        ScriptedMessageSink sink;
        store()["Settings/RefClmtrType"] = type;
        store()["Settings/RefClmtrCommPortNumber"] = port;
        store()["Settings/geColorOrMonoDisplayTypeForCal"] = kind;
        Open();
        QVERIFY(W().IsLoaded());
        W().mnuFullColorRGB->trigger();
        QVERIFY(W().frmRedMeasured->isVisible());
        W().close();
        QVERIFY(!W().IsLoaded());
    }

    // Looked at as a person would, for each reference and display kind.
    void layout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("factory");
        for (int type = 0; type <= 4; ++type)
            for (int kind = 1; kind <= 2; ++kind)
                QTest::addRow("type %d kind %d", type, kind) << type << kind << (type == 1);
    }
    void layout()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(bool, factory);
        store()["Settings/RefClmtrType"] = QString::number(type);
        store()["Settings/geColorOrMonoDisplayTypeForCal"] = QString::number(kind);
        store()["Settings/menuItemSpecialTestFactoryCal_visible"] = factory ? "True" : "False";
        Open();
        QVERIFY(QTest::qWaitForWindowExposed(&W()));
        // CALMAKE_PNG gives a file prefix; each row's picture carries its type and kind in the
        // name.
        const QString png = qEnvironmentVariable("CALMAKE_PNG");
        if (!png.isEmpty())
            W().grab().save(png + QStringLiteral("_%1_%2.png").arg(type).arg(kind));
        // The units note stands over the data by design; it is looked at on its own.
        QCOMPARE(OverlapsAndCutCaptions(W().frameWelcomeToCal, {}), QStringList());
        W().btnOKWelcomToCal->click();
        const QStringList faults = OverlapsAndCutCaptions(&W(), {"Picture60percentOfScreenForCal", "menuBar"});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // The QC frame, shown in factory mode, is looked at on its own too, as is its inner
        // frame, which stands over it by design.
        gbooFactoryMenusVisible = true;
        // Sets up the QC frame, which shows only because the factory flag was set just before.
        W().QCreportSetupForm(0);
        QVERIFY(W().frameQCStuff->isVisible());
        QCOMPARE(OverlapsAndCutCaptions(W().frameQCStuff, {"frameLackingRefModelOrSN"}), QStringList());
        W().frameLackingRefModelOrSN->setVisible(true);
        QCOMPARE(OverlapsAndCutCaptions(W().frameLackingRefModelOrSN, {}).join("; "), QString());
        if (!png.isEmpty())
            W().grab().save(png + QStringLiteral("_%1_%2_qc.png").arg(type).arg(kind));
        // Cleared again so the next row opens outside factory mode.
        gbooFactoryMenusVisible = false;
    }
};

QTEST_MAIN(TestCalMakeWindow)
#include "tst_calmakewindow.moc"
