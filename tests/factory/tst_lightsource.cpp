// The heater window's light-source link against the simulated OL462 over a
// pseudo-terminal, on the virtual clock: the frames and their checksums, handshake, data
// request, acknowledgement, NAK, pieces, time-out, the refusals, the status and luminance
// shown, the hand commands during a program, and the port kept at closing.
#include "factory/FormCalHeaterControl.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"
#include "factory/ClockedInstruments.h"
#include "sim/SimLightSource.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
// Two bytes the window writes after the handshake to ask for the data reply; in the source's raw
// input every sent frame is followed by them.
const QByteArray kDataRequest("\xff\x81", 2);
// The single acknowledgement byte the window writes once it has taken a complete data reply; it
// follows the data request.
const QByteArray kAck(1, '\x06');
// Settings key under which the window keeps the light source's port number when it closes.
const QString kPortKey = "Settings/MSComm_OL462CommPortNo";

// Gathers the item texts of a list widget from top to bottom, so a whole status listing can be
// compared at once; an empty widget gives an empty list.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}
} // namespace

class TestLightSource : public QObject {
    Q_OBJECT
    ClockedInstruments* rig = nullptr;
    // Both this and the source point into the rig, which owns them from initTestCase until
    // cleanupTestCase deletes it.
    MemorySettings* settings = nullptr;
    SimLightSource* source = nullptr;
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<FormCalHeaterControl> w;

    void OpenPort(const QString& n = "5") { OpenLightSourcePort(*w, *source, n); }
    // One tick is 50 ms of the virtual clock, so Ticks(61) moves it 3050 ms.
    void Ticks(int n) { TimeSeam::Advance(50LL * n); }

private slots:
    void initTestCase()
    {
        // The instruments are built once for the whole run and only reset in init, so anything a
        // test leaves set on the source must be undone or reset.
        rig = new ClockedInstruments;
        settings = &rig->settings;
        source = &rig->source;
    }
    void cleanupTestCase() { delete rig; }
    void init()
    {
        rig->reset();
        // A luminance of 100 is what the "fL: 100" lines in the status listings expect.
        source->setFL(100);
        // Port 7 is mapped to a path that does not exist, so opening it is expected to fail.
        settings->values["Ports/Comm7"] = "/nonexistent/tty-ol462";
        sink = std::make_unique<ScriptedMessageSink>();
        // A fresh window for each test, so flags such as booOL462ReplyReceived start from what
        // Form_Load sets.
        w = std::make_unique<FormCalHeaterControl>();
        w->Form_Load();
    }
    void cleanup()
    {
        w.reset();
        sink.reset();
        // The clock moves on 500 ms after the window and sink are gone.
        TimeSeam::Advance(500);
    }

    void framesHandshakeDataAndAck_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("frame");
        // The last byte of each frame is the byte sum of STX through ETX modulo 256: for "l", 2 +
        // 108 + 3 = 113 = 0x71; for "T 2856" the sum 334 leaves 78 = 0x4e, the value textHelpers
        // checks.
        QTest::newRow("status?") << "btn_l" << QByteArray("\xff\x01\x02\x6c\x03\x71", 6);
        QTest::newRow("Lamp") << "btnToggleLamp" << QByteArray("\xff\x01\x02\x42\x03\x47", 6);
        QTest::newRow("Set 2856K") << "btnSetDegK" << QByteArray("\xff\x01\x02T 2856\x03\x4e", 11);
        // The command text here is what Set_fL_Command(100) gives, and its last byte comes from
        // the simulator's own CheckSum.
        QTest::newRow("Set fL") << "btn_Set_fL_target" << QByteArray("\xff\x01\x02L 1.00E+02\x03", 14) + char(SimLightSource::CheckSum("\x02L 1.00E+02\x03"));
        QTest::newRow("Shutter") << "btnToggleShutter" << SimLightSource::Frame("S");
        QTest::newRow("OL465 a") << "btnOL465_cmd_a" << SimLightSource::Frame("a");
        QTest::newRow("OL465 A") << "btnOL465_DisableAperture_Acmd" << SimLightSource::Frame("A");
    }
    void framesHandshakeDataAndAck()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, frame);
        OpenPort();
        // Opening succeeds, so the port field shows its number followed by " open".
        QCOMPARE(w->TextSelectOl462Comm->text(), QString("5 open"));
        w->findChild<QPushButton*>(button)->click();
        // The click only starts the exchange: the link stays held until a data reply has been
        // taken.
        QVERIFY(!w->booOL462ReplyReceived);
        Ticks(1);
        // After the first tick the two-character handshake is shown as its length, its raw text
        // and each character's code in four columns.
        QCOMPARE(w->TextDetectorNowReads2->text(), QString("len=2  \x06\x06    6   6"));
        // The data request goes out only after the handshake, so the source has the frame and then
        // the request, in that order.
        QCOMPARE(source->rawInput(), frame + kDataRequest);
        Ticks(1);
        QVERIFY(w->TextDetectorNowReads3->text().endsWith("  Done!"));
        QVERIFY(w->booOL462ReplyReceived);
        // A zero advance runs whatever is due at the present virtual time before the
        // acknowledgement is looked for.
        TimeSeam::Advance(0);
        QCOMPARE(source->rawInput(), frame + kDataRequest + kAck);
        // One click gives one command: the data request and the acknowledgement are not counted
        // among the commands.
        QCOMPARE(source->commands().size(), 1);
        QCOMPARE(sink->count(), 0);
    }

    // The fL target typed in each desktop's way: sent as the source reads it, or refused with
    // its message and nothing sent.
    void typedFLTarget_data() { AddTypedTextRows("value", std::nan("")); }
    // The rows come from AddTypedTextRows with a locale, the typed text and the value expected; a
    // NaN value marks text that must be refused.
    void typedFLTarget()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        OpenPort();
        // The locale is changed only around the typing and the click and is set back before the
        // clock moves.
        QLocale::setDefault(QLocale(locale));
        w->TextSet_fL_Target->setText(typed);
        w->btn_Set_fL_target->click();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Two ticks cover the handshake and the data reply.
        Ticks(2);
        TimeSeam::Advance(0);
        if (std::isnan(value)) {
            QCOMPARE(sink->texts(), QStringList{RefusedTypedText(typed, "the fL target")});
            QCOMPARE(source->commands(), QList<QByteArray>{});
        } else {
            QCOMPARE(sink->count(), 0);
            // The expected command is formatted as Set_fL_Command does, so 100 gives "L 1.00E+02".
            QCOMPARE(source->commands(), QList<QByteArray>{"L " + QString::asprintf("%.2E", value).toLatin1()});
        }
    }

    void nakAsksForTheDataAgain_data()
    {
        QTest::addColumn<int>("kind");   // 0, 1: the handshake's first or second character; 2, 3: the data reply's
        QTest::addColumn<QString>("shown");
        QTest::newRow("handshake, first") << 0 << "NAK. (1chr).";
        QTest::newRow("handshake, second") << 1 << "NAK. (2chr).";
        QTest::newRow("data, first") << 2 << "NAK. (1chr).";
        // For a NAK as the data reply's second character only the "NAK. (" start is fixed.
        QTest::newRow("data, second") << 3 << "NAK. (";
    }
    void nakAsksForTheDataAgain()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        OpenPort();
        // Kinds 0 and 2 use the source's NAK switches; kinds 1 and 3 script the raw reply so that
        // a NAK follows a good first character.
        if (kind == 0)
            source->nakNextCommand();
        else if (kind == 1)
            source->setNextRaw(QByteArray("\x06\x15", 2));
        else if (kind == 2)
            source->nakNextDataRequest();
        else
            source->setNextData(QByteArray("\x15x", 2));
        w->btn_l->click();
        // A handshake NAK shows after one tick; a data NAK needs two, since the data reply comes a
        // tick after the handshake.
        Ticks(kind >= 2 ? 2 : 1);
        QVERIFY2(w->TextDetectorNowReads3->text().startsWith(shown), qPrintable(w->TextDetectorNowReads3->text()));
        // Requests are counted once the NAK is shown; the repeated request is timed from here.
        const int requests = int(source->log().count("<data?>"));
        Ticks(3);
        QCOMPARE(int(source->log().count("<data?>")), requests);  // not yet: 200 ms
        // A further 100 ms: at 150 ms no new request had gone out, by 250 ms exactly one has.
        Ticks(2);
        QCOMPARE(int(source->log().count("<data?>")), requests + 1);
        Ticks(2);
        QVERIFY(w->TextDetectorNowReads3->text().endsWith("  Done!"));
        // A NAK at either stage repeats only the data request, so "l" appears once.
        QCOMPARE(source->commands(), QList<QByteArray>{"l"});  // never the command again
    }

    void piecesUntilTheEtxIsSecondLast_data()
    {
        QTest::addColumn<int>("first");
        // The data reply is 18 characters (STX, 2, 13, ETX, sum); 17 puts the ETX last in the
        // first piece, with the checksum still to come, and 1 sends only the STX.
        QTest::newRow("cut before the ETX") << 5;
        QTest::newRow("ETX last") << 17;
        QTest::newRow("one character") << 1;
    }
    void piecesUntilTheEtxIsSecondLast()
    {
        QFETCH(int, first);
        OpenPort();
        source->splitNextReply(first, 300, true);  // the data reply: STX, "0l", 13 characters, ETX, sum
        w->btn_l->click();
        // At 150 ms the reply is still in pieces, so nothing is taken and no acknowledgement is
        // written.
        Ticks(3);
        QVERIFY(!w->booOL462ReplyReceived);
        QVERIFY(!w->TextDetectorNowReads3->text().endsWith("  Done!"));
        QVERIFY(!source->rawInput().endsWith(kAck));
        // By 400 ms the rest has arrived and the reply is complete.
        Ticks(5);
        QVERIFY(w->booOL462ReplyReceived);
        QVERIFY(w->TextDetectorNowReads3->text().endsWith("  Done!"));
        TimeSeam::Advance(0);
        QVERIFY(source->rawInput().endsWith(kAck));
        // The state kept since the window opened (lamp off, shutter closed), then the luminance.
        QCOMPARE(Lines(w->ListStatus), (QStringList{"Lamp OFF -  steady", "     ---------", "Shutter closed",
                                                    "Aperture moving", "     ---------", "", "fL: 100"}));
    }

    void silenceTimesOutOnTick61AndHoldsTheLink()
    {
        OpenPort();
        // The next reply never comes, so only the time-out can end the wait.
        source->dropNextReply();
        w->btn_l->click();
        // 60 ticks is 3000 ms with no message; the 61st tick, at 3050 ms, brings the time-out
        // message.
        Ticks(60);
        QCOMPARE(sink->count(), 0);
        Ticks(1);
        QCOMPARE(sink->texts(),
                 QStringList{"Timeout occured waiting for response from OL462. Perhaps Automatically ask for result again?"});
        QCOMPARE(w->TextTimerCycles->text(), QString("62"));
        source->clearLog();
        // The link is still held after the time-out: the next command is refused in the reply
        // field and nothing reaches the source.
        w->btn_Set_fL_target->click();
        QCOMPARE(w->TextDetectorNowReads3->text(), QString("No Cmd until prev received."));
        Ticks(2);
        QVERIFY(source->rawInput().isEmpty());
        // Opening the port again frees the link; the field's text "5 open" is passed as it stands.
        OpenPort(w->TextSelectOl462Comm->text());  // "5 open" reads back as 5
        w->btn_Set_fL_target->click();
        Ticks(2);
        QCOMPARE(source->commands(), QList<QByteArray>{"L 1.00E+02"});
        QVERIFY(w->booOL462ReplyReceived);
    }

    void closedAndUnopenablePorts()
    {
        // With no port opened the click is refused at once and the link is left free.
        w->btn_l->click();
        QCOMPARE(sink->texts(), QStringList{"OL462 comm port must be opened first."});
        QVERIFY(w->booOL462ReplyReceived);
        sink->clear();
        // Port 7 leads to the missing path set in init, so the field is marked "Nope" and the
        // refusal is said.
        OpenPort("7");
        QCOMPARE(w->TextSelectOl462Comm->text(), QString("7 Nope"));
        QCOMPARE(sink->texts(), QStringList{"That (OL462) comm port is not opening"});
        sink->clear();
        // A port text that is not a number gives "no such port", joined to the error text by a
        // carriage return.
        w->TextSelectOl462Comm->setText("x");
        w->btnSelectOL462Comm->click();
        QCOMPARE(sink->texts(), QStringList{"error in btnSelectOL462Comm\rno such port"});
    }

    void statusThroughReplies_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("lamp");
        QTest::addColumn<bool>("shutterOpen");
        QTest::addColumn<bool>("apertureSteady");
        QTest::addColumn<bool>("ramping");
        // The lines listed after the set-up's "50" status.
        const QStringList kept50{"Lamp ON -  steady", "     ---------", "Shutter closed", "Aperture steady",
                                 "     ---------"};
        // Each row holds the status data the source sends and the four window flags expected after
        // decoding it.
        QTest::newRow("50") << QByteArray("50") << kept50 << true << false << true << false;
        QTest::newRow("5") << QByteArray("5")
                           << QStringList{"Lamp OFF -  ramping", "     ---------", "Shutter Open", "Aperture steady",
                                          "     ---------"}
                           << false << true << true << true;
        QTest::newRow("4c") << QByteArray(" 4c") << QStringList{"Lamp OFF -  ramping", "     ---------", "Shutter closed",
                                                               "Aperture moving", "     ---------"}
                            << false << false << false << true;
        // Unchanged from the set-up's "50": nothing decoded, the state kept is listed.
        QTest::newRow("G5") << QByteArray("G5") << kept50 << true << false << true << false;
        // "empty" scripts a reply with no status characters; "l reply" scripts nothing, so the
        // source answers as usual.
        QTest::newRow("empty") << QByteArray("") << kept50 << true << false << true << false;
        QTest::newRow("l reply") << QByteArray() << kept50 << true << false << true << false;
    }
    void statusThroughReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, lines);
        QFETCH(bool, lamp);
        QFETCH(bool, shutterOpen);
        QFETCH(bool, apertureSteady);
        QFETCH(bool, ramping);
        OpenPort();
        // The source reports the status "50"; its letter does not match, so the data is asked
        // again and an "l" reply follows.
        source->setNextData("50");
        w->btn_l->click();
        Ticks(4);
        QVERIFY(w->booOL462ReplyReceived);
        // A status reply carries no luminance where an "l" reply has it.
        const bool plainReply = QByteArray(QTest::currentDataTag()) == "l reply";
        if (!plainReply)
            source->setNextData(data);
        w->btn_l->click();
        Ticks(2);
        // After a status reply the luminance is listed as 0; an "l" reply lists the 100 set in
        // init.
        const QString fL = plainReply ? "fL: 100" : "fL: 0";
        QCOMPARE(Lines(w->ListStatus), (lines + QStringList{"", fL}));
        QCOMPARE(w->booOL462LampOn, lamp);
        QCOMPARE(w->booOL462ShutterOpen, shutterOpen);
        QCOMPARE(w->booOL462ApertureSteady, apertureSteady);
        QCOMPARE(w->booOL462Ramping, ramping);
        // The echoed letter did not match: the data is asked again, and the "l" reply that
        // comes leaves every flag as it was.
        Ticks(2);
        // Once the data has been asked again, the luminance is back to 100 while the status lines
        // stay as they were.
        QCOMPARE(Lines(w->ListStatus), (lines + QStringList{"", "fL: 100"}));
        QCOMPARE(w->booOL462LampOn, lamp);
        QCOMPARE(w->booOL462ShutterOpen, shutterOpen);
        QCOMPARE(w->douOL462fL, 100.0);
    }

    // The lamp and shutter kept by the window follow what the source carried out: a toggle
    // it acknowledged, not one it refused.
    void statusListsTheStateTheSourceConfirmed()
    {
        OpenPort();
        w->btnToggleLamp->click();
        // Four ticks (200 ms) are enough for one whole exchange with its acknowledgement.
        Ticks(4);
        source->nakNextCommand();
        w->btnToggleShutter->click();  // refused: not carried out
        // Ten ticks let the refused exchange end before the shutter is asked again.
        Ticks(10);
        w->btnToggleShutter->click();
        Ticks(4);
        // Only the second shutter toggle was carried out, so the shutter is open.
        QVERIFY(source->lampOn() && source->shutterOpen());
        w->btn_l->click();
        Ticks(4);
        // The aperture is still listed as moving, since nothing has frozen it yet.
        QCOMPARE(Lines(w->ListStatus), (QStringList{"Lamp ON -  steady", "     ---------", "Shutter Open",
                                                    "Aperture moving", "     ---------", "", "fL: 100"}));
        w->btnOL465_DisableAperture_Acmd->click();
        Ticks(4);
        w->btnToggleLamp->click();
        Ticks(4);
        w->btn_l->click();
        Ticks(4);
        QVERIFY(!source->lampOn() && source->apertureFrozen());
        QCOMPARE(Lines(w->ListStatus).mid(0, 4),
                 (QStringList{"Lamp OFF -  steady", "     ---------", "Shutter Open", "Aperture steady"}));
        // The refused toggle is said, once.
        QCOMPARE(sink->texts(), QStringList{"The light source did not confirm the shutter toggle: it was not done."});
    }

    void mismatchedLetterAskedAgainTwiceAtMost()
    {
        OpenPort();
        // An echo letter of 'x' matches no command, so each data reply is taken as mismatched.
        source->setEchoLetter('x');
        w->btnToggleLamp->click();
        Ticks(12);
        // In twelve ticks (600 ms) there are three requests, the first and two repeats, each
        // acknowledged, and then the link is freed anyway.
        QCOMPARE(int(source->log().count("<data?>")), 3);
        QCOMPARE(source->acks(), 3);
        QVERIFY(w->booOL462ReplyReceived);
        source->setEchoLetter(std::nullopt);
    }

    void handCommandsDuringAProgram_data()
    {
        QTest::addColumn<QString>("secondsLeft");
        QTest::addColumn<bool>("sent");
        // The seconds left, as the window shows them: with 10 s left a hand command goes out, with
        // 2 s left it is held back.
        QTest::newRow("10 s left") << "10   (0.0028 hrs)" << true;
        QTest::newRow("2 s left") << "2   (0.0006 hrs)" << false;
    }
    void handCommandsDuringAProgram()
    {
        QFETCH(QString, secondsLeft);
        QFETCH(bool, sent);
        OpenPort();
        // The program flag is set directly; no program is run.
        w->booSteppedThermalTestRunning = true;
        w->TextNowTestSec->setText(secondsLeft);
        for (QPushButton* b : {w->btn_l, w->btnOL465_cmd_a, w->btnOL465_DisableAperture_Acmd}) {
            // The log is cleared for each button, so the count is that button's command only.
            source->clearLog();
            b->click();
            // A command sent during a program marks the next program step to be skipped; one held
            // back marks nothing.
            QCOMPARE(w->booSkipNextProgramStep, sent);
            Ticks(2);
            QCOMPARE(source->commands().size(), sent ? 1 : 0);
            // Its reply does not advance the program: the skip is used up by it.
            QVERIFY(!w->booSkipNextProgramStep);
        }
        // The flag is set back so the window is torn down with no program marked running.
        w->booSteppedThermalTestRunning = false;
    }

    void portKeptAtClosingOnlyWhenOpen()
    {
        // The window never opened a port, so closing leaves the stored "3" as it was.
        settings->values[kPortKey] = "3";
        w->close();
        QCOMPARE(settings->values.value(kPortKey), QString("3"));
        // A second window loads the stored number into the port field.
        w = std::make_unique<FormCalHeaterControl>();
        w->Form_Load();
        QCOMPARE(w->TextSelectOl462Comm->text(), QString("3"));
        OpenPort("5");
        w->close();
        // Once port 5 has been opened, closing stores 5 over the earlier 3.
        QCOMPARE(settings->values.value(kPortKey), QString("5"));
    }

    void vanishedSourceCountsAsClosed()
    {
        OpenPort();
        // The device is removed while its port is open.
        source->vanish();
        w->btn_l->click();
        Ticks(2);
        // The port closed with it: said at once as gone, not waited out as a silence, and the
        // link is free again.
        QVERIFY(!w->MSComm_OL462->portOpen());
        QVERIFY(w->booOL462ReplyReceived);
        QCOMPARE(sink->texts(), QStringList{"The light source is gone: its port closed (unplugged or switched off)."});
        w->btn_l->click();
        Ticks(2);
        // 3500 ms is past the 3050 ms time-out point, yet only the port message follows, and no
        // time-out.
        TimeSeam::Advance(3500);
        QCOMPARE(sink->texts().mid(1), QStringList{"OL462 comm port must be opened first."});
        OpenPort();
        // With the device gone, opening port 5 again fails.
        QCOMPARE(w->TextSelectOl462Comm->text(), QString("5 Nope"));
    }

    void textHelpers()
    {
        // The byte sum 2 + 84 + 32 + 50 + 56 + 53 + 54 + 3 = 334, and 334 modulo 256 is 78.
        QCOMPARE(FormCalHeaterControl::TellMeCheckSum("\x02T 2856\x03"), 78L);
        QCOMPARE(FormCalHeaterControl::TellMeAsciValuesInString(""), QString());
        // Each character's code is right-aligned in four columns; an empty string gives an empty
        // result.
        QCOMPARE(FormCalHeaterControl::TellMeAsciValuesInString("\x06\x06"), QString("    6   6"));
        // The result runs from the first space up to the second, keeping the leading space; with
        // no second space it is empty.
        QCOMPARE(FormCalHeaterControl::ExtractFromFirstToSecondSpace("ab cd ef"), QString(" cd"));
        QCOMPARE(FormCalHeaterControl::ExtractFromFirstToFourthSpace("a b c d e"), QString(" b c d"));
        QCOMPARE(FormCalHeaterControl::ExtractFromFirstToSecondSpace("ab cd"), QString());
        QCOMPARE(FormCalHeaterControl::Set_fL_Command(100), QByteArray("L 1.00E+02"));
        // Two decimals in the mantissa and a signed two-digit exponent: 0.05 gives "L 5.00E-02".
        QCOMPARE(FormCalHeaterControl::Set_fL_Command(0.05), QByteArray("L 5.00E-02"));
        QCOMPARE(FormCalHeaterControl::Set_fL_Command(10), QByteArray("L 1.00E+01"));
    }
};

// Runs every private slot of the class, with init and cleanup around each test function and each
// data row.
QTEST_MAIN(TestLightSource)
#include "tst_lightsource.moc"
