#include "link/modHeadReadings.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"

#include <QMenu>

void NoteHeadReadingParsed()
{
    ++glngHeadReadingsParsed;
    glngHeadReadingExchange = glngClmtrExchangeAnswered;
    gbooHeldReadingIsLive = true;
}

long HeadStepMark() { return glngClmtrExchangeAsked; }

bool IsReplyToRequestAfter(long stepMark) { return glngClmtrExchangeAnswered > stepMark; }

bool IsReadingOfRequestAfter(long stepMark)
{
    return gbooHeldReadingIsLive && glngHeadReadingExchange > stepMark;
}

bool IsHeadReadyForARunOrSay()
{
    if (!IsHeadPortChosenOrSay())
        return false;
    afrmMain& f = MainForm();
    if (!f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        ReportCommPortNotOpenAtSend(1);   // said as a send to a port gone says it
        return false;
    }
    if (gbooStartupStringReceived && gbooMatrixLoaded)
        return true;
    // The link gave up on the head (silent, error codes, garbage): nothing is asked of it
    // until it is hooked up again.
    ShowText("The colorimeter is not hooked up (on Comm Port " + QString::number(gintMScommColormtr1PortNo) + ")." + "\r"
                 + "Choose its port again in the menu '" + f.mnuHeadingMainComm->title() + "' to hook it up.",
             vbOKOnly);
    return false;
}

bool IsFlaggedErrorByte(int errorByte) { return errorByte != '0' && errorByte != 'L'; }

void NoteHeadReadingFlagged() { ++glngHeadReadingsFlagged; }

void NoteMainWindowShow()
{
    static long flaggedAtLastShow = 0;
    gbooShownIsNewHeadReading = glngHeadReadingsShown != glngHeadReadingsParsed;
    glngHeadReadingsShown = glngHeadReadingsParsed;
    gbooShownAfterFlaggedReading = flaggedAtLastShow != glngHeadReadingsFlagged;
    flaggedAtLastShow = glngHeadReadingsFlagged;
}

void ForgetHeldHeadReading() { gbooHeldReadingIsLive = false; }

bool IsHeadPortChosenOrSay()
{
    if (gintMScommColormtr1PortNo >= 1)
        return true;
    // The ports are listed in the top-level comm menu: the message names it as the menu bar shows it.
    ShowText("You will need to choose a color device or port in the menu '" + MainForm().mnuHeadingMainComm->title()
                 + "'",
             vbOKOnly);
    return false;
}
