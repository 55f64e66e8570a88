#pragma once
// The head's 3-byte numbers and its 128-byte user record, worked out here from their
// published layout, so tests need not take expected bytes from the program's own packer.
#include <QByteArray>
#include <QString>
#include <array>

// Sign bit and 15-bit mantissa (m / 32768 in [0.5, 1)), then the exponent byte
// (0..128 positive, 129..255 negative); zero is three zero bytes.
QByteArray HeadFloat3Bytes(double v);
double HeadFloat3Value(const QByteArray& bytes);

// The user record: name (16), MultiSpec name (4), "//", kind byte (2 x MultiSpec count,
// plus 1 for a u'v' tolerance), then 12 measured, 5 spec, 9 RGB and 9 correction values.
struct UserRecordValues {
    QString name, multiSpecName;
    int multiSpecCount = 0;
    bool uvTolerance = false;
    std::array<double, 12> measured{};
    std::array<double, 5> spec{};
    std::array<double, 9> rgb{};
    std::array<double, 9> correction{};
};
QByteArray UserRecordBytes(const UserRecordValues& r);
// Value k (1..35 in the order above) of a record.
double UserRecordValue(const QByteArray& record, int k);
