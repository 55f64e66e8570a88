#pragma once
// The CIE chart module: the main chart's mapping and background, and the gamut
// coverage polygon (the intersection of a reference and a measured triangle, its area
// and its hatching).
#include <array>
#include <functional>

class QPainter;

// --- the main window's chart ---
// Chart abscissa (x, u' or a*) and ordinate (y, v' or b*) to picture units.
double Convert_x_to_PicX(double value);
double Convert_y_to_PicY(double value);
// Draws the whole chart background on a target: 0 the main window's chart picture.
void Draw_picCIE_Background(long target);
// Paints on the main chart picture's current image; the painter's pen carries the
// picture's foreground colour and line width.
void Paint_picCIE(const std::function<void(QPainter&)>& draw);
// The main chart picture's current image becomes its background image, so the reading
// display's clearing keeps what was drawn.
void Keep_picCIE_Drawing();
// Clears the main chart picture's drawing layer back to its background.
void Clear_picCIE_Drawing();
void Draw_pic_CIE_Magnified_Background();
// The reading's dot on the big chart, the magnified chart with its tolerance shape.
void PlotMeasuredPointOn_picCIE();
void PlotMeasuredPointOn_pic_CIE_Magnified();
// The chromaticity verdict's dot colour (Windows RGB); marks the main window's verdict,
// which takes the luminance in too.
long PassFailColorOfReading();

// --- gamut coverage ---
// The intersection polygon: points at indexes 1..gintGlobalPolygonCount (at most 20).
inline short gintGlobalPolygonCount = 0;
inline std::array<double, 21> gdouGlobalPolygonX{};
inline std::array<double, 21> gdouGlobalPolygonY{};
// The line-crossing answer for "no crossing".
inline constexpr double kNoCrossing = 1e6;
// A triangle pair, indexes 1..6: reference red, green, blue, then measured red, green, blue.
using TrianglePairCoords = std::array<double, 7>;

// Area of the intersection of triangles 1-2-3 and 4-5-6; leaves the ordered polygon in
// the global polygon.
double MakeOrderedCoordinateListOfPolygonOfIntersectionOfTrianglesCalcArea(const TrianglePairCoords& X,
                                                                          const TrianglePairCoords& Y);
// Area in u', v' units: chart type 0 converts each x, y point first, 1 takes u', v' as
// given, any other chart type gives 0.
double CalcTriangleArea(double x0, double y0, double x1, double y1, double x2, double y2);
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
double PutTheGlobalPolygonInOrderTellArea();
// Hatches the global polygon with black lines of slope +1, 0.01 apart, on the surface:
// target 3 the gamma window's chart picture, 4 the printer; other targets draw nothing.
void PaintTheNTSC_RGB_intersectionPolygon(short target, QPainter& surface);
// Where the segment meets the line of slope +1 through (Px, Py): its x (which 0) or y
// (which not 0), or kNoCrossing.
double TellMeTheIntersectionOfSegmentWithLine(double x1, double y1, double x2, double y2, double Px, double Py,
                                              short which);
