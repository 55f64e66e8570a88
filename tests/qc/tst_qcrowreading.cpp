// Rows read inside a statement on a read connection of the report's own: each row's values
// in the statement's order, read as the row cursor reads columns; a stop, a failure of the
// reader's own and a failing statement each end the read as the caller expects.
#include "qc/QcRowCursor.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

class TestQcRowReading : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;

    struct Seen {
        qint64 line = 0;
        bool isNumber = false;
        double number = 0;
        QString text;
        QByteArray bytes;
    };
    static Seen Read(const QcRowValues& v)
    {
        Seen s;
        s.line = v.Int(0);
        s.isNumber = v.Number(1, &s.number);
        s.text = v.Text(1);
        s.bytes = v.TextBytes(2).toByteArray();
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath("rows.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rows");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE t (n INTEGER PRIMARY KEY, v, w TEXT)"));
            // Inserted out of order: the statement's order is the key's.
            QVERIFY(q.exec("INSERT INTO t VALUES (3, 'abc', 'Q'), (1, 2.5, 'TV32'), (2, 7, NULL), (4, NULL, '')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("rows");
    }

    void valuesInTheStatementsOrder()
    {
        QcReadConnection c(path);
        c.BeginRead();
        QList<Seen> seen;
        c.EachRow("n, v, w", "FROM t WHERE n >= ? ORDER BY n", {1}, [&](const QcRowValues& v) {
            seen << Read(v);
            return true;
        });
        QCOMPARE(seen.size(), 4);
        QCOMPARE((QList<qint64>{seen[0].line, seen[1].line, seen[2].line, seen[3].line}), (QList<qint64>{1, 2, 3, 4}));
        // A real and an integer are numbers, a text and nothing are not.
        QVERIFY(seen[0].isNumber && seen[0].number == 2.5);
        QVERIFY(seen[1].isNumber && seen[1].number == 7.0);
        QVERIFY(!seen[2].isNumber && !seen[3].isNumber);
        QCOMPARE(seen[0].text, QString("2.5"));
        QCOMPARE(seen[1].text, QString("7"));
        QCOMPARE(seen[2].text, QString("abc"));
        QVERIFY(seen[3].text.isNull());
        QCOMPARE(seen[0].bytes, QByteArray("TV32"));
        QCOMPARE(seen[1].bytes, QByteArray());   // nothing reads as an empty text
        QCOMPARE(seen[2].bytes, QByteArray("Q"));
    }

    void theReadEnds()
    {
        QcReadConnection c(path);
        c.BeginRead();
        // False from the reader: no row after it.
        int calls = 0;
        c.EachRow("n", "FROM t ORDER BY n", {}, [&](const QcRowValues&) { return ++calls < 2; });
        QCOMPARE(calls, 2);
        // What the reader throws reaches the caller as it was thrown, and the connection
        // reads again after it.
        calls = 0;
        try {
            c.EachRow("n", "FROM t ORDER BY n", {}, [&](const QcRowValues& v) -> bool {
                ++calls;
                if (v.Int(0) == 2)
                    throw std::length_error("the reader's own");
                return true;
            });
            QFAIL("nothing thrown");
        } catch (const std::length_error& e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("the reader's own"));
        }
        QCOMPARE(calls, 2);
        calls = 0;
        c.EachRow("n", "FROM t", {}, [&](const QcRowValues&) { return ++calls > 0; });
        QCOMPARE(calls, 4);
        // A statement that cannot be run.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 c.EachRow("nothing", "FROM t", {}, [](const QcRowValues&) { return true; }));
    }
};

QTEST_GUILESS_MAIN(TestQcRowReading)
#include "tst_qcrowreading.moc"
