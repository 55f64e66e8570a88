// The test window's tab-delimited ".xls" exports of the QC database: luminance only, or
// every column with each point's colour temperature and duv.
#include "qc/frmMultiPointMeasure.h"

#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/DataBaseError.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "qc/QcExportText.h"
#include "qc/frmStatisticalControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlError>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
const QByteArray kTab = "\t";
const QByteArray kLineEnd = "\r\n";
// Lines are gathered and written in blocks of about this size.
constexpr qsizetype kBlock = 1 << 20;
// Longest time the rows are written without letting events through (Cancel, progress).
constexpr qint64 kEventsEveryMs = 20;

QByteArray Field(const QString& text) { return FileBytes(text) + kTab; }

// A row's field: the value as the export writes it, then its tab.
void ValueField(const QcExportText& text, std::string& line, const QVariant& v)
{
    text.AppendValue(line, v);
    line += '\t';
}

void NumberField(const QcExportText& text, std::string& line, double v)
{
    text.AppendNumber(line, v);
    line += '\t';
}

void DateField(QcExportText& text, std::string& line, const QVariant& v)
{
    text.AppendDate(line, v);
    line += '\t';
}

// The rows to export, first to last: the statistics window's view when it is open, else
// the whole live table in Line_No order.
struct ExportSource {
    std::unique_ptr<QcDataBase> own;   // declared first: the query goes before its connection
    QSqlQuery q;
    qint64 count = 0;
    frmStatisticalControl* stats = nullptr;
};

std::unique_ptr<ExportSource> OpenSource()
{
    auto s = std::make_unique<ExportSource>();
    s->stats = gbooFrmStatisticalControlOpen ? frmStatisticalControl::Instance() : nullptr;
    if (s->stats) {
        s->q = s->stats->RecordSourceQuery();
        s->count = s->stats->RecordCount();
    } else {
        s->own = std::make_unique<QcDataBase>("export-source");
        if (!s->own->AttachView(QcLiveDataBasePath()))
            throw std::runtime_error("cannot open the live database");
        s->count = s->own->RowCount();
        s->q = QSqlQuery(s->own->Db());
        s->q.setForwardOnly(true);
        s->q.prepare(QcDataBase::AllRowsSql());
    }
    if (!s->q.exec())
        throw std::runtime_error("cannot read the rows: " + s->q.lastError().text().toStdString());
    return s;
}

// A work order as part of a file name: no folder separators, control characters or
// leading dot.
QString SafeNamePart(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '/' || text[i] == '\\' || text[i].category() == QChar::Other_Control || (i == 0 && text[i] == '.'))
            text[i] = '_';
    return text;
}

// Position of a column in the rows read (SELECT * keeps the table's order).
int Col(const QString& name) { return int(QcDataBase::Columns().indexOf(name)); }

// The L points of the luminance file, from the first row's point count.
QList<int> LuminancePoints(int points)
{
    switch (points) {
    case 1:
        return {1};   // a one-point test keeps its reading as point 1
    case 5:
        return {1, 3, 5, 7, 9};
    case 9:
        return {1, 2, 3, 4, 5, 6, 7, 8, 9};
    default:
        return {1, 3, 7, 9};
    }
}

// Writes the header, then each row through writeRow (which appends the row's line), with
// the statistics window's progress frame and Cancel. True only when every row was written.
// The rows go to a file beside the chosen one that takes its name only when written
// whole (or cut short by Cancel): a failure leaves no part file, and a file chosen for
// overwriting stays as it was. The exceptions carry the reason.
bool WriteRows(const QString& path, ExportSource& src, const QByteArray& header,
               const std::function<void(const QSqlQuery&, std::string&)>& writeRow)
{
    WholeFileWriter f(path);
    QString reason;
    auto failed = [&path, &reason] {
        return std::runtime_error(WriteFailureText(QStringLiteral("The export"), path, reason).toStdString());
    };
    if (!f.Open(&reason))
        throw failed();
    std::string block;
    block.reserve(kBlock + 4096);
    auto flush = [&] {
        if (!f.Write(block.data(), qint64(block.size()), &reason))
            throw failed();
        block.clear();
    };
    auto commit = [&] {
        if (!f.Commit(&reason))
            throw failed();
    };
    if (!f.Write(header, &reason))
        throw failed();
    gbooCancelFileWrite = false;
    // The bar counts the rows of a short file, else thousandths of the whole: a finer
    // bar looks the same and costs its redrawing checks on every row.
    const qint64 steps = std::min<qint64>(src.count, 1000);
    if (src.stats) {
        src.stats->Text1->setText(path);
        src.stats->txtFileWrite->setText(path);
        src.stats->ProgressBarFileWrite->setRange(0, int(steps));
        src.stats->ProgressBarFileWrite->setValue(0);
        src.stats->frmWritingTextFile->show();
        src.stats->frmWritingTextFile->raise();
    }
    struct HideFrame {
        frmStatisticalControl* s;
        ~HideFrame()
        {
            if (s)
                s->frmWritingTextFile->hide();
        }
    } hide{src.stats};
    QElapsedTimer sinceEvents;
    qint64 i = 0, shownStep = 0;
    // A writer that read the first row already leaves the query on it.
    bool more = src.q.isValid() || src.q.next();
    while (more) {
        // Events go through often enough for Cancel to be heard and the bar to be drawn.
        if (i == 0 || sinceEvents.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents.start();
        }
        if (gbooCancelFileWrite) {
            gbooCancelFileWrite = false;
            flush();
            commit();
            ShowText("The file is partially written.", vbOKOnly);
            return false;
        }
        ++i;
        const qint64 step = std::min(i, src.count) * steps / std::max<qint64>(src.count, 1);
        if (src.stats && step != shownStep) {
            shownStep = step;
            src.stats->ProgressBarFileWrite->setValue(int(step));
        }
        writeRow(src.q, block);
        if (block.size() >= kBlock)
            flush();
        more = src.q.next();
    }
    if (src.q.lastError().isValid())
        throw std::runtime_error("cannot read the rows: " + src.q.lastError().text().toStdString());
    flush();
    commit();
    return true;
}

// Each export's failure message, with the reason on a line of its own when known.
void ReportExportFailure(int kind, const QString& reason)
{
    if (kind == 1)
        ShowText("error in StoreTabDelimitedIntensityOnly" + (reason.isEmpty() ? QString() : "\r" + reason), vbOKOnly);
    else
        PrintDataBaseErrorWithReason(10, "StoreTabDelimitedDatabase", reason);
}

bool MayWrite(const QString& path)
{
    return !QFileInfo::exists(path) || ShowText("That file already exists. Overwrite it?", vbYesNoCancel) == vbYes;
}
} // namespace

bool frmMultiPointMeasure::StoreTabDelimitedIntensityOnly(const QString& path)
{
    if (!MayWrite(path))
        return false;
    try {
        std::unique_ptr<ExportSource> src = OpenSource();
        // The first row's point count sets the columns; an empty source has none.
        if (!src->q.first())
            throw std::runtime_error("there are no rows to export");
        const QList<int> points = LuminancePoints(src->q.value("No_Points").toInt());
        QByteArray header;
        for (const char* t : {"Line_No", "Date", "Model", "SN", "Q_SN"})
            header += Field(t);
        for (int p : points)
            header += Field(QString("L%1").arg(p));
        header += Field("Work_Order") + kLineEnd;
        QcExportText text{QLocale()};
        QList<int> cols{Col("Model"), Col("SN"), Col("Q_SN")};
        for (int p : points)
            cols << Col(QString("L%1").arg(p));
        cols << Col("Work_Order");
        const int lineNo = Col("Line_No"), date = Col("Date");
        return WriteRows(path, *src, header, [&](const QSqlQuery& q, std::string& line) {
            ValueField(text, line, q.value(lineNo));
            DateField(text, line, q.value(date));
            for (int c : cols)
                ValueField(text, line, q.value(c));
            line += "\r\n";
        });
    } catch (...) {
        ReportExportFailure(1, CaughtReason());
        return false;
    }
}

bool frmMultiPointMeasure::StoreTabDelimitedDatabase(const QString& path)
{
    if (!MayWrite(path))
        return false;
    try {
        std::unique_ptr<ExportSource> src = OpenSource();
        const QStringList& columns = QcDataBase::Columns();
        QByteArray header;
        for (int c = 0; c < 17; ++c)
            header += Field(columns[c] == "No_Points" ? QString("No_Meas") : columns[c]);
        for (int n = 1; n <= 9; ++n)
            for (const char* t : {"xu", "yv", "L", "Tc", "duv"})
                header += Field(t + QString::number(n));
        header += Field("Y_unif_spec") + Field("xyuv_unif_spec") + Field("Work_Order") + kLineEnd;
        QcExportText text{QLocale()};
        const int xyuv = Col("xyuv"), xu1 = Col("xu1");   // then yv1, L1, xu2, ...
        return WriteRows(path, *src, header, [&](const QSqlQuery& q, std::string& line) {
            ValueField(text, line, q.value(0));
            DateField(text, line, q.value(1));
            for (int c = 2; c < 17; ++c)
                ValueField(text, line, q.value(c));
            const bool storedXy = q.value(xyuv).toString() == QLatin1String("x");
            for (int n = 1; n <= 9; ++n) {
                const int at = xu1 + 3 * (n - 1);
                const double u = q.value(at).toDouble() / 10000;
                const double v = q.value(at + 1).toDouble() / 10000;
                NumberField(text, line, u);
                NumberField(text, line, v);
                ValueField(text, line, q.value(at + 2));
                if (u == 0) {
                    line += "0\t0\t";
                    continue;
                }
                double x = u, y = v;
                if (!storedXy) {
                    const double d = 4.5 * u - 12 * v + 9;
                    const bool ok = u > 0 && v > 0 && d != 0;
                    x = ok ? 6.75 * u / d : 0;
                    y = ok ? 3 * v / d : 0;
                }
                Convert_xy_to_CCT_duv(x, y);
                NumberField(text, line, gvarCCT_DegK);
                NumberField(text, line, gdou_duv);
            }
            for (int c = xu1 + 27; c < QcDataBase::kColumnCount; ++c)
                ValueField(text, line, q.value(c));
            line += "\r\n";
        });
    } catch (...) {
        ReportExportFailure(0, CaughtReason());
        return false;
    }
}

void frmMultiPointMeasure::ExportDataChosenToTabDelimitedFile(int kind, bool& ok)
{
    ok = false;
    if (kind != 0 && kind != 1)
        return;
    try {
        QString base = "NewFile";
        {
            std::unique_ptr<ExportSource> src = OpenSource();
            if (src->q.first())
                base = "WO_" + SafeNamePart(src->q.value("Work_Order").toString());
        }
        const QString folder = QFileInfo(QcLiveDataBasePath()).absolutePath() + "/";
        QString proposed = folder + base + ".xls";
        for (int n = 1; n <= 10000 && QFileInfo::exists(proposed); ++n)
            proposed = folder + base + "_" + QString::number(n) + ".xls";
        QString path = AskSaveFileName(proposed, "Tab Delimited Excel Text Files (*.xls*)");
        if (path.isEmpty())
            return;
        if (!path.contains('.'))
            path += ".xls";
        ok = kind == 0 ? StoreTabDelimitedDatabase(path) : StoreTabDelimitedIntensityOnly(path);
        const QString name = QFileInfo(path).fileName();
        strLastExportFileName = name.left(name.indexOf('.'));
    } catch (...) {
        // The rows could not be read (a view without Table1): said, not passed over.
        ok = false;
        ReportExportFailure(kind, CaughtReason());
    }
}
