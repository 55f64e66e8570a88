// A workbook the user picks, or the one saved last, is any bytes: read as a package, its
// sheets listed, a report sheet with a chart added and the whole written back; what is
// written must read again.
#include "gamma/modGammaWorkbook.h"
#include "support/FuzzHead.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const QString serial = QString::fromLatin1(in.bytes(in.choice(40)));
    const QByteArray file = in.rest();
    ReportWorkbook workbook;
    QString error;
    if (!workbook.read(file, &error))
        return 0;
    const ReportSheetName name = UniqueReportSheetName("GammaReportA_", serial, workbook.sheetNames());
    if (name.name.isEmpty())
        return 0;
    GammaDataArray table(3, 3);
    table.at(1, 1) = name.serialTag;
    table.at(2, 2) = 0.5;
    if (!workbook.addReportSheet(name.name, table, &error))
        return 0;
    workbook.addChart({"Chart 1", QRectF(0, 0, 10, 10),
                       "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>",
                       "\x89PNG\r\n\x1a\n"});
    const QByteArray written = workbook.write(&error);
    if (written.isEmpty())
        return 0;
    ReportWorkbook again;
    if (!again.read(written, &error) || !again.sheetNames().contains(name.name))
        abort();   // the program wrote a workbook it cannot read
    return 0;
}
