// The files the maker's and the factory's windows write, each through the window's own
// routine: under a full disk (a file-size limit that cuts the write part way) nothing of
// the write is left, an earlier file keeps every byte and the next write after space
// returns starts on a line of its own; under a folder that cannot be written nothing is
// made. Each failure is said with the path and the system's reason.
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/frmMonochromatorScan.h"
#include "factory/frmMonochromatorXYZ_CIE_graphs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/frmMeasPanel.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/TextGrid.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// One writer: the file it writes under the data folders of the moment, and one write of
// it through its window's routine.
struct Writer {
    std::function<QString()> path;
    std::function<void(const QString& path)> write;
    bool appends = false;
};

// A colour reading of the head's counts ("M6"): seven counts, th1, th2, range status,
// then "<0>" with no error.
QByteArray CountsReply()
{
    QByteArray r;
    for (int k = 1; k <= 7; ++k)
        r += char(0x04) + QByteArray(1, char(k));
    r += char(100);
    r += char(120);
    r += char(0);
    r += "<0>";
    return r;
}

// The reason the system gives for a folder that is a file.
QString NotAFolder() { return QString::fromLocal8Bit(std::strerror(ENOTDIR)); }

// Every file in the folder, hidden ones too: no temporary or part file may be left.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestWindowWriters : public QObject {
    Q_OBJECT
    MemorySettings settings;
    QTemporaryDir root;
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<ScriptedFileDialog> dialogs;
    std::unique_ptr<FormCalHeaterControl> heater;
    std::unique_ptr<frmFactoryBlackAndRangeCal> counts;
    std::unique_ptr<frmMonochromatorScan> scan;
    std::unique_ptr<frmMonochromatorXYZ_CIE_graphs> filters;
    std::unique_ptr<frmMeasPanel> panel;
    QMap<QString, Writer> writers;
    int next = 0;

    // A fresh data folder and data root for each case.
    QString FreshBase()
    {
        const QString base = root.path() + QString("/case%1").arg(++next);
        QDir().mkpath(base);
        return base;
    }
    void UseBase(const QString& base)
    {
        gstrBaseFilePath = base;
        qputenv("OLVAN_DATA_ROOT", base.toLocal8Bit());
    }
    // A dialog writer: the path chosen, and Yes when it asks before overwriting.
    void Choose(const QString& path, bool asks = true)
    {
        dialogs->queuePath(path);
        if (asks && QFileInfo::exists(path))
            sink->queue(vbYes);
    }
    // The message that says why, or an empty text.
    QString Reported(const QString& path, const QString& reason) const
    {
        for (const QString& t : sink->texts())
            if (t.contains(path) && t.contains(reason))
                return t;
        return {};
    }

    void AddWriters()
    {
        writers["QC record"] = {[] { return gstrBaseFilePath + "/unit.xls"; },
                                [](const QString& path) { FormCalFileMakeGeneralInstance().StoringTabDelimitedData(path); },
                                true};
        writers["QC setup"] = {[] {
                                   QDir().mkpath(gstrBaseFilePath + "/Setup");
                                   return gstrBaseFilePath + "/Setup/Station.txt";
                               },
                               [](const QString& path) { FormCalFileMakeGeneralInstance().StoreSetupFile(path); }, false};
        writers["PR-650 scan"] = {[] { return gstrBaseFilePath + "/PR650_Scans/scan.xls"; },
                                  [this](const QString& path) {
                                      Choose(path, false);
                                      RefClmtrSetupInstance().btnSavePR650ScanToTextFile_Click();
                                  },
                                  false};
        writers["count log"] = {[] { return frmFactoryBlackAndRangeCal::ThermalIntensityLogPath(); },
                                [this](const QString&) {
                                    // One set of ten readings gives one line.
                                    counts->booLogRawCounts = true;
                                    for (int i = 0; i < 10; ++i) {
                                        gstrAccumCommMsg[0] = CountsReply();
                                        counts->ParseAndDisplayMeasCountsToGlobalsAndPrintBlackCalForm();
                                    }
                                },
                                true};
        writers["Log Routine A"] = {[] { return FormCalHeaterControl::LogRoutineAFilePath(); },
                                    [this](const QString&) { heater->LogRoutineA_Done_SoWriteToFile(); }, true};
        writers["thermal program"] = {[] { return FormCalHeaterControl::ThermalTestFolder() + "/program.txt"; },
                                      [this](const QString& path) {
                                          Choose(path);
                                          heater->btnSaveThermalTestToFile_Click();
                                      },
                                      false};
        writers["monochromator grid"] = {[] { return DataPath("Monochromator Scans") + "/grid.xls"; },
                                         [this](const QString& path) {
                                             Choose(path);
                                             scan->SaveGridToExcel();
                                         },
                                         false};
        writers["filter data"] = {[] { return DataPath("Olvan CIE filter") + "/filters.xls"; },
                                  [this](const QString& path) {
                                      Choose(path);
                                      filters->SaveTheCIE_dataToExcel();
                                  },
                                  false};
        writers["Delta E"] = {[] { return gstrBaseFilePath + "/deltaE.xls"; },
                              [this](const QString& path) { panel->StoreDeltaE_Data(path); }, true};
    }

    void AddRows()
    {
        QTest::addColumn<QString>("writer");
        for (auto it = writers.cbegin(); it != writers.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetFixedClock(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 41)));
        gstrStartupString = "Q-10   A00012345v01.12aA";
        // A calibration to record: references and readings of white, red, green and blue.
        gRef = {0, 64, 33, 3, 30, 60, 10, 15, 6, 79, 31.27, 32.90, 35.83};
        FormCalFileMakeGeneralInstance().douMeas_xyY = {0,      0.6420, 0.3270, 33.66, 0.3000, 0.6021, 61.30,
                                                        0.1480, 0.0600, 5.88,   0.3137, 0.3280, 33.50};
        sink = std::make_unique<ScriptedMessageSink>();
        heater = std::make_unique<FormCalHeaterControl>();
        heater->AddItemToListThermalTestControl("Wait: 5 sec");
        heater->AddItemToListThermalTestControl("Log Olvan Routine A");
        counts = std::make_unique<frmFactoryBlackAndRangeCal>();
        settings.values["Settings/gMonochromatorCommPortNo"] = "0";
        settings.values["Settings/gOPMCommPortNo"] = "0";
        scan = std::make_unique<frmMonochromatorScan>();
        scan->Form_Load();
        scan->MSFlexGrid->SetRows(40);
        scan->MSFlexGrid->SetCols(12);
        for (int r = 0; r < 40; ++r)
            scan->MSFlexGrid->SetTextMatrix(r, 1, QString("row %1 of the grid").arg(r));
        filters = std::make_unique<frmMonochromatorXYZ_CIE_graphs>();
        panel = std::make_unique<frmMeasPanel>();
        AddWriters();
    }
    void cleanupTestCase()
    {
        panel.reset();
        filters.reset();
        scan.reset();
        counts.reset();
        heater.reset();
        dialogs.reset();
        sink.reset();
        SetFixedClock({});
    }
    void init()
    {
        sink->clear();
        // No path left over from a write refused before its dialog.
        dialogs.reset();
        dialogs = std::make_unique<ScriptedFileDialog>();
    }

    void aFullDiskLeavesNoPartAndSaysWhy_data() { AddRows(); }
    void aFullDiskLeavesNoPartAndSaysWhy()
    {
        QFETCH(QString, writer);
        const Writer& w = writers[writer];
        UseBase(FreshBase());
        const QString path = w.path();
        w.write(path);
        const QByteArray earlier = ReadFileBytes(path);
        QVERIFY2(!earlier.isEmpty() && earlier.endsWith("\r\n"), earlier.right(40).constData());
        QCOMPARE(sink->count(), 0);

        {
            // Room for a few bytes of the next write only: after the earlier file for an
            // append, half of it for a file written anew.
            FileSizeLimit full(w.appends ? earlier.size() + 20 : earlier.size() / 2);
            w.write(path);
        }
        QCOMPARE(ReadFileBytes(path), earlier);
        QCOMPARE(FilesIn(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()});
        QVERIFY2(!Reported(path, FileSizeLimit::Reason()).isEmpty(), qPrintable(sink->texts().join(" | ")));

        // With room again the write is whole, after the earlier one's last line.
        sink->clear();
        w.write(path);
        const QByteArray after = ReadFileBytes(path);
        QVERIFY(after.endsWith("\r\n"));
        if (w.appends) {
            QVERIFY(after.size() > earlier.size());
            QVERIFY(after.startsWith(earlier));
        } else {
            QCOMPARE(after, earlier);
        }
        QVERIFY2(sink->texts().filter(FileSizeLimit::Reason()).isEmpty(), qPrintable(sink->texts().join(" | ")));
    }

    void aFolderThatCannotBeWrittenIsSaid_data() { AddRows(); }
    void aFolderThatCannotBeWrittenIsSaid()
    {
        QFETCH(QString, writer);
        const Writer& w = writers[writer];
        // A file where the data folder should be: nothing can be made under it.
        const QString blocker = FreshBase() + "/taken";
        QVERIFY(WriteFileBytes(blocker, "a file of the user's\r\n"));
        UseBase(blocker);
        const QString path = w.path();
        w.write(path);
        QCOMPARE(ReadFileBytes(blocker), QByteArray("a file of the user's\r\n"));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY2(!Reported(blocker, NotAFolder()).isEmpty(), qPrintable(sink->texts().join(" | ")));
    }
};

QTEST_MAIN(TestWindowWriters)
#include "tst_windowwriters.moc"
