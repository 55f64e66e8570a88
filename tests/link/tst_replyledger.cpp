// What a device link still owes: replies counted whole, awaited while the line is not quiet
// past the link's own patience, and never handed to the exchange that follows.
#include "link/ReplyLedger.h"
#include "platform/TimeSeam.h"

#include <QtTest>

class TestReplyLedger : public QObject {
    Q_OBJECT
private slots:
    void init() { TimeSeam::UseVirtualClock(true); }
    void cleanup() { TimeSeam::UseVirtualClock(false); }

    // Each row: sends of one exchange, how it ended, the bytes that then come in pieces (with
    // the quiet before each), and what is left for the next exchange.
    void owedRepliesAreDroppedAndTheRestKept_data()
    {
        QTest::addColumn<int>("sends");
        QTest::addColumn<bool>("answered");    // else abandoned
        QTest::addColumn<QByteArray>("inHand");  // of the first reply, when abandoned
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<QList<int>>("quietBeforeMs");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<bool>("stillOwes");

        // Replies of five bytes ("AAAA\r"); the link waits 8 s of quiet for one.
        const QList<QByteArray> twoReplies{"AAAA\rBB", "BB\rnext"};
        QTest::newRow("answered after two resends: two replies owed, the third's bytes kept")
            << 3 << true << QByteArray() << false << QList<int>{2600, 2600} << twoReplies << QByteArray("next")
            << false;
        QTest::newRow("answered once: nothing owed")
            << 1 << true << QByteArray() << false << QList<int>{100} << QList<QByteArray>{"next"} << QByteArray("next")
            << false;
        QTest::newRow("abandoned with two bytes in: three owed, the rest kept")
            << 1 << false << QByteArray("AA") << false << QList<int>{3000} << QList<QByteArray>{"AA\rnext"}
            << QByteArray("next") << false;
        QTest::newRow("abandoned after a resend: six seconds of quiet is within the patience")
            << 2 << false << QByteArray() << false << QList<int>{6000, 6000} << twoReplies << QByteArray("next")
            << false;
        QTest::newRow("quiet past the patience: the debt is forgiven, the bytes are the next reply's")
            << 2 << false << QByteArray() << false << QList<int>{8100} << QList<QByteArray>{"AAAA\r"}
            << QByteArray("AAAA\r") << false;
        QTest::newRow("by closing: each reply runs to its carriage return")
            << 2 << false << QByteArray("A") << true << QList<int>{500, 500} << QList<QByteArray>{"AAAAAAAA\rB", "\rnext"}
            << QByteArray("next") << false;
        QTest::newRow("a reply still coming: owed")
            << 2 << true << QByteArray() << false << QList<int>{1000} << QList<QByteArray>{"AA"} << QByteArray()
            << true;
    }
    void owedRepliesAreDroppedAndTheRestKept()
    {
        QFETCH(int, sends);
        QFETCH(bool, answered);
        QFETCH(QByteArray, inHand);
        QFETCH(bool, byClosing);
        QFETCH(QList<int>, quietBeforeMs);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, kept);
        QFETCH(bool, stillOwes);

        ReplyLedger ledger;
        const auto shape = byClosing ? ReplyLedger::Shape::ClosedBy('\r') : ReplyLedger::Shape::Length(5);
        for (int i = 0; i < sends; ++i) {
            ledger.Sent(shape, 8000, 7);
            TimeSeam::Advance(2000);
        }
        QVERIFY(ledger.OnItsWay());
        QCOMPARE(ledger.Sends(), sends);
        if (answered)
            ledger.Answered();
        else
            ledger.Abandon(inHand);
        QVERIFY(!ledger.OnItsWay());
        QByteArray left;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            TimeSeam::Advance(quietBeforeMs.value(i, 0));
            QByteArray got = pieces.at(i);
            ledger.DropOwed(got);
            left += got;
        }
        QCOMPARE(left, kept);
        QCOMPARE(ledger.Owes(), stillOwes);
    }

    void aSendOfAnotherRunStartsAnExchangeOfItsOwn()
    {
        ReplyLedger ledger;
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 1);
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 1);
        QCOMPARE(ledger.Sends(), 2);
        ledger.Abandon();
        QCOMPARE(ledger.OwedReplies(), 2);
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 2);
        QCOMPARE(ledger.Sends(), 1);
        QCOMPARE(ledger.Run(), 2L);
        ledger.Forget();
        QVERIFY(!ledger.Owes());
        QVERIFY(!ledger.OnItsWay());
    }

    // The port opened again: on the device the debt is owed by, it is still owed (its bytes are
    // dropped as they come); on another device, or with none, nothing is owed or on its way.
    void theDebtStaysWithItsDevice_data()
    {
        QTest::addColumn<QStringList>("attached");   // in turn, after the send and its abandon
        QTest::addColumn<bool>("forgotten");           // what the last one returned
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("the same device") << QStringList{"/dev/pts/7"} << false << QByteArray("next");
        QTest::newRow("another device") << QStringList{"/dev/pts/8"} << true << QByteArray("AAAA\rnext");
        QTest::newRow("none") << QStringList{""} << true << QByteArray("AAAA\rnext");
        QTest::newRow("none, then the same device") << QStringList{"", "/dev/pts/7"} << true
                                                    << QByteArray("AAAA\rnext");
        QTest::newRow("another device, then the first again") << QStringList{"/dev/pts/8", "/dev/pts/7"} << true
                                                               << QByteArray("AAAA\rnext");
    }
    void theDebtStaysWithItsDevice()
    {
        QFETCH(QStringList, attached);
        QFETCH(bool, forgotten);
        QFETCH(QByteArray, kept);
        ReplyLedger ledger;
        QVERIFY(ledger.Attach("/dev/pts/7"));   // the first device: nothing was owed before it
        QVERIFY(!ledger.Attach("/dev/pts/7"));
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 1);
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 1);
        ledger.Answered();   // the resend's reply is owed
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 2);
        bool last = false;
        for (const QString& device : attached)
            last = ledger.Attach(device);
        QCOMPARE(last, forgotten);
        QCOMPARE(ledger.OnItsWay(), !forgotten);
        QCOMPARE(ledger.OwedReplies(), forgotten ? 0 : 1);
        QByteArray got("AAAA\rnext");
        ledger.DropOwed(got);
        QCOMPARE(got, kept);
    }

    void theRestOfAReplyAlreadyComingIsOwed()
    {
        ReplyLedger ledger;
        ledger.OweRest(ReplyLedger::Shape::Length(6), 2000, "AB");
        QCOMPARE(ledger.OwedReplies(), 1);
        QVERIFY(!ledger.OnItsWay());
        QByteArray got("CDEFnext");
        QCOMPARE(ledger.DropOwed(got), QByteArray("CDEF"));
        QCOMPARE(got, QByteArray("next"));
        QVERIFY(!ledger.Owes());
        ledger.OweRest(ReplyLedger::Shape::Length(6), 2000, "ABCDEF");   // whole: nothing owed
        QVERIFY(!ledger.Owes());
    }

    // A debt the line outwaited is forgiven: the next exchange's send, answer or abandon does not
    // make it owed again, so that exchange's own reply is kept.
    void aDebtPastItsPatienceStaysForgiven()
    {
        ReplyLedger ledger;
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 1);
        ledger.Abandon();
        TimeSeam::Advance(8100);
        QVERIFY(!ledger.Owes());
        ledger.Sent(ReplyLedger::Shape::Length(5), 8000, 2);
        QVERIFY(!ledger.Owes());
        QByteArray got("AAAA\r");
        ledger.DropOwed(got);
        QCOMPARE(got, QByteArray("AAAA\r"));
        ledger.Abandon();   // this exchange's own reply is owed, and only it
        QCOMPARE(ledger.OwedReplies(), 1);
    }

    // Replies owed for a command nobody awaits are dropped like any other, the exchange on its
    // way kept.
    void unawaitedRepliesAreOwedBesideTheExchangeOnItsWay()
    {
        ReplyLedger ledger;
        ledger.Sent(ReplyLedger::Shape::Length(3), 2000);
        ledger.Owe(ReplyLedger::Shape::Length(1), 2000, 2);
        QVERIFY(ledger.OnItsWay());
        QCOMPARE(ledger.OwedReplies(), 2);
        QByteArray acks("\x06\x06mine");
        QCOMPARE(ledger.DropOwed(acks), QByteArray("\x06\x06"));
        QCOMPARE(acks, QByteArray("mine"));
        QVERIFY(ledger.OnItsWay());
    }

    // A frame closed by a byte and followed by its checksum: the checksum is owed too.
    void trailingBytesAfterTheClosingAreOwed_data()
    {
        QTest::addColumn<QByteArray>("inHand");
        QTest::addColumn<QByteArray>("comes");
        QTest::newRow("nothing in hand") << QByteArray() << QByteArray("\x02" "0lOK\x03" "Snext");
        QTest::newRow("the closing in hand") << QByteArray("\x02" "0lOK\x03") << QByteArray("Snext");
        QTest::newRow("half the frame in hand") << QByteArray("\x02" "0l") << QByteArray("OK\x03" "Snext");
    }
    void trailingBytesAfterTheClosingAreOwed()
    {
        QFETCH(QByteArray, inHand);
        QFETCH(QByteArray, comes);
        ReplyLedger ledger;
        ledger.Sent(ReplyLedger::Shape::ClosedBy('\x03', 1, 1), 3000, 1);
        ledger.Abandon(inHand);
        QByteArray got = comes;
        ledger.DropOwed(got);
        QCOMPARE(got, QByteArray("next"));
        QVERIFY(!ledger.Owes());
    }

    // Given up at its time-out, an exchange whose line was already quiet past the patience is
    // awaited no more; abandoned sooner (Stop, Hold), its reply is owed.
    void aTimedOutExchangeOutwaitedOwesNothing()
    {
        ReplyLedger ledger;
        ledger.Sent(ReplyLedger::Shape::Length(5), 2000, 1);
        TimeSeam::Advance(2050);
        ledger.GiveUp();
        QVERIFY(!ledger.Owes());
        ledger.Sent(ReplyLedger::Shape::Length(5), 2000, 1);
        TimeSeam::Advance(1000);
        ledger.GiveUp();
        QCOMPARE(ledger.OwedReplies(), 1);
        // Resends do not make a silent line less quiet: four sends of 1 s each, the patience 4 s.
        ledger.Forget();
        for (int i = 0; i < 4; ++i) {
            ledger.Sent(ReplyLedger::Shape::Length(5), 4000, 2);
            TimeSeam::Advance(1000);
        }
        ledger.GiveUp();
        QVERIFY(!ledger.Owes());
        // A byte heard during the exchange: the device is talking, its replies are owed.
        ledger.Sent(ReplyLedger::Shape::Length(5), 4000, 3);
        TimeSeam::Advance(1000);
        QByteArray partial("A");
        ledger.DropOwed(partial);
        for (int i = 0; i < 3; ++i) {
            ledger.Sent(ReplyLedger::Shape::Length(5), 4000, 3);
            TimeSeam::Advance(1000);
        }
        ledger.GiveUp(partial);
        QCOMPARE(ledger.OwedReplies(), 4);
    }

    void bytesSoonerThanTheDeviceAnswersAreNoAnswer()
    {
        ReplyLedger ledger;
        ledger.Sent(ReplyLedger::Shape::ClosedBy('\n'), 30000, 1, 12000);
        TimeSeam::Advance(1000);
        QVERIFY(ledger.TooSoonForAnswer());
        TimeSeam::Advance(11000);
        QVERIFY(!ledger.TooSoonForAnswer());
    }
};

QTEST_GUILESS_MAIN(TestReplyLedger)
#include "tst_replyledger.moc"
