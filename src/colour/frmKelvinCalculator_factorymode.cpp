// Factory mode of the main window. The factory menu items come with the main window's
// menu tree; until then the mode shows and hides the diagnostic boxes only.
#include "colour/frmKelvinCalculator.h"

#include "mainwindow/afrmMain.h"

#include <QLineEdit>

void SetFactoryMenusVisible(bool visible)
{
    gbooFactoryMenusVisible = visible;
    afrmMain& f = MainForm();
    f.FactoryCommReply->setVisible(visible);
    f.TextErrByte->setVisible(visible);
}
