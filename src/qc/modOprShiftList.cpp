/*
 * Reads and writes the operator and shift lists, each a single line of three-character names,
 * every name followed by a TAB. OprShiftEntries reads only the first field through the calibration
 * selection field reader, and OprShiftListLine writes entries back in the same shape.
 */
#include "qc/modOprShiftList.h"

#include "mainwindow/afrmMain_settings.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"
#include "qc/modCalSelection.h"

#include <QFile>
#include <algorithm>

namespace {
QString BasePath() { return gstrBaseFilePath.isEmpty() ? DataRoot() : gstrBaseFilePath; }
} // namespace

QString OperatorListPath() { return BasePath() + "/DataBase/Olvan_Q_QC_Opr.txt"; }
QString ShiftListPath() { return BasePath() + "/DataBase/Olvan_Q_QC_Shift.txt"; }

QByteArray DefaultOperatorListBytes() { return "Op2\tOp1\t\r\n"; }
QByteArray DefaultShiftListBytes() { return "Sh1\tSh2\t\r\n"; }

QByteArray ReadBoundedFile(const QString& path)
{
    constexpr qint64 kMost = 1 << 20;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A buffer of the file's size, not of the bound (a device reports none: the bound).
    const qint64 size = f.size();
    return f.read(size > 0 && size < kMost ? size : kMost);
}

QStringList OprShiftEntries(const QByteArray& bytes)
{
    // Only the first field matters; a line end or comma ends it.
    qsizetype end = bytes.size();
    // Cutting just after the first LF or comma hands the field reader no more than one field.
    for (const char c : {'\n', ','})
        if (const qsizetype i = bytes.indexOf(c); i >= 0)
            end = std::min(end, i + 1);
    const QStringList fields = CalibrationSelectionFields(bytes.left(end));
    const QString line = fields.value(0);
    // The count relies on four characters per name. Op2 TAB Op1 TAB has 8 characters, gives 2
    // names and sorts to Op1, Op2; without the last TAB the 7 characters give only Op2.
    const qsizetype count = line.size() / 4;
    QStringList pieces = line.split('\t');
    QStringList entries = pieces.mid(0, count);
    std::sort(entries.begin(), entries.end());
    return entries;
}

QByteArray OprShiftListLine(const QStringList& entries)
{
    QByteArray out;
    for (const QString& e : entries)
        out += FileBytes(e) + '\t';
    return out + "\r\n";
}
