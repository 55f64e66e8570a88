// The About box, the calibration help window and the explanation window with its
// texts, headless.
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "mainwindow/ExplainationTexts.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmCalHelp.h"
#include "mainwindow/frmExplaination.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Line break used by the texts. The text box reports its lines with LF, so AsShown converts for
// comparison.
const QString CRLF = QStringLiteral("\r\n");
// Major, minor and revision joined by dots. It is used in window captions and in the About text.
const QString kVersion = QStringLiteral("%1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision);

// The caption and text read while the window was open, kept after it closes.
struct Shown {
    QString caption;
    QString text;
};

// Opens the explanation window on a topic and reads it while it is open; the action
// may do more before it is closed with "OK".
Shown OpenExplanation(long topic, std::function<void(frmExplaination*)> whileOpen = {})
{
    Shown shown;
    // Set before ShowModal because the window takes its topic from this global. explanationTexts
    // checks that it is kept after closing.
    geExplainationText = topic;
    // The callback runs while the modal window is open. Clicking btnClose ends it, which lets
    // ShowModal return.
    OnNextModal([&](QWidget* w) {
        auto* x = qobject_cast<frmExplaination*>(w);
        QVERIFY(x);
        shown = {x->windowTitle(), x->txtExplain->toPlainText()};
        if (whileOpen)
            whileOpen(x);
        x->btnClose->click();
    });
    frmExplaination::ShowModal();
    return shown;
}

// What the text box shows of a text: its lines, without the CR LF pairs.
QString AsShown(const QString& text) { return QString(text).replace(CRLF, "\n"); }
} // namespace

class TestHelpWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTemporaryEnvironment(); }

    void about_data()
    {
        QTest::addColumn<QString>("identification");
        QTest::addColumn<int>("port");
        QTest::addColumn<QStringList>("headBlock");
        // Without an identification string, only a not-detected line naming the port appears, even
        // for port -1.
        QTest::newRow("no head") << QString() << 3
                                 << QStringList{"Olvan Colorimeter Not Detected. (Comm  3 selected)"};
        QTest::newRow("no port") << QString() << -1
                                 << QStringList{"Olvan Colorimeter Not Detected. (Comm  -1 selected)"};
        // The identification is split as 7 characters of model, 9 of serial and the rest as
        // firmware. "Q-1    B00000007v01.09fB" gives "Q-1    ", "B00000007" and "v01.09fB".
        // Shorter strings leave later fields empty, so "Q-1" gives an empty serial.
        QTest::newRow("short identification") << QString("Q-10   B000") << 2
                                              << QStringList{"Model# Q-10   ", "SN# B000", "Firmware: "};
        QTest::newRow("shorter than the model") << QString("Q-1") << 2
                                                << QStringList{"Model# Q-1", "SN# ", "Firmware: "};
        QTest::newRow("full identification") << QString("Q-1    B00000007v01.09fB") << 16
                                             << QStringList{"Model# Q-1    ", "SN# B00000007", "Firmware: v01.09fB"};
    }
    void about()
    {
        QFETCH(QString, identification);
        QFETCH(int, port);
        QFETCH(QStringList, headBlock);
        gstrStartupString = identification;
        gintMScommColormtr1PortNo = port;
        QStringList lines{"__________  PC Program Information  _______________",
                          "PC program:",
                          "Olvan Q Colorimeter v " + kVersion,
                          "",
                          "This Program is Designed for Control and Data   ",
                          "Display of the Olvan Q-series Colorimeters. ",
                          "",
                          "_____________ PC Setup Information _______________",
                          "Port Selected: Comm " + QString::number(port),
                          "",
                          "____________  Q Colorimeter  Information ____________"};
        // The head block is followed by a closing rule of 46 underscores.
        lines << headBlock << QString(46, '_');
        QString expected;
        for (const QString& l : lines)
            expected += l + "\r";
        ScriptedMessageSink sink;
        // Each of the two menu handlers shows the message once through the sink.
        MainForm().mnuAbout_Click();
        MainForm().munAbout2_Click();
        QCOMPARE(sink.count(), 2);
        // Comparing split lines makes a failure point to the differing line. The next check then
        // compares the whole text.
        QCOMPARE(sink.texts().at(0).split('\r'), expected.split('\r'));
        QCOMPARE(sink.texts().at(1), expected);  // both menu items say the same
        QCOMPARE(sink.shown().at(0).buttons, int(vbOKOnly));
        QVERIFY(!expected.contains('\n'));
        // Restores the globals so later tests see no identification and no port.
        gstrStartupString.clear();
        gintMScommColormtr1PortNo = -1;
    }

    void calibrationHelpList()
    {
        QStringList entries;
        QString caption;
        bool openWhileShown = false;
        // The callback runs while the help window is modal. It records the open flag, the caption
        // and every list entry.
        OnNextModal([&](QWidget* w) {
            auto* h = qobject_cast<frmCalHelp*>(w);
            QVERIFY(h);
            openWhileShown = gbooFrmCalHelpOpen;
            caption = h->windowTitle();
            for (int i = 0; i < h->List1->count(); ++i)
                entries << h->List1->item(i)->text();
            h->btnClose->click();
        });
        frmCalHelp::ShowModal();
        // The flag is set while the window is shown and cleared after close, and Instance is null
        // once the window is gone.
        QVERIFY(openWhileShown);
        QVERIFY(!gbooFrmCalHelpOpen);
        QVERIFY(!frmCalHelp::Instance());
        QCOMPARE(caption, "Calibration Help  v " + kVersion);
        // The 16 entries include a blank one at index 3.
        QCOMPARE(entries.size(), 16);
        QCOMPARE(entries.first(),
                 QString("You may choose from a list of 96 calibration files stored in the head of the Q Colorimeter."));
        QCOMPARE(entries.at(3), QString());
        QCOMPARE(entries.at(10), QString("      fields record xyY values."));
        QCOMPARE(entries.at(12), QString("     reference device if the dispay was not perfectly calibrated)."));
        QCOMPARE(entries.at(13), QString("g.  Press the   'Store As' button."));
        QCOMPARE(entries.last(), QString("i.   You may use this new file at any time by choosing it from the list."));

        // Opened again, the list is built anew, not added to.
        int countAgain = 0;
        // The second showing is closed by the window's close instead of the button. The count is
        // still 16, so the list is filled anew on each showing, and this path also clears the
        // flag.
        OnNextModal([&](QWidget* w) {
            countAgain = qobject_cast<frmCalHelp*>(w)->List1->count();
            w->close();  // the title bar's close box
        });
        frmCalHelp::ShowModal();
        QCOMPARE(countAgain, 16);
        QVERIFY(!gbooFrmCalHelpOpen);
    }

    // The main window's close unloads the help window and clears its flag.
    void calibrationHelpClosedWithTheMainWindow()
    {
        MemorySettings store;
        ScriptedMessageSink sink;
        bool wasOpen = false;
        // Unloading the main form from inside the modal closes the help window. The sink must
        // receive exactly one message containing "Form #8 ".
        OnNextModal([&](QWidget*) {
            wasOpen = gbooFrmCalHelpOpen;
            MainForm().Form_Unload();
        });
        frmCalHelp::ShowModal();
        QVERIFY(wasOpen);
        QVERIFY(!gbooFrmCalHelpOpen);
        QVERIFY(sink.countContaining("Form #8 ") == 1);
    }

    void explanationTexts_data()
    {
        // Topics 0 to 10 each have a known start and end. Topic 11 and -1 give an empty text.
        // finalLineBreak says whether the text ends in CR LF.
        QTest::addColumn<long>("topic");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("finalLineBreak");
        QTest::newRow("flicker list") << 0L << "The 'Flicker List (2-100Hz)' buttons select what is shown in the 'Flicker "
                                               "List' in the main program window. \r\n\r\n"
                                      << "the discounted values.\r\n" << true;
        QTest::newRow("inverse flicker") << 1L << "Inverse Flicker" << "'Normal' choice should be taken.\r\n" << true;
        QTest::newRow("flicker smoothing") << 2L << FilterAdviceParagraph() + "\r\n\r\nThe Flicker Smoothing feature substitutes\r\n"
                                           << "takes more time.\r\n" << true;
        QTest::newRow("frequency roll-off") << 3L << "The human eye is less sensitive"
                                            << "can be examined.\r\n" << true;
        QTest::newRow("signal injection test") << 4L << "FLICKER SIGNAL INJECTION TEST\r\n" + FilterAdviceParagraph() + "\r\n\r\n"
                                               << "To end the test, press the 'HOLD' button." << false;
        QTest::newRow("cosine window") << 5L << FilterAdviceParagraph() + "\r\n\r\nA Fast Fourier Transform"
                                       << "(example: 9% flicker may show instead of 10% flicker).\r\n" << true;
        QTest::newRow("range lock") << 6L << "The range may need to be locked in the flicker mode"
                                    << "does not clip its high points.\r\n" << true;
        QTest::newRow("flicker measurement methods")
            << 7L
            << "Flicker measurement methods are described in the VESA FPDM (Flat Panel Display Measurements Standard) "
               "Version 2.0, dated June 1, 2001, Section 305-4 , page 109-110.\r\n\r\n"
            << "ACp-p/DC *100% of the flicker frequency components." << false;
        QTest::newRow("Delta E test") << 8L << "The Microsoft VozEzizo Delta E test is a qualification test for LCD monitors.  "
                                               "Test Procedure, Spec Values, Computations for the LCD tests are available from "
                                               "the website:\r\nhttps://"
                                      << " \\ VozEzizo DeltaE Test." << false;
        QTest::newRow("gamma") << 9L << "Measuring Gamma:\r\n\r\nThe human eye"
                               << "\r\ndouGamma = Numerator / Denominator" << false;
        QTest::newRow("gamut") << 10L << "Measuring Gamut:\r\n\r\nWithin the CIE chart"
                               << "to a maximum of 100%." << false;
        QTest::newRow("past the last topic") << 11L << QString() << QString() << false;
        QTest::newRow("negative topic") << -1L << QString() << QString() << false;
    }
    void explanationTexts()
    {
        QFETCH(long, topic);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, finalLineBreak);
        const QString text = ExplainationText(topic);
        QVERIFY(text.startsWith(start));
        QVERIFY(text.endsWith(end));
        QCOMPARE(text.endsWith(CRLF), finalLineBreak);
        QCOMPARE(text.isEmpty(), start.isEmpty());
        // Line breaks are CR LF pairs only.
        QCOMPARE(text.count('\r'), text.count(CRLF));
        QCOMPARE(text.count('\n'), text.count(CRLF));

        // The same text, with LF breaks, appears in the window under the versioned caption.
        const Shown shown = OpenExplanation(topic);
        QCOMPARE(shown.caption, "Explaination  v " + kVersion);
        QCOMPARE(shown.text, AsShown(text));
        QCOMPARE(geExplainationText, topic);  // kept after the window closed
    }

    void filterAdviceIsSharedByThreeTexts()
    {
        const QString advice = FilterAdviceParagraph();
        QVERIFY(advice.contains("cosine and smoothing ON"));
        QVERIFY(advice.endsWith("Use the 'Test' button to see the filter's effects. "));
        // The loop covers -1 to 11, including the empty topics. The paragraph followed by a blank
        // line occurs once in each of the three topics and in no other.
        for (long topic = -1; topic <= 11; ++topic) {
            const bool shares = topic == ExplainFlickerSmoothing || topic == ExplainSignalInjectionTest
                                || topic == ExplainCosineSmoothing;
            QCOMPARE(ExplainationText(topic).count(advice + "\r\n\r\n"), shares ? 1 : 0);
        }
    }

    void textsReadTheirGlobalsWhenBuilt()
    {
        // The texts are built when the window opens, from the globals' current values. The globals
        // are restored before the checks, so a failing QVERIFY that leaves the test cannot leave
        // them changed.
        const QString maker = gstrMakerName, root = gstrBaseFilePath;
        gstrMakerName = "Acme";
        gstrBaseFilePath = "/srv/acme data";
        const QString rolloff = OpenExplanation(ExplainFreqRolloff).text;
        const QString deltaE = OpenExplanation(ExplainVozEzizoDeltaE).text;
        gstrMakerName = maker;
        gstrBaseFilePath = root;
        // The maker name appears with "2" appended in the roll-off text.
        QVERIFY(rolloff.contains("\nThe Acme2 'standard' is an in-house discount that begins at 30Hz \n"
                                 "and ends with nearly 100% discount at 72Hz.\n\n"));
        QVERIFY(rolloff.contains("\n\nThe JEITA standard Methods for LCD modules document 'EIAJ ED-2523' dated 2001\n"
                                 "sets a discount standard that begins at 20Hz and ends at nearly 100% discount at 62Hz.\n\n"));
        QVERIFY(deltaE.endsWith("\n\nThe monitor is driven with a series of 39 frames of colors and intensities, the RGB "
                                "drive levels, and the xyY values are recorded, and written to a file of your choosing "
                                "in the folder /srv/acme data \\ VozEzizo DeltaE Test."));
    }

    void gammaListingLines()
    {
        // The last 12 lines hold the code listing. Its padding is counted in spaces, for example
        // 11 after "MaxCnt".
        const QStringList lines = ExplainationText(ExplainGamma).split(CRLF);
        const QStringList listing{
            "For Cnt = 2 To MaxCnt" + QString(11, ' ') + "' range 1-8 or 1-256",
            "  douLogVid = Log(Vid(Cnt)) / Log(10)" + QString(6, ' ') + "' BASE 10",
            "  douIntensity = Y(Cnt) - Y(1)" + QString(4, ' ') + "' subtr black",
            "  douLogIntensity = Log(douIntensity) / Log(10)",
            "  sumX = sumX + douLogVid",
            "  sumY = sumY + douLogIntensity",
            "  sumXY = sumXY + douLogVid * douLogIntensity",
            "  sumXX = sumXX + douLogVid * douLogVid",
            "Next Cnt",
            "douNumerator = sumXY - (sumX * sumY / (MaxCnt - 1))",
            "douDenominator = sumXX - (sumX * sumX / (MaxCnt - 1))",
            "douGamma = Numerator / Denominator",
        };
        QCOMPARE(lines.mid(lines.size() - 12), listing);
        QCOMPARE(lines.at(lines.size() - 13), QString());
        QCOMPARE(lines.at(lines.size() - 14), QString("This method nulls out DC offset, and is shown below:"));
    }

    void flickerListItemsStandOnTheirOwnLines()
    {
        const QStringList lines = ExplainationText(ExplainFlickerList).split(CRLF);
        // indexOf gives -1 when the line is absent. Requiring first > 0 also ensures there is a
        // line before it to check.
        const int first = int(lines.indexOf(" 1. Sum of Flicker% of all frequencies, "));
        QVERIFY(first > 0);
        QVERIFY(lines.at(first - 1).endsWith("'P-P flicker and RMS ' value in one of several forms: "));
        QCOMPARE(lines.at(first + 2), QString(" If a value for 'Averaging P-P Flicker' is chosen, two additional values will be shown: "));
        // Items 1 and 2, the averaging note, and items 3 and 4 each start on their own line with a
        // space, and a blank line follows them.
        for (int i = first; i < first + 5; ++i)
            QVERIFY(lines.at(i).startsWith(' '));
        QVERIFY(lines.at(first + 3).startsWith(" 3. "));
        QVERIFY(lines.at(first + 4).startsWith(" 4. "));
        QCOMPARE(lines.at(first + 5), QString());
    }

    void reopeningReplacesTheText()
    {
        const QString gamma = AsShown(ExplainationText(ExplainGamma));
        // Text typed while the window was open is gone at the next opening, because each opening
        // sets the text from the topic.
        QCOMPARE(OpenExplanation(ExplainGamma, [](frmExplaination* x) { x->txtExplain->appendPlainText("typed"); }).text,
                 gamma);
        QCOMPARE(OpenExplanation(ExplainGamma).text, gamma);  // once, and the typing is gone
        QCOMPARE(OpenExplanation(ExplainGamut).text, AsShown(ExplainationText(ExplainGamut)));
        // A topic past the last one shows an empty text. After closing, no instance remains.
        QCOMPARE(OpenExplanation(11).text, QString());
        QVERIFY(!frmExplaination::Instance());
    }
};

QTEST_MAIN(TestHelpWindows)
#include "tst_helpwindows.moc"
