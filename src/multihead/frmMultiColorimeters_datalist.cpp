// How a box shows a colour reading, and the data list of recorded sets.
#include "multihead/frmMultiColorimeters.h"

#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "platform/DesktopMark.h"
#include "platform/CaughtReason.h"
#include "platform/DropDownComboBox.h"
#include "platform/TextGrid.h"

#include <QLineEdit>

namespace {
// "Y 5": the letter, a blank and the box number.
QString HeaderCell(const char* letter, int box) { return QLatin1String(letter) + " " + QString::number(box); }
} // namespace

// An empty optional gives an empty string, so a box with no reading leaves an empty field in a
// result line; a value is passed to RegionalUngrouped with the given number of decimals.
QString StationFileNumber(const std::optional<double>& v, int decimals)
{
    return v ? RegionalUngrouped(*v, decimals) : QString();
}

// Any throw, whether from CheckShownBox or from a later step, is caught and shown as a message
// that names this routine. In that case nothing after the throwing step runs.
void frmMultiColorimeters::PrintStringsToIndexed_xyY_Box(double x, double y, double Y, int box)
{
    try {
        CheckShownBox(box);
        const QString xs = Regional(x, 3), ys = Regional(y, 3), Ys = Regional(Y, 2);
        // The Y value is stored and the box marked fresh before the reading is tested, so the test
        // and the retest of all boxes see the new value.
        gdouMultiClmtr_L[box] = Y;
        m_staleBox[box] = false;
        // The box's port chooser is hidden once a reading arrives, if it was showing.
        if (cmboCommList[box]->isVisibleTo(this))
            cmboCommList[box]->setVisible(false);
        // The test runs before any text is set, and its result alone decides whether every box is
        // retested below.
        const bool tested = TestBoxColourReading(x, y, Y, box);
        textMultiClmtr_L[box]->setText(Ys);
        m_shown[box].Y = Y;
        // In Y-only mode x and y are neither shown nor stored, so m_shown keeps whatever x and y
        // it held before.
        if (!gbooMultipleColorimetersShowsYonly) {
            textMultiClmtr_x[box]->setText(xs);
            textMultiClmtr_y[box]->setText(ys);
            m_shown[box].x = x;
            m_shown[box].y = y;
        }
        // Cleared explicitly because setText fires textChanged only when the text differs, and a
        // reading identical to the saved one would otherwise keep its mark. The x and y marks are
        // cleared even in Y-only mode.
        for (QLineEdit* t : {textMultiClmtr_x[box], textMultiClmtr_y[box], textMultiClmtr_L[box]})
            UnmarkSaved(t);
        if (tested)
            TestAllValidBoxesForPassFail_MultiColorimeterData();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine PrintStringsToIndexed_xyY_Box"), vbOKOnly);
    }
}

void frmMultiColorimeters::AddRowToMultiColorimeterList(const QString& text)
{
    MSFlexGridMultiColormeterData->AddItem(text);
}

void frmMultiColorimeters::PrintMultiColorimeterListHeader()
{
    try {
        TextGrid* g = MSFlexGridMultiColormeterData;
        // A blank spacer row comes first, then the header row. After the spacer, Rows() is r, so
        // the second added row has index r.
        AddRowToMultiColorimeterList(QString());
        const int r = g->Rows();
        g->SetTopRow(r - 1);
        AddRowToMultiColorimeterList(QString());
        g->SetTextMatrix(r, 1, "SN");
        g->SetTextMatrix(r, 2, "Br. Unif");
        g->SetTextMatrix(r, 3, "Pass?");
        const int n = HowManyBoxesAreThere();
        int c = 3;
        // With boxes 1, 3, 7 and 9 in the layout, the Y headers fill columns 4–7 and c ends at 7.
        for (int k = 1; k <= kStationBoxes; ++k)
            if (IsThisBoxInThisLayout(k, n))
                g->SetTextMatrix(r, ++c, HeaderCell("Y", k));
        // With the example above, c becomes 6, and the first x/y/Y triple lands in columns 9–11.
        // One empty column always separates the Y columns from the triples.
        c -= 1;
        for (int k = 1; k <= kStationBoxes; ++k) {
            if (!IsThisBoxInThisLayout(k, n))
                continue;
            c += 3;
            g->SetTextMatrix(r, c, HeaderCell("x", k));
            g->SetTextMatrix(r, c + 1, HeaderCell("y", k));
            g->SetTextMatrix(r, c + 2, HeaderCell("Y", k));
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine PrintMultiColorimeterListHeader"), vbOKOnly);
    }
}

void frmMultiColorimeters::Pring_strMultiColorimeterTabDelimitedData_to_FlexGrid(const QString& line)
{
    try {
        TextGrid* g = MSFlexGridMultiColormeterData;
        // r is read before the row is added, so r is the new row's index. The view scrolls to the
        // last existing row.
        const int r = g->Rows();
        g->SetTopRow(r - 1);
        AddRowToMultiColorimeterList(QString());
        // Only text followed by a tab is placed.
        const QStringList fields = line.split('\t');
        // For example, "a\tb\t" splits into a, b and an empty field, and fills columns 0 and 1.
        // "a\tb" fills only column 0.
        for (int c = 0; c + 1 < fields.size(); ++c)
            g->SetTextMatrix(r, c, fields[c]);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine Pring_strMultiColorimeterTabDelimitedData_to_FlexGrid"), vbOKOnly);
    }
}

void frmMultiColorimeters::ClearDataListAndReprintHeader()
{
    MSFlexGridMultiColormeterData->Clear();
    // Exactly one row is left, and the header is appended below it.
    MSFlexGridMultiColormeterData->SetRows(1);
    PrintMultiColorimeterListHeader();
    ClearAllData();
}

void frmMultiColorimeters::PrintFreshHeaderToMultiColorimeterList_AndTo_CurrentFile()
{
    // The list is reset before the file is created, so the list's header always precedes the
    // file's.
    ClearDataListAndReprintHeader();
    CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath();
}
