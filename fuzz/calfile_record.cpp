// The 128-byte user calibration record and the head's number formats on their own:
// the unpack into the calibration globals (both record kinds), the eight-byte
// coefficients of the "C" kind and the 3- and 4-byte numbers.
#include "support/FuzzHead.h"

#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modUserCalRecord.h"

namespace {
const char kRecordKinds[] = {'/', 'C', 'x'};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    const int mode = in.choice(4);
    if (mode == 0) {
        // Numbers: whatever bytes there are, three, four or eight at a time.
        const QByteArray bytes = in.rest();
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            UnpackQ_float(bytes.mid(i, 3));
            UnpackQ_floatMeasurement(bytes.mid(i, 3));
            Convert_qfloat_String2Real(bytes.mid(i, 4));
            DecodeCalManCoefficient(bytes.mid(i, 8));
        }
    } else {
        gintCalFileNo = in.choice(4) == 0 ? in.choice(130) : 1 + in.choice(96);
        QByteArray record = in.rest();
        if (mode == 1 && record.size() > 21)
            record[21] = kRecordKinds[static_cast<unsigned char>(record[0]) % 3];
        if (mode == 3)
            UnpackCalManFile_Load_gA_AndSpecs(record);
        else
            UnpackCalStringToGlobalMatrices(record);
    }
    fuzz::EndCase();
    return 0;
}
