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

void NoteMainWindowShow()
{
    gbooShownIsNewHeadReading = glngHeadReadingsShown != glngHeadReadingsParsed;
    glngHeadReadingsShown = glngHeadReadingsParsed;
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
