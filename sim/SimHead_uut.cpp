// The simulated head's factory records as the calibration-file maker reads them from a
// unit under test: the factory matrix record ("Q0"), the range record ("Q1"), and its
// model, serial and thermistors for the QC record ("P0", "M5").
#include "sim/SimHead.h"

#include <cmath>

namespace {
constexpr int kRangeValuesAt = 9;   // offset of the first range value in the record

// Fraction of 16 bits and exponent of a positive v: v = f / 65536 x 2^e.
std::pair<int, int> FractionAndExponent(double v)
{
    int e = int(std::floor(std::log(v) / std::log(2.0))) + 1;
    int f = int(std::floor(v / std::exp(e * std::log(2.0)) * 65536 + 0.5));
    if (f >= 65536) {
        f /= 2;
        ++e;
    }
    return {f, e};
}
} // namespace

QByteArray SimHead::makeHeadFloat4(double v)
{
    const char sign = v < 0 ? 1 : 0;
    v = std::fabs(v);
    if (!(v >= std::ldexp(1.0, -126)) || v > std::ldexp(1.0, 126))
        return QByteArray(4, '\0');
    const auto [f, e] = FractionAndExponent(v);
    QByteArray out;
    out.append(sign);
    out.append(char(e < 0 ? e + 256 : e));
    out.append(char(f >> 8));
    out.append(char(f & 0xFF));
    return out;
}

QByteArray SimHead::makeRangeValue(double v)
{
    if (!(v >= std::ldexp(1.0, -126)) || v > std::ldexp(1.0, 126))
        return QByteArray(3, '\0');
    const auto [f, e] = FractionAndExponent(v);
    QByteArray out;
    out.append(char(f >> 8));
    out.append(char(f & 0xFF));
    out.append(char(e < 0 ? e + 256 : e));
    return out;
}

void SimHead::setFactoryMatrix(const std::array<double, 9>& matrix)
{
    QByteArray record;
    for (double m : matrix)
        record += makeHeadFloat4(m);
    record += QByteArray(14, ' ') + QByteArray("factory cal matrix").leftJustified(30, ' ');
    record += "250101" + QByteArray(" 24") + '\0' + "FAC" + "OPR" + "CS-2000" + QByteArray("123456789") + "241201";
    setFactoryMatrixRecord(record);
}

void SimHead::setFactoryMatrixRecord(const QByteArray& record)
{
    m_factoryMatrixRecord = record.left(RecordLength).leftJustified(RecordLength, ' ');
}

void SimHead::setRangeValues(const QList<double>& values)
{
    QByteArray record(kRangeValuesAt, '\0');
    for (double v : values)
        record += makeRangeValue(v);
    setRangeRecord(record);
}

void SimHead::setRangeRecord(const QByteArray& record)
{
    m_rangeRecord = record.left(RecordLength).leftJustified(RecordLength, '\0');
}

void SimHead::resetUnitRecords()
{
    setFactoryMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1});
    setRangeValues({5.5, 6.0, 6.5, 5.75, 6.25, 6.5});
    setModelSNRecord(QByteArray("Q-10   C001     ") + QByteArray(14, 'x') + "\x86\x3c\x89");
    m_factoryStoreRefused = false;
    m_factoryRecordsStored = 0;
    m_therm = {120, 121};
}

std::optional<QByteArray> SimHead::unitRecordReply(const QByteArray& command) const
{
    if (command == "Q0")
        return command + m_factoryMatrixRecord + closing();
    if (command == "Q1")
        return command + m_rangeRecord + closing();
    if (command == "P0")
        return command + identification().left(16) + closing();
    if (command == "M5") {
        // Raw counts (12 bytes) before the thermistors, a status byte after them.
        QByteArray reply = command + QByteArray::fromHex("07d0083408980fa0044c04b0");
        reply.append(char(m_therm[0]));
        reply.append(char(m_therm[1]));
        reply.append(char(3));
        return reply + closing();
    }
    return std::nullopt;
}
