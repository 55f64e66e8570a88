#pragma once
// The head's two factory records of 128 bytes: model and serial number (read "P1",
// written "P8") and the factory matrix with its calibration texts (read "Q0", written "Q5").
#include "link/modPublicVariables.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <optional>

inline constexpr int kFactoryRecordLength = 128;
inline constexpr int kFactoryRecordReplyLength = 133;   // echo, record, "<", error byte, ">"

struct ModelSNFields {
    QString model, serial;
    std::array<int, 3> thermalGain{};
};

struct FactoryMatrixFields {
    CalMatrix matrix{};
    QString matrixName, calDate, degC;
    int tempCnt = 0;
    QString location, initials, refModel, refSN, refCalDate, hiTempDegC;
    int hiTempCnt = 0;
};

// The maker's setup texts that go into a new factory matrix record.
struct FactoryCalTexts {
    QString degC, location, initials, refModel, refSN, refCalDate;
};

// The record of a 133-byte reply (characters 3..130), or nothing when the reply is short.
std::optional<QByteArray> RecordFromFactoryReply(const QByteArray& reply);

// The serial number in a "P4" start-up reply (characters 10..18), or nothing when the reply
// is not one.
std::optional<QString> SerialFromStartupReply(const QByteArray& reply);

QByteArray BuildModelSNRecord(const QString& model, const QString& serial, bool includeThermalGain);
ModelSNFields ParseModelSNRecord(const QByteArray& record);
FactoryMatrixFields ParseFactoryMatrixRecord(const QByteArray& record);

// The text blank-filled and cut to width, one byte a character.
QByteArray PadOrCutToWidth(const QString& text, int width);
// The whole degrees right-aligned in three characters (24.56 gives " 24"); nothing when
// they do not fit.
std::optional<QByteArray> CalTemperatureField(double degC);
// The matrix record; on a failure its message has been shown and the record is short.
QByteArray PackFactCalMatrix(const CalMatrix& qq, const FactoryCalTexts& texts, const QDate& today);
// The new factory matrix a x old, row by row.
CalMatrix MultiplyCalMatrices(const CalMatrix& a, const CalMatrix& old);
// 10 on the diagonal, 0 elsewhere.
CalMatrix UnityFactoryMatrix();
