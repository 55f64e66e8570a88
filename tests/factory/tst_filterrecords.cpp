// The filter records in the head's flash: packing and checking the three curves and the
// "Unscaled Illum A" record, the store chain and the read chain against the simulated
// head, and the graph window that draws what was read back and saves it.
#include "factory/frmMonochromatorScan.h"
#include "factory/frmMonochromatorXYZ_CIE_graphs.h"
#include "factory/modMonochromatorScan.h"
#include "calfiles/modFlashWriteFrame.h"
#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "sim/SimHead.h"
#include "platform/TimeSeam.h"
#include "support/PictureProbe.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// Index 0 is unused and 1..9 hold a 3x3 matrix row by row. LoadScanWindow copies it into the
// window, the Illum A record must pack it, and reading back must return it within 1e-4.
constexpr std::array<double, 10> kBest{0, 1, 0.012, -0.031, -0.007, 1, 0.024, 0.018, -0.009, 1};

// Curves near the CIE functions, in the head's units, scan points every 4 nm.
void FillScanCurves(double scale = 1)
{
    // The whole arrays are zeroed first, so only the 4 nm points from 350 to 750 hold values.
    // scale multiplies every value; a scale of 20000 makes the check fail in packingFailures.
    gdouQ_X.fill(0);
    gdouQ_Y.fill(0);
    gdouQ_Z.fill(0);
    for (int nm = 350; nm <= 750; nm += 4) {
        const size_t n = size_t(nm);
        gdouQ_X[n] = scale * (gdouCIE_XYZ_1nm[5][n] + 0.01);
        gdouQ_Y[n] = scale * (gdouCIE_XYZ_1nm[3][n] + 0.02);
        gdouQ_Z[n] = scale * (gdouCIE_XYZ_1nm[4][n] - 0.003);  // a little below zero at the ends
    }
}

double Decoded(const QByteArray& rec, int k)
{
    // The exponent byte sits at offset 22 with a bias of 128. Value k is the 16-bit fraction in
    // bytes 2k + 21 and 2k + 22, times 2^e: for k = 1, bytes 0x80 0x00 with e = 0 give 0.5.
    const int e = quint8(rec.at(22)) - 128;
    return std::ldexp(1.0, e) * (quint8(rec.at(2 * k + 21)) + quint8(rec.at(2 * k + 22)) / 256.0) / 256;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestFilterRecords : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Both are held by pointer so that cleanup() can destroy the window before the sink.
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<frmMonochromatorScan> w;

    SimHead& sim() { return head->sim(); }
    // Polls every 5 ms of real time, letting the link run, until done() holds or realMs passes,
    // and returns done() as it finally stands.
    bool WaitHead(const std::function<bool()>& done, int realMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < realMs)
            QTest::qWait(5);
        return done();
    }
    void LoadScanWindow()
    {
        // Both ports are set to 0 and the hook-up timer is stopped, so the window does not try to
        // hook up ports during a test.
        head->settings().values["Settings/gMonochromatorCommPortNo"] = "0";
        head->settings().values["Settings/gOPMCommPortNo"] = "0";
        w = std::make_unique<frmMonochromatorScan>();
        w->Form_Load();
        w->TimerTryHookupCommAfterPause->stop();
        for (int k = 1; k <= 9; ++k)
            w->douBestMatrix[size_t(k)] = kBest[size_t(k)];
    }
    // Only the store frames are kept: messages to the simulator that begin with
    // UserFileStorePrefix.
    QList<QByteArray> Frames() const
    {
        QList<QByteArray> out;
        for (const QByteArray& m : head->sim().messages())
            if (m.startsWith(UserFileStorePrefix))
                out << m;
        return out;
    }
    // Stores the records of the test curves in the simulated head through the window.
    void StoreInHead()
    {
        // Afterwards the window is destroyed and the sink and the simulator's messages are
        // cleared, so what follows sees only traffic from the read chain.
        LoadScanWindow();
        FillScanCurves();
        w->btnStoreFactoryXYZfiltersInHead->click();
        QVERIFY(WaitHead([this] { return !sink->texts().isEmpty(); }));
        QCOMPARE(sink->texts(), QStringList{"Unscaled IllumA and Three Filter CIE Measurements have been stored in "
                                            "locations 93 94 95 96"});
        sink->clear();
        sim().clearMessages();
        w.reset();
    }
    // Runs the read chain; the graph window, if it opens, is looked at and closed.
    bool ReadBack(const std::function<void(frmMonochromatorXYZ_CIE_graphs&)>& look = {})
    {
        // The timer looks for the graph window every 10 ms. It fires even while that window runs a
        // modal loop, and closing the window lets the read chain return.
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            if (frmMonochromatorXYZ_CIE_graphs* g = frmMonochromatorXYZ_CIE_graphs::Instance()) {
                opened = true;
                if (look)
                    look(*g);
                g->close();
            }
        });
        poll.start();
        QAction* menu = MainForm().findChild<QAction*>("mnuViewFilterCIE");
        if (!menu)
            return false;
        // The menu item is enabled here so that trigger() acts whatever state the main window left
        // it in.
        menu->setEnabled(true);
        menu->trigger();
        // The wait ends when the graph window has opened or a message has appeared. The extra 50
        // ms lets the close take effect.
        WaitHead([&] { return opened || !sink->texts().isEmpty(); });
        QTest::qWait(50);
        return opened;
    }

private slots:
    void initTestCase()
    {
        head = new HeadOnComm1;
        // The CIE table is loaded once; FillScanCurves reads it in every test.
        LoadCIE_XYZ_1nmTable_ForMonochromator();
    }
    void cleanupTestCase()
    {
        // An invalid date-time clears the fixed clock that savedFileEqualsTheGoldenOne sets.
        SetFixedClock(QDateTime());
        delete head;
    }
    void init()
    {
        head->reset();
        head->settings().values.clear();
        gintCalFileNo = 0;
        // The serial number reappears in the file name that the save dialog proposes. Index 0 of
        // gB and gAA is unused; gAA is checked as left unchanged after packing.
        gstrUUT_SN = "A00012345";
        gB = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        gC = {};
        gAA = {0, 2, 0, 0, 0, 2, 0, 0, 0, 2};
        sink = std::make_unique<ScriptedMessageSink>();
        // Removing the data folder lets the save tests start without an existing file.
        QDir(DataPath("Olvan CIE filter")).removeRecursively();
    }
    void cleanup()
    {
        // A chain a failed case left running ends here, before its window goes.
        ResetLinkState();
        head->reset();
        w.reset();
        sink.reset();
        RunFor(100);
        // Called again after the event loop has run, so that anything queued in the meantime is
        // dropped too.
        ResetLinkState();
    }

    void conversionOfOneValue_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<QByteArray>("bytes");
        // Values in [0, 1) pack as a two-byte fraction: 0.5 becomes 0x80 0x00, and just under 1
        // becomes 0xFF 0xFF.
        QTest::newRow("0") << 0.0 << QByteArray(2, '\0');
        QTest::newRow("0.5") << 0.5 << QByteArray("\x80\x00", 2);
        QTest::newRow("just under 1") << 0.99999999 << QByteArray("\xff\xff", 2);
        // 1.0 and above give the three-byte "abc" together with an error message, which is how a
        // failed conversion shows.
        QTest::newRow("1.0") << 1.0 << QByteArray("abc");
        QTest::newRow("1.5") << 1.5 << QByteArray("abc");
    }
    void conversionOfOneValue()
    {
        QFETCH(double, v);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ConvertToQfloatString(v), bytes);
        QCOMPARE(sink->texts(), bytes.size() == 3 ? QStringList{"error in function ConvertToQfloatString"}
                                                  : QStringList{});
    }

    void packedRecordsAndTheirCheck()
    {
        LoadScanWindow();
        FillScanCurves();
        // The curves are copied first, because the check decodes the records back into the global
        // arrays.
        const NmCurve x = gdouQ_X, y = gdouQ_Y, z = gdouQ_Z;
        w->btnStoreFactoryXYZfiltersInHead->click();
        QCOMPARE(w->strXfilterRecord.size(), 128);
        QVERIFY(w->strXfilterRecord.startsWith(kFilterRecordNameField));
        QCOMPARE(w->strXfilterRecord.mid(20, 2), QByteArray("qq"));
        // The last three bytes of each record differ by filter; the Z record ends in zeros.
        QCOMPARE(w->strXfilterRecord.right(3), QByteArray("\x5e\x33\x08", 3));  // 94, 51, 8
        QCOMPARE(w->strYfilterRecord.right(3), QByteArray("\x61\x61\x00", 3));  // 97, 97, 0
        QCOMPARE(w->strZfilterRecord.right(3), QByteArray(3, '\0'));
        const std::array<std::tuple<const QByteArray*, const NmCurve*, const int*>, 3> recs = {
            std::tuple{&w->strXfilterRecord, &x, kFilterHalfStepsX}, std::tuple{&w->strYfilterRecord, &y, kFilterHalfStepsY},
            std::tuple{&w->strZfilterRecord, &z, kFilterHalfStepsZ}};
        for (const auto& [rec, curve, halves] : recs) {
            const int e = quint8(rec->at(22)) - 128;
            double max = 0;
            int maxK = 0;
            for (int k = 1; k <= 51; ++k) {
                // k = 1..3 take the half-step wavelengths from the tables. From k = 4 the points
                // run every 8 nm: k = 4 is 374 and k = 51 is 750.
                const int nm = k <= 3 ? halves[k - 1] : 350 + 8 * (k - 1);
                const double v = std::max((*curve)[size_t(nm)], 0.0);
                const double d = Decoded(*rec, k);
                // Packing truncates: a decoded value is never above the true one, and falls short
                // by less than one last unit, 2^e / 65536.
                QVERIFY(d <= v && v - d <= std::ldexp(1.0, e) / 65536);
                if (k > 3 && v > max)
                    max = v, maxK = k;
                if ((*curve)[size_t(nm)] < 0)
                    QCOMPARE(d, 0.0);  // negatives pack as 0
            }
            // The largest value from the 8 nm points fills the top bit of its high byte, so the
            // exponent is as small as it can be.
            QVERIFY(quint8(rec->at(2 * maxK + 21)) >= 128);
        }
        // The check decoded the records into the scan's arrays and range.
        QCOMPARE(gdouMinScan_nm, 350.0);
        QCOMPARE(gdouMaxScan_nm, 750.0);
        QCOMPARE(gdouScanStep_nm, 8.0);
        // Nothing below 374 nm is packed from the 8 nm points, so X decodes to zero from 350 to
        // 370.
        for (int nm = 350; nm <= 370; nm += 4)
            QCOMPARE(gdouQ_X[size_t(nm)], 0.0);
        // Between 8 nm samples, each 4 nm point is the mean of its neighbours: 378 is the mean of
        // 374 and 382.
        for (int nm = 378; nm <= 746; nm += 8)
            if (nm != 546 && nm != 554 && nm != 562)  // the half-step samples go back over the means
                QCOMPARE(gdouQ_Y[size_t(nm)], (gdouQ_Y[size_t(nm - 4)] + gdouQ_Y[size_t(nm + 4)]) / 2);
        QCOMPARE(gdouQ_X[586], Decoded(w->strXfilterRecord, 1));
        QCOMPARE(gdouQ_Y[554], Decoded(w->strYfilterRecord, 2));
        QCOMPARE(gdouQ_Z[450], Decoded(w->strZfilterRecord, 3));
        // k = 26 lies at 350 + 8 * 25 = 550 nm.
        QCOMPARE(gdouQ_Z[550], Decoded(w->strZfilterRecord, 26));
        // Location 93: the best matrix as the correction matrix, the inputs left as set.
        QVERIFY(w->strIllumA_Record.startsWith("Unscaled Illum A    //"));
        QCOMPARE(w->strIllumA_Record.at(22), '\0');
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(w->strIllumA_Record.mid(101 + 3 * (k - 1), 3), PackQ_float(kBest[size_t(k)]));
        QCOMPARE(gAA[1], 2.0);
        QCOMPARE(gBB[1], 1.0);
        // Waiting for the chain's final message keeps cleanup() from cutting the store short.
        QVERIFY(WaitHead([this] { return !sink->texts().isEmpty(); }));
    }

    void packingFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("messages");
        // Kinds 0 and 1 fail while packing, kind 2 fails in the check that follows, and kind 3 is
        // refused before packing begins.
        QTest::newRow("no positive X") << 0
                                       << QStringList{"error in function Pack_gdouQ_XYZ_ToStringForFlashWrite",
                                                      "The CIE X Filter did not pack to 128 bytes."};
        QTest::newRow("Z value reaching 1.0") << 1
                                              << QStringList{"error in function ConvertToQfloatString",
                                                             "The CIE Z Filter did not pack to 128 bytes."};
        QTest::newRow("check fails") << 2 << QStringList{"error in subroutine StoreFactoryXYZfiltersInHead"};
        QTest::newRow("file 3 in use")
            << 3 << QStringList{"Need to be using factory cal values to make best correction matrix."};
    }
    void packingFailures()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, messages);
        LoadScanWindow();
        // The simulator is silenced and the scan range set by hand, since nothing is read from the
        // head here.
        sim().setSilent(true);
        FillScanCurves(kind == 2 ? 20000 : 1);
        gdouMinScan_nm = 350, gdouMaxScan_nm = 750, gdouScanStep_nm = 4;
        if (kind == 0)
            for (int nm = 350; nm <= 750; nm += 4)
                gdouQ_X[size_t(nm)] = -1;
        if (kind == 1) {
            // A power of two whose logarithm comes out a hair short: it scales to 1.0.
            int k = -60;
            // Stops at the k for which floor(log(2^k) / log 2 + 1) equals k, that is, where the
            // computed logarithm is a hair below k. The exponent then comes out one short, and the
            // value at 702 nm scales to exactly 1.0.
            while (k < 60 && std::floor(std::log(std::ldexp(1.0, k)) / std::log(2.0) + 1) != k)
                ++k;
            QVERIFY(k < 60);
            for (int nm = 350; nm <= 750; nm += 4)
                gdouQ_Z[size_t(nm)] = std::ldexp(1.0, k) * (nm == 702 ? 1 : 0.25);
        }
        if (kind == 3)
            gintCalFileNo = 3;
        const NmCurve before = gdouQ_X;
        w->btnStoreFactoryXYZfiltersInHead->click();
        QCOMPARE(sink->texts(), messages);
        RunFor(100);
        // On every failure, nothing is sent to the head.
        QVERIFY(sim().commands().isEmpty());
        if (kind >= 2)
            QCOMPARE(gdouQ_X, before);  // every value back, midpoints included
        if (kind == 3) {
            // File 3 is refused before any decoding: the step stays at 4 nm and no X record is
            // built.
            QCOMPARE(gdouScanStep_nm, 4.0);
            QVERIFY(w->strXfilterRecord.isEmpty());
        }
    }

    void storeChainPutsTheFourRecordsInTheHead()
    {
        LoadScanWindow();
        FillScanCurves();
        w->btnStoreFactoryXYZfiltersInHead->click();
        QVERIFY(WaitHead([this] { return !sink->texts().isEmpty(); }));
        QCOMPARE(sink->texts(), QStringList{"Unscaled IllumA and Three Filter CIE Measurements have been stored in "
                                            "locations 93 94 95 96"});
        // Each record goes with a D9. Locations 94, 95 and 96 go first and 93 last.
        QCOMPARE(sim().commands().count("D9"), 4);
        const QList<QByteArray> frames = Frames();
        QCOMPARE(frames.size(), 4);
        const QList<std::pair<int, QByteArray>> expected = {{94, w->strXfilterRecord},
                                                            {95, w->strYfilterRecord},
                                                            {96, w->strZfilterRecord},
                                                            {93, w->strIllumA_Record}};
        for (int i = 0; i < 4; ++i) {
            // Every frame is the prefix, the location as one byte, then "(", the record, ")" and a
            // carriage return. The simulator must then hold the record at that location.
            QCOMPARE(frames[i], QByteArray(UserFileStorePrefix) + char(expected[i].first) + '(' + expected[i].second
                                    + ")\r");
            QCOMPARE(sim().userFile(expected[i].first), expected[i].second);
        }
    }

    void storeChainFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("frames");
        // frames counts the store frames sent before the chain stops: after Z (the third) has been
        // answered <1>, none when D9 is answered D8, all four when Illum A is answered <1>.
        QTest::newRow("<1> at Z") << 0 << "sorry, the Z string was sent and <1> was returned." << 3;
        QTest::newRow("D8 echo") << 1 << "Sent D9... did not get D9 reply, got 'D8' back" << 0;
        QTest::newRow("<1> at Illum A")
            << 2 << "Sorry, the Illum A string was sent to the  Q Colorimeter , and <1> was returned." << 4;
    }
    void storeChainFaults()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QFETCH(int, frames);
        LoadScanWindow();
        FillScanCurves();
        if (fault == 0)
            sim().setStoreAnswer(96, "<1>");
        if (fault == 1)
            sim().setReply("D9", "D8");
        if (fault == 2)
            sim().setStoreAnswer(93, "<1>");
        w->btnStoreFactoryXYZfiltersInHead->click();
        QVERIFY(WaitHead([this] { return !sink->texts().isEmpty(); }));
        RunFor(200);
        QCOMPARE(sink->texts(), QStringList{message});
        QCOMPARE(Frames().size(), frames);
        // In every row, location 93 still holds 128 bytes of 0xFF, so nothing was written there.
        QCOMPARE(sim().userFile(93), QByteArray(128, char(0xFF)));
    }

    void storeReplyForAClosedWindowGoesNoFurther()
    {
        gstrAccumCommMsg[0] = "<0>";
        // A "<0>" reply arrives at cascade step 33 while no scan window exists. The cascade
        // reports it and sends nothing more.
        geResponseCascadeStep = 33;
        RunAfterGotResponseCascade();
        QCOMPARE(sink->texts(), QStringList{"you are accessing a nonexistant FrmMonochromatorScan"});
        RunFor(100);
        QVERIFY(sim().commands().isEmpty());
    }

    void readBackDrawsTheStoredFilters()
    {
        StoreInHead();
        // X and the minimum wavelength are cleared, so the values checked below can only have come
        // from the head.
        gdouQ_X.fill(0);
        gdouMinScan_nm = 0;
        QImage seen;
        const bool opened = ReadBack([&](frmMonochromatorXYZ_CIE_graphs& g) { seen = g.picFilterCIE->Pic().Image(); });
        QVERIFY(opened);
        QCOMPARE(sink->texts(), QStringList{});
        // Each D1 is followed by the location as one character: ']' is 93, '^' 94, '_' 95 and '`'
        // 96.
        QCOMPARE(sim().commands(), (QList<QByteArray>{"D1", "]", "D1", "^", "D1", "_", "D1", "`"}));
        QCOMPARE(gdouMinScan_nm, 350.0);
        for (int k = 1; k <= 9; ++k)
            QVERIFY(std::fabs(gdouUnscaledIllumA_Matrix[size_t(k)] - kBest[size_t(k)]) < 1e-4);
        QVERIFY(ImageHasColour(seen, QColor(255, 255, 0)));
        QVERIFY(ImageHasColour(seen, QColor(255, 0, 0)));
    }

    void readBackFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("first");
        // QChar(12) joins the two sentences of the message.
        const QString overwritten =
            QStringLiteral("Not a serious problem, but the graphs of the CIE filters in this colorimeter are not "
                           "loaded.")
            + QChar(12) + "Perhaps filter data was overwritten with a cal file in location 93..96. Exiting.";
        QTest::newRow("calibration file at 94") << 0 << overwritten;
        QTest::newRow("no > at 93") << 1 << "Bad cal file delimiter. Bad transmission. Exiting.";
        QTest::newRow("nothing stored") << 2 << overwritten;
    }
    void readBackFaults()
    {
        QFETCH(int, fault);
        QFETCH(QString, first);
        if (fault != 2)
            StoreInHead();
        if (fault == 0) {
            SimCalFile file;
            file.name = "Ordinary file";
            sim().setUserFile(94, file);
        }
        if (fault == 1) {
            // The shared flag lets the handler corrupt only the first reply that follows the first
            // "D1". disconnect() below removes the handler before the next row.
            auto once = std::make_shared<bool>(false);
            connect(&sim(), &SimHead::replyWritten, this, [this, once](const QByteArray& reply) {
                if (reply == "D1" && !*once) {
                    *once = true;
                    sim().corruptNextReply(131, 'x');
                }
            });
        }
        QVERIFY(!ReadBack());
        disconnect(&sim(), &SimHead::replyWritten, this, nullptr);
        // Every fault gives its own first message, followed by the same second one.
        QCOMPARE(sink->texts(), (QStringList{first, "This  Q Colorimeter  does not have the XYZ CIE filters stored in "
                                                    "it.Next Time it is sent in for calibration, request that a full "
                                                    "CIE monochromator scan be performed on it."}));
    }

    void graphPixels_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::newRow("factory mode off") << false;
        QTest::newRow("factory mode on") << true;
    }
    void graphPixels()
    {
        QFETCH(bool, factory);
        head->settings().values["Settings/menuItemSpecialTestFactoryCal_visible"] = factory ? "True" : "False";
        FillScanCurves();
        gdouMinScan_nm = 350, gdouMaxScan_nm = 750, gdouScanStep_nm = 8;
        // Zeroing 350..370 makes the curves match the records, which hold nothing below 374 nm.
        for (int nm = 350; nm <= 370; nm += 4)
            gdouQ_X[size_t(nm)] = gdouQ_Y[size_t(nm)] = gdouQ_Z[size_t(nm)] = 0;
        gdouUnscaledIllumA_Matrix = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        frmMonochromatorXYZ_CIE_graphs g;
        g.Form_Load();
        PictureImage& pic = g.picFilterCIE->Pic();
        const QImage img = pic.Image();
        const double W = pic.ScaleWidth(), H = pic.ScaleHeight();
        // The plot takes 80% of the width with a 10% margin on each side. Point i of 100 lies at i
        // * xStep + W / 10.
        const double xStep = (W - W / 5) / 100;
        // 100 yellow lines, one a point.
        int yellow = 0;
        // Each of the 100 points must show a yellow line at half height or at 0.2 H.
        for (int i = 1; i <= 100; ++i)
            yellow += NearPixel(pic, i * xStep + W / 10, H * 0.5, QColor(255, 255, 0))
                    || NearPixel(pic, i * xStep + W / 10, H * 0.2, QColor(255, 255, 0))
                ? 1
                : 0;
        QCOMPARE(yellow, 100);
        QVERIFY(ImageHasColour(img, QColor(255, 0, 0)));
        QVERIFY(ImageHasColour(img, QColor(0, 255, 0)));
        QVERIFY(ImageHasColour(img, QColor(0, 0, 255)));
        // The black curve is drawn only in factory mode.
        QCOMPARE(ImageHasColour(img, QColor(0, 0, 0)), factory);
        // The largest value at 0.1 H (the Y curve's peak near 554 nm), zero at 0.9 H.
        int peak = 1;
        for (int i = 1; i <= 100; ++i)
            if (g.douGraphY[size_t(i)] > g.douGraphY[size_t(peak)])
                peak = i;
        double largest = 0;
        for (int i = 1; i <= 100; ++i)
            largest = std::max({largest, g.douGraphX[size_t(i)], g.douGraphY[size_t(i)], g.douGraphZ[size_t(i)]});
        // The peak pixel is checked only when the Y curve holds the largest value of the three
        // curves.
        if (largest == g.douGraphY[size_t(peak)])
            QVERIFY(NearPixel(pic, peak * xStep + W / 10, H / 10, QColor(0, 255, 0)));
        // The last curve drawn lies on top where they meet at zero.
        const QColor top = factory ? QColor(0, 0, 0) : QColor(0, 0, 255);
        // The third point sits on the zero line at 0.9 H, where the curve drawn last shows: black
        // in factory mode, blue otherwise.
        QVERIFY(NearPixel(pic, 3 * xStep + W / 10, H * 0.9, top));
        QCOMPARE(sink->texts(), QStringList{});

        // A resize keeps the margins and redraws.
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QSize pic0 = g.picFilterCIE->size();
        g.resize(g.width() + 120, g.height() + 60);
        // The picture grows by exactly the resize. The button stays 12 px below it, and the label
        // two button heights below the button's top.
        QCOMPARE(g.picFilterCIE->size(), pic0 + QSize(120, 60));
        QCOMPARE(g.btnSaveCIE_data->y(), g.picFilterCIE->y() + g.picFilterCIE->height() + 12);
        QCOMPARE(g.LabelGraphExplain->y(), g.btnSaveCIE_data->y() + 2 * g.btnSaveCIE_data->height());
        QVERIFY(NearPixel(g.picFilterCIE->Pic(), 3 * (g.picFilterCIE->Pic().ScaleWidth() * 0.8 / 100)
                              + g.picFilterCIE->Pic().ScaleWidth() / 10,
                          g.picFilterCIE->Pic().ScaleHeight() * 0.9, top));
        // Smaller than its margins: nothing drawn, no negative size.
        g.resize(20, 20);
        QTest::qWait(20);
        QVERIFY(g.picFilterCIE->width() > 0);
        QCOMPARE(sink->texts(), QStringList{});
    }

    void graphNeedsTheRecordsGrid()
    {
        FillScanCurves();
        // A 4 nm step, where the graph's grid needs 8 nm, gives the "grid" error, and no yellow
        // lines are drawn.
        gdouMinScan_nm = 350, gdouMaxScan_nm = 750, gdouScanStep_nm = 4;
        gdouUnscaledIllumA_Matrix = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        frmMonochromatorXYZ_CIE_graphs g;
        g.Form_Load();
        QCOMPARE(sink->texts(), QStringList{"error in subroutine DrawTheXYZ_CIEgraph\rgrid"});
        QVERIFY(!ImageHasColour(g.picFilterCIE->Pic().Image(), QColor(255, 255, 0)));
    }

    void savedFileEqualsTheGoldenOne_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addColumn<QString>("golden");
        QTest::newRow("factory mode off") << false << "golden/CIE_filters_factory_off.xls";
        QTest::newRow("factory mode on") << true << "golden/CIE_filters_factory_on.xls";
    }
    void savedFileEqualsTheGoldenOne()
    {
        QFETCH(bool, factory);
        QFETCH(QString, golden);
        head->settings().values["Settings/menuItemSpecialTestFactoryCal_visible"] = factory ? "True" : "False";
        // Curves of whole thousandths, a matrix of halves: every figure is exact.
        gdouQ_X.fill(0), gdouQ_Y.fill(0), gdouQ_Z.fill(0);
        for (int nm = 374; nm <= 750; nm += 4) {
            // For example, 374 * 7 = 2618 gives 618, so X at 374 nm is 0.618.
            gdouQ_X[size_t(nm)] = ((nm * 7) % 1000) / 1000.0;
            gdouQ_Y[size_t(nm)] = ((nm * 13) % 1000) / 1000.0;
            gdouQ_Z[size_t(nm)] = ((nm * 3) % 1000) / 1000.0;
        }
        gdouMinScan_nm = 350, gdouMaxScan_nm = 750, gdouScanStep_nm = 8;
        gdouUnscaledIllumA_Matrix = {0, 1, 0.5, 0, 0, 1, 0, -0.5, 0, 1};
        SetFixedClock(QDateTime(QDate(2017, 3, 20), QTime(9, 5, 41)));
        frmMonochromatorXYZ_CIE_graphs g;
        g.Form_Load();
        ScriptedFileDialog dialog;
        const QString path = DataPath("Olvan CIE filter") + "/graph";
        dialog.queuePath(path + ".xls");
        g.btnSaveCIE_data->click();
        QCOMPARE(dialog.asked().size(), 1);
        // The proposed name comes from the fixed clock down to the minute, then the serial number;
        // the seconds are left out.
        QCOMPARE(dialog.asked()[0].proposedPath, DataPath("Olvan CIE filter") + "/2017_03_20___09_05_A00012345");
        QCOMPARE(dialog.asked()[0].filter, QString("Tab Delimited Text Files (*.xls*)"));
        const QByteArray written = ReadAll(path + ".xls");
        QCOMPARE(written, ReadAll(QFINDTESTDATA(golden)));
        // Saving again over it asks first; No leaves the file.
        dialog.queuePath(path + ".xls");
        // vbNo answers the overwrite question, so the file must stay byte for byte as written the
        // first time.
        sink->queue(vbNo);
        gstrUUT_SN = "B";
        g.btnSaveCIE_data->click();
        QCOMPARE(sink->texts(), QStringList{"That file already exists. Overwrite it?"});
        QCOMPARE(ReadAll(path + ".xls"), written);
        // A path without a dot gets ".xls".
        QTemporaryDir plain;
        // The last save goes to a fresh folder, so no overwrite question arises.
        dialog.queuePath(plain.path() + "/graph");
        g.btnSaveCIE_data->click();
        QVERIFY(QFile::exists(plain.path() + "/graph.xls"));
    }

    void windowLooksRight()
    {
        FillScanCurves();
        gdouMinScan_nm = 350, gdouMaxScan_nm = 750, gdouScanStep_nm = 8;
        gdouUnscaledIllumA_Matrix = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        frmMonochromatorXYZ_CIE_graphs g;
        g.Form_Load();
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.windowTitle(), QString("Graph showing measurement of this Colorimeter's CIE Filters"));
        // Each button must be at least as wide as its size hint, so its caption is not cut off.
        for (QWidget* b : {static_cast<QWidget*>(g.btnSaveCIE_data), static_cast<QWidget*>(g.btnClose)})
            QVERIFY(b->sizeHint().width() <= b->width());
        QVERIFY(!g.btnSaveCIE_data->geometry().intersects(g.btnClose->geometry()));
        QVERIFY(g.LabelGraphExplain->heightForWidth(g.LabelGraphExplain->width()) <= g.LabelGraphExplain->height());
        QVERIFY(g.LabelGraphExplain->geometry().bottom() < g.height());
        // Three paragraphs, each on lines of its own: at least three lines and two blank ones.
        const QString text = g.LabelGraphExplain->text();
        QCOMPARE(text.count("\n\n"), 2);
        QVERIFY(!text.contains('\r'));
        const int lineHeight = g.LabelGraphExplain->fontMetrics().lineSpacing();
        // Even at a very large width there are at least five lines: one for each of the three
        // paragraphs and two blank ones.
        QVERIFY(g.LabelGraphExplain->heightForWidth(100000) >= 5 * lineHeight);
        g.close();
    }
};

QTEST_MAIN(TestFilterRecords)
#include "tst_filterrecords.moc"
