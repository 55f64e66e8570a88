#pragma once
// The CIE chart module: the chart geometry and mapping, the chart backgrounds, colour
// fill and gamut triangles, the reading's plot, and the gamut coverage polygon (the
// intersection of a reference and a measured triangle, its area and its hatching).
#include <QString>
#include <array>
#include <functional>

class QPainter;
class PictureSurface;

// --- chart geometry, shared by every chart drawing (picture units) ---
inline double gdouMyScale = 3500;
inline double gdouXoffset = 535;
inline double gdouYoffset = 3195;
// Picture units per chromaticity unit of the magnified chart.
inline double gdouMagnifiedChartZoom = 0;

// The chart outline (CIE 1931 x, y), points 1..26: 1..25 spectral, 26 the middle of the
// purple line.
inline constexpr std::array<std::array<double, 2>, 27> CIEChartLocusPoints{{{0, 0},
    {0.1735, 0.0038}, {0.1644, 0.0109}, {0.1440, 0.0297}, {0.1241, 0.0578}, {0.1096, 0.0868},
    {0.0913, 0.1327}, {0.0687, 0.2007}, {0.0454, 0.2950}, {0.0235, 0.4127}, {0.0132, 0.4882},
    {0.0082, 0.5384}, {0.0049, 0.5871}, {0.0039, 0.6548}, {0.0060, 0.6961}, {0.0139, 0.7502},
    {0.0222, 0.7796}, {0.0389, 0.8120}, {0.0522, 0.8252}, {0.0743, 0.8338}, {0.1142, 0.8262},
    {0.1547, 0.8059}, {0.2296, 0.7543}, {0.3016, 0.6923}, {0.5752, 0.4242}, {0.7347, 0.2653},
    {0.4541, 0.1346}}};
// The Planckian locus drawn on the chart (CIE 1931 x, y), in order.
inline constexpr std::array<std::array<double, 2>, 9> PlanckianLocusPoints{{{0.2426, 0.2382},
    {0.2952, 0.3048}, {0.3451, 0.3516}, {0.3805, 0.3768}, {0.4361, 0.4042}, {0.4770, 0.4137},
    {0.5267, 0.4133}, {0.5650, 0.4027}, {0.6390, 0.3606}}};

// Chart targets: 0 the main window's chart, 1 the Kelvin calculator's, 2 the gamma
// window's, 3 the printer.
enum CIEChartTarget : long { kMainChart = 0, kKelvinChart = 1, kGammaChart = 2, kPrinterChart = 3 };
// The surface a target draws on; the Kelvin calculator and the gamma window register
// their pictures when they load (nullptr when they close). Target 0 is the main window's.
PictureSurface* CIEChartSurface(long target);
void SetCIEChartSurface(long target, PictureSurface* surface);

// Sets the geometry for a picture of the given width: the x, y layout or the wider
// u', v' layout, or the bitmap-export layout while that export runs.
void SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(long width, bool xyGeometry);
// Chart abscissa (x, u' or a*) and ordinate (y, v' or b*) to picture units.
double Convert_x_to_PicX(double value);
double Convert_y_to_PicY(double value);
// A chart label: the value with the decimals given, the desktop's decimal mark and no
// leading zero (0.3 as ".3", or ",3" on a comma desktop).
QString NoLeadingZero(double value, int decimals);
// Draws the whole chart background on a target.
void Draw_picCIE_Background(long target);
// Draws the frame of the main window's magnified chart around the white spec.
void Draw_pic_CIE_Magnified_Background();

// --- colour fill and gamut triangle ---
// 256 parallel strokes across the area inside the locus (x1, y1 on the locus, x2, y2 on
// the purple line), built once.
inline std::array<std::array<double, 4>, 256> gdouCIEchartColorArray{};
inline bool gbooCIEchartColorArrayLoaded = false;
// The Kelvin calculator's switch that shows the reference triangle on its chart.
inline bool gbooShowNTSC_D65_RGB = false;
void LoadCIEchartColorArray();
void DrawJustTheColorfulAreaOf_picCIEchart(long chartType, PictureSurface& surface);
void DrawLabChromaRing(PictureSurface& surface, double cx, double cy, double radius, long label);
// Source 1 the loaded calibration file's primaries, 2 the reference standard's.
void DrawGamutTriangleRGB(int source, PictureSurface& surface);

// --- reading plot on the main window's charts ---
// The chromaticity verdict's dot colour (Windows RGB); sets gboo_xy_Pass and marks the
// main window's verdict, which takes the luminance in too.
long PassFailColorOfReading();
void PlotMeasuredPointOn_picCIE();
void PrintSignalIsLowOn_picCIE();
void Draw_BigCIExy_tolerance_box();
void Draw_uv_tolerance_circle();
void PlotMeasuredPointOn_pic_CIE_Magnified();

// Paints on the main chart picture's current image, in picture units; the painter's pen
// carries the picture's foreground colour and line width.
void Paint_picCIE(const std::function<void(QPainter&)>& draw);
// The main chart picture's current image becomes its background image, so the reading
// display's clearing keeps what was drawn.
void Keep_picCIE_Drawing();
// Clears the main chart picture's drawing layer back to its background.
void Clear_picCIE_Drawing();

// --- gamut coverage ---
// The intersection polygon: points at indexes 1..gintGlobalPolygonCount (at most 20).
inline short gintGlobalPolygonCount = 0;
inline std::array<double, 21> gdouGlobalPolygonX{};
inline std::array<double, 21> gdouGlobalPolygonY{};
// The line-crossing answer for "no crossing".
inline constexpr double kNoCrossing = 1e6;
// A triangle pair, indexes 1..6: reference red, green, blue, then measured red, green, blue.
using TrianglePairCoords = std::array<double, 7>;

// Area of the intersection of triangles 1-2-3 and 4-5-6 whose points are in the given
// space (as CalcTriangleArea takes it); leaves the ordered polygon in the global polygon.
double MakeOrderedCoordinateListOfPolygonOfIntersectionOfTrianglesCalcArea(const TrianglePairCoords& X,
                                                                          const TrianglePairCoords& Y, long space);
// Area in u', v' units of a triangle whose points are in a space: 0 x, y (converted
// first), 1 u', v' (as given), any other 0.
double CalcTriangleArea(double x0, double y0, double x1, double y1, double x2, double y2, long space);
void ClearTheGlobalPolygon();
// Appends where segment P1P2 meets segment P3P4 (both ends when they overlap on a line).
void XYvalOfIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// Appends P when it lies strictly inside triangle ABC.
void IsThisPointInsideTriangle(double px, double py, double ax, double ay, double bx, double by, double cx,
                               double cy);
// P lies strictly inside the angle at A between the rays AB and AC.
bool IsThePointInsideTheAngle(double px, double py, double ax, double ay, double bx, double by, double cx,
                              double cy);
// Direction of (dx, dy) in radians, 0 to below 2 pi.
double CalcAngle(double dx, double dy);
// Orders the global polygon around its centre, drops neighbouring duplicates, returns its area.
double PutTheGlobalPolygonInOrderTellArea(long space);
// Hatches the global polygon with black lines of slope +1, 0.01 apart, on the surface:
// target 3 the gamma window's chart picture, 4 the printer; other targets draw nothing.
void PaintTheNTSC_RGB_intersectionPolygon(short target, QPainter& surface);
// Where the segment meets the line of slope +1 through (Px, Py): its x (which 0) or y
// (which not 0), or kNoCrossing.
double TellMeTheIntersectionOfSegmentWithLine(double x1, double y1, double x2, double y2, double Px, double Py,
                                              short which);
