#include "link/modHeadReadings.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"

#include <QMenu>

void NoteHeadReadingParsed()
{
    ++glngHeadReadingsParsed;
    gbooHeldReadingIsLive = true;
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
