// The statistics window's report: the product groups of the rows shown, one page per group
// on the picture box or the printer, paging, the report of the test just recorded and the
// Cpk help text.
#include "qc/frmStatisticalControl.h"

#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/PrintDialog.h"
#include "platform/Printer.h"
#include "qc/QcGridModel.h"
#include "qc/QcReportGraph.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {
const QString CR = QStringLiteral("\r");
} // namespace

void frmStatisticalControl::btnGraph_Click() { ShowQCGraphs(); }

void frmStatisticalControl::ShowQCGraphs()
{
    MSFlexGrid2->hide();
    LoadComboBoxesWithModelOprGroup();
    booGraphsShowing = true;
    MSFlexGrid2->show();
}

void frmStatisticalControl::LoadComboBoxesWithModelOprGroup() { BuildReport(1); }

void frmStatisticalControl::BuildReport(int index)
{
    // Groups of an earlier view never stand for this one.
    m_groups.clear();
    intGraphIndex = 1;
    intGroupCount = 0;
    bool readAgain = false;
    try {
        if (!m_data2.IsAttached())
            return;
        // Groups, pages and the count shown are of one state of the file.
        const QcDataBase::Reading reading(m_data2);
        if (m_data2.DataVersion() != m_viewVersion) {
            SetRecordSource(m_where, m_binds);
            readAgain = true;
        }
        bool tooMany = false;
        // The scan that counts the groups also reads the first page's numbers.
        m_groups = BuildQcGroups(m_data2, m_where, m_binds, &tooMany, &m_shownPage, m_count);
        if (tooMany)
            ShowText("There are more than 100 Model+Ext combinations in this database.. I will show the first 100 "
                     "graphs",
                     vbOKOnly);
        intGroupCount = int(m_groups.size());
        if (intGroupCount > 0) {
            intGraphIndex = std::clamp(index, 1, intGroupCount);
            DrawQCReport(m_groups[intGraphIndex - 1], intGraphIndex, intGroupCount, pic_xu->Pic(), false);
        }
    } catch (...) {
        m_groups.clear();
        intGroupCount = 0;
        afrmMain::PrintDataBaseError(8, "LoadComboBoxesWithModelOprGroup");
    }
    // Told once the file is let go.
    if (readAgain)
        ShowText("The database has changed since its rows were shown: they were read again for this report.",
                 vbOKOnly);
}

bool frmStatisticalControl::DrawInViewState(const std::function<void()>& draw)
{
    try {
        // A window let go of its file draws what its page holds.
        if (!m_data2.IsAttached()) {
            draw();
            return true;
        }
        const QcDataBase::Reading reading(m_data2);
        if (m_data2.DataVersion() != m_viewVersion)
            return false;
        draw();
    } catch (...) {
        afrmMain::PrintDataBaseError(9, "DrawGraph");
    }
    return true;
}

void frmStatisticalControl::DrawCurrentQCGraphPage()
{
    if (intGraphIndex < 1 || intGraphIndex > intGroupCount)
        return;
    // A page read later than the others still shows the state they were read in; once the
    // file has changed, the report is read again.
    if (!DrawInViewState([this] {
            DrawQCReport(m_groups[intGraphIndex - 1], intGraphIndex, intGroupCount, pic_xu->Pic(), false);
        }))
        BuildReport(intGraphIndex);
}

void frmStatisticalControl::DrawQCReport(const QcGroup& group, int index, int count, PictureSurface& t,
                                         bool toPrinter)
{
    try {
        for (QPushButton* b : {btnPrintGraph, btnPrevGraph, btnNextGraph, btnCloseGraph})
            b->show();
        if (group.points <= 0)
            return;
        QcReportPage& page = m_shownPage;
        QString failure;
        if (!page.HasFirstPassOf(group)) {
            failure = page.FirstPass(m_data2, m_where, m_binds, group, group.points);
        }
        if (!failure.isEmpty()) {
            ShowText(failure, vbOKOnly);
            return;
        }
        if (page.n == 0)
            return;

        const double W = t.ScaleWidth(), H = t.ScaleHeight();
        if (!toPrinter) {
            t.Cls();
            // The page's font on screen as on paper.
            t.SetFont(QFont("Arial"));
            pic_xu->show();
        }
        t.ForeColor = 0;
        t.CurrentY = H / 40;
        t.CurrentX = W / 8;
        t.SetFontSize(18 * W / 13000);
        t.SetFontBold(true);
        t.Print(page.Heading());
        t.CurrentX = W / 8;
        t.SetFontSize(14 * W / 13000);
        // A one-row page names its unit after the title: on a line of its own the name ran
        // into the "Spec" head of the first band's values.
        t.Print(page.rows == 1 ? page.title + "     SN " + page.sn : page.title);
        t.SetFontSize(QcBandEntryFont(W));
        t.CurrentX = 0.8 * W;
        t.CurrentY = (toPrinter ? 0.9 : 0.8) * H;
        t.Print(page.MeasurementsText());
        t.CurrentX = 0.8 * W;
        t.Print(QcGraphNumberText(index, count));
        btnPrevGraph->setEnabled(index != 1);
        btnNextGraph->setEnabled(index != count);
        t.SetFontBold(false);

        // The run charts are summed per device pixel column of the target.
        double pixelsPerUnit = 0;
        t.Paint([&](QPainter& p) { pixelsPerUnit = p.worldTransform().m11(); });
        const int bands = page.BandCount();
        int failedSlot = 0;
        failure = page.SecondPass(
            m_data2, m_where, m_binds, group,
            [&](int slot, double* left, double* width) {
                const double D = page.KindOfSlot(slot) == kQcBandL ? page.DY : page.Dchroma;
                const QcBandGeometry g =
                    QcBandGeometry::Of(W, H, QcBandEntryFont(W), toPrinter, slot, bands, page.Bins(), D);
                *left = g.RunLeft() * pixelsPerUnit;
                *width = g.RunWidth() * pixelsPerUnit;
            },
            &failedSlot);
        const int drawn = failedSlot ? failedSlot - 1 : bands;
        for (int slot = 1; slot <= drawn; ++slot) {
            t.SetFontSize(QcBandEntryFont(W));
            DrawQCBand(t, toPrinter, page, slot);
        }
        if (!failure.isEmpty())
            ShowText(failure, vbOKOnly);
    } catch (...) {
        afrmMain::PrintDataBaseError(9, "DrawGraph");
    }
}

void frmStatisticalControl::btnNextGraph_Click()
{
    if (intGraphIndex < intGroupCount) {
        ++intGraphIndex;
        DrawCurrentQCGraphPage();
    }
}

void frmStatisticalControl::btnPrevGraph_Click()
{
    if (intGraphIndex > 1) {
        --intGraphIndex;
        DrawCurrentQCGraphPage();
    }
}

void frmStatisticalControl::btnPrintGraph_Click() { PrintCurrentQCGraphPage(); }

void frmStatisticalControl::PrintCurrentQCGraphPage()
{
    if (intGraphIndex < 1 || intGraphIndex > intGroupCount)
        return;
    if (!AskPrintDialog())
        return;
    PicturePrinter& printer = Printer();
    printer.SetFont(QFont("Arial"));
    bool drawn = false;
    for (int tries = 0; tries < 3 && !drawn; ++tries) {
        if (intGraphIndex < 1 || intGraphIndex > intGroupCount)
            break;
        drawn = DrawInViewState([&] {
            DrawQCReport(m_groups[intGraphIndex - 1], intGraphIndex, intGroupCount, printer, true);
        });
        if (!drawn)
            BuildReport(intGraphIndex);
    }
    if (!drawn && (intGraphIndex < 1 || intGraphIndex > intGroupCount)) {
        // The rows went (another program emptied the table): said, not a blank page.
        printer.AbandonDoc();
        ShowText("Cannot Graph Empty DataBase", vbOKOnly);
        return;
    }
    // Ended whatever the page came to, so nothing waits half printed.
    QString note;
    printer.EndDoc(&note);
    if (!note.isEmpty())
        ShowText(note, vbOKOnly);
}

void frmStatisticalControl::btnCloseGraph_Click()
{
    booGraphsShowing = false;
    for (QWidget* w : std::initializer_list<QWidget*>{btnCloseGraph, btnNextGraph, btnPrevGraph, btnPrintGraph, pic_xu})
        w->hide();
    MSFlexGrid2->show();
}

void frmStatisticalControl::tmrPrintOneReportFromMeasureWindow_Timer()
{
    tmrPrintOneReportFromMeasureWindow->stop();
    try {
        SetRecordSource(m_where, m_binds);
        if (m_count == 0) {
            ShowText("Cannot Graph Empty DataBase", vbOKOnly);
            return;
        }
        const std::optional<qint64> last = m_data2.LastLineNo();
        if (!last)
            return;
        // Slot 1 is recorded even by a file without multi-spec, so a test has at least one row.
        const qint64 first = *last - (std::max(gintMultiSpecQty, 1) - 1);
        SetRecordSource(" WHERE \"Line_No\" >= ?", {first});
    } catch (...) {
        ShowText(WithCaughtReason("error in tmrPrintOneReportFromMeasureWindow_Timer"), vbOKOnly);
        return;
    }
    ShowQCGraphs();
}

void frmStatisticalControl::mnuCpk_Click()
{
    const QStringList lines{"Cpk is calculated from groups of runs of measurements. Each",
                            "group is averaged, and the range of each group is divided by",
                            "a 'd2' factor to get estimated sigma. The resulting Cpk value",
                            "will show a systems APTITUTE to peform. The value of Cpk is",
                            "dependant on how the data is divided into groups.",
                            "",
                            "When the MEASURED sigma is available (as with this data)",
                            "then Ppk, which measures a system's ACTUAL process performance",
                            "can be made. See 'https://en.wikipedia.org/wiki/Process_performance_index'"};
    ShowText(lines.join(CR) + CR, vbOKOnly);
}
