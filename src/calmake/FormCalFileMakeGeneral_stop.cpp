// How a run of the maker stops short: a bad or flagged reading, a link failure, a close.
// Whatever stopped it, the window is left as a finished run leaves it, usable.
#include "calmake/FormCalFileMakeGeneral.h"

#include "calmake/modCommRefClmtr.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"

#include <QTimer>

namespace {
const char* const kTargetNames[] = {"White", "Red", "Green", "Blue"};
const int kFirstSlot[] = {0, 10, 1, 4, 7};   // by target colour 1..4
const QString kCountdownCaption = QStringLiteral("Make Calibration File       Stabalization Countdown Seconds: ");
} // namespace

void FormCalFileMakeGeneral::StopCalRun()
{
    tmrTimeAfterColorChange->stop();
    gbooCalAutoSequenceOn = false;
    DropRefReadingInFlight();
    // A target read only in part is no reading of it.
    const bool target = geCalTargetColor >= 1 && geCalTargetColor <= 4;
    const int n = giCalReadingCount[1];
    if (gbooCalRunMeasuresUUT && n >= 1 && n < 6 && target)
        ForgetTargetReading(geCalTargetColor);
    // The reference head's average of fewer than six readings is no reference either.
    const int nRef = giCalReadingCount[2];
    if (gbooCalRunMeasuresRefHead && nRef >= 1 && nRef < 6 && target)
        ForgetTargetReference(geCalTargetColor);
    giCalReadingCount.fill(0);
    FrameData->setVisible(true);
    EnableCalFileMakerMenus(true);
    EnableCalBtns(true);
    if (windowTitle().startsWith(kCountdownCaption))
        setWindowTitle(CaptionWithVersion(QStringLiteral("Make Calibration File")));
}

void FormCalFileMakeGeneral::ForgetTargetReading(long colour)
{
    ClearTargetBoxes("Meas", colour);
    for (int k = 0; k < 3; ++k)
        gMeasured[kFirstSlot[colour] + k] = douMeas_xyY[kFirstSlot[colour] + k] = 0;
}

void FormCalFileMakeGeneral::ForgetTargetReference(long colour)
{
    ClearTargetBoxes("Ref", colour);
    for (int k = 0; k < 3; ++k)
        gRef[kFirstSlot[colour] + k] = 0;
}

void FormCalFileMakeGeneral::ClearTargetBoxes(const char* kind, long colour)
{
    for (const char* e : {"_x", "_y", "_L"})
        Box(kind, colour, e)->clear();
}

bool FormCalFileMakeGeneral::CalRunIsUnderWay() const
{
    return gbooCalAutoSequenceOn || FrameData->isHidden() || tmrTimeAfterColorChange->isActive()
        || gbooCS2000MeasPending || gbooPR650MeasPending;
}

bool FormCalFileMakeGeneral::RunEndedByTheLink(const QString& why)
{
    Q_UNUSED(why);   // the link's own message says it
    if (!gbooFormCalFileMakeGeneralIsOpen)
        return false;
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    if (!w.CalRunIsUnderWay())
        return false;
    w.StopCalRun();
    return true;
}

void FormCalFileMakeGeneral::DropRefReadingInFlight()
{
    // The reading's reply is owed: it is awaited and dropped, never taken by the next request.
    const long step = geRefClmtrNextStep;
    const bool reading = step == 3 || (step >= 18 && step <= 21);
    if (reading && MainForm().tmrCommRefClmtrMsgAccum->isActive()) {
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        AbandonRefClmtrExchange();
    }
    if (tmrCS2000ParseLookAgain)
        tmrCS2000ParseLookAgain->stop();
    gbooCS2000MeasPending = false;
    gbooPR650MeasPending = false;
}

void FormCalFileMakeGeneral::StopCalRunDroppingTheReadingInFlight()
{
    if (gbooWaitingForClmtrReply && geResponseCascadeStep == 45) {
        MainForm().tmrAccumCommMsg->stop();
        gbooWaitingForClmtrReply = false;
        AbandonReplyInProgress();
    }
    StopCalRun();
}

QString FlaggedReadingText(const QString& instrument)
{
    const QString target = geCalTargetColor >= 1 && geCalTargetColor <= 4 ? kTargetNames[geCalTargetColor - 1]
                                                                          : QStringLiteral("target");
    return "The " + instrument + " flagged a " + target + " reading (error byte '" + QString(QChar(gintErrByte))
        + "'). It is not used for the calibration; the measurement stopped. Please measure again.";
}

bool FormCalFileMakeGeneral::RefuseFlaggedReading()
{
    if (gintErrByte == '0')
        return false;
    StopCalRun();
    ShowText(FlaggedReadingText(QStringLiteral("colorimeter")), vbOKOnly);
    return true;
}

void StopCalMakeRunAfterLinkFailure()
{
    if (!gbooFormCalFileMakeGeneralIsOpen)
        return;
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    w.StopCalRun();
    // A black calibration the link gave up on leaves no wait standing.
    if (w.TextBlackMessage->text() == QLatin1String("Wait 20 sec"))
        w.TextBlackMessage->clear();
}
