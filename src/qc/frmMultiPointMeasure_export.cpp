// The test window's tab-delimited ".xls" exports of the QC database: luminance only, or
// every column with each point's colour temperature and duv.
#include "qc/frmMultiPointMeasure.h"

#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/FileDialog.h"
#include "qc/QcGridModel.h"
#include "qc/frmStatisticalControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlError>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {
const QByteArray kTab = "\t";
const QByteArray kLineEnd = "\r\n";

// A stored value as plain text: digits, at most 15 significant digits in the locale's
// decimal form, dates as the locale writes them, an empty value as nothing.
QLocale NumberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString ValueText(const QVariant& v, const QLocale& l, bool isDate = false)
{
    if (v.isNull())
        return {};
    if (isDate) {
        const QString iso = v.toString();
        const QString day = QcShortDate(iso);
        const QTime t = iso.size() > 10 ? QTime::fromString(iso.mid(11), Qt::ISODate) : QTime();
        return t.isValid() && t != QTime(0, 0) ? day + " " + QLocale().toString(t, QLocale::ShortFormat) : day;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
        return l.toString(v.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return l.toString(v.toLongLong());
    default:
        return v.toString();
    }
}

QByteArray Field(const QString& text) { return text.toUtf8() + kTab; }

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
        throw std::runtime_error("cannot read the rows");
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

// Writes the header, then each row through writeRow, with the statistics window's progress
// frame and Cancel. True only when every row was written.
bool WriteRows(const QString& path, ExportSource& src, const QByteArray& header,
               const std::function<QByteArray(const QSqlQuery&)>& writeRow)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create the file");
    if (f.write(header) != header.size())
        throw std::runtime_error("cannot write the file");
    gbooCancelFileWrite = false;
    if (src.stats) {
        src.stats->Text1->setText(path);
        src.stats->txtFileWrite->setText(path);
        src.stats->ProgressBarFileWrite->setRange(0, int(std::min<qint64>(src.count, 1 << 30)));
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
    qint64 i = 0;
    // A writer that read the first row already leaves the query on it.
    bool more = src.q.isValid() || src.q.next();
    while (more) {
        // Events go through every few rows so that Cancel is heard.
        if ((i & 63) == 0)
            QCoreApplication::processEvents();
        if (gbooCancelFileWrite) {
            gbooCancelFileWrite = false;
            ShowText("The file is partially written.", vbOKOnly);
            return false;
        }
        ++i;
        if (src.stats)
            src.stats->ProgressBarFileWrite->setValue(int(std::min<qint64>(i, 1 << 30)));
        const QByteArray line = writeRow(src.q);
        if (f.write(line) != line.size())
            throw std::runtime_error("cannot write the file");
        more = src.q.next();
    }
    if (src.q.lastError().isValid())
        throw std::runtime_error("cannot read the rows");
    if (!f.flush())
        throw std::runtime_error("cannot write the file");
    return true;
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
            throw std::runtime_error("no rows");
        const QList<int> points = LuminancePoints(src->q.value("No_Points").toInt());
        QByteArray header;
        for (const char* t : {"Line_No", "Date", "Model", "SN", "Q_SN"})
            header += Field(t);
        for (int p : points)
            header += Field(QString("L%1").arg(p));
        header += Field("Work_Order") + kLineEnd;
        const QLocale l = NumberLocale();
        QList<int> cols{Col("Line_No"), Col("Model"), Col("SN"), Col("Q_SN")};
        for (int p : points)
            cols << Col(QString("L%1").arg(p));
        cols << Col("Work_Order");
        return WriteRows(path, *src, header, [&](const QSqlQuery& q) {
            QByteArray line = Field(ValueText(q.value(cols[0]), l)) + Field(ValueText(q.value(Col("Date")), l, true));
            for (qsizetype i = 1; i < cols.size(); ++i)
                line += Field(ValueText(q.value(cols[i]), l));
            return line + kLineEnd;
        });
    } catch (...) {
        ShowText("error in StoreTabDelimitedIntensityOnly", vbOKOnly);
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
        const QLocale l = NumberLocale();
        const int xyuv = Col("xyuv"), xu1 = Col("xu1");   // then yv1, L1, xu2, ...
        return WriteRows(path, *src, header, [&](const QSqlQuery& q) {
            QByteArray line;
            for (int c = 0; c < 17; ++c)
                line += Field(ValueText(q.value(c), l, c == 1));
            const bool storedXy = q.value(xyuv).toString() == "x";
            for (int n = 1; n <= 9; ++n) {
                const int at = xu1 + 3 * (n - 1);
                const double u = q.value(at).toDouble() / 10000;
                const double v = q.value(at + 1).toDouble() / 10000;
                line += Field(ValueText(u, l)) + Field(ValueText(v, l)) + Field(ValueText(q.value(at + 2), l));
                if (u == 0) {
                    line += Field("0") + Field("0");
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
                line += Field(ValueText(gvarCCT_DegK, l)) + Field(ValueText(gdou_duv, l));
            }
            for (int c = xu1 + 27; c < QcDataBase::kColumnCount; ++c)
                line += Field(ValueText(q.value(c), l));
            return line + kLineEnd;
        });
    } catch (...) {
        afrmMain::PrintDataBaseError(10, "StoreTabDelimitedDatabase");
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
        ok = false;
    }
}
