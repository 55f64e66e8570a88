// The factory window's raw counts: the reply-paced "M6" loop with the range status shown
// per channel, the gain and ranging commands, and the thermal intensity count log.
#include "calfiles/frmFactoryBlackAndRangeCal.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <stdexcept>

namespace {
// A set is 10 readings averaged into one log line, and a series ends after 10 written sets.
constexpr long kLogReadingsPerSet = 10;
constexpr long kLogSetsPerSeries = 10;

// Non-negative values get a leading blank so they line up with negative ones: 42 shows as " 42",
// -5 as "-5".
QString Blanked(long v) { return (v >= 0 ? " " : "") + QString::number(v); }
// The log is comma separated: numbers with "." whatever the locale.
QString LogNumber(double v) { return QString::number(v, 'g', 15); }

} // namespace

void frmFactoryBlackAndRangeCal::btnMeasureCounts_Click()
{
    // The loop is paced by replies: this flag is set before the first "M6", and each parsed reply
    // sends the next while the flag holds.
    gbooMeasCountsRunning = true;
    SendM6_MeasCounts();
}

// Clearing the flag cancels nothing: the reply already under way is still parsed, and only the
// next "M6" is not sent.
void frmFactoryBlackAndRangeCal::btnStopMeasure_Click() { gbooMeasCountsRunning = false; }

// Whether the command went out is ignored; if it was refused, no reply comes and the loop rests
// until it is pressed again.
void frmFactoryBlackAndRangeCal::SendM6_MeasCounts() { SendCmdUnlessAutoMeasuring("M6", kMeasCountsReplyLen, 75); }

void frmFactoryBlackAndRangeCal::SendRangeCmd(const QByteArray& cmd, int replyLen)
{
    SendCmdUnlessAutoMeasuring(cmd, replyLen, 76);
}

void frmFactoryBlackAndRangeCal::JustPrintResponseToFactoryCal()
{
    textResponse->setText(QString::fromLatin1(gstrAccumCommMsg[0]));
}

void frmFactoryBlackAndRangeCal::ShowRangeStatusFromMeasCounts()
{
    const std::array<ChannelRangeStatus, 3> channels = DecodeRangeStatusByte(gintMeasCountsRangeStatus);
    // Each box shows the gain 0..2 and "T" or "B" for the top or bottom half; only green also
    // shows its range number.
    QLineEdit* boxes[3] = {textRedRange, textGreenRange, textBlueRange};
    for (int c = 0; c < 3; ++c)
        boxes[c]->setText(Blanked(channels[c].gain) + " " + (channels[c].top ? "T" : "B"));
    textGreenRangeNumber->setText(Blanked(channels[1].range));
}

void frmFactoryBlackAndRangeCal::ParseAndDisplayMeasCountsToGlobalsAndPrintBlackCalForm()
{
    ParseMeasCountsReply(gstrAccumCommMsg[0]);
    // The range boxes must be filled before logging, as the log takes its range texts from them.
    ShowRangeStatusFromMeasCounts();
    const std::pair<QLineEdit*, long> values[] = {
        {textRedCntHi, glngRedCntHi}, {textGreenCntHi, glngGreenCntHi}, {textBlueCntHi, glngBlueCntHi},
        {textRedCntLo, glngRedCntLo}, {textGreenCntLo, glngGreenCntLo}, {textBlueCntLo, glngBlueCntLo},
        {textThermCnt, glngThermCnt}, {textTh1, gintTh1},               {textTh2, gintTh2},
    };
    for (const auto& [box, v] : values)
        box->setText(Blanked(v));
    // The error byte is shown both as a number and as its character in angle brackets.
    textErrByte2->setText(Blanked(gintMeasCountsErrByte) + "  <" + QString(QChar(gintMeasCountsErrByte)) + ">");
    // The aiming-light message does not stop the loop.
    if (gintMeasCountsErrByte == 'L')
        ShowText("Colorimeter aiming lights are on.", vbOKOnly);
    // A log that cannot be written stops the count loop: its next "M6" is not sent.
    if (booLogRawCounts && !LogRawCountsToThermalIntensityFile())
        return;
    if (gbooMeasCountsRunning)
        SendM6_MeasCounts();
}

// ---- the count log

void frmFactoryBlackAndRangeCal::btnLogRawCounts_Click()
{
    // Logging needs the loop running, as its readings come from the loop's replies.
    if (!gbooMeasCountsRunning) {
        ShowText("Begin measuring before logging.", vbOKOnly);
        return;
    }
    // m_logSetHead is kept, so the first reading is checked against the head of the last log.
    lngLogSetNo = 0;
    lngLogReadingNo = 0;
    booLogRawCounts = true;
}

QString frmFactoryBlackAndRangeCal::ThermalIntensityLogPath()
{
    // Characters 8..16 of the start-up string, made fit for a file name, name the file under the
    // base path.
    return QDir(gstrBaseFilePath).filePath("Thermal Intensity Test Data/SN_" + SafeFileNamePart(gstrStartupString.mid(7, 9)) + ".csv");
}

void frmFactoryBlackAndRangeCal::CountLogEndedByTheLink()
{
    frmFactoryBlackAndRangeCal* w = Instance();
    // This is static so the link can call it; it does nothing when the window is not loaded or not
    // logging.
    if (!w || !w->booLogRawCounts)
        return;
    w->booLogRawCounts = false;
    w->lngLogReadingNo = 0;
    // Clearing the loop flag also stops the next "M6"; the set count is reset only when logging
    // starts again.
    gbooMeasCountsRunning = false;
}

bool frmFactoryBlackAndRangeCal::LogRawCountsToThermalIntensityFile()
{
    // A reading of another head than the set's first: the set begins again with the head now
    // linked (a give-up on the head ends the log, see CountLogEndedByTheLink).
    if (gstrStartupString != m_logSetHead)
        lngLogReadingNo = 0;
    m_logSetHead = gstrStartupString;
    // Readings fill m_log[1..10]; element 0 is unused.
    ++lngLogReadingNo;
    // Shows the reading number of this set over the number of sets already completed.
    TextLogAverageMsg->setText(QString::number(lngLogReadingNo) + " / " + QString::number(lngLogSetNo));
    if (lngLogReadingNo < 1 || lngLogReadingNo > kLogReadingsPerSet)
        throw std::out_of_range("log reading number");
    LogReading& r = m_log[size_t(lngLogReadingNo)];
    r.th1 = gintTh1;
    r.th2 = gintTh2;
    r.therm = double(glngThermCnt);
    r.errByte = gintMeasCountsErrByte;
    // A bad error byte stops only the log: returning true keeps the count loop measuring.
    if (r.errByte != '0') {
        booLogRawCounts = false;
        ShowText("errByte is " + QString::number(r.errByte) + " so logging is stopped", vbOKOnly);
        return true;
    }
    r.redRange = textRedRange->text();
    r.greenRange = textGreenRange->text();
    r.blueRange = textBlueRange->text();
    r.redHi = double(glngRedCntHi);
    r.redLo = double(glngRedCntLo);
    r.greenHi = double(glngGreenCntHi);
    r.greenLo = double(glngGreenCntLo);
    r.blueHi = double(glngBlueCntHi);
    r.blueLo = double(glngBlueCntLo);
    // Until the 10th reading, the reading is only stored.
    if (lngLogReadingNo < kLogReadingsPerSet)
        return true;
    lngLogReadingNo = 0;
    ++lngLogSetNo;
    // Sets 1 to 10 are written; an 11th completed set ends the log without being written.
    if (lngLogSetNo > kLogSetsPerSeries) {
        booLogRawCounts = false;
        TextLogAverageMsg->setText(TextLogAverageMsg->text() + " done");
        return true;
    }
    // Every reading must show the same range texts as the first, meaning the same gain and half
    // per channel; any change aborts the set unwritten.
    for (long i = 2; i <= kLogReadingsPerSet; ++i) {
        const LogReading& o = m_log[size_t(i)];
        if (o.redRange != m_log[1].redRange || o.greenRange != m_log[1].greenRange || o.blueRange != m_log[1].blueRange) {
            booLogRawCounts = false;
            ShowText("there was a range change so logging is stopped", vbOKOnly);
            return true;
        }
    }
    double mean[9] = {};
    for (long i = 1; i <= kLogReadingsPerSet; ++i) {
        const LogReading& o = m_log[size_t(i)];
        // The order matches the header's columns, with Lo before Hi for each channel.
        const double v[9] = {o.th1, o.th2, o.therm, o.redLo, o.redHi, o.greenLo, o.greenHi, o.blueLo, o.blueHi};
        for (int k = 0; k < 9; ++k)
            mean[k] += v[k] / kLogReadingsPerSet;
    }
    const QString path = ThermalIntensityLogPath();
    const QString folder = QFileInfo(path).absolutePath();
    // A false return makes the caller stop the count loop.
    const auto refused = [](const QString& text) {
        ShowText("error in sub RunAfterGotResponseCascade\r" + text, vbOKOnly);
        return false;
    };
    QString reason;
    if (!MakeFolders(folder, &reason))
        return refused(FolderFailureText(folder, reason));
    // A new file gets its header in the same append as its first line.
    const bool isNew = !afrmMain::FileOrDirExists(path);
    QByteArray text;
    if (isNew) {
        text += "Procedure: Cover the Q10. Measure 10 black. Open the Q10. Measure light. Increment intensity for new "
                "range. Repeat.\r\n";
        text += "Step to new temperature. Take new series of intensities.  Th values and ThermCnt are not required to "
                "compare thermal effects on gain.\r\n";
        text += "Time,th1, th2,ThermCnt,RedLo,RedHi,GreenLo,GreenHi,BlueLo,BlueHi\r\n";
    }
    // Month/day/year with a 12-hour clock and AM or PM.
    QString line = CurrentDateTime().toString("M/d/yyyy h:mm:ss AP");
    for (double m : mean)
        line += "," + LogNumber(m);
    text += FileBytes(line + "\r\n");
    // A blank line after the 10th set separates one series from the next.
    if (lngLogSetNo == kLogSetsPerSeries)
        text += "\r\n";
    // The set's line goes whole or not at all, with the header of a new file.
    if (!AppendWhole(path, text, &reason))
        return refused(WriteFailureText(QStringLiteral("The count log"), path, reason));
    return true;
}
