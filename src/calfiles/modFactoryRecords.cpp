/*
 * Builds and reads the head's two 128-byte factory records. A record is cut from a reply after its
 * 2-byte echo. The model and serial record is packed with an optional thermal gain, and the matrix
 * record is parsed at fixed offsets. A new matrix record is packed from the matrix and the setup
 * texts, and it stops with a message at the first text that will not fit. A matrix product and the
 * unity matrix support making a new factory matrix.
 */
#include "calfiles/modFactoryRecords.h"

#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"

#include <cmath>

namespace {
constexpr int kThermalGainAt = 30;                 // record offsets from 0
// These three bytes go at offsets 30..32 when BuildModelSNRecord is asked for a thermal gain.
constexpr char kThermalGain[] = {char(134), 60, char(137)};

// Offsets past the end read as 0.
int ByteAt(const QByteArray& b, int i) { return i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0; }
QString TextAt(const QByteArray& b, int at, int n) { return QString::fromLatin1(b.mid(at, n)); }
} // namespace

std::optional<QByteArray> RecordFromFactoryReply(const QByteArray& reply)
{
    // The record follows a 2-byte echo, so the reply needs at least 130 bytes.
    if (reply.size() < 2 + kFactoryRecordLength)
        return std::nullopt;
    return reply.mid(2, kFactoryRecordLength);
}

std::optional<QString> SerialFromStartupReply(const QByteArray& reply)
{
    constexpr int kStartupReplyLength = 613;   // "P4", 24 identification bytes, ..., "<", error byte, ">"
    // Indexes 610 and 612 count from 0; the serial is read from bytes 9..17.
    if (reply.size() < kStartupReplyLength || !reply.startsWith("P4") || reply.at(610) != '<' || reply.at(612) != '>')
        return std::nullopt;
    return TextAt(reply, 9, 9);
}

QByteArray PadOrCutToWidth(const QString& text, int width)
{
    return text.toLatin1().leftJustified(width, ' ', true);
}

QByteArray BuildModelSNRecord(const QString& model, const QString& serial, bool includeThermalGain)
{
    // Model 7 + serial 9 + 14 'x' fill offsets 0..29, the gain fills 30..32, and 95 'x' make 128.
    QByteArray r = PadOrCutToWidth(model, 7) + PadOrCutToWidth(serial, 9) + QByteArray(14, 'x');
    r += includeThermalGain ? QByteArray(kThermalGain, 3) : QByteArray(3, '\0');
    return r + QByteArray(95, 'x');
}

ModelSNFields ParseModelSNRecord(const QByteArray& record)
{
    ModelSNFields f;
    f.model = TextAt(record, 0, 7);
    f.serial = TextAt(record, 7, 9);
    for (int i = 0; i < 3; ++i)
        f.thermalGain[i] = ByteAt(record, kThermalGainAt + i);
    return f;
}

FactoryMatrixFields ParseFactoryMatrixRecord(const QByteArray& record)
{
    // Padding a short record with zeros lets every fixed offset below be read.
    const QByteArray r = record.leftJustified(kFactoryRecordLength, '\0', true);
    FactoryMatrixFields f;
    for (int i = 1; i <= 9; ++i)
        f.matrix[i] = Convert_qfloat_String2Real(r.mid(4 * i - 4, 4));
    f.matrixName = TextAt(r, 50, 30);
    f.calDate = TextAt(r, 80, 6);
    f.degC = TextAt(r, 86, 3);
    f.tempCnt = ByteAt(r, 89);
    f.location = TextAt(r, 90, 3);
    f.initials = TextAt(r, 93, 3);
    f.refModel = TextAt(r, 96, 7);
    f.refSN = TextAt(r, 103, 9);
    f.refCalDate = TextAt(r, 112, 6);
    f.hiTempDegC = TextAt(r, 118, 3);
    f.hiTempCnt = ByteAt(r, 121);
    return f;
}

std::optional<QByteArray> CalTemperatureField(double degC)
{
    if (!std::isfinite(degC))
        return std::nullopt;
    // Truncation goes toward zero: -5.7 gives " -5" and 24.56 gives " 24", while 1000 does not
    // fit.
    const double whole = std::trunc(degC);
    if (whole < -99 || whole > 999)
        return std::nullopt;
    return QByteArray::number(static_cast<int>(whole)).rightJustified(3, ' ');
}

QByteArray PackFactCalMatrix(const CalMatrix& qq, const FactoryCalTexts& t, const QDate& today)
{
    QByteArray r;
    for (int i = 1; i <= 9; ++i) {
        bool ok = false;
        const QByteArray v = ConvertReal2_qfloatString(qq[i], &ok);
        // A matrix value that does not convert ends the record early, and no message is shown
        // here.
        if (!ok)
            return r;
        r += v;
    }
    // 36 matrix bytes + 14 blanks + 30 of name reach offset 80, so the yyMMdd date fills 80..85.
    r += QByteArray(14, ' ') + PadOrCutToWidth(QStringLiteral("factory cal matrix"), 30);
    r += today.toString(QStringLiteral("yyMMdd")).toLatin1();
    const std::optional<QByteArray> degC = CalTemperatureField(Safe_CDbl(t.degC));
    if (!degC) {
        ShowText(QStringLiteral("The calibration temperature does not fit in three characters."));
        return r;
    }
    // The degrees fill 86..88, and a zero byte goes at 89, the offset read back as tempCnt.
    r += *degC + '\0';
    const struct { const QString& text; int least; const char* message; } checks[] = {
        {t.location, 2, "Text in FormCalFileMakeGeneral.textSetupCalLocation is too short."},
        {t.initials, 2, "Text in FormCalFileMakeGeneral.textSetupCalInitials is too short."},
        {t.refModel, 3, "Text of gstrRefClmtrModel is too short."},
        {t.refSN, 3, "Text of gstrRefClmtrSN is too short."},
        {t.refCalDate, 2, "Text of FormCalFileMakeGeneral.textSetupRefClmtrCalDate is too short."},
    };
    for (const auto& c : checks) {
        if (c.text.size() < c.least) {
            ShowText(QString::fromLatin1(c.message));
            return r;
        }
    }
    // 3 + 3 + 7 + 9 + 6 bytes fill 90..117, and 10 blanks fill 118..127, the offsets read back as
    // hiTempDegC and hiTempCnt.
    r += PadOrCutToWidth(t.location, 3) + PadOrCutToWidth(t.initials, 3) + PadOrCutToWidth(t.refModel, 7)
        + PadOrCutToWidth(t.refSN, 9) + PadOrCutToWidth(t.refCalDate, 6) + QByteArray(10, ' ');
    return r;
}

CalMatrix MultiplyCalMatrices(const CalMatrix& a, const CalMatrix& old)
{
    CalMatrix out{};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            for (int k = 1; k <= 3; ++k)
                out[MatIdx(r, c)] += a[MatIdx(r, k)] * old[MatIdx(k, c)];
    return out;
}

CalMatrix UnityFactoryMatrix()
{
    CalMatrix m{};
    m[1] = m[5] = m[9] = 10.0;
    return m;
}
