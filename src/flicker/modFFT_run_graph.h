#pragma once
// The flicker graph, its grid and limit line, the flicker indices and the peak report:
// what the user reads off each flicker frame of the main head.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

#include "flicker/modFFT_run.h"
#include "mainwindow/afrmMain_settings.h"   // gintFlickerAmplitudeFactor, A: percent = 200 x A x s

class PictureSurface;

inline constexpr int kFlickerHistoryMax = 400;

// Head 0's spectrum as displayed: bin 1 the DC bin, bin k (k >= 2) at (k - 1) x 256 / N Hz;
// normalised ratios in the percent view, flicker dB in the dB view.
inline std::array<double, kFlickerMaxSamples / 2 + 1> gdouFlickerSpectrum{};
inline bool gbooDrawingOverlayCurve = false;     // a fixed curve is drawn through the graph
inline int gintFFT_GraphSpanUnits = 100;         // x-axis span of the grid: 100, 128 calibrating
inline double gdouFFT_PercentFullScale = 100;    // P: the percent at the graph's top edge
inline double gdouFFT_GraphYScale = 0;
inline double gdouFlickerAverageCount = 0;       // mean raw count of the window (signal view)
inline std::array<double, kFlickerHistoryMax + 1> gdouIntegratedFlickerHistory{};    // newest at 1
inline std::array<double, kFlickerHistoryMax + 1> gdouIntegratedFlickerSqHistory{};
inline QString gstrIntegratedFlickerData;        // the frame's integrated-flicker texts, TAB-separated

// The peak report's results, entries 1..3, highest first.
inline std::array<double, 4> gdouTopFlickerPeak{};      // display unit; -100 when no peak
inline std::array<long, 4> glngTopFlickerPeakBin{};     // 1 when no peak
inline std::array<int, 4> gintTopFlickerPeakHz{};       // 0 when no peak
inline std::array<QString, 4> gstrTopFlickerPeakText{};
inline bool gbooFlickerPass = true;              // the latest result's verdict, shown or not
inline long glngFlickerPeakReports = 0;          // peak reports made: each a new flicker result

// A text as printed on the graph: where, in which colour and weight.
struct FlickerGraphText {
    QString text;
    double x = 0, y = 0;   // picture units
    long colour = 0;       // Windows RGB
    bool bold = false;
    double width = 0, height = 0;   // picture units, as printed
};
using FlickerGraphTexts = QVector<FlickerGraphText>;

// One frame's numbers, worked out before anything is drawn, and what was printed.
struct FlickerGraphFrame {
    int lastBin = 100;          // L: bins 2..L + 1 are drawn across the graph
    double dcLevel = 0;         // D: the DC magnitude per 256 samples, before normalising
    bool curveDrawable = true;  // false for an overlay curve whose bin 1 is 0
    QStringList integrated;     // the integrated-flicker list, when chosen
    FlickerGraphTexts texts;    // the graph's texts, grid labels included, in drawing order
};

// Steps of DrawFFTGraph that only compute: copies head 0's magnitudes, normalises them,
// works out the integrated flicker and, in the dB view, turns the bins into dB.
FlickerGraphFrame PrepareFlickerSpectrum();
// The integrated flicker of the normalised spectrum: its lines, the histories and
// gstrIntegratedFlickerData.
QStringList IntegratedFlickerList(int lastBin);

// DrawFFTGraph (declared with the stream) draws on the main window's pictures; this is
// its drawing on any surface (screen, image, printer), P taken as set.
FlickerGraphFrame DrawFFTGraphOn(PictureSurface& graph, PictureSurface& peakList);
// The grid and its labels, the limit line and the signal view's marks; returns the labels.
FlickerGraphTexts DrawFFT_or_Signal_GraphGrid(PictureSurface& graph);
// Height of the limit line in the current view, in picture units.
double FlickerLimitLineY();
// P as the graph uses it: never 0.
double FlickerPercentFullScale();
// The shortest text of v, after a blank when v is not negative: " 80", "-20".
QString BlankSigned(double v);
// Text at a place of a picture, the print position left after it.
void PrintOnPicture(PictureSurface& pic, double x, double y, const QString& text);
// The graph's font size: the design size of picFFT's font times the size factor.
int FlickerGraphFontSize();
// Width in picture units of the widest scale label left of the graph, in the font's
// family at the graph's font size.
double FlickerScaleLabelWidth(const QFont& font);

struct FlickerPeak {
    double value = -100;  // display unit
    long bin = 1;
};
// The three highest local maxima of s(2..lastBin), each above the threshold, highest
// first; equal values keep the lower frequency first.
// secondBinCopied: bin 2 holds bin 3's value (the cosine window's normalisation); it is
// then no line of its own, nor a neighbour that hides bin 3.
std::array<FlickerPeak, 3> FindTopFlickerPeaks(const double* s, int lastBin, double threshold,
                                               bool secondBinCopied = false);
// The value as listed: dB with " dB", a ratio as percent flicker with "%".
QString FlickerPeakValueText(double value, bool dBView);
struct FlickerPeakReport {
    QString heading;
    QStringList lines;
    bool judged = false;
    bool pass = false;
};
// The peak report's numbers: fills the results above and judges the highest peak.
FlickerPeakReport MakeFlickerPeakReport();
// The peak list's lines keep a margin from its edges, as wide as half a digit of its font.
void ClearPeakList(PictureSurface& peakList);
void PrintPeakListLine(PictureSurface& peakList, const QString& text);
// The report printed on the peak list, its verdict in green or red.
FlickerPeakReport PrintMaxDBOn(PictureSurface& peakList);

inline constexpr long kFlickerBlack = 0, kFlickerRed = 0x0000FF, kFlickerGreen = 0x008000;
