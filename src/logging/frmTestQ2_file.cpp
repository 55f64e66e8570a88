// Test Q2: the file of a test's readings, as differences against the baseline reading.
#include "logging/frmTestQ2.h"

#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/DesktopMark.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace {
// The baseline is the sixth reading (index 5) of the first cycle; the header's qx0..mY0 row and
// every difference column subtract its fields 3 to 8.
constexpr int kBaselineCycle = 0, kBaselineReading = 5;


// Throws on a zero divisor or a non-finite operand; the throw leaves WriteMinTest2File before
// WriteWholeFile, so nothing is written.
double Ratio(double a, double b)
{
    if (b == 0 || !std::isfinite(a) || !std::isfinite(b))
        throw std::runtime_error("division by zero");
    return a / b;
}
} // namespace

void frmTestQ2::btnWriteArray_Click()
{
    // A zero in field 5 of the first cycle's first reading counts as no test stored.
    if (douCycleArray[0][0][5] == 0) {
        ShowText("No data to store.", vbOKOnly);
        return;
    }
    ChooseMinTest2FileAndStore();
}

void frmTestQ2::ChooseMinTest2FileAndStore()
{
    const QString path = AskSaveFileName(gstrBaseFilePath + "/DataBase/MinTest2.xls",
                                         "Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)");
    if (!path.isEmpty())
        WriteMinTest2File(path);
}

void frmTestQ2::WriteMinTest2File(const QString& path)
{
    // Anything but Yes, Cancel included, leaves the existing file alone.
    if (afrmMain::FileOrDirExists(path) && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
        return;
    // Built first and written whole: a file chosen for overwriting stays as it was on failure.
    QByteArray bytes;
    auto put = [&bytes](const QString& line) { bytes += FileBytes(line + "\r\n"); };
    // Run in place as a lambda so the return on the first reading without a meter y only stops
    // adding lines, and the write below still happens.
    [&] {
        put("Setup " + GeneralText(m_setupPercent) + " %. Test" + GeneralText(m_measPercent) + "%");
        put("\t\t\tqx0\tmx0\tqy0\tmy0\tqY0\tmY0");
        const Reading& base = douCycleArray[kBaselineCycle][kBaselineReading];
        QString line = "\t\t\t";
        // Fields 3 to 8 match the header's six columns, qx0 through mY0, at four decimals.
        for (int f = 3; f <= 8; ++f)
            line += RegionalUngrouped(base[size_t(f)], 4) + '\t';
        put(line);
        line.clear();
        for (const char* name : {"Cycle#", "Meas#", "sec", "dqx", "dmx", "dqy", "dmy", "dqY", "dmY", "errNo", "d%X", "d%Y",
                                 "d%Z"})
            line += QString(name) + '\t';
        put(line);
        // Starting at zero makes the first row's change columns X/X, Y/Y and Z/Z, each 1; after
        // that, X going from 40 to 50 writes (50 - 40) / 50 = 0.20.
        double lastX = 0, lastY = 0, lastZ = 0;
        for (const auto& cycle : douCycleArray) {
            for (const Reading& r : cycle) {
                if (r[6] == 0)
                    return;   // the first reading without a meter y ends the file
                const double x = r[3], y = r[5], Y = r[7];
                // X and Z come from x, y and Y: x = 0.3, y = 0.3, Y = 100 gives X = 100 and Z =
                // 133.33; a zero y throws through Ratio.
                const double X = Ratio(x * Y, y), Z = Ratio((1 - x - y) * Y, y);
                // Field 0 is rounded to the nearest whole with halves going up: 2.5 gives 3 and
                // -2.5 gives -2.
                line = GeneralText(r[1]) + '\t' + GeneralText(r[2]) + '\t' + GeneralText(std::floor(r[0] + 0.5)) + '\t';
                for (int f = 3; f <= 6; ++f)
                    line += RegionalUngrouped(r[size_t(f)] - base[size_t(f)], 4) + '\t';
                // Fields 7 and 8 differ by amounts large enough that two decimals are used,
                // against four for the chromaticity fields above.
                for (int f = 7; f <= 8; ++f)
                    line += RegionalUngrouped(r[size_t(f)] - base[size_t(f)], 2) + '\t';
                line += GeneralText(r[9]) + '\t';
                line += RegionalUngrouped(Ratio(X - lastX, X), 2) + '\t' + RegionalUngrouped(Ratio(Y - lastY, Y), 2) + '\t'
                    + RegionalUngrouped(Ratio(Z - lastZ, Z), 2) + '\t';
                put(line);
                lastX = X;
                lastY = Y;
                lastZ = Z;
            }
        }
    }();
    QString reason;
    if (!WriteWholeFile(path, bytes, &reason))
        ShowText("error storing tab delimited database in q2test\r" + FileFailureText(path, reason), vbOKOnly);
}
