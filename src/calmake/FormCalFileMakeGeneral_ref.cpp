// The maker's reference run: the start, the stash of the last runs' reference boxes, and
// the three replies of one CS-2000 reading.
#include "calmake/FormCalFileMakeGeneral.h"

#include "calmake/modCommRefClmtr.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/SerialPort.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

QString ReplyText() { return RefClmtrReplyText(gstrRefClmtrReply); }

// The field after the n-th comma (1..3), up to the next comma or line end; empty when
// there is no such comma.
QString FieldAfterComma(const QString& reply, int n)
{
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = reply.indexOf(QLatin1Char(','), at + 1);
        if (at < 0)
            return QString();
    }
    qsizetype end = at + 1;
    while (end < reply.size() && reply.at(end) != QLatin1Char(',') && reply.at(end) != QLatin1Char('\r'))
        ++end;
    return reply.mid(at + 1, end - at - 1);
}

// A refused or garbled CS-2000 reply ends the run: the step's own words and what it answered.
void CS2000Refused(const QString& text)
{
    const QString sentence = text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
    EndRefClmtrRunWithFault(sentence + " The CS-2000 answered '" + RefClmtrReplyForMessage(gstrRefClmtrReply) + "'.");
}

} // namespace

void FormCalFileMakeGeneral::BeginRefClmtrMeasOfTargets()
{
    if (!RefClmtrHookupIsComplete())
        return;
    StashRefTextsForNewRefRun();
    ClearCalRunTextsAndValues();
    geCalTargetColor = geColorOrMonoDisplayTypeForCal == 2 ? 1 : 0;
    UpdateTargetColor(1);
    gbooCalAutoSequenceOn = true;
    gbooCalRunMeasuresUUT = false;
    switch (geRefClmtrType) {
    case 1:
        gbooCalRunMeasuresRefHead = true;
        gbooCalRunMeasuresPR650 = gbooCalRunMeasuresCS2000 = false;
        gbooMakeNewMatrixFromMeas = true;
        if (geColorOrMonoDisplayTypeForCal == 2)
            BeginSingleTargetRefHeadMeas();   // white, from the reference head, not the unit
        else
            BeginQ_Clmtr_Meas_or_Ref_or_Both_AutoMeasSequence();
        break;
    case 2:
        gbooCalRunMeasuresPR650 = true;
        gbooCalRunMeasuresRefHead = gbooCalRunMeasuresCS2000 = false;
        GetPR650RefCommMeasurement();
        break;
    case 4:
        gbooCalRunMeasuresCS2000 = true;
        gbooCalRunMeasuresRefHead = gbooCalRunMeasuresPR650 = false;
        GetCS2000RefMeasurement();
        break;
    default:
        break;
    }
}

void FormCalFileMakeGeneral::StashRefTextsForNewRefRun()
{
    for (int i = 0; i <= 11; ++i) {
        TextStashRef[i + 24]->setText(TextStashRef[i + 12]->text());
        TextStashRef[i + 12]->setText(TextStashRef[i]->text());
    }
    TextStashRef[38]->setText(TextStashRef[37]->text());
    TextStashRef[37]->setText(TextStashRef[36]->text());
    // No white reference yet reads as midnight, as an empty date would.
    TextStashRef[36]->setText(datWhiteRefTime.isValid() ? datWhiteRefTime.time().toString(QStringLiteral("h:m:s"))
                                                        : QStringLiteral("0:0:0"));
    const QList<QLineEdit*> boxes = RefBoxes();
    for (int i = 0; i < 12; ++i)
        TextStashRef[i]->setText(boxes[i]->text());
}

void FormCalFileMakeGeneral::GetCS2000RefMeasurement()
{
    try {
        if (!RefClmtrHookupIsComplete())
            return;
        if (gbooFormCalFileMakeGeneralIsOpen)
            TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements();
        else
            ShowText("you are accessing a nonexistant form 3");
    } catch (...) {
        ShowText(WithCaughtReason("error in sub GetCS2000RefMeasurement"));
    }
}

// ---- one CS-2000 reading: "MEAS,1", the end of the measurement, "MEDR,2,0,01"

void FormCalFileMakeGeneral::CS2000HasBegunMeasGetMessage()
{
    try {
        const QString reply = ReplyText();
        if (!reply.contains(QStringLiteral("OK"))) {
            CS2000Refused("No 'OK' in the returned CS2000 MEAS cmd msg.");
            return;
        }
        const qsizetype cr = reply.indexOf(QLatin1Char('\r'));
        if (cr < 0) {
            CS2000Refused("No chr(13) in the returned CS2000 MEAS cmd msg.");
            return;
        }
        // "OK00,ttt": a reply without the seconds the measurement takes is no start of one.
        const qsizetype comma = reply.indexOf(QLatin1Char(','));
        const QString seconds = comma >= 0 && comma < cr ? reply.mid(comma + 1, cr - comma - 1).trimmed() : QString();
        if (seconds.isEmpty() || !std::all_of(seconds.begin(), seconds.end(), [](QChar c) { return c.isDigit(); })) {
            CS2000Refused("No measuring time in the returned CS2000 MEAS cmd msg.");
            return;
        }
        const qsizetype from = std::max<qsizetype>(0, cr - 3);
        const double t = std::clamp(std::trunc(DeviceCDbl(reply.mid(from, cr - from))), 0.0, 999.0);
        // Nothing to write: the instrument reports by itself when it has measured. A short
        // measurement's report may have come in with this reply: it is kept for the wait.
        // Its report comes no sooner than the time it announced (whole seconds, maybe rounded up).
        const QByteArray after = gstrRefClmtrReply.mid(gstrRefClmtrReply.indexOf('\r') + 1);
        SendRefClmtrMsg(QByteArray(), 5, int(t) + 5, 20, std::max(0LL, (qint64(t) - 1) * 1000));
        gstrRefClmtrReply = after;
    } catch (...) {
        EndRefClmtrRunWithFault(WithCaughtReason("error in sub CS2000HasBegunMeasGetMessage"));
    }
}

void FormCalFileMakeGeneral::CS2000MeasurementIsReady()
{
    try {
        if (ReplyText().contains(QStringLiteral("OK")))
            SendRefClmtrMsg("MEDR,2,0,01\r", 26, 2, 21);
        else
            CS2000Refused("No 'OK' in the returned CS2000 MEAS Is Ready cmd msg.");
    } catch (...) {
        EndRefClmtrRunWithFault(WithCaughtReason("error in sub CS2000MeasurementIsReady"));
    }
}

void FormCalFileMakeGeneral::CS2000MeasurementParse()
{
    try {
        if (gstrRefClmtrReply.contains('\r')) {
            CS2000MeasurementParseReply();
            return;
        }
        // The rest may be on its way: one more look 100 ms later, without blocking.
        if (!tmrCS2000ParseLookAgain) {
            tmrCS2000ParseLookAgain = new QTimer(this);
            tmrCS2000ParseLookAgain->setObjectName("tmrCS2000ParseLookAgain");
            tmrCS2000ParseLookAgain->setSingleShot(true);
            tmrCS2000ParseLookAgain->setInterval(100);
            connect(tmrCS2000ParseLookAgain, &QTimer::timeout, this, [this] {
                Trapped("CS2000MeasurementParse", [this] { CS2000MeasurementParseLookAgain(); })();
            });
        }
        lngCS2000ParseSend = glngRefClmtrSendCount;
        tmrCS2000ParseLookAgain->start();
    } catch (...) {
        EndRefClmtrRunWithFault(WithCaughtReason("error in sub CS2000MeasurementParse"));
    }
}

void FormCalFileMakeGeneral::CS2000MeasurementParseLookAgain()
{
    // A later send has replaced the reply this look was for.
    if (lngCS2000ParseSend != glngRefClmtrSendCount || !gbooFormCalFileMakeGeneralIsOpen)
        return;
    SerialPort* port = MainForm().MSCommRefClmtr;
    if (port->portOpen())
        gstrRefClmtrReply += port->input();
    if (!gstrRefClmtrReply.contains('\r')) {
        CS2000Refused("No 'cr' in the returned CS2000MeasurementParse, maybe missing data as well.");
        return;
    }
    CS2000MeasurementParseReply();
}

void FormCalFileMakeGeneral::CS2000MeasurementParseReply()
{
    try {
        const QString reply = ReplyText();
        if (!reply.contains(QStringLiteral("OK"))) {
            CS2000Refused("No 'OK' in the returned CS2000MeasurementParse");
            return;
        }
        // "nan", a missing field or numbers whose sum overflows are a garbled reading, not a dark one.
        const std::optional<double> fx = RefClmtrReadingNumber(FieldAfterComma(reply, 1));
        const std::optional<double> fy = RefClmtrReadingNumber(FieldAfterComma(reply, 2));
        const std::optional<double> fz = RefClmtrReadingNumber(FieldAfterComma(reply, 3));
        if (!fx || !fy || !fz || !std::isfinite(*fx + *fy + *fz)) {
            CS2000Refused("The CS-2000 reading could not be read (garbled data); it was not used.");
            return;
        }
        double X = *fx, Y = *fy, Z = *fz;
        if (!gbooFormCalFileMakeGeneralIsOpen) {
            ShowText("You are trying to access the cal file make window, which is closed.");
            return;
        }
        ProcessTheReferenceCalColorMeasurement(X, Y, Z);
        gbooCS2000MeasPending = false;
        // With no sequence running (a monochrome run reads white once) the next step ends the
        // run, as after the reference head's readings.
        if ((giCalReadingCount[1] >= 6 || !gbooCalRunMeasuresUUT) && gbooCalRunMeasuresCS2000)
            GetCS2000RefCommMeasurement();
    } catch (...) {
        EndRefClmtrRunWithFault(WithCaughtReason("error in sub CS2000MeasurementParse"));
    }
}

// ---- the reference head's readings

void FormCalFileMakeGeneral::BeginSingleTargetRefHeadMeas()
{
    EraseMeasTextFields();
    ClearMeasuredTargets();
    EnableCalBtns(false);
    geCalTargetColor = 1;
    UpdateTargetColor(1);
    gbooCalAutoSequenceOn = false;
    StartTargetCountdown();
}

void FormCalFileMakeGeneral::GotQ_RefNowAddToAverageAndPrint()
{
    try {
        // A reading counts once it is taken: a bad one leaves the target read in part.
        const int n = giCalReadingCount[2] + 1;
        if (n >= 7) {
            giCalReadingCount[2] = n;
            ShowText("how did the Ref count reach 7 ?");
        } else {
            // Checked as the unit's readings are: a garbled or flagged reply never becomes gRef.
            if (!IsRefHeadReadingValid(gstrRefClmtrReply)) {
                EndRefClmtrRunWithFault("received garbled data from the reference colorimeter");
                return;
            }
            ParseN5ReplyToXYZ_xyY(gstrRefClmtrReply);
            if (gintErrByte != '0') {
                EndRefClmtrRunWithFault(FlaggedReadingText(QStringLiteral("reference colorimeter")));
                return;
            }
            const double X = gdouRawX, Y = gdouRawY, Z = gdouRawZ;
            gdouCalAvgX[2] = ((n - 1) * gdouCalAvgX[2] + X) / n;
            gdouCalAvgY[2] = ((n - 1) * gdouCalAvgY[2] + Y) / n;
            gdouCalAvgZ[2] = ((n - 1) * gdouCalAvgZ[2] + Z) / n;
            const double ax = gdouCalAvgX[2], ay = gdouCalAvgY[2], az = gdouCalAvgZ[2];
            const double s = X + Y + Z, sAvg = ax + ay + az;
            constexpr double eps = 1e-9;   // the limits themselves pass
            if (s != 0 && sAvg != 0) {
                const double xNew = X / s, yNew = Y / s, xAvg = ax / sAvg, yAvg = ay / sAvg;
                if (!(std::fabs(xNew - xAvg) <= 0.001 + eps && std::fabs(yNew - yAvg) <= 0.001 + eps
                      && ay != 0 && std::fabs(Y / ay - 1) <= 0.01 + eps)) {
                    booReadingUnstable = true;
                    douUnstableValues = {0, xNew, xAvg, yNew, yAvg, Y, ay};
                }
            }
            // A zero average cannot be compared with: the reading fails and ends the run.
            if (ax == 0 || ay == 0 || az == 0)
                throw std::domain_error("zero average");
            if (std::fabs(X / ax - 1) > 0.01 + eps || std::fabs(Y / ay - 1) > 0.01 + eps || std::fabs(Z / az - 1) > 0.01 + eps)
                booReadingUnstable = true;
            giCalReadingCount[2] = n;
            PrintAndPutToGlobalAveragedQ_RefXYZ(ax, ay, az);
        }
        if (n < 6) {
            SendRefClmtrMsg("N7\r", 15, 2, 18);
            return;
        }
        if (giCalReadingCount[1] < 6 && gbooCalRunMeasuresUUT)
            return;
        TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements();
    } catch (...) {
        EndRefClmtrRunWithFault(WithCaughtReason("Error in Sub GotQ_RefNowAddToAverageAndPrint"));
    }
}

void FormCalFileMakeGeneral::PrintAndPutToGlobalAveragedQ_RefXYZ(double X, double Y, double Z)
{
    try {
        const CalMatrix& M = gdouRefClmtrMatrix;
        double Xc = M[1] * X + M[2] * Y + M[3] * Z;
        double Yc = M[4] * X + M[5] * Y + M[6] * Z;
        double Zc = M[7] * X + M[8] * Y + M[9] * Z;
        ProcessTheReferenceCalColorMeasurement(Xc, Yc, Zc);
    } catch (...) {
        ShowText(WithCaughtReason("error in PrintAndPutToGlobalAveragedQ_RefXYZ"));
    }
}
