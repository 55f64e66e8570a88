// Temporary white-spec files of the main window.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"

#include <QFile>
#include <stdexcept>

namespace {
// Numbers as the white-spec files hold them: "." as the separator, up to 15 significant
// digits, no zero before the point, and a leading blank when not negative.
QString TempWhiteNumber(double v)
{
    QString s = QString::number(v, 'g', 15).toUpper();
    if (s.startsWith("0."))
        s.remove(0, 1);
    else if (s.startsWith("-0."))
        s.remove(1, 1);
    return v >= 0 ? " " + s : s;
}

void WriteLine(const QString& path, const QString& line)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(line.toLatin1()) != line.size())
        throw std::runtime_error("cannot write");
}
} // namespace

void afrmMain::CreateDefaultWhiteSpecFilesIfTheyDoNotExist()
{
    try {
        const QString folder = gstrBaseFilePath + "/TempWhiteFiles/";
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
        ShowText("error in subroutine CreateDefaultWhiteSpecFilesIfTheyDoNotExist", vbOKOnly);
    }
}
