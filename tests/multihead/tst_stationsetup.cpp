// The station's setup window against nine simulated heads: what it mirrors on opening,
// the options that act at once, the limits saved with Yes, the copy of row 1 and its
// looks in every mode.
#include "support/LayoutCheck.h"
#include "support/NumberTables.h"
#include "support/StationFixture.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "multihead/frmMultiColorimeters.h"
#include "multihead/frmMultiColorimetersSetup.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "platform/TextGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cmath>

namespace {
// The nine box numbers in order. They serve both as the port list that hooks up every head and as
// the expected shown rows of the nine-box layout.
const QList<int> kAllBoxes{1, 2, 3, 4, 5, 6, 7, 8, 9};

// Collects the recorded writes from index `from` on, in write order. Each is cut to the part after
// its first '/', so a write to "Settings/gdouPassYMin4" yields "gdouPassYMin4". Empty when no
// writes were recorded since the last clear.
QStringList KeysWritten(const MemorySettings& s, qsizetype from = 0)
{
    QStringList keys;
    for (qsizetype i = from; i < s.writes.size(); ++i)
        keys << s.writes[i].first.section('/', 1);
    return keys;
}

// Scans the writes backwards, so the last write of a key wins when it was written more than once.
// The sentinel "(not written)" lets a test compare directly against an expected text.
QString Written(const MemorySettings& s, const QString& key)
{
    for (qsizetype i = s.writes.size() - 1; i >= 0; --i)
        if (s.writes[i].first.section('/', 1) == key)
            return s.writes[i].second;
    return "(not written)";
}

// Counts exact byte-for-byte matches only, so a command with extra bytes is not counted.
int CountOf(const QList<QByteArray>& list, const char* item) { return int(list.count(QByteArray(item))); }

// Uses isHidden rather than isVisible, so the result does not depend on whether the setup window
// itself has been shown. Some tests call Form_Load without show().
QList<int> ShownRows(const frmMultiColorimetersSetup& s)
{
    QList<int> rows;
    for (int k = 1; k <= 9; ++k)
        if (!s.text_BoxName[k]->isHidden())
            rows << k;
    return rows;
}
} // namespace

// Each test builds its own station window and setup window. The station helpers, fx (the simulated
// heads and settings) and sink (the queued answers and recorded message texts) are used here
// unqualified.
class TestStationSetup : public QObject, StationCase {
    Q_OBJECT

    // The station open on the stored layout, every head of it hooked up.
    void Open(frmMultiColorimeters& w)
    {
        // Loads the station first and shows it, then lets it settle. Only after that are the
        // heads' messages, the sink and the recorded writes cleared, so a test sees only what its
        // own steps cause.
        w.Form_Load();
        w.show();
        QVERIFY(RunUntilIdle(w));
        for (int k = 1; k <= 9; ++k)
            fx->head(k).clearMessages();
        sink->clear();
        fx->settings().writes.clear();
    }
    // Shows the setup window non-modally. The test can then click it and read its widgets directly
    // instead of going through a modal loop.
    static void Load(frmMultiColorimetersSetup& s)
    {
        s.Form_Load();
        s.show();
    }
    // The answer must be queued before the click, because closing asks whether to save and takes
    // the queued answer. The window must be hidden afterwards whatever the answer.
    void CloseSetup(frmMultiColorimetersSetup& s, int answer)
    {
        sink->queue(answer);
        s.btnCloseSetup->click();
        QVERIFY(s.isHidden());
    }

private slots:
    void initTestCase() { MakeStation(); }
    void cleanupTestCase() { EndStation(); }
    // Stored values are cleared before the station case starts, so every test begins from a first
    // start. The writes made while starting are dropped, and the FFT globals are reset because
    // several tests change them.
    void init()
    {
        fx->settings().values.clear();
        StartStationCase();
        fx->settings().writes.clear();
        geFFT_DisplayMode = 0;
        gbooFFT_Rolloff_On = false;
    }
    // Every test must leave the setup window closed; a test that fails to close it trips this
    // check in cleanup.
    void cleanup()
    {
        EndStationCase();
        QVERIFY(!gbooFrmMultiColorimetersSetupIsOpen);
    }

    void opensOverTheStationMirroringItAndNoChangesNothing()
    {
        // Layout 0 with a port only for box 5. The settings below turn on the dB unit, the data
        // list and the serial-number option, and store criteria and a name for box 5.
        StoreStationPorts(0, {5});
        SaveSetting("Settings", "gbooFFT_MultiDisplayMode_dB", "True");
        SaveSetting("Settings", "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", "True");
        SaveSetting("Settings", "gbooRequireSN_EntryBeforeSave", "True");
        SaveSetting("Settings", "gdouPassYmax5", "250.5");
        SaveSetting("Settings", "gdouPassYMin5", "-0.5");
        SaveSetting("Settings", "gstrBoxName5", "Centre");
        frmMultiColorimeters w;
        Open(w);
        fx->head(5).setXYZ(30, 40, 50);
        w.btnRunMeas_Click(5);
        // Waits until a measurement has filled box 5's reading, so the check that nothing was
        // cleared has a reading to lose.
        QVERIFY(TickUntil(w, [&] { return !w.textMultiClmtr_L[5]->text().isEmpty(); }));
        w.tmrAccumCommMsg->start();   // the heads go on being read under the setup window
        // Row count and writes taken now, so anything the setup window adds or writes shows up as
        // a difference afterwards.
        const int listRows = w.MSFlexGridMultiColormeterData->Rows();
        fx->settings().writes.clear();
        struct Seen {
            bool setup = false, overStation = false, modal = false, open = false;
            QString title, ymin, ymax, x, name, spec;
            QList<int> rows;
            QList<bool> options;
            int readsBefore = 0, readsAfter = 0;
        } seen;
        // Runs inside the modal setup window's own event loop. Any other modal that comes first is
        // closed so the menu action still reaches the setup window.
        OnNextModal([&](QWidget* widget) {
            auto* s = qobject_cast<frmMultiColorimetersSetup*>(widget);
            if (!s) {
                widget->close();
                return;
            }
            seen.setup = s == frmMultiColorimetersSetup::Instance();
            seen.overStation = s->parentWidget() == &w;
            seen.modal = s->isModal();
            seen.open = gbooFrmMultiColorimetersSetupIsOpen;
            seen.title = s->windowTitle();
            seen.ymin = s->textPassYmin[5]->text();
            seen.ymax = s->textPassYmax[5]->text();
            seen.x = s->text_x_pass[5]->text();
            seen.name = s->text_BoxName[5]->text();
            seen.spec = s->textBrightnessUniformitySpec->text();
            seen.rows = ShownRows(*s);
            seen.options = {s->btnColorChoice->isChecked(),        s->btnOneBoxOneProbe->isChecked(),
                            s->btnGeneralYxy->isChecked(),         s->btnShowDataList->isChecked(),
                            s->btnMultiFlickerUnits_dB->isChecked(), s->btnHide_xyY_PassNoPass->isChecked(),
                            s->btnDoRequireSN_beforeSave->isChecked()};
            // Counts box 5's N5 commands, then waits for at least two more. This shows the station
            // keeps polling its heads while the modal setup window is open.
            seen.readsBefore = CountOf(fx->head(5).commands(), "N5");
            QTest::qWait(1);
            const int target = seen.readsBefore + 2;
            QTRY_VERIFY(CountOf(fx->head(5).commands(), "N5") >= target);
            seen.readsAfter = CountOf(fx->head(5).commands(), "N5");
            // vbNo is queued before close() because closing asks whether to save; No leaves every
            // global and key as it was.
            sink->queue(vbNo);
            s->close();
        });
        // Triggering the menu opens the setup window modally, so the callback above runs before
        // this call returns.
        w.mnuMultiColorimeterSetup->trigger();
        QVERIFY(seen.setup);
        QVERIFY(seen.overStation);
        QVERIFY(seen.modal);
        QVERIFY(seen.open);
        QCOMPARE(seen.title, "Multiple Colorimeter Setup  v " + AppVersionText());
        // Numbers are shown with a space for a plus sign and no leading zero: -0.5 shows as "-.5"
        // and 250.5 as " 250.5". x was never stored, so " .333" is what a fresh station starts
        // with.
        QCOMPARE(seen.ymin, "-.5");
        QCOMPARE(seen.ymax, " 250.5");
        QCOMPARE(seen.x, " .333");
        QCOMPARE(seen.name, "Centre");
        QCOMPARE(seen.spec, " 50%");
        QCOMPARE(seen.rows, QList<int>{5});
        // All seven options must mirror the station: colour mode, the one-box layout, xyY, the
        // data list, dB units, and the two options stored as True.
        QCOMPARE(seen.options, QList<bool>(7, true));
        QVERIFY(seen.readsAfter > seen.readsBefore);
        QCOMPARE(sink->texts(), QStringList{"Do you wish to save any changes made?"});
        QVERIFY(!gbooFrmMultiColorimetersSetupIsOpen);
        // Nothing changed: readings, keys, data list.
        QVERIFY(!w.textMultiClmtr_L[5]->text().isEmpty());
        // Opening and answering No writes no key, keeps the list rows, and leaves the limits, the
        // dB mode (1) and the serial-number option as loaded.
        QCOMPARE(KeysWritten(fx->settings()), QStringList{});
        QCOMPARE(w.MSFlexGridMultiColormeterData->Rows(), listRows);
        QCOMPARE(gdouPassYmax[5], 250.5);
        QCOMPARE(geFFT_DisplayMode, 1L);
        QVERIFY(gbooRequireSN_EntryBeforeSave);
        w.close();
    }

    // The hook-up message names the Setup button that shows each box's comm list, and the
    // list leaves its own label readable beside it.
    void hookupMessageNamesWhereThePortsAreChosen()
    {
        // With no stored ports, loading the station raises exactly one hook-up message. Its text
        // between the first pair of double quotes must be the Setup button's caption.
        frmMultiColorimeters w;   // nothing stored: layout 0, box 5 without a port
        w.Form_Load();
        w.show();
        QCOMPARE(sink->count(), 1);
        const QString named = sink->texts().first().section('"', 1, 1);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        QCOMPARE(s.btnReTryHookup->text(), named);
        // Clicking that button shows box 5's comm list. Its label must sit beside the list without
        // overlap, fit its text, and stay inside the box's frame.
        s.btnReTryHookup->click();
        QVERIFY(w.cmboCommList[5]->isVisibleTo(&w));
        const QLabel* label = w.labelProbeCommMsg[5];
        QVERIFY(label->isVisibleTo(&w));
        QCOMPARE(label->text(), QStringLiteral("Select Comm"));
        QVERIFY(!label->geometry().intersects(w.cmboCommList[5]->geometry()));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QVERIFY(w.frameMultiClmtr[5]->rect().contains(label->geometry()));
        CloseSetup(s, vbNo);
        // Once the list is hidden again, the label widens to within 20 pixels of the frame's
        // width.
        w.cmboCommList[5]->setVisible(false);   // as a hooked-up box hides it
        QVERIFY(w.frameMultiClmtr[5]->width() - label->width() < 20);   // across the box again
    }

    void layoutClickLaysTheStationOutAgain()
    {
        StoreStationPorts(0, kAllBoxes);
        frmMultiColorimeters w;
        Open(w);
        // A reading and a list row are put in place, so the test can see what the layout buttons
        // clear and what closing keeps.
        w.textMultiClmtr_L[5]->setText("12.00");
        w.AddRowToMultiColorimeterList("kept until a fresh list");
        const int listRows = w.MSFlexGridMultiColormeterData->Rows();
        frmMultiColorimetersSetup s(&w);
        Load(s);
        QCOMPARE(w.textMultiClmtr_L[5]->text(), QStringLiteral("12.00"));   // loading acts on nothing
        // A layout button acts at once. Nine boxes sets the test quantity to 6, clears the
        // readings, renames the menu and shows all nine rows, before any save.
        s.btnNineBoxesNineProbes->click();
        QCOMPARE(geMultiColorimeterTestQty, 6L);
        QCOMPARE(w.textMultiClmtr_L[5]->text(), QString());
        QCOMPARE(w.mnuMultiColorimeterSetup->text(), QStringLiteral("Setup: Nine Colorimeters"));
        QCOMPARE(ShownRows(s), kAllBoxes);
        // After the station settles, every hooked-up box's frame is shown and each head has been
        // sent P4.
        QVERIFY(RunUntilIdle(w));
        for (int k : kAllBoxes) {
            QVERIFY2(w.frameMultiClmtr[k]->isVisibleTo(&w), qPrintable(QString::number(k)));
            QVERIFY2(fx->head(k).commands().contains("P4"), qPrintable(QString::number(k)));
        }
        // Five rows for five boxes, one under the other from the first place.
        s.btnFiveBoxesFiveProbes->click();
        QCOMPARE(ShownRows(s), (QList<int>{1, 3, 5, 7, 9}));
        QList<int> tops;
        for (int k : {1, 3, 5, 7, 9})
            tops << s.text_BoxName[k]->y();
        QCOMPARE(tops[0], s.text_BoxName[1]->y());
        for (int i = 1; i < tops.size(); ++i)
            QCOMPARE(tops[i] - tops[i - 1], 26);
        // One box shows only row 5, moved up to the first row's place.
        s.btnOneBoxOneProbe->click();
        QCOMPARE(ShownRows(s), QList<int>{5});
        QCOMPARE(s.text_BoxName[5]->y(), tops[0]);
        QVERIFY(RunUntilIdle(w));
        // Back to the opening layout: no fresh list at closing.
        CloseSetup(s, vbNo);
        QCOMPARE(w.MSFlexGridMultiColormeterData->Rows(), listRows);
        w.close();
    }

    void closingAfterALayoutChangeStartsAFreshList_data()
    {
        // Both answers to the save prompt, since the fresh list must not depend on whether the
        // change is saved.
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(vbYes);
        QTest::newRow("no") << int(vbNo);
    }
    void closingAfterALayoutChangeStartsAFreshList()
    {
        QFETCH(int, answer);
        StoreStationPorts(3, {1, 3, 5, 7, 9});
        frmMultiColorimeters w;
        Open(w);
        w.AddRowToMultiColorimeterList("gone with a fresh list");
        const int listRows = w.MSFlexGridMultiColormeterData->Rows();
        frmMultiColorimetersSetup s(&w);
        Load(s);
        // Five boxes with one probe sets the test quantity to 1. This differs from the stored
        // layout 3, so closing clears the list: the one row added above is gone.
        s.btnFiveBoxesOneProbe->click();
        CloseSetup(s, answer);
        QCOMPARE(w.MSFlexGridMultiColormeterData->Rows(), listRows - 1);
        QCOMPARE(geMultiColorimeterTestQty, 1L);   // kept with No as well, while the station is open
        // The quantity reaches the settings only with Yes; with No it still holds in the global
        // for the open station.
        QCOMPARE(Written(fx->settings(), "MultiColorimeterTestProbeQty"), answer == vbYes ? "1" : "(not written)");
        w.close();
    }

    void yesSavesTheKeysInOrder_data()
    {
        QTest::addColumn<QString>("typed");
        // A NaN in this column marks a text that must be refused, leaving the old value in force.
        // An empty text is read as 0, and a number followed by a unit keeps its number.
        QTest::addColumn<double>("saved");   // NaN: refused, the box's criteria kept and said
        const double kept = std::nan("");
        QTest::newRow("unit after the number") << "12.5 cd" << 12.5;
        QTest::newRow("percent") << " 60%" << 60.0;
        QTest::newRow("no number") << "abc" << kept;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("infinite") << "inf" << kept;
        QTest::newRow("minus infinite") << "-inf" << kept;
        QTest::newRow("not a number") << "nan" << kept;
        QTest::newRow("grouped") << "1,500" << kept;
        QTest::newRow("exponent") << "1.5E+01" << 15.0;
        QTest::newRow("negative") << "-3" << -3.0;
    }
    void yesSavesTheKeysInOrder()
    {
        QFETCH(QString, typed);
        QFETCH(double, saved);
        StoreStationPorts(6, kAllBoxes);
        frmMultiColorimeters w;
        Open(w);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        // Writes are cleared after loading, so the expected list holds only what saving writes.
        fx->settings().writes.clear();
        // The same text goes into a minimum, a maximum, an x criterion, a flicker maximum and the
        // uniformity spec. These fields sit in boxes 4, 9, 1 and 2, so a refusal has to name each
        // box.
        s.textPassYmin[4]->setText(typed);
        s.textPassYmax[9]->setText(typed);
        s.text_x_pass[1]->setText(typed);
        s.text_flickerMax[2]->setText(typed);
        s.textBrightnessUniformitySpec->setText(typed);
        s.text_BoxName[3]->setText("Left middle");
        const bool refused = std::isnan(saved);
        const std::array<double, 5> before{gdouPassYMin[4], gdouPassYmax[9], gdou_x_pass[1], gdouFlickerPassMax[2],
                                           gdouBrightnessUniformitySpec};
        CloseSetup(s, vbYes);
        QStringList expected;
        // Seven per-box stems, each written for boxes 1 to 9 in turn (63 keys), then six
        // station-wide keys: 69 writes in this exact order.
        for (const char* stem : {"gdouPassYMin", "gdouPassYmax", "gdou_x_pass", "gdou_y_pass", "gdou_xy_passTolerance",
                                 "gstrBoxName", "gdouFlickerPassMax"})
            for (int k = 1; k <= 9; ++k)
                expected << QLatin1String(stem) + QString::number(k);
        expected << "gbooFFT_MultiDisplayMode_dB" << "MultiColorimeterTestProbeQty" << "gbooMultipleColorimetersShowsYonly"
                 << "gbooShow_xyY_MultiPassNoPass" << "gbooRequireSN_EntryBeforeSave" << "gdouBrightnessUniformitySpec";
        QCOMPARE(KeysWritten(fx->settings()), expected);
        const std::array<double, 5> after{gdouPassYMin[4], gdouPassYmax[9], gdou_x_pass[1], gdouFlickerPassMax[2],
                                          gdouBrightnessUniformitySpec};
        const char* const keys[] = {"gdouPassYMin4", "gdouPassYmax9", "gdou_x_pass1", "gdouFlickerPassMax2",
                                    "gdouBrightnessUniformitySpec"};
        // Whatever was typed, no stored limit may end up infinite or NaN. Each written key text
        // must parse back to the global it saved.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(std::isfinite(after[i]));
            QCOMPARE(after[i], refused ? before[i] : saved);
            QCOMPARE(Written(fx->settings(), keys[i]).toDouble(), after[i]);
        }
        // Fields left untouched are still written, with their loaded values.
        QCOMPARE(Written(fx->settings(), "gdou_y_pass5"), "0.333");
        QCOMPARE(Written(fx->settings(), "gdouPassYmax5"), "200");
        QCOMPARE(Written(fx->settings(), "MultiColorimeterTestProbeQty"), "6");
        QCOMPARE(Written(fx->settings(), "gbooMultipleColorimetersShowsYonly"), "False");
        // After saving, the spec edit is refilled from the saved number plus a percent sign, e.g.
        // " 60%" for 60.
        QCOMPARE(s.textBrightnessUniformitySpec->text(), frmMultiColorimetersSetup::NumberText(after[4]) + "%");
        QCOMPARE(w.frameMultiClmtr[3]->title(), QStringLiteral("Box 3: Left middle"));
        QCOMPARE(gstrBoxName[3], QStringLiteral("Left middle"));
        QStringList said{"Do you wish to save any changes made?"};
        // One message for all the refused texts, naming their boxes.
        if (refused)
            said << "A value in a text for Box numbers 1, 2, 4, 9 does not convert to a number\r"
                    "The brightness uniformity spec does not convert to a number";
        QCOMPARE(sink->texts(), said);
        w.close();
    }

    // Criteria typed and saved on one desktop are the same numbers when the station opens on
    // another, and its set-up shows them in that desktop's mark.
    // A pass criterion typed in each desktop's way: saved as read, or said by its box and the
    // criterion kept.
    void typedCriterion_data() { AddTypedTextRows("value", std::nan("")); }
    // The default locale is set before the setup window is built, so it reads the typed text in
    // that locale. It is restored right after closing so later tests run in US English.
    void typedCriterion()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        StoreStationPorts(6, kAllBoxes);
        frmMultiColorimeters w;
        Open(w);
        const double before = gdou_x_pass[1];
        QLocale::setDefault(QLocale(locale));
        frmMultiColorimetersSetup s(&w);
        Load(s);
        s.text_x_pass[1]->setText(typed);
        CloseSetup(s, vbYes);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const bool read = !std::isnan(value);
        QStringList said{"Do you wish to save any changes made?"};
        if (!read)
            said << "A value in a text for Box number 1 does not convert to a number";
        QCOMPARE(sink->texts(), said);
        QCOMPARE(gdou_x_pass[1], read ? value : before);
        w.close();
    }

    void criteriaReadBackAcrossDesktops_data()
    {
        AddWriterReaderRows();
    }
    void criteriaReadBackAcrossDesktops()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        StoreStationPorts(6, kAllBoxes);
        QLocale::setDefault(QLocale(writer));
        // The writer's decimal mark, used to type the criteria the way that desktop would.
        const QString mark = QLocale().decimalPoint();
        {
            frmMultiColorimeters w;
            Open(w);
            frmMultiColorimetersSetup s(&w);
            Load(s);
            s.text_x_pass[1]->setText("0" + mark + "3127");
            s.textPassYmax[9]->setText("1234" + mark + "5");
            s.text_xy_passTolerance[4]->setText(mark + "004");
            CloseSetup(s, vbYes);
            w.close();
        }
        // The globals are zeroed, so the values checked after reopening can only have come from
        // the stored settings.
        gdou_x_pass[1] = gdouPassYmax[9] = gdou_xy_passTolerance[4] = 0;
        QLocale::setDefault(QLocale(reader));
        frmMultiColorimeters w;
        Open(w);
        // The numbers read back are the same whatever the reader's locale, so stored values do not
        // depend on the writer's mark.
        QCOMPARE(gdou_x_pass[1], 0.3127);
        QCOMPARE(gdouPassYmax[9], 1234.5);
        QCOMPARE(gdou_xy_passTolerance[4], 0.004);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        const QString shown = QLocale().decimalPoint();
        // The setup window shows them with the reader's mark and the usual leading space and
        // dropped leading zero.
        QCOMPARE(s.text_x_pass[1]->text(), " " + shown + "3127");
        QCOMPARE(s.textPassYmax[9]->text(), " 1234" + shown + "5");
        CloseSetup(s, vbNo);
        w.close();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Saving with the button, not by closing, must put the spec back in its edit and set the
    // global to 60.
    void specShowsAgainAfterSaving()
    {
        StoreStationPorts(0, {5});
        frmMultiColorimeters w;
        Open(w);
        frmMultiColorimetersSetup s(&w);
        s.Form_Load();
        s.textBrightnessUniformitySpec->setText(" 60%");
        s.btnSave_xyY_PassNoPassCriteria_Click();
        QCOMPARE(s.textBrightnessUniformitySpec->text(), QStringLiteral(" 60%"));
        QCOMPARE(gdouBrightnessUniformitySpec, 60.0);
        CloseSetup(s, vbNo);
        w.close();
    }

    void copyRowOneByMode_data()
    {
        QTest::addColumn<long>("choice");
        QTest::addColumn<int>("layout");
        // The row on top is box 5 in the one-box layout and box 1 in the five-box layout. The copy
        // button copies from that row.
        QTest::addColumn<int>("from");   // the row shown on top
        QTest::newRow("one box, colour") << 0L << 0 << 5;
        QTest::newRow("one box, flicker") << 1L << 0 << 5;
        QTest::newRow("five boxes, colour") << 0L << 3 << 1;
        QTest::newRow("five boxes, flicker") << 1L << 3 << 1;
    }
    void copyRowOneByMode()
    {
        QFETCH(long, choice);
        QFETCH(int, layout);
        QFETCH(int, from);
        StoreStationPorts(layout, {5});
        geMultiColorimeterColorChoice = choice;
        frmMultiColorimeters w;
        Open(w);
        frmMultiColorimetersSetup s(&w);
        s.Form_Load();
        QCOMPARE(ShownRows(s).first(), from);
        // The button's caption names the top row, not always box 1.
        QCOMPARE(s.btnMakeAllPassSameAsBox1->text(), QString("Make All xyY Pass Criteria same as Box %1").arg(from));
        const QList<BoxArray<QLineEdit*>*> colour{&s.textPassYmin, &s.textPassYmax, &s.text_x_pass, &s.text_y_pass,
                                                  &s.text_xy_passTolerance};
        const QStringList typed{"80", "120", ".3127", ".329", ".02"};
        for (int c = 0; c < colour.size(); ++c)
            (*colour[c])[from]->setText(typed[c]);
        s.text_flickerMax[from]->setText("7");
        s.text_BoxName[from]->setText("First");
        // Loaded texts of the other rows' colour criteria, taken before the copy so the test can
        // check which columns were left alone.
        const QStringList loaded{" 0", " 200", " .333", " .333", " .01"};
        // The flicker maximum of another row before the copy. Rows not copied must still show it.
        const QString flickerLoaded = s.text_flickerMax[from == 5 ? 1 : 5]->text();
        s.btnMakeAllPassSameAsBox1->click();
        // All nine rows are checked, hidden ones included. Colour mode copies only the five colour
        // criteria, flicker mode only the flicker maximum, and box names are never copied.
        for (int k = 1; k <= 9; ++k) {   // hidden rows too
            for (int c = 0; c < colour.size(); ++c)
                QCOMPARE((*colour[c])[k]->text(), choice == 0 || k == from ? typed[c] : loaded[c]);
            QCOMPARE(s.text_flickerMax[k]->text(), choice == 1 || k == from ? QStringLiteral("7") : flickerLoaded);
            QCOMPARE(s.text_BoxName[k]->text(), k == from ? QStringLiteral("First") : QString::number(k));
        }
        // Nothing reaches the globals before saving.
        QCOMPARE(gdouPassYmax[2], 200.0);
        QCOMPARE(gdouFlickerPassMax[2], FirstStartFlickerMax(true));
        CloseSetup(s, vbNo);
        w.close();
    }

    void flickerMaximaFollowTheUnit()
    {
        StoreStationPorts(0, {5});
        frmMultiColorimeters w;
        Open(w);
        // First start: dB, and a maximum of 10 %.
        QCOMPARE(geFFT_DisplayMode, 1L);
        // Ten percent in dB: 20 × log10(10/200) = 20 × log10(0.05) = -26.0206, rounded to two
        // decimals as -26.02. Every box starts with that maximum in dB mode.
        const double tenPercent = std::round(100 * 20 * std::log10(10.0 / 200)) / 100;
        QCOMPARE(tenPercent, -26.02);
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(gdouFlickerPassMax[k], tenPercent);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        QCOMPARE(s.text_flickerMax[5]->text(), QStringLiteral("-26.02"));
        // Switching to percent acts at once: both the edits and the globals become 10.
        s.btnMultiFlickerUnitsPercent->click();
        QCOMPARE(geFFT_DisplayMode, 0L);
        for (int k = 1; k <= 9; ++k) {
            QCOMPARE(s.text_flickerMax[k]->text(), QStringLiteral(" 10"));
            QCOMPARE(gdouFlickerPassMax[k], 10.0);
        }
        // A typed maximum changes unit too: 5 % is -32.04 dB, and back.
        s.text_flickerMax[5]->setText("5");
        s.btnMultiFlickerUnits_dB->click();
        QCOMPARE(s.text_flickerMax[5]->text(), QStringLiteral("-32.04"));
        QCOMPARE(s.text_flickerMax[4]->text(), QStringLiteral("-26.02"));
        s.btnMultiFlickerUnitsPercent->click();
        QCOMPARE(s.text_flickerMax[5]->text(), QStringLiteral(" 5"));
        CloseSetup(s, vbNo);
        w.close();
    }

    // A maximum that allows no flicker stays the strictest limit in dB (the scale's bottom,
    // -100 dB, a ratio of 1e-5), never 0 dB (a ratio of 1, which passes everything).
    void noFlickerAllowedStaysStrictestInDb_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
    }
    void noFlickerAllowedStaysStrictestInDb()
    {
        QFETCH(QString, typed);
        StoreStationPorts(0, {5});
        frmMultiColorimeters w;
        Open(w);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        // Percent first, so 0 or a negative number can be typed as a maximum. It is saved as is:
        // box 6 stores 0.
        s.btnMultiFlickerUnitsPercent->click();
        s.text_flickerMax[5]->setText(typed);
        s.text_flickerMax[6]->setText("0");
        CloseSetup(s, vbYes);
        QCOMPARE(gdouFlickerPassMax[6], 0.0);
        frmMultiColorimetersSetup again(&w);
        Load(again);
        // The log of 0 or of a negative number has no value. Converting to dB instead gives -100,
        // for the edit and for the saved global alike.
        again.btnMultiFlickerUnits_dB->click();
        QCOMPARE(again.text_flickerMax[5]->text(), QStringLiteral("-100"));
        QCOMPARE(gdouFlickerPassMax[6], -100.0);   // the maximum in force converts too
        CloseSetup(again, vbYes);
        QCOMPARE(gdouFlickerPassMax[5], -100.0);
        // -100 dB is a ratio of 10^(-100/20) = 1e-5, well below 1e-4.
        QVERIFY(std::pow(10.0, gdouFlickerPassMax[5] / 20) < 1e-4);
        frmMultiColorimetersSetup back(&w);
        Load(back);
        back.btnMultiFlickerUnitsPercent->click();
        // Converting back to percent shows 0 again once the sign space is trimmed.
        QCOMPARE(back.text_flickerMax[5]->text().trimmed(), QStringLiteral("0"));
        CloseSetup(back, vbNo);
        w.close();
    }

    void yOnlyHidesTheXyColumnsAndStillSavesThem()
    {
        StoreStationPorts(6, kAllBoxes);
        frmMultiColorimeters w;
        Open(w);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        w.textMultiClmtr_L[5]->setText("1.00");
        // Y only acts at once. It clears the readings, relabels the pass column, and hides the x,
        // y and tolerance edits and the station's x reading, while the Y limits stay shown.
        s.btnYonly->click();
        QVERIFY(gbooMultipleColorimetersShowsYonly);
        QCOMPARE(w.textMultiClmtr_L[5]->text(), QString());
        QCOMPARE(w.Label_xyY_PassNoPass_Label->text(), QStringLiteral(" Y  P/NG"));
        QVERIFY(w.textMultiClmtr_x[5]->isHidden());
        QVERIFY(s.labelxy_passNoPass->isHidden());
        QVERIFY(!s.labelYminMax->isHidden());
        for (int k : kAllBoxes) {
            QVERIFY(s.text_x_pass[k]->isHidden() && s.text_y_pass[k]->isHidden() && s.text_xy_passTolerance[k]->isHidden());
            QVERIFY(!s.textPassYmin[k]->isHidden() && !s.textPassYmax[k]->isHidden());
        }
        // The hidden x criterion is still read and saved, along with the Y-only flag.
        s.text_x_pass[7]->setText("0.41");
        s.btnSave_xyY_PassNoPassCriteria_Click();
        QCOMPARE(gdou_x_pass[7], 0.41);
        QCOMPARE(Written(fx->settings(), "gdou_x_pass7"), "0.41");
        QCOMPARE(Written(fx->settings(), "gbooMultipleColorimetersShowsYonly"), "True");
        s.btnGeneralYxy->click();
        QCOMPARE(w.Label_xyY_PassNoPass_Label->text(), QStringLiteral("xyY  P/NG"));
        QVERIFY(!s.text_x_pass[7]->isHidden());
        QVERIFY(!s.labelxy_passNoPass->isHidden());
        CloseSetup(s, vbNo);
        w.close();
    }

    void flickerShowsItsUnitsAndColourStopsTheStreams()
    {
        StoreStationPorts(3, {1, 3, 5, 7, 9});
        // Rolloff on with choice 0 is what makes the EIAJ label read "EIAJ rolloff is ON" once
        // flicker is chosen.
        geFFT_Rolloff_Array_Choice = 0;
        gbooFFT_Rolloff_On = true;
        frmMultiColorimeters w;
        Open(w);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        QVERIFY(s.LabelEIAJexplain->isHidden());
        QVERIFY(!s.frameVoltageControlComChoice->isHidden());
        s.btnFlickerChoice->click();
        QCOMPARE(geMultiColorimeterColorChoice, 1L);
        QVERIFY(s.frameVoltageControlComChoice->isHidden());
        QCOMPARE(s.LabelEIAJexplain->text(), QStringLiteral("EIAJ rolloff is ON"));
        QVERIFY(!s.LabelEIAJexplain->isHidden());
        QVERIFY(!s.frameFlickerUnits->isHidden());
        QVERIFY(s.frameSetupYonly->isHidden());
        // In flicker mode the units frame takes the Y-only frame's place, and each flicker edit
        // takes the tolerance edit's place.
        QCOMPARE(s.frameFlickerUnits->x(), s.frameSetupYonly->x());
        QVERIFY(s.labelYminMax->isHidden() && s.labelxy_passNoPass->isHidden() && !s.labelFlickerMax->isHidden());
        for (int k : {1, 3, 5, 7, 9}) {
            QVERIFY(!s.text_flickerMax[k]->isHidden());
            QVERIFY(s.textPassYmin[k]->isHidden());
            QCOMPARE(s.text_flickerMax[k]->pos(), s.text_xy_passTolerance[k]->pos());
        }
        QVERIFY(w.frameMultiRipple[5]->isVisibleTo(&w));
        // The units act at once.
        s.btnMultiFlickerUnits_dB->click();
        QCOMPARE(geFFT_DisplayMode, 1L);
        s.btnMultiFlickerUnitsPercent->click();
        QCOMPARE(geFFT_DisplayMode, 0L);
        // The station streams; Colour stops every stream and clears the readings.
        QVERIFY(RunUntilIdle(w));
        for (int k : {1, 3, 5, 7, 9})
            fx->head(k).setFlickerWaveform(20000, {{10.0 * k, 0.1}});
        w.btnRunMeas_Click(5);
        // Waits until all five boxes show a frequency, so the streams are known to be running
        // before Colour is clicked.
        const bool streaming = TickUntil(w, [&] {
            for (int k : {1, 3, 5, 7, 9})
                if (w.textFreq[k]->text().isEmpty())
                    return false;
            return true;
        });
        QVERIFY(streaming);
        // Colour must stop every stream: each head stops streaming, its last command is X, and its
        // frequency reading is cleared.
        s.btnColorChoice->click();
        QCOMPARE(geMultiColorimeterColorChoice, 0L);
        for (int k : {1, 3, 5, 7, 9}) {
            QVERIFY(HoldPollUntil(w, [&] { return !fx->head(k).isStreamingFlicker(); }));
            QCOMPARE(fx->head(k).commands().last(), QByteArray("X"));
            QCOMPARE(w.textFreq[k]->text(), QString());
        }
        QVERIFY(w.frameMulti_xyY[5]->isVisibleTo(&w));
        QVERIFY(!s.frameSetupYonly->isHidden());
        QVERIFY(s.LabelEIAJexplain->isHidden());
        CloseSetup(s, vbNo);
        w.close();
    }

    void storedTypeTwoOpensAsColourAndTheInertControlsDoNothing()
    {
        StoreStationPorts(0, {5});
        frmMultiColorimeters w;
        Open(w);
        // A stored choice of 2 is set after the station loads. Loading the setup window turns it
        // back into colour (0).
        geMultiColorimeterColorChoice = 2;
        frmMultiColorimetersSetup s(&w);
        Load(s);
        QCOMPARE(geMultiColorimeterColorChoice, 0L);
        QVERIFY(s.btnColorChoice->isChecked());
        QVERIFY(!s.btnBiasVoltageFlickerTest->isChecked());
        QStringList entries;
        for (int i = 0; i < s.cmboCommList->count(); ++i)
            entries << s.cmboCommList->itemText(i);
        QCOMPARE(entries, (QStringList{"No Comm", "Comm 1", "Comm 2", "Comm 3", "Comm 4", "Comm 5", "Comm 6", "Comm 7", "Comm 8"}));
        QCOMPARE(s.cmboCommList->currentText(), QStringLiteral("no comm"));
        w.textMultiClmtr_L[5]->setText("3.00");
        fx->settings().writes.clear();
        // The bias-voltage button and the comm list must have no effect. The choice, the reading,
        // the port of slot 0 and the settings stay as they were, and no message is raised.
        s.btnBiasVoltageFlickerTest->click();
        s.cmboCommList->setCurrentIndex(3);
        QCOMPARE(geMultiColorimeterColorChoice, 0L);
        QCOMPARE(w.textMultiClmtr_L[5]->text(), QStringLiteral("3.00"));
        QVERIFY(w.frameMulti_xyY[5]->isVisibleTo(&w));
        QCOMPARE(glngMultiColorPortNo[0], 0L);
        QCOMPARE(KeysWritten(fx->settings()), QStringList{});
        QCOMPARE(sink->count(), 0);
        CloseSetup(s, vbNo);
        w.close();
    }

    void reportAndVerdictSwitchesActAtOnce()
    {
        StoreStationPorts(0, {5});
        frmMultiColorimeters w;
        Open(w);
        frmMultiColorimetersSetup s(&w);
        Load(s);
        // Each switch acts at once, on both its global and the station's widget, before any save.
        s.btnShowDataList->click();
        QVERIFY(gbooMultiColorimterBU_DataAnd_NG_OK_Visible);
        QVERIFY(w.MSFlexGridMultiColormeterData->isVisibleTo(&w));
        s.btnShow_xyY_PassNoPass->click();
        QVERIFY(gbooShow_xyY_MultiPassNoPass);
        QVERIFY(w.Label_xyY_PassNoPass->isVisibleTo(&w));
        s.btnDoRequireSN_beforeSave->click();
        QVERIFY(gbooRequireSN_EntryBeforeSave);
        s.btnHideDataList->click();
        s.btnHide_xyY_PassNoPass->click();
        s.btnDoNotRequireSN_beforeSave->click();
        QVERIFY(!gbooMultiColorimterBU_DataAnd_NG_OK_Visible);
        QVERIFY(!w.MSFlexGridMultiColormeterData->isVisibleTo(&w));
        QVERIFY(!gbooShow_xyY_MultiPassNoPass);
        QVERIFY(!w.Label_xyY_PassNoPass->isVisibleTo(&w));
        QVERIFY(!gbooRequireSN_EntryBeforeSave);
        CloseSetup(s, vbNo);
        w.close();
    }

    void nothingOverlapsNoCaptionIsCut_data()
    {
        QTest::addColumn<long>("layout");
        QTest::addColumn<long>("choice");
        QTest::addColumn<bool>("yOnly");
        // Three layouts times three modes: nine rows.
        for (long layout : {0L, 3L, 6L}) {
            QTest::addRow("layout %ld colour", layout) << layout << 0L << false;
            QTest::addRow("layout %ld flicker", layout) << layout << 1L << false;
            QTest::addRow("layout %ld Y only", layout) << layout << 0L << true;
        }
    }
    void nothingOverlapsNoCaptionIsCut()
    {
        QFETCH(long, layout);
        QFETCH(long, choice);
        QFETCH(bool, yOnly);
        StoreStationPorts(int(layout), {5});
        // Y only is stored, not set as a global, so the station reads it when it loads. Rolloff is
        // on so the EIAJ label is among the widgets checked.
        SaveSetting("Settings", "gbooMultipleColorimetersShowsYonly", yOnly ? "True" : "False");
        geMultiColorimeterColorChoice = choice;
        gbooFFT_Rolloff_On = true;
        frmMultiColorimeters w;
        w.Form_Load();
        frmMultiColorimetersSetup s(&w);
        Load(s);
        // Box frames named frameMultiClmtr are left out of the check.
        const QStringList faults = OverlapsAndCutCaptions(&s, {"frameMultiClmtr"});
        CloseSetup(s, vbNo);
        w.close();
        // Checked only after closing, so a failure still leaves the setup window closed and the
        // open flag false for cleanup.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestStationSetup)
#include "tst_stationsetup.moc"
