// The operator and shift list files are text the user may edit: any bytes as a list
// file, its entries read and written back as a list line.
#include "qc/modOprShiftList.h"
#include "support/FuzzHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCase(false);
    fuzz::Input in(data, size);
    const QStringList entries = OprShiftEntries(in.rest());
    OprShiftListLine(entries);
    fuzz::EndCase();
    return 0;
}
