// Moments the program shows (pages, link-failure messages) in the desktop's date and time
// format: the month by its name in the desktop's language, its own clock (24 h or AM/PM),
// no weekday; the files' fixed English formats stay as they are.
#include "platform/Clock.h"

#include <QLocale>
#include <QtTest>

class TestDesktopDates : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void momentShown_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en_US") << "en_US" << "December 14, 2026 2:43:19 PM";
        QTest::newRow("de_DE") << "de_DE" << "14. Dezember 2026 14:43:19";
        QTest::newRow("fr_FR") << "fr_FR" << "14 décembre 2026 14:43:19";
    }
    void momentShown()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        const QDateTime moment(QDate(2026, 12, 14), QTime(14, 43, 19));
        QCOMPARE(DesktopMomentText(moment), shown);
        // The data files' columns read the same on every desktop.
        QCOMPARE(MediumDate(moment), QString("14-Dec-26"));
        QCOMPARE(MediumTime(moment), QString("02:43 PM"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopDates)
#include "tst_desktopdates.moc"
