// The grid of text cells: each operation as a step of a script, with the table it leaves.
#include "platform/TextGrid.h"

#include <QtTest>
#include <functional>
#include <stdexcept>

namespace {
// One step of the script: op acts on the grid the earlier steps left, then the grid must have rows
// by cols, every listed cell must read as given, and throws says whether op must end in
// std::out_of_range.
struct Step {
    const char* name;
    std::function<void(TextGrid&)> op;
    int rows;
    int cols;
    QStringList cells;        // "row,col=text" that must hold afterwards
    bool throws = false;
};

// Reads the cell an address such as "2,3" names: the text before the comma is the row, the text
// after it the column.
QString Cell(TextGrid& g, const QString& at)
{
    const QStringList rc = at.split(',');
    return g.TextMatrix(rc[0].toInt(), rc[1].toInt());
}
} // namespace

class TestTextGrid : public QObject {
    Q_OBJECT
private slots:
    void script()
    {
        TextGrid g;
        g.resize(300, 200);
        // The steps share one grid in order, so each expectation rests on the ones before: "fewer
        // rows drop the last" still finds "first" in row 1 from "add a row".
        const QList<Step> steps{
            {"shape", [](TextGrid& t) { t.SetCols(4); t.SetRows(1); }, 1, 4, {"0,0=", "0,3="}},
            {"cell 0,0 is ordinary", [](TextGrid& t) { t.SetTextMatrix(0, 0, "a"); }, 1, 4, {"0,0=a"}},
            {"add a row", [](TextGrid& t) { t.AddItem("first"); }, 2, 4, {"1,0=first", "1,1=", "1,3="}},
            {"add an empty row", [](TextGrid& t) { t.AddItem(QString()); }, 3, 4, {"2,0="}},
            {"write a cell", [](TextGrid& t) { t.SetTextMatrix(2, 3, "z"); }, 3, 4, {"2,3=z", "1,0=first"}},
            {"more rows are empty", [](TextGrid& t) { t.SetRows(5); }, 5, 4, {"4,3=", "2,3=z"}},
            {"fewer rows drop the last", [](TextGrid& t) { t.SetRows(2); }, 2, 4, {"1,0=first", "0,0=a"}},
            {"top row", [](TextGrid& t) { t.SetTopRow(1); }, 2, 4, {"1,0=first"}},
            {"clear keeps the shape", [](TextGrid& t) { t.Clear(); }, 2, 4, {"0,0=", "1,0="}},
            {"row beyond the table", [](TextGrid& t) { t.SetTextMatrix(2, 0, "x"); }, 2, 4, {}, true},
            {"column beyond the table", [](TextGrid& t) { t.TextMatrix(0, 4); }, 2, 4, {}, true},
            {"negative cell", [](TextGrid& t) { t.SetTextMatrix(-1, 0, "x"); }, 2, 4, {}, true},
            {"top row beyond", [](TextGrid& t) { t.SetTopRow(2); }, 2, 4, {}, true},
            {"width of a missing column", [](TextGrid& t) { t.SetColWidth(4, 150); }, 2, 4, {}, true},
        };
        // Shape is checked after the throwing steps too, so a refused call must leave the table at
        // 2 by 4.
        for (const Step& s : steps) {
            bool threw = false;
            try {
                s.op(g);
            } catch (const std::out_of_range&) {
                threw = true;
            }
            QVERIFY2(threw == s.throws, s.name);
            QVERIFY2(g.Rows() == s.rows && g.Cols() == s.cols, s.name);
            for (const QString& c : s.cells) {
                // A cell written "0,3=" splits into the address and an empty text, so it demands
                // an empty cell.
                const QStringList kv = c.split('=');
                QVERIFY2(Cell(g, kv[0]) == kv[1], qPrintable(QString(s.name) + ": " + c));
            }
        }
    }

    // Widths pass at 15 twips to the pixel: 490 pixels give 7350 twips, and a column set to 1500
    // twips is 100 pixels wide.
    void widthsInTwips()
    {
        TextGrid g;
        g.resize(490, 200);
        g.SetCols(3);
        QCOMPARE(g.WidthTwips(), 490 * 15);
        g.SetColWidth(1, 1500);
        QCOMPARE(g.ColWidth(1), 1500);
        QCOMPARE(g.columnWidth(1), 100);
    }
};

QTEST_MAIN(TestTextGrid)
#include "tst_textgrid.moc"
