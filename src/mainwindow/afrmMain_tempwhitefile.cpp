// Temporary white-spec files of the main window: the two default files, "Save As" and
// "Get File". One line of six TAB-separated fields: name, x, y, Y in cd/m2, the xy
// tolerance and the Y% tolerance, each number followed by what it is.
#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "platform/CaughtReason.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <stdexcept>

namespace {

const QString kTempWhiteFilter = QStringLiteral("Tab Delimited Text Files (*.txt*)");
// The longest line a spec file holds by any measure; the rest is not read.
constexpr qint64 kMaxLineLength = 4096;

QString TempWhiteFolder() { return gstrBaseFilePath + "/TempWhiteFiles/"; }

// Numbers as the white-spec files hold them: "." as the separator, up to 15 significant
// digits, no zero before the point, and a leading blank when not negative.
QString TempWhiteNumber(double v)
{
    QString s = DoubleText(v).toUpper();
    if (s.startsWith("0."))
        s.remove(0, 1);
    else if (s.startsWith("-0."))
        s.remove(1, 1);
    return v >= 0 ? " " + s : s;
}

// Replaces the file whole, or leaves it as it was; a failure carries the file and the reason.
void WriteLine(const QString& path, const QString& line)
{
    QString reason;
    if (!WriteWholeText(path, line, &reason))
        throw std::runtime_error(FileFailureText(path, reason).toStdString());
}

// 1-based search as the file layout is described: the position of what at or after
// start, 0 when absent.
qsizetype Find(const QString& line, const QString& what, qsizetype start)
{
    if (start < 1)
        start = 1;
    const qsizetype i = line.indexOf(what, start - 1);
    return i < 0 ? 0 : i + 1;
}

// Characters from..to (1-based, inclusive); a missing boundary is a damaged file.
QString Between(const QString& line, qsizetype from, qsizetype to)
{
    if (from < 1 || to < from - 1 || to > line.size())
        throw std::runtime_error("field boundary");
    return line.mid(from - 1, to - from + 1);
}

// The limits a spec file must keep to be read back; the reader's message for the first broken
// one, nullptr when every value is within them.
const char* TempWhiteFileFault(double x, double y, double Y, double tol, double tolY)
{
    if (!(x >= 0.05 && x <= 0.95))
        return "The file's x value is corrupt.";
    if (!(y >= 0.05 && y <= 0.95))
        return "The file's y value is corrupt.";
    if (!(Y >= 0.0001 && Y <= 100000))
        return "The file's Y value is corrupt.";
    if (!(x + y <= 0.95))
        return "The file's xy value is corrupt.";
    if (!(tol >= 0.00001 && tol <= 0.95))
        return "The file's xy tolerance value is corrupt.";
    if (!(tolY >= 0.0001 && tolY <= 100))
        return "The file's Y % tolearnace value is corrupt.";
    return nullptr;
}

} // namespace

void afrmMain::CreateDefaultWhiteSpecFilesIfTheyDoNotExist()
{
    try {
        const QString folder = TempWhiteFolder();
        const QString tab = "\t";
        const QString tail = tab + TempWhiteNumber(0.005) + " xy tolerance" + tab + "5 Y% tolerance\r\n";
        const QString xy = tab + TempWhiteNumber(0.3127) + " x" + tab + TempWhiteNumber(0.3291) + " y" + tab;
        const QString d65 = folder + gstrMakerName + " D65 CRT.txt";
        if (!FileOrDirExists(d65))
            WriteLine(d65, gstrMakerName + " D65 CRT" + xy + "80 Y cd/m2" + tail);
        const QString broadcast = folder + gstrMakerNameCaps + " US Broadcast.txt";
        if (!FileOrDirExists(broadcast))
            WriteLine(broadcast, gstrMakerName + " US Broadcast" + xy + TempWhiteNumber(119.9190685) + " Y cd/m2" + tail);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine CreateDefaultWhiteSpecFilesIfTheyDoNotExist"), vbOKOnly);
    }
}

void afrmMain::SaveTempWhiteToFile()
{
    bool ok = false;
    CheckValidityOfTempWhitePointValuesAndMoveToCurrentlyUsedifOK(ok);
    if (!ok)
        return;
    try {
        const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
        const double s = W[1] + W[2] + W[3];
        // A spec the file could not give back is not saved as if it were.
        if (const char* fault = TempWhiteFileFault(W[1] / s, W[2] / s, W[2], W[4], W[5])) {
            ShowText(QString("The white spec was not saved: a spec file cannot hold it (reading it back would say \"")
                         + fault + "\").",
                     vbOKOnly);
            return;
        }
        // The spec's name only proposes a file in the folder, never a path elsewhere.
        QString proposed = TextWhiteSpecFileName->text();
        proposed.replace('/', '_').replace('\\', '_');
        QString path = AskSaveFileName(TempWhiteFolder() + proposed + ".txt", kTempWhiteFilter);
        if (path.isEmpty())
            return;
        path = WithExtensionWhenNameHasNoDot(path, ".txt");
        if (FileOrDirExists(path) && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
            return;
        const QString tab = "\t";
        const QString line = ExtractTheFileNameWithoutExtensionFromThisPathString(path) + tab
                             + TempWhiteNumber(W[1] / s) + " x" + tab + TempWhiteNumber(W[2] / s) + " y" + tab
                             + TempWhiteNumber(W[2]) + " Y cd/m2" + tab + TempWhiteNumber(W[4]) + " xy tolerance" + tab
                             + TempWhiteNumber(W[5]) + " Y% tolerance" + tab + "\r\n";
        WriteLine(path, line);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine SaveTempWhiteToFile"), vbOKOnly);
    }
}

void afrmMain::GetTempWhiteFromFile()
{
    try {
        const QString path =
            AskOpenFileName(TempWhiteFolder() + gstrMakerNameCaps + " US Broadcast.txt", kTempWhiteFilter);
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot open");
        QString line = FileTextOf(file.readLine(kMaxLineLength));
        file.close();
        // The first line as one text field: it ends at a line end or a comma.
        for (const QChar end : {QChar('\r'), QChar('\n'), QChar(',')}) {
            const qsizetype i = line.indexOf(end);
            if (i >= 0)
                line.truncate(i);
        }

        const qsizetype t1 = Find(line, "\t", 1), t2 = Find(line, "\t", t1 + 1), t3 = Find(line, "\t", t2 + 1);
        if (t1 == 0 || t2 == 0 || t3 == 0)
            throw std::runtime_error("field boundary");
        const QString name = Between(line, 1, t1 - 1);
        const double x = FileCDbl(Between(line, t1 + 1, t2 - 1));
        const double y = FileCDbl(Between(line, t2 + 1, t3 - 1));
        const qsizetype u = Find(line, "Y", t3 + 1);
        const double Y = FileCDbl(Between(line, t3 + 1, u - 1));
        const qsizetype t4 = Find(line, "\t", u);
        const qsizetype e = Find(line, "xy tolerance", t4 + 1);
        const double tol = FileCDbl(Between(line, t4 + 1, e - 2));
        const qsizetype f = Find(line, "Y% tolerance", e + 13);
        const double tolY = FileCDbl(Between(line, e + 13, f - 2));

        const char* corrupt = TempWhiteFileFault(x, y, Y, tol, tolY);
        if (corrupt) {
            ShowText(corrupt, vbOKOnly);
            return;
        }
        gdouCurrentlyUsedWhiteSpec = {0, x * Y / y, Y, (1 - x - y) * Y / y, tol, tolY};
        ChangeTextWhiteSpecFileName(name);
        RefreshWhiteSpecDisplay();
        ProcessTempWhitePointValues();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine GetTempWhiteFromFile"), vbOKOnly);
    }
}
