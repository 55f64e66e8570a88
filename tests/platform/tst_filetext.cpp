// The program's own text files in one encoding: what a user typed or the program showed
// comes back from the file as it was, on every desktop, and files written before in Latin-1
// still read. The writers built from plain routines are run here under each desktop with
// numbers of a thousand and more and texts outside Latin-1, and read back.
#include "calmake/modPR650Scan.h"
#include "platform/FileWrites.h"
#include "qc/modOprShiftList.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

class TestFileText : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // UTF-8 out, written out by hand here: the narrow no-break space a French desktop groups
    // with, an accent and two ideographs each keep their bytes.
    void writtenAsUtf8()
    {
        const QString text = QString::fromUtf8("1\u202f239,50 \u00e9 \u65e5\u672c");
        QCOMPARE(FileBytes(text), QByteArray("1\xe2\x80\xaf" "239,50 \xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"));
    }

    void readBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Op1\tOp2\t\r\n") << QString("Op1\tOp2\t\r\n");
        QTest::newRow("utf-8") << QByteArray("\xe6\x97\xa5\xe6\x9c\xac\t1\xc2\xa0" "500") << QString::fromUtf8("日本\t1\u00a0500");
        // A file from before: Latin-1 bytes that are no UTF-8 read as Latin-1.
        QTest::newRow("latin-1") << QByteArray("Caf\xe9 \xb5m 25\xb0") << QString::fromUtf8("Café µm 25°");
        QTest::newRow("latin-1 pair that looks like a lead byte") << QByteArray("\xc3\x28") << QString::fromUtf8("Ã(");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void readBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(FileTextOf(bytes), text);
    }

    // Written through the one writer and read back, any text comes back whole.
    void roundTripThroughTheWriter()
    {
        const QString path = dir.filePath("round.txt");
        const QString text = QString::fromUtf8("[Result]-日本-7\r\nY=1\u202f239,50\r\n");
        QVERIFY(WriteWholeText(path, text));
        QVERIFY(AppendText(path, QString::fromUtf8("Opérateur Ω\r\n")));
        QCOMPARE(FileTextOf(ReadFileBytes(path)), text + QString::fromUtf8("Opérateur Ω\r\n"));
    }

    // The operator list keeps a name outside Latin-1 on every desktop.
    void operatorList_data() { AddDesktopRows(); }
    void operatorList()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const QStringList names{QString::fromUtf8("Zoë"), QString::fromUtf8("日本 "), "Op1"};
        const QByteArray bytes = OprShiftListLine(names);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(bytes, QByteArray("Zo\xc3\xab\t\xe6\x97\xa5\xe6\x9c\xac \tOp1\t\r\n"));
        QCOMPARE(OprShiftEntries(bytes), (QStringList{"Op1", QString::fromUtf8("Zoë"), QString::fromUtf8("日本 ")}));
        // The list a Latin-1 program wrote still reads.
        QCOMPARE(OprShiftEntries("Zo\xeb\tOp1\t\r\n"), (QStringList{"Op1", QString::fromUtf8("Zoë")}));
    }

    // The PR-650 scan file: values of a thousand and more written with "." on every desktop,
    // each line with its field count, reading back to the values.
    void pr650Scan_data() { AddDesktopRows(); }
    void pr650Scan()
    {
        QFETCH(QString, locale);
        gdouPR650Scan_Y = {0, 1234.5, 250.25, 880.125, 95.5};
        gdouPR650Scan_x = {0, 0.3127, 0.64, 0.3, 0.15};
        gdouPR650Scan_y = {0, 0.329, 0.33, 0.6, 0.06};
        for (size_t n = 0; n < gdouPR650Scan1nm.size(); ++n)
            gdouPR650Scan1nm[n] = 1000 + 0.25 * double(n);
        const QString path = dir.filePath("scan " + locale + ".txt");
        QLocale::setDefault(QLocale(locale));
        QVERIFY(StorePR650Scan(path));
        QLocale::setDefault(QLocale::c());
        const QStringList lines = FileTextOf(ReadFileBytes(path)).split("\r\n");
        QCOMPARE(lines[4], QString(9, '\t') + "Y\t1234.5\t250.25\t880.125\t95.5");
        QCOMPARE(lines[2], QString(9, '\t') + "x\t0.3127\t0.64\t0.3\t0.15");
        const qsizetype first1nm = lines.indexOf("380\t1000");
        QVERIFY(first1nm > 0);
        for (int n = 0; n <= 400; ++n) {
            const QStringList f = lines[first1nm + n].split('\t');
            QCOMPARE(f.size(), 2);
            QCOMPARE(f[0].toInt(), 380 + n);
            QCOMPARE(QLocale::c().toDouble(f[1]), 1000 + 0.25 * n);
        }
    }
};

QTEST_GUILESS_MAIN(TestFileText)
#include "tst_filetext.moc"
