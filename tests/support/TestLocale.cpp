// Every test program starts on the same desktop, whatever the machine's own: the same
// locale (a developer or build machine set to German must not see a red suite: the tests'
// expected texts are written for it) and, headless, the same screen: a 1920 x 1080 desk
// screen that holds every window at its design size, where the offscreen platform would
// give 800 x 600. A test about another locale or screen sets that one itself. And each runs
// with the program's own signal dispositions, set by the program's own start-up call, and no
// others: a write past a file-size limit fails the way it fails in the program.
#include "platform/QuitOnSignal.h"
#include "support/OffscreenScreens.h"

#include <QLocale>
#include <QtGlobal>

namespace {
void UseTestLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

void UseTestScreen()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    static QTemporaryDir dir;
    UseOffscreenScreens(dir, {QRect(0, 0, 1920, 1080)});
}
} // namespace

Q_CONSTRUCTOR_FUNCTION(SetProgramSignalDispositions)
Q_CONSTRUCTOR_FUNCTION(UseTestLocale)
Q_CONSTRUCTOR_FUNCTION(UseTestScreen)
