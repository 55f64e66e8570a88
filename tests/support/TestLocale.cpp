// Every test program starts on the same desktop locale, whatever the machine's own (a
// developer or build machine set to German must not see a red suite): the tests' expected
// texts are written for it. A test about another locale sets that one itself.
#include <QLocale>
#include <QtGlobal>

namespace {
void UseTestLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
} // namespace

Q_CONSTRUCTOR_FUNCTION(UseTestLocale)
