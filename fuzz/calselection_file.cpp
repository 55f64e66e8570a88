// The Calibration Selection File is text the user edits: any bytes as the file, read field
// by field, searched for a serial number taken from the input, the listed number read.
#include "qc/modCalSelection.h"
#include "support/FuzzHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCase(false);
    fuzz::Input in(data, size);
    const QString serial = QString::fromLatin1(in.bytes(in.choice(25)));
    const QByteArray file = in.rest();
    const QStringList fields = CalibrationSelectionFields(file);
    const CalSelectionSearch found = SearchCalibrationSelection(fields, serial);
    if (found.matched) {
        bool ok = false;
        IsThisCalFileNumberLegal(ExtractCalibrationSelectionFileNumber(found.entry, &ok));
    }
    for (const QString& f : fields)
        DoesSN_ModelMatchModelInThisEntryLine(f, serial);
    fuzz::EndCase();
    return 0;
}
