// The entire flicker file: head 0's sample window as luminance over time and its spectrum
// up to 100 Hz with undamping factor, percent and dB flicker, under an explaining header.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace {
// The last empty string leaves a blank line before the date line that StoreEntireFlickerFile adds
// after these lines.
const QStringList kHeaderLines{
    "The Flicker Data from the Olvan Colorimeter is damped by a 3 pole Butterworth filter.",
    "This affects the shape of the real time curve. However, the true FFT data can be extracted.",
    "The effect of this filter on each frequency is stored in the Undamping Factor array.",
    "There is a different undamping array, depending on the range of the colorimeter.",
    "To obtain the calibrated amplitude vs frequency data, we perform an FFT transform,",
    "then window filter with a full cosine window filter,",
    "and then multiply each value by the calibrated Undamping factor.",
    "",
    "The flicker measurement resolution and speed will affect the absolute flicker values.",
    "When flicker exists at a frequency between the resolved values, it will be contribute",
    "to neighboring frequency values. Thus, 60.5Hz will show up as some 60Hz and some 61Hz",
    "if the resolution is 1 Hz. You may adjust the resolution in the Flicker Setup menu.",
    "",
};
} // namespace

QString FlickerFileNumber(float value, int decimals, bool leadingZero)
{
    if (!std::isfinite(value))
        throw std::range_error("value out of range");
    // The single's own decimal form, rounded half away from zero at the decimals asked.
    const double v = QString::number(double(value), 'g', 7).toDouble();
    const double scale = std::pow(10.0, decimals);
    const double a = std::fabs(v) * scale;
    double r = std::floor(a);
    // The small tolerance lets a half that the double stores just below .5 still round up: 2.675
    // at 2 decimals gives a of about 267.5, r of 268 and 2.68.
    if (a - r >= 0.5 - 1e-9 * std::max(1.0, a))
        r += 1;
    // A zero result is written as plain 0, so -0.0004 at 3 decimals becomes "0.000" and not
    // "-0.000".
    const double rounded = r == 0 ? 0.0 : std::copysign(r / scale, v);
    const QLocale locale;
    QString text = locale.toString(rounded, 'f', decimals);
    const QString zeroPoint = locale.zeroDigit() + locale.decimalPoint();
    // Without a leading zero, 0.5 at 1 decimal becomes ".5". "-0.5" keeps its zero, since it
    // starts with the sign. The decimal mark comes from the default locale.
    if (!leadingZero && decimals > 0 && text.startsWith(zeroPoint))
        text.remove(0, locale.zeroDigit().size());
    return text;
}

QString EntireFlickerFileDateLine(const QDateTime& now)
{
    return "Date: \t" + MediumDate(now) + '\t' + MediumTime(now);
}

// Row i of 1..N from head 0's arrays; may raise non-positive spectrum bins in the
// amplitude path, as the percent-to-dB step needs a positive value.
QString EntireFlickerFileRow(int i, int n)
{
    // Samples are taken at 256 per second: row 256 is 1.000 s.
    const float sec = float(i) / 256.0f;
    const float nits = float(gdouFlickerSamples[0][i]) / float(gdouFlickerAverageCount) * float(gdouRaw_Y);
    QString row = FlickerFileNumber(sec, 3, true) + '\t' + FlickerFileNumber(nits, 3, true) + "\t\t";
    // Bin frequency: with n = 256, row 1 is 0 Hz and row 61 is 60 Hz; with n = 512 the steps are
    // 0.5 Hz.
    const float f = (256.0f / float(n)) * float(i - 1);
    // Above 100 Hz a row keeps only its time and nits, and the tabs fill the four empty columns.
    if (f > 100.0f)
        return row + "\t\t\t\t";
    const int k = int(std::floor(f));
    float factor = float(gdouUndampingFactor[0][k + 1]);
    // A whole-hertz bin uses element k+1. A bin between whole hertz, such as 60.5, uses the mean
    // of elements 61 and 62.
    if (f != float(k))
        factor = (float(gdouUndampingFactor[0][k + 1]) + float(gdouUndampingFactor[0][k + 2])) / 2.0f;
    row += FlickerFileNumber(f, 1, false) + '\t' + FlickerFileNumber(factor, 3, true) + '\t';
    const float a = float(gintFlickerAmplitudeFactor);
    if (geFFT_DisplayMode == 1) {
        const float s = float(gdouFlickerSpectrum[i]);
        // In this mode the spectrum is already in dB: s = -20 with a factor of 1 gives 10 %, and
        // row 1 (0 Hz) is fixed at 100 %.
        const float percent = i == 1 ? 100.0f : std::pow(10.0f, s / 20.0f) * 100.0f * a;
        return row + FlickerFileNumber(percent, 2, true) + '\t' + FlickerFileNumber(s, 3, true) + '\t';
    }
    const float s1 = float(gdouFlickerSpectrum[1]);
    float s = float(gdouFlickerSpectrum[i]);
    // Each bin is taken relative to bin 1: s = 0.05 and s1 = 1 give 10 %. The dB value is
    // 20·log10(0.1) = -20.
    float percent = s / s1 * 200.0f * a;
    // The percent is computed before this raise, so it keeps the non-positive value. Only the dB
    // value and the stored spectrum bin see 0.00001.
    if (s <= 0) {
        gdouFlickerSpectrum[i] = 0.00001;
        s = float(gdouFlickerSpectrum[i]);
    }
    float dB = 20.0f * std::log10(2.0f * s / s1);
    if (i == 1) {
        percent = 100.0f;
        dB = 0.0f;
    }
    return row + FlickerFileNumber(percent, 2, true) + '\t' + FlickerFileNumber(dB, 2, true);
}

void afrmMain::mnuSaveEntireFlickerFile_Click() { SaveEntireFlickerFileIfNoRangeChange(); }

void afrmMain::btnExit2_Click() { SaveEntireFlickerFileIfNoRangeChange(); }

void afrmMain::SaveEntireFlickerFileIfNoRangeChange()
{
    // A pending range-change countdown on head 0 means the samples span two ranges, so nothing is
    // saved.
    if (gintFlickerRangeChangeCountdown[0] > 0) {
        ShowText("Range Change occured during data acquisition. Please try again.", vbOKOnly);
        return;
    }
    AskFileThenStoreEntireFlickerFile();
}

void afrmMain::AskFileThenStoreEntireFlickerFile()
{
    QString path;
    try {
        CreateMainFormDataFoldersIfMissing();
        path = AskDataFilePath(kMainFormFlickerFilesFolder);
    } catch (const std::exception& e) {
        ShowText(QString::fromStdString(e.what()), vbOKOnly);  // the folder and why it cannot be made
        return;
    }
    if (!path.isEmpty())
        StoreEntireFlickerFile(path);
}

void afrmMain::StoreEntireFlickerFile(const QString& path)
{
    // The result is ignored, so the explaining header is written again on each save, even when the
    // file is appended to.
    AnnounceDataFile(path, false);
    QStringList lines = kHeaderLines;
    lines << EntireFlickerFileDateLine(CurrentDateTime()) << "" << ""
          << "\tDamped\t\t\tUndamping" << "Sec\tNits\t\tFreq\tFactor\tFlicker %\tFlicker dB";
    // Without flicker data the divisors are 0: no rows of infinities, the header alone.
    const bool noData =
        !(gdouFlickerAverageCount > 0) || (geFFT_DisplayMode != 1 && !(gdouFlickerSpectrum[1] > 0));
    if (!noData) {
        const int n = FlickerWindowSize();
        for (int i = 1; i <= n; ++i)
            lines << EntireFlickerFileRow(i, n);
    }
    // The block goes in whole or not at all: a full disk leaves no cut row behind.
    QString reason;
    // The no-data message comes only after the header has been written successfully.
    if (!AppendWhole(path, DataFileLines(lines), &reason))
        ShowText("error in StoreEntireFlickerFile\r" + FileFailureText(path, reason), vbOKOnly);
    else if (noData)
        ShowText("error in StoreEntireFlickerFile. If the data is correct, perhaps the excel file is already open.",
                 vbOKOnly);
}
