// Test Q1: the runs over the ten grey levels and the file of their rows.
#include "logging/frmTestQ1.h"

#include "link/FormMyMessageBox.h"
#include "logging/frmTestQ2.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/DesktopMark.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"

#include <QTimer>
#include <cmath>

int frmTestQ1::GreyLevelOfStep(int step) { return int(std::lround((10 - step) * 245.0 / 9)) + 10; }

double frmTestQ1::DateSerial(const QDateTime& moment)
{
    return double(QDate(1899, 12, 30).daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

void frmTestQ1::btnBeginTest_Click() { BeginMinTestRun(0); }
void frmTestQ1::btn100quickMeas_Click() { BeginMinTestRun(1); }

void frmTestQ1::BeginMinTestRun(int kind)
{
    const QString why = MeterNotThereReason();
    if (!why.isEmpty()) {
        ShowText(MeterNotThereText(why), vbOKOnly);
        return;
    }
    // A second start begins again: what the first run had under way stops.
    EndMinTestRun();
    booLongRun = kind == 0;
    ClearMinTestArray();
    booRunning = true;
    StartMinTestRows();
}

void frmTestQ1::EndMinTestRun()
{
    tmrVideoStabalize->stop();
    tmrMinOneSec->stop();
    booRunning = false;
    intNoDataCount = 0;
    stepMeter.reset();
    m_stepMark = std::numeric_limits<qint64>::max();
}

bool frmTestQ1::RunEndedByTheLink(const QString&)
{
    frmTestQ1* w = Instance();
    if (!w || !w->booRunning)
        return false;
    w->EndMinTestRun();
    return true;
}

void frmTestQ1::ClearMinTestArray()
{
    for (auto& row : douMinTestArray)
        row.fill(0);
}

void frmTestQ1::StartMinTestRows()
{
    intMinTestRow = 1;
    intVideoStep = 1;
    SetMinTestVideoStep();
}

void frmTestQ1::SetMinTestVideoStep()
{
    gbooNewReadingShown = false;
    stepMeter.reset();
    m_stepMark = std::numeric_limits<qint64>::max();
    const int level = GreyLevelOfStep(intVideoStep);
    PaintBackground(level);
    m_headStepMark = HeadStepMark();
    txtRGBvalue->setText(QString::number(level));
    // What the meter sent before now is of the level before.
    m_stepMark = MeterMark();
    tmrVideoStabalize->setInterval(1000);
    tmrVideoStabalize->start();
}

void frmTestQ1::tmrVideoStabalize_Timer()
{
    tmrVideoStabalize->stop();
    if (!booRunning)
        return;
    // A reading shown since may still answer a request asked before the level was painted.
    if (!gbooNewReadingShown || !IsReadingOfRequestAfter(m_headStepMark)) {
        // While the main window measures, its link tells of a failing head and ends this run.
        if (++intNoDataCount < 6 || gbooContinuousMeasure) {
            tmrVideoStabalize->start();
            return;
        }
        EndMinTestRun();
        ShowText("xyY data not valid for 5 seconds.. did xyY measurement stop?", vbOKOnly);
        return;
    }
    if (!stepMeter) {
        // The meter's first record of this level is still on its way; the meter link ends the
        // run when none comes in time.
        tmrVideoStabalize->start();
        return;
    }
    intNoDataCount = 0;
    auto& row = douMinTestArray[size_t(intMinTestRow)];
    if (intVideoStep == 1)
        row[1] = DateSerial(CurrentDateTime());
    const int c = 6 * intVideoStep - 4;
    const MinoltaReading& m = *stepMeter;
    const double values[6] = {gsin_cor_x, m.x, gsin_cor_y, m.y, gsin_cor_L, m.L};
    for (int i = 0; i < 6; ++i)
        row[size_t(c + i)] = values[i];
    ++intVideoStep;
    if (intVideoStep <= kSteps) {
        SetMinTestVideoStep();
        return;
    }
    txtTestCount->setText(QString::number(intMinTestRow));
    PaintBackground(255);
    ++intMinTestRow;
    const int limit = booLongRun ? kRows : 100;
    if (intMinTestRow < limit) {
        intWaitSeconds = 0;
        tmrMinOneSec->start();
        return;
    }
    EndMinTestRun();
    ShowText(QString("Array Size Limit ") + (booLongRun ? "(300" : "(100") + " elements) has been Reached.", vbOKOnly);
}

void frmTestQ1::tmrMinOneSec_Timer()
{
    tmrMinOneSec->stop();
    if (!booRunning)
        return;
    ++intWaitSeconds;
    if (booLongRun && intWaitSeconds <= kLongRunWaitSeconds) {
        QLocale l;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        txtTimeCount->setText(l.toString(intWaitSeconds / 60.0, 'f', 2));
        tmrMinOneSec->setInterval(1000);
        tmrMinOneSec->start();
        return;
    }
    intVideoStep = 1;
    SetMinTestVideoStep();
}

// ---- the file ----

void frmTestQ1::btnWriteArray_Click() { ChooseMinTestFileAndStore(); }

void frmTestQ1::ChooseMinTestFileAndStore()
{
    const QString path = AskSaveFileName(gstrBaseFilePath + "/DataBase/MinTest.xls",
                                         "Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)");
    if (path.isEmpty())
        return;
    if (afrmMain::FileOrDirExists(path) && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
        return;
    WriteMinTestFile(path);
}

QStringList frmTestQ1::MinTestFileLines() const
{
    QStringList lines{"time\t100% q1 x, min x, q1 y, min y, q1 Y, min Y ... 10% q1 x, min x, q1 y, min y, q1 Y, min Y"};
    for (int r = 1; r <= kRows; ++r) {
        QString line;
        for (int c = 1; c <= kColumns; ++c)
            line += GeneralText(douMinTestArray[size_t(r)][size_t(c)]) + '\t';
        lines << line;
    }
    return lines;
}

void frmTestQ1::WriteMinTestFile(const QString& path)
{
    QByteArray bytes;
    for (const QString& line : MinTestFileLines())
        bytes += FileBytes(line + "\r\n");
    // Whole or not at all: a file chosen for overwriting stays as it was on failure.
    QString reason;
    if (!WriteWholeFile(path, bytes, &reason))
        ShowText("error storing tab delimited database in q1test\r" + FileFailureText(path, reason), vbOKOnly);
}
