/*
 * Builds each report chart as chart XML text and hands it to the workbook with its place and any
 * background picture. MacroMakeGammaGraphA reads the step count from the report table, then adds
 * the luminance line chart (gamma test mode 0 only) and the two chromaticity triangle charts side
 * by side, each starting where the last ended. The chart builders share helpers that turn table
 * cells into absolute sheet formulas plus a cache of the numbers the table holds now, so each
 * series carries both. Progress and missing pictures go to the saving notice.
 */
#include "gamma/modGammaExcelCharts.h"

#include "colour/modGammaCode.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaExcel.h"
#include "gamma/modGammaWorkbook.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"

#include <QFile>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace {
// Every chart part starts with this XML declaration, put in front by ChartSpace.
const QString kXmlHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
// Excel's colour indexes 1 and 16 of the default palette.
const QString kBlack = QStringLiteral("000000");
const QString kGrey = QStringLiteral("808080");
// EMU: 12700 to a point, so 9525 is 0.75 pt and the curves' 19050 is 1.5 pt.
constexpr int kThinLine = 9525;   // EMU, Excel's thin weight
constexpr int kCurveLine = 19050;  // EMU: a curve's line, drawn by every spreadsheet program
// Curves of the luminance chart: white (black on the page), red, green, blue. Their lines
// are given: not every program supplies default ones.
const QString kCurveColours[4] = {QStringLiteral("000000"), QStringLiteral("FF0000"), QStringLiteral("008000"),
                                  QStringLiteral("0000FF")};
// 16 MiB; a larger background file is not read and counts as missing.
constexpr qint64 kMaxPictureBytes = 16LL << 20;

// An absolute reference: '$', the letters ColumnLetters gives for the column, '$', then the row
// number.
QString Cell(int row, int column) { return '$' + ColumnLetters(column) + '$' + QString::number(row); }

// A cell's number as the sheet holds it; false for a blank or a text.
bool CellNumber(const GammaDataArray& table, int row, int column, double* value)
{
    // Cells outside the table count as blanks, so callers may ask for rows above or below it
    // without checking.
    if (!table.contains(row, column))
        return false;
    const QVariant& v = table.at(row, column);
    // Text goes through TextAsNumber, so a number stored as text still plots.
    if (v.typeId() == QMetaType::QString)
        return TextAsNumber(v.toString(), value);
    bool ok = false;
    *value = v.toDouble(&ok);
    // An Empty cell gives ok false, and infinities and NaN are refused, so the cache never holds
    // them; *value may still have been written when false comes back.
    return v.isValid() && ok && std::isfinite(*value);
}

QString CellText(const GammaDataArray& table, int row, int column)
{
    return table.contains(row, column) ? table.at(row, column).toString() : QString();
}

// The C locale and the shortest round-trip form, e.g. 0.64 stays "0.64", so the XML always has '.'
// whatever the desktop's decimal mark.
QString NumberText(double value) { return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest); }

QString NumCache(const QList<std::pair<int, double>>& points, int count)
{
    // ptCount is the whole range's length while only the numeric points are listed; a missing idx
    // is a gap, which dispBlanksAs gap in ChartSpace leaves undrawn.
    QString xml = QStringLiteral("<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"%1\"/>").arg(count);
    for (const auto& [idx, v] : points)
        xml += QStringLiteral("<c:pt idx=\"%1\"><c:v>%2</c:v></c:pt>").arg(idx).arg(NumberText(v));
    return xml + QStringLiteral("</c:numCache>");
}

// The numbers of the cells, by their place in the list.
QString NumRef(const QString& formula, const GammaDataArray& table, const QList<std::pair<int, int>>& cells)
{
    // Points keep their place in the list as idx: a blank third cell of four gives idx 0, 1, 3
    // with count 4.
    QList<std::pair<int, double>> points;
    for (int i = 0; i < cells.size(); ++i) {
        double v = 0;
        if (CellNumber(table, cells[i].first, cells[i].second, &v))
            points.append({i, v});
    }
    // The formula is escaped because it carries the sheet name as written.
    return QStringLiteral("<c:numRef><c:f>%1</c:f>").arg(XmlEscape(formula)) + NumCache(points, int(cells.size()))
        + QStringLiteral("</c:numRef>");
}

QString RichText(const QStringList& lines, const QString& bodyPr = QStringLiteral("<a:bodyPr/>"))
{
    QString xml = QStringLiteral("<c:tx><c:rich>") + bodyPr + QStringLiteral("<a:lstStyle/>");
    // Each line becomes its own paragraph, so a three-line title shows on three lines.
    for (const QString& line : lines)
        xml += QStringLiteral("<a:p><a:r><a:t>%1</a:t></a:r></a:p>").arg(XmlEscape(line));
    return xml + QStringLiteral("</c:rich></c:tx>");
}

QString Title(const QStringList& lines, const QString& bodyPr = QStringLiteral("<a:bodyPr/>"))
{
    return QStringLiteral("<c:title>") + RichText(lines, bodyPr) + QStringLiteral("<c:overlay val=\"0\"/></c:title>");
}

QString Line(const QString& colour, int width = kThinLine)
{
    return QStringLiteral("<a:ln w=\"%1\"><a:solidFill><a:srgbClr val=\"%2\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln>")
        .arg(width)
        .arg(colour);
}

QString ChartSpace(const QString& chart)
{
    return kXmlHead
        + QStringLiteral("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<c:roundedCorners val=\"0\"/><c:chart>")
        + chart
        + QStringLiteral("<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart>"
                         // Opaque: the cells under a chart do not show through it.
                         "<c:spPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></c:spPr></c:chartSpace>");
}

// Normalised luminance of the four colours against video level, as a line chart.
QByteArray LuminanceChart(const GammaDataArray& table, const QString& sheet, const QString& tag, int firstRow, int lastRow,
                          int normCol)
{
    const QString S = SheetReference(sheet);
    QList<std::pair<int, int>> videoCells;
    for (int r = firstRow; r <= lastRow; ++r)
        videoCells.append({r, normCol});
    // One category range, the video levels in the normalised column, shared by all four series.
    const QString categories = NumRef(S + '!' + Cell(firstRow, normCol) + ':' + Cell(lastRow, normCol), table, videoCells);
    QString series;
    // Series i takes column normCol+1+i: normCol 5 gives columns 6 to 9, coloured in the order of
    // kCurveColours.
    for (int i = 0; i < 4; ++i) {
        const int col = normCol + 1 + i;
        QList<std::pair<int, int>> cells;
        for (int r = firstRow; r <= lastRow; ++r)
            cells.append({r, col});
        // The two text rows above the data name the series.
        const QString name = (CellText(table, firstRow - 2, col) + ' ' + CellText(table, firstRow - 1, col)).trimmed();
        // idx and order both equal i, so the legend lists the series in column order.
        series += QStringLiteral("<c:ser><c:idx val=\"%1\"/><c:order val=\"%1\"/>").arg(i)
            + QStringLiteral("<c:tx><c:strRef><c:f>%1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>%2</c:v></c:pt>"
                             "</c:strCache></c:strRef></c:tx>")
                  .arg(XmlEscape(S + '!' + Cell(firstRow - 2, col) + ':' + Cell(firstRow - 1, col)), XmlEscape(name))
            + QStringLiteral("<c:spPr>") + Line(kCurveColours[i], kCurveLine) + QStringLiteral("</c:spPr>")
            + QStringLiteral("<c:marker><c:symbol val=\"none\"/></c:marker>")
            + QStringLiteral("<c:cat>") + categories + QStringLiteral("</c:cat><c:val>")
            + NumRef(S + '!' + Cell(firstRow, col) + ':' + Cell(lastRow, col), table, cells)
            + QStringLiteral("</c:val><c:smooth val=\"0\"/></c:ser>");
    }
    // The category and value axes name each other through ids 1001 and 1002, the same two ids the
    // line chart lists.
    const QString chart =
        Title({"Normalized Luminence vs Video Level for " + tag}) + QStringLiteral("<c:autoTitleDeleted val=\"0\"/>")
        + QStringLiteral("<c:plotArea><c:layout/><c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>") + series
        + QStringLiteral("<c:marker val=\"1\"/><c:axId val=\"1001\"/><c:axId val=\"1002\"/></c:lineChart>")
        + QStringLiteral("<c:catAx><c:axId val=\"1001\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                         "<c:delete val=\"0\"/><c:axPos val=\"b\"/>")
        + Title({"Video Level"})
        + QStringLiteral("<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/>"
                         "<c:crossAx val=\"1002\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/>"
                         "<c:lblOffset val=\"100\"/></c:catAx>")
        + QStringLiteral("<c:valAx><c:axId val=\"1002\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                         "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/>")
        + Title({"Normalized Luminence"})
        + QStringLiteral("<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/>"
                         "<c:crossAx val=\"1001\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx>")
        + QStringLiteral("</c:plotArea><c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>");
    return ChartSpace(chart).toUtf8();
}

// Both triangle axes run from 0 to max with a tick every 0.1 and 8-point labels (sz is in
// hundredths of a point); horizontalTitle sets rot 0 so the vertical axis's title lies flat.
QString ScatterAxis(int id, int crossId, const QString& position, const QString& title, bool horizontalTitle, double max)
{
    const QString bodyPr = horizontalTitle ? QStringLiteral("<a:bodyPr rot=\"0\" vert=\"horz\"/>") : QStringLiteral("<a:bodyPr/>");
    return QStringLiteral("<c:valAx><c:axId val=\"%1\"/><c:scaling><c:orientation val=\"minMax\"/>"
                          "<c:max val=\"%2\"/><c:min val=\"0\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"%3\"/>"
                          "<c:majorGridlines/>")
               .arg(id)
               .arg(NumberText(max))
               .arg(position)
        + Title({title}, bodyPr)
        + QStringLiteral("<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/>"
                         "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"800\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>"
                         "<c:crossAx val=\"%1\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"midCat\"/>"
                         "<c:majorUnit val=\"0.1\"/></c:valAx>")
              .arg(crossId);
}

// The primaries' triangle, red, green, blue and back to red, from the single data row.
QByteArray TriangleChart(const GammaDataArray& table, const QString& sheet, int row, const int xCols[3],
                         const int yCols[3], const QStringList& title, const QString& xTitle, const QString& yTitle,
                         double max, bool picture)
{
    const QString S = SheetReference(sheet);
    // Builds a union formula of four cells, red, green, blue and red again so the line closes the
    // triangle; cells gets the same four in the same order, so each cached idx matches its place
    // in the formula.
    auto reference = [&](const int cols[3], QList<std::pair<int, int>>* cells) {
        QStringList parts;
        for (int i : {0, 1, 2, 0}) {
            parts << S + '!' + Cell(row, cols[i]);
            cells->append({row, cols[i]});
        }
        return '(' + parts.join(',') + ')';
    };
    QList<std::pair<int, int>> xCells, yCells;
    const QString xRef = reference(xCols, &xCells);
    const QString yRef = reference(yCols, &yCells);
    const QString series = QStringLiteral("<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:spPr>") + Line(kBlack)
        + QStringLiteral("</c:spPr><c:xVal>") + NumRef(xRef, table, xCells) + QStringLiteral("</c:xVal><c:yVal>")
        + NumRef(yRef, table, yCells) + QStringLiteral("</c:yVal><c:smooth val=\"0\"/></c:ser>");
    // The plot area takes the picture through relationship rId1 only when picture bytes came back;
    // otherwise it is left unfilled.
    const QString fill = picture ? QStringLiteral("<a:blipFill><a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>")
                                 : QStringLiteral("<a:noFill/>");
    // The x axis (2001) and y axis (2002) cross each other, and the scatter chart lists both ids.
    const QString chart = Title(title) + QStringLiteral("<c:autoTitleDeleted val=\"0\"/>")
        + QStringLiteral("<c:plotArea><c:layout/><c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>")
        + series + QStringLiteral("<c:axId val=\"2001\"/><c:axId val=\"2002\"/></c:scatterChart>")
        + ScatterAxis(2001, 2002, "b", xTitle, false, max) + ScatterAxis(2002, 2001, "l", yTitle, true, max)
        + QStringLiteral("<c:spPr>") + fill + Line(kGrey) + QStringLiteral("</c:spPr></c:plotArea>");
    return ChartSpace(chart).toUtf8();
}

// The third title line: the coverage of the user's reference gamut.
QString CoverageText()
{
    double p = 0;
    QString label;
    // Settings 3 and 4 both report the Rec 709 overlap; any other setting leaves the third title
    // line empty.
    switch (geNTSC_EBU_GamutCompare) {
    case 0: label = "NTSC D65 Gamut "; p = gdouNTSC_OverlapGamutPercent; break;
    case 1: label = "EBU Gamut "; p = gdouEBU_OverlapGamutPercent; break;
    case 2: label = "xvYCC Gamut "; p = gdouXvYCC_GamutPercent; break;
    case 3:
    case 4: label = "Rec 709 D65 Gamut "; p = gdouRec709_OverlapGamutPercent; break;
    default: return {};
    }
    // The desktop locale's decimal mark with one decimal: 95.24 gives "EBU Gamut 95.2%" where the
    // mark is '.'.
    return label + QLocale().toString(p, 'f', 1) + '%';
}

// The picture's PNG bytes, or empty (and the notice says so) when it is missing or no PNG.
QByteArray BackgroundPicture(const QString& fileName)
{
    // The file names end in .olv, but only the PNG signature of the bytes is checked.
    const QString path = gstrBaseFilePath + "/GammaData/Template/" + fileName;
    QByteArray bytes;
    if (afrmMain::FileOrDirExists(path)) {
        QFile file(path);
        // A file that cannot be opened, or is over kMaxPictureBytes, leaves bytes empty and is
        // reported as missing like an absent one.
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPictureBytes)
            bytes = file.readAll();
        if (!bytes.startsWith("\x89PNG\r\n\x1a\n"))
            bytes.clear();
    }
    if (bytes.isEmpty())
        AddSavingToExcelLine(fileName + " missing.");
    return bytes;
}
} // namespace

long RoundHalfEven(double value) { return long(std::nearbyint(value)); }

void MacroMakeGammaGraphA(ReportWorkbook& workbook, const QString& serialTag, short firstDataRow, short normalisedColumn,
                          short singleDataRow)
{
    try {
        const GammaDataArray& table = workbook.reportTable();
        const QString sheet = workbook.reportSheetName();
        double steps = 0;
        // Cell D2 holds the number of data steps; when it is no number, steps can stay 0, L then
        // falls below firstDataRow and the luminance chart throws.
        CellNumber(table, 2, 4, &steps);
        // The last data row: 11 steps from row 8 give L = 18.
        const int L = int(RoundHalfEven(steps + firstDataRow - 1));
        AddSavingToExcelLine("Begin Making Charts.");
        // The sheet's row height and column width, as A1 has them.
        const double rowHeight = 12.75, columnWidth = 8.43;
        // With the sizes above, H = round(286.875) = 287 and W = round(379.6872) = 380.
        long H = RoundHalfEven(rowHeight * 45 / 2);
        long W = RoundHalfEven(columnWidth * 16 * 5.63 / 2);
        AddSavingToExcelLine("Labeling and Resizing.");
        long left = 0;
        int number = 0;
        // Charts are named Chart 1, Chart 2 and so on in the order added, each at the current left
        // and top 0; in modes other than 0 the CIE xy chart is Chart 1.
        auto add = [&](const QByteArray& xml, long width, long height, const QByteArray& picture) {
            workbook.addChart({QStringLiteral("Chart %1").arg(++number), QRectF(left, 0, width, height), xml, picture});
        };
        if (geGammaTestMode == 0) {
            // The whole luminance block, the video column and the four series columns down to row
            // L, must lie inside the table; the throw goes to the catch below before any chart is
            // added.
            if (L < firstDataRow || !table.contains(L, normalisedColumn + 4) || normalisedColumn < 1)
                throw std::runtime_error("no luminance block");
            add(LuminanceChart(table, sheet, serialTag, firstDataRow, L, normalisedColumn), W, H, {});
        }
        // left moves past the luminance chart's width even when that chart is not drawn, so the
        // triangles always start at 380.
        left += W;
        // The triangles are half as wide, 190, and 1.3 times as tall as wide, 247.
        W = RoundHalfEven(W / 2.0);
        H = RoundHalfEven(W * 1.3);
        const QString coverage = CoverageText();

        AddSavingToExcelLine("Adding CIExy Chart.");
        {
            // Red, green and blue x sit at columns 11, 20 and 29, each y one column to the right.
            const int xCols[3] = {11, 20, 29}, yCols[3] = {12, 21, 30};
            // With no picture the chart is still added, only without a background.
            const QByteArray picture = BackgroundPicture("CIE1931xyBackground.olv");
            add(TriangleChart(table, sheet, singleDataRow, xCols, yCols, {"CIE 1931", "SN# " + serialTag, coverage}, "x",
                              "y", 0.9, !picture.isEmpty()),
                W, H, picture);
        }
        // The u'v' chart follows to the right: left 570 with the sizes above.
        left += W;
        AddSavingToExcelLine("Adding CIEu'v' Chart.");
        {
            // u' of red, green and blue at 14, 23 and 32, each v' one column to the right.
            const int xCols[3] = {14, 23, 32}, yCols[3] = {15, 24, 33};
            const QByteArray picture = BackgroundPicture("CIE1973uvpBackground.olv");
            add(TriangleChart(table, sheet, singleDataRow, xCols, yCols, {"CIE 1973", "SN# " + serialTag, coverage}, "u'",
                              "v'", 0.7, !picture.isEmpty()),
                W, H, picture);
        }
    } catch (...) {
        // Any throw ends the stage with this one message; charts added before it stay in the
        // workbook.
        ShowText(WithCaughtReason("error in subroutine MacroMakeGammaGraphA"), vbOKOnly);
    }
}
