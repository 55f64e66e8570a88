// Log Routine A: the head under test read ten times in colour ("N5") and ten times in raw
// counts ("M6"), each reading followed by the light source's luminance ("l"), averaged and
// appended as one line to the head's CSV log; a new log first gets a header block from the
// head's records ("P1", "Q0", "B8", "S0").
#include "factory/FormCalHeaterControl.h"

#include "calfiles/modBlackCalRecords.h"
#include "flicker/modFFT_run.h"
#include "factory/FormCalHeaterControl_text.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modHeadReadings.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

using heater_window::Trap;

namespace {
// One foot-lambert is 3.4262591 nits (cd/m²). This factor turns the light source's fL into the
// nits of log fields 4 and 5 and of the per-reading nit column.
constexpr double kNitsPerFootLambert = 3.4262591;
// Each series, N5 and then M6, takes this many readings. The per-reading arrays are filled at
// 0..9, and the condition strings at 0..19 (N5 at 0..9, M6 at 10..19).
constexpr int kReadingsPerSeries = 10;
// The data line writes fields 1..104, each followed by a comma. Fields no code sets stay empty, so
// the columns still line up with the header rows.
constexpr int kLogFields = 104;

// Step handlers: a reply for a closed window is dropped by the dispatcher; one for a run
// that ended (or an earlier run) is dropped here.
FormCalHeaterControl* RoutineWindow()
{
    FormCalHeaterControl* w = FormCalHeaterControl::Instance();
    // A reply is handled only for the program run this chain was started for. When this returns
    // nullptr, the step handler does nothing and the chain stops.
    return w && w->LogRoutineAStillRuns() ? w : nullptr;
}

// Step handlers parse the head's accumulated reply buffer.
const QByteArray& HeadReply() { return gstrAccumCommMsg[0]; }

// Byte n of the head's reply, counted from 1; 0 past its end.
int ReplyByte(int n)
{
    const QByteArray& r = HeadReply();
    // The quint8 cast gives 0..255 for every byte, never a negative char. For a reply "AB",
    // ReplyByte(1) is 65 and ReplyByte(3) is 0, so a short reply reads as zeros instead of
    // failing.
    return n >= 1 && n <= r.size() ? quint8(r.at(n - 1)) : 0;
}

// Numbers as the log writes them: "." whatever the locale.
QString General(double v) { return QString::number(v, 'g', 15); }
QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }
// "#####.00": no digit before the point for a value below 1.
QString HashesDotTwo(double v)
{
    // For example, 0.5 gives "0.50" then ".50", -0.25 gives "-.25", and 12.3 stays "12.30".
    QString s = Fixed(v, 2);
    if (s.startsWith("0."))
        s.remove(0, 1);
    else if (s.startsWith("-0."))
        s.remove(1, 1);
    return s;
}

} // namespace

// The dispatcher's steps 60 to 65.
template <void (FormCalHeaterControl::*Handler)()>
void OnRoutineWindow()
{
    // The same guard wraps every step handler, so each step from 60 to 65 checks the window and
    // the run before parsing anything.
    if (FormCalHeaterControl* w = RoutineWindow())
        (w->*Handler)();
}
// Step 60 gets the "P1" record, 61 the "Q0" matrix, 62 the "B8" black counts, 63 the "S0"
// coefficients, 64 each "N5" reading and 65 each "M6" reading.
void HeaterWindowStep60() { OnRoutineWindow<&FormCalHeaterControl::GotSNStringForLogOlvanRoutineA_NowParseIt>(); }
void HeaterWindowStep61() { OnRoutineWindow<&FormCalHeaterControl::GotQColorMatrix_LoadToGlobals>(); }
void HeaterWindowStep62() { OnRoutineWindow<&FormCalHeaterControl::ParseAndStoreBlackMatrix_For_LogOlvanRoutineA>(); }
void HeaterWindowStep63() { OnRoutineWindow<&FormCalHeaterControl::ParseAndStoreBlackCoeff_For_LogOlvanRoutineA>(); }
void HeaterWindowStep64()
{
    OnRoutineWindow<&FormCalHeaterControl::GetOL465statusThenAverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading>();
}
void HeaterWindowStep65()
{
    OnRoutineWindow<&FormCalHeaterControl::GetOL465statusThenAverageM5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading>();
}

bool FormCalHeaterControl::LogRoutineAStillRuns() const
{
    // A zero stamp means no chain has been started. A stamp below the current run counter belongs
    // to an earlier run, so its late replies fail this test after a restart.
    return booSteppedThermalTestRunning && lngLogRoutineARun != 0 && lngLogRoutineARun == lngThermalTestRun;
}

void FormCalHeaterControl::EndLogRoutineAChain()
{
    // With both flags cleared, a light-source status reply still on its way no longer continues
    // into an N5 or M6 average.
    booContinueN5AfterOL462Status = booContinueM6AfterOL462Status = false;
    // The head goes on answering the routine's request: the link drops that reply.
    if (gbooWaitingForClmtrReply && geResponseCascadeStep >= 60 && geResponseCascadeStep <= 65) {
        MainForm().tmrAccumCommMsg->stop();
        gbooWaitingForClmtrReply = false;
        AbandonReplyInProgress();
    }
}

QString FormCalHeaterControl::LogRoutineAFilePath()
{
    // Nine characters from the eighth character of the start-up string, made safe for a file name,
    // name the log. A head with no log yet gets the header block first.
    return QDir(ThermalTestFolder()).filePath("ThermTestA SN " + SafeFileNamePart(gstrStartupString.mid(7, 9)) + ".csv");
}

void FormCalHeaterControl::LogOlvanRoutineA()
{
    Trap("error in sub LogOlvanRoutineA", [this] {
        // The stamp is set before anything is sent, so every reply in this chain is checked
        // against this run.
        lngLogRoutineARun = lngThermalTestRun;
        booMarkLogRoutineOnGraph = true;
        // The routine reads the head itself: a program cannot press the button again.
        TurnLiveMeasuringOff();
        // An existing log already has its header, so the four record reads are skipped and
        // readings start at once.
        if (QFileInfo::exists(LogRoutineAFilePath()))
            BeginReading_N5_LogOlvanRoutineA();
        else
            SendCmdToColorimeterAndSetResponseCascade("P1", 133, 60);
    });
}

void FormCalHeaterControl::GotSNStringForLogOlvanRoutineA_NowParseIt()
{
    Trap("error in sub GotSNStringForLogOlvanRoutineA_NowParseIt", [this] {
        // The two leading reply bytes are skipped. The model is the record's first 7 characters
        // and the serial number the next 9.
        const QByteArray record = HeadReply().mid(2);
        strUUTModel = QString::fromLatin1(record.mid(0, 7));
        strUUTSN = QString::fromLatin1(record.mid(7, 9));
        // The three gains are single bytes at reply positions 33, 34 and 35.
        lngThermalGain1 = ReplyByte(2 + 31);
        lngThermalGain2 = ReplyByte(2 + 32);
        lngThermalGain3 = ReplyByte(2 + 33);
        SendCmdToColorimeterAndSetResponseCascade("Q0", 133, 61);
    });
}

void FormCalHeaterControl::GotQColorMatrix_LoadToGlobals()
{
    Trap("error in sub GotQColorMatrix_LoadToGlobals", [this] {
        const QByteArray record = HeadReply().mid(2);
        // Nine 4-byte values fill matrix entries 1..9: entry i uses record bytes 4i-4 to 4i-1. A
        // short tail is padded with zero bytes, so the converter always gets four bytes.
        for (int i = 1; i <= 9; ++i)
            gsinUUTColorMatrix[i] = Convert_qfloat_String2Real(record.mid(4 * i - 4, 4).leftJustified(4, '\0'));
        SendMatrixCommand("B8", 43, 1, 62);
    });
}

void FormCalHeaterControl::ParseAndStoreBlackMatrix_For_LogOlvanRoutineA()
{
    Trap("error in sub ParseAndStoreBlackMatrix_For_LogOlvanRoutineA", [this] {
        for (int i = 1; i <= 19; ++i)
            douBlackCounts[i] = 256.0 * ReplyByte(2 * i + 1) + ReplyByte(2 * i + 2);
        SendMatrixCommand("S0", 133, 1, 63);
    });
}

void FormCalHeaterControl::ParseAndStoreBlackCoeff_For_LogOlvanRoutineA()
{
    Trap("error in sub ParseAndStoreBlackCoeff_For_LogOlvanRoutineA", [this] {
        // Coefficients 1..18 go to the same indexes, leaving index 0 unused.
        for (int i = 1; i <= 18; ++i)
            douBlackThermCoeffs[i] = GetSignedCoeffFromReplyWord(i);
        BeginReading_N5_LogOlvanRoutineA();
    });
}

bool FormCalHeaterControl::SendMatrixCommand(const QByteArray& cmd, int replyLen, int timeoutSec, long step)
{
    Q_UNUSED(timeoutSec);  // the head link counts its own time-out
    bool sent = false;
    Trap("error in SendMatrixCommand", [&] {
        // When the head is not hooked up and a port number other than 255 is set, the port is
        // opened instead of sending. The false return ends the chain at this step.
        if (!gbooClmtrHookedUp && gintMScommColormtr1PortNo != 255) {
            OpenColorimeterCommPort();
            return;
        }
        // Measuring switched on under the routine: off again, and the routine goes on.
        TurnLiveMeasuringOff();
        SendCmdToColorimeterAndSetResponseCascade(cmd, replyLen, step);
        // Set only after the send call returns. An exception caught by Trap leaves it false.
        sent = true;
    });
    return sent;
}

void FormCalHeaterControl::TurnLiveMeasuringOff()
{
    afrmMain& f = MainForm();
    // Any of the three kinds of live activity (continuous colour, flicker, or an FFT waiting to
    // start) would compete with the routine for the head's replies.
    if (gbooContinuousMeasure || gbooFlickerRunning || f.tmrWaitThenRunFFTsubroutine->isActive())
        f.TurnOffMeasurementProcess();
}

void FormCalHeaterControl::BeginReading_N5_LogOlvanRoutineA()
{
    Trap("error in BeginReading_N5_LogOlvanRoutineA", [this] {
        // Every N5 series starts from zero sums, no readings, error byte 48 and no range change.
        douAveX = douAveY = douAveZ = 0;
        douReadingCount = 0;
        lngN5ErrByte = 48;
        booN5RangeChanged = false;
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 64);
    });
}

void FormCalHeaterControl::GetOL465statusThenAverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading()
{
    // The N5 reading is averaged only after the source's status has refreshed its fL and its
    // aperture and ramp state. The flag routes that status reply into
    // AverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading.
    booContinueN5AfterOL462Status = true;
    AskOL462Status();
}

void FormCalHeaterControl::AverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading()
{
    Trap("error in sub AverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading", [this] {
        // This is the number of readings already counted, so it is the slot for this reading.
        // Anything outside 0..9 throws, and Trap catches it.
        const int i = int(douReadingCount);
        if (i < 0 || i >= kReadingsPerSeries)
            throw std::out_of_range("reading count");
        ParseN5ReplyToXYZ_xyY(HeadReply());
        // A flagged reading keeps the same slot and is asked for again. Only its error byte is
        // kept, for field 55.
        if (IsFlaggedErrorByte(gintErrByte)) {
            // Noted for the series, not averaged: the head is asked again (the link gives up on a
            // few in a row).
            lngN5ErrByte = gintErrByte;
            SendCmdToColorimeterAndSetResponseCascade("N5", 15, 64);
            return;
        }
        // The head's own readings, before the live display's low-light averaging.
        const double x = gdouRawX_BeforeAveraging, y = gdouRawY_BeforeAveraging, z = gdouRawZ_BeforeAveraging;
        // The light-source condition and nits are recorded at the same slot as the head's Y, so
        // each column pairs with its reading.
        RecordOL462Condition(i);
        douN5Y[i] = y;
        douOL462nit[i] = douOL462fL * kNitsPerFootLambert;
        douAveX += x;
        douAveY += y;
        douAveZ += z;
        // The first reading's range status is the reference. For example, if reading 0 has status
        // 5 and reading 7 has status 9, "N5 range ch" is logged.
        const int status = gintClmtrRange[0];
        if (i == 0)
            douN5FirstStatusByte = status;
        if (status != douN5FirstStatusByte)
            booN5RangeChanged = true;
        // An unflagged error byte other than 48 is also noted. When several occur, the last one is
        // kept.
        if (gintErrByte != 48)
            lngN5ErrByte = gintErrByte;
        douReadingCount += 1;
        if (douReadingCount < kReadingsPerSeries) {
            SendCmdToColorimeterAndSetResponseCascade("N5", 15, 64);
            return;
        }
        // The sums are divided by the full count. This is reached only after ten good readings.
        douAveX /= kReadingsPerSeries;
        douAveY /= kReadingsPerSeries;
        douAveZ /= kReadingsPerSeries;
        BeginReading_M5_LogOlvanRoutineA();
    });
}

void FormCalHeaterControl::BeginReading_M5_LogOlvanRoutineA()
{
    Trap("error in sub BeginReading_M5_LogOlvanRoutineA", [this] {
        douReadingCount = 0;
        // Sums and the range flag are reset here. The M6 error byte is reset by the first parsed
        // reading.
        douM6Ave.fill(0);
        booM6RangeChanged = false;
        SendMatrixCommand("M6", 20, 1, 65);
    });
}

void FormCalHeaterControl::GetOL465statusThenAverageM5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading()
{
    // This mirrors the N5 path: the status reply continues into the M6 averaging.
    booContinueM6AfterOL462Status = true;
    AskOL462Status();
}

void FormCalHeaterControl::Parse_Q_Clmtr_M5_MeasCountsToGlobals()
{
    Trap("error in sub Parse_Q_Clmtr_M5_MeasCountsToGlobals", [] { ParseMeasCountsReply(gstrAccumCommMsg[0]); });
}

void FormCalHeaterControl::Parse_M5_Cnts__Average_To_LogRoutineA_ThermalTestGlobals__MaybeGetAnother_M5_Reading()
{
    Trap("error in Parse_M5_Cnts__Average_To_LogRoutineA_ThermalTestGlobals__MaybeGetAnother_M5_Reading", [this] {
        const int i = int(douReadingCount);
        if (i < 0 || i >= kReadingsPerSeries)
            throw std::out_of_range("reading count");
        Parse_Q_Clmtr_M5_MeasCountsToGlobals();
        // M6 conditions go to slots 10..19, after the N5 series.
        RecordOL462Condition(i + kReadingsPerSeries);
        // The order matches douM6Ave: red hi and lo, green hi and lo, blue hi and lo, thermal
        // count, th1, th2.
        const double values[9] = {double(glngRedCntHi), double(glngRedCntLo), double(glngGreenCntHi),
                                  double(glngGreenCntLo), double(glngBlueCntHi), double(glngBlueCntLo),
                                  double(glngThermCnt), double(gintTh1), double(gintTh2)};
        for (int k = 0; k < 9; ++k)
            douM6Ave[k] += values[k];
        if (i == 0) {
            // Reply byte 17 is the range status and byte 19 the error byte. Reading 0 sets the
            // reference and clears the error.
            lngM6FirstStatusByte = ReplyByte(17);
            lngM6ErrByte = 48;
        }
        if (ReplyByte(17) != lngM6FirstStatusByte)
            booM6RangeChanged = true;
        if (ReplyByte(19) != 48)
            lngM6ErrByte = ReplyByte(19);
        douReadingCount += 1;
        if (douReadingCount < kReadingsPerSeries) {
            SendMatrixCommand("M6", 20, 1, 65);
            return;
        }
        // After ten readings the nine averages are written to the log and the program goes on.
        for (double& v : douM6Ave)
            v /= kReadingsPerSeries;
        LogRoutineA_Done_SoWriteToFile();
    });
}

void FormCalHeaterControl::Parse_Q_Clmtr_RangesToGlobals(long b)
{
    Trap("error in sub Parse_Q_Clmtr_RangesToGlobals", [b]() mutable {
        // The byte is clamped to 0..255. Bits 7, 6 and 5 each add 1 to red, green and blue.
        b = qBound(0L, b, 255L);
        const int g7 = b >= 128 ? 1 : 0;
        b -= 128 * g7;
        const int g6 = b >= 64 ? 1 : 0;
        b -= 64 * g6;
        const int g5 = b >= 32 ? 1 : 0;
        b -= 32 * g5;
        auto takeAway = [&b](int unit) {
            int n = 0;
            while (n < 2 && b >= unit) {
                b -= unit;
                ++n;
            }
            return n;
        };
        // The remaining 0..31 is split into 9s, 3s and 1s, at most two of each. For example, 165
        // gives g7 = 1 and g5 = 1, leaving 5 = one 3 and two 1s, so red = 2, green = 3 and blue =
        // 6.
        const int nines = takeAway(9), threes = takeAway(3), ones = takeAway(1);
        // Each range is thus 1..6. The results go to the shared globals, which the data line reads
        // right after each call.
        glngRedRange = 2 * nines + g7 + 1;
        glngGreenRange = 2 * threes + g6 + 1;
        glngBlueRange = 2 * ones + g5 + 1;
    });
}

void FormCalHeaterControl::RecordOL462Condition(int i)
{
    if (i < 0 || i >= int(strOL462Condition.size()))
        return;
    // For example, a steady aperture and steady level give "AsLs", and both moving give "A m L m".
    // An index outside 0..20 is ignored.
    strOL462Condition[i] = QString(booOL462ApertureSteady ? "As" : "A m ") + (booOL462Ramping ? "L m" : "Ls");
}

QString FormCalHeaterControl::TellMeOL462BeforeAfterCode() const
{
    // The one comma splits this into log fields 6 and 7. With nothing ramping and the aperture
    // steady before and after, the result is "Lbsas" and " Absas".
    return QString(booOL462RampingBefore ? "Lb m " : "Lbs") + (booOL462Ramping ? "a m " : "as") + ","
        + (booOL462ApertureSteadyBefore ? " Abs" : " Ab m ") + (booOL462ApertureSteady ? "as" : "a m");
}

QStringList FormCalHeaterControl::LogRoutineAHeaderLines() const
{
    // This joins element(first) through element(last), both included, with commas.
    auto join = [](auto first, auto last, auto&& element) {
        QStringList parts;
        for (auto i = first; i <= last; ++i)
            parts << element(i);
        return parts.join(',');
    };
    QStringList lines;
    lines << "ThermTestA SN " + strUUTSN + ",,,,,,,,,,,,,,,,,,,,,Thermal,Gain,Factors:," + General(lngThermalGain1) + ","
                 + General(lngThermalGain2) + "," + General(lngThermalGain3);
    lines << ",,,,,,,,,,,,,,,,,,,,,,,,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19";
    lines << ",,,,,,,,,,,,,,,,,,,,,,Factory,Matrix:," + join(1, 9, [](int i) { return General(gsinUUTColorMatrix[i]); });
    lines << ",,,,,,,,,,,,,,,,,,,,,,Black,Zeros:," + join(1, 19, [this](int i) { return General(douBlackCounts[i]); });
    lines << ",,,,,,,,,,,,,,,,,,,,,Black,Therm,Coeffs:,"
                 + join(1, 18, [this](int i) { return General(douBlackThermCoeffs[i]); });
    lines << ",Target,Current,Previous,Current,steady/moving,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,10xSameRange,,"
             "10xSameRange";
    lines << "Time,Ol462_fL,Ol462_fL,OL462nit,OL462nit,Lamp,Aperture,degF trgt,degF meas,,X1,X2,X3,X4,X5,X6,,Y1,Y2,Y3,"
             "Y4,Y5,Y6,,Z1,Z2,Z3,Z4,Z5,Z6,,X1,X2,X3,X4,X5,X6,Y1,Y2,Y3,Y4,Y5,Y6,Z1,Z2,Z3,Z4,Z5,Z6,,th1,th2,BlackCh,,"
             "N5err,N5range,M5err,M5range";
    return lines;
}

QString FormCalHeaterControl::LogRoutineADataLine() const
{
    std::array<QString, kLogFields + 1> f{};  // fields 1..104
    const QDateTime now = CurrentDateTime();
    // The hour has no padding and the minute two digits, as in "9:05".
    f[1] = QString::number(now.time().hour()) + ":" + QStringLiteral("%1").arg(now.time().minute(), 2, 10, QChar('0'));
    f[2] = General(douOL462fLTarget);
    f[3] = General(douOL462fL);
    f[4] = Fixed(douOL462fLBefore * kNitsPerFootLambert, 4);
    f[5] = Fixed(douOL462fL * kNitsPerFootLambert, 4);
    const QStringList code = TellMeOL462BeforeAfterCode().split(',');
    f[6] = code.value(0);
    f[7] = code.value(1);
    // The values the boxes show, in the file's own form: a box's text may hold a "," of the desktop.
    f[8] = m_shownTargetDegF ? Fixed(*m_shownTargetDegF, 2) : QString();
    f[9] = m_shownCurrentDegF ? Fixed(*m_shownCurrentDegF, 2) : QString();
    // The N5 averages go to the column of the first reading's range. For example, red range 2 puts
    // X in field 12 (X2), green range 2 puts Y in field 19 and blue range 2 puts Z in field 26.
    Parse_Q_Clmtr_RangesToGlobals(long(douN5FirstStatusByte));
    f[10 + glngRedRange] = Fixed(douAveX, 3);
    f[17 + glngGreenRange] = Fixed(douAveY, 3);
    f[24 + glngBlueRange] = Fixed(douAveZ, 3);
    // This call leaves the range globals holding the M6 ranges after the line is built.
    Parse_Q_Clmtr_RangesToGlobals(lngM6FirstStatusByte);
    auto pair = [&f](int first, long range, double lo, double hi) {
        // Ranges 1 and 2 share a pair of columns, as do 3 and 4, and 5 and 6. Red range 3 writes
        // lo to field 34 and hi to field 35.
        const int at = first + 2 * int((range - 1) / 2);
        f[at] = General(lo);
        f[at + 1] = General(hi);
    };
    pair(32, glngRedRange, douM6Ave[1], douM6Ave[0]);
    pair(38, glngGreenRange, douM6Ave[3], douM6Ave[2]);
    pair(44, glngBlueRange, douM6Ave[5], douM6Ave[4]);
    // The th1, th2 and thermal-count averages go under the "th1,th2,BlackCh" headings.
    f[51] = HashesDotTwo(douM6Ave[7]);
    f[52] = HashesDotTwo(douM6Ave[8]);
    f[53] = HashesDotTwo(douM6Ave[6]);
    f[55] = General(lngN5ErrByte);
    f[56] = booN5RangeChanged ? "N5 range ch" : "N5 OK";
    f[57] = General(lngM6ErrByte);
    f[58] = booM6RangeChanged ? "M5 range ch" : "M5 OK";
    f[60] = "OL465 nits";
    for (int i = 0; i < kReadingsPerSeries; ++i)
        f[61 + i] = Fixed(douOL462nit[i], 4);
    f[72] = "Q10 nits";
    for (int i = 0; i < kReadingsPerSeries; ++i)
        f[73 + i] = Fixed(douN5Y[i], 4);
    f[84] = "10x stable N5 and M5";
    for (int i = 0; i < 2 * kReadingsPerSeries; ++i)
        f[85 + i] = strOL462Condition[i];
    QString line;
    for (int k = 1; k <= kLogFields; ++k)
        line += f[k] + ",";
    return line;
}

void FormCalHeaterControl::LogRoutineA_Done_SoWriteToFile()
{
    // The chain of an ended program logs nothing: its readings may straddle the lamp's switch-off.
    if (lngLogRoutineARun != 0 && !LogRoutineAStillRuns())
        return;
    // The routine's name follows the system's reason, never a guess ahead of it.
    const QString failed = QStringLiteral("error in LogRoutineA_Done_SoWriteToFile.");
    bool written = false;
    QString refused;
    TrapFailures(failed, [this, &written, &refused] {
        const QString folder = ThermalTestFolder();
        const QString path = LogRoutineAFilePath();
        QString reason;
        if (!MakeFolders(folder, &reason)) {
            refused = FolderFailureText(folder, reason);
            return;
        }
        QString text;
        if (!QFileInfo::exists(path))
            text += LogRoutineAHeaderLines().join("\r\n") + "\r\n";
        text += LogRoutineADataLine() + "\r\n";
        // Whole or not at all: the next run's line starts on a line of its own.
        written = AppendText(path, text, &reason);
        if (!written)
            refused = WriteFailureText(QStringLiteral("The log line"), path, reason);
    })();
    // A written line moves the program to its next step. When neither a line nor a refusal
    // resulted, nothing further happens here.
    if (written) {
        RunNextThermalTestStep();
    } else if (!refused.isEmpty()) {
        // A program that cannot log is ended dark, not left holding the heater.
        EndRunOnFault(ReasonFirst(refused, failed, QString()));
    }
}
