// The desktop autostart entry: where it goes (XDG_CONFIG_HOME, else ~/.config), its Exec
// line read back as a desktop would read it, and its removal.
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// Sets an environment variable for one scope (unset when value is empty), then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The Exec value of a one-argument command line as a desktop reads it: string escapes
// first, "%%" next, then the quoted argument with its backslash escapes.
std::optional<QString> ExecProgram(const QString& value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n == 'r' ? QChar('\r') : n == 's' ? QChar(' ') : n;
        } else {
            unescaped += value[i];
        }
    }
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (unescaped.size() < 2 || !unescaped.startsWith('"') || !unescaped.endsWith('"'))
        return std::nullopt;
    QString program;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        QChar c = unescaped[i];
        if (c == '\\') {
            c = unescaped[++i];
            if (c != '"' && c != '`' && c != '$' && c != '\\')
                return std::nullopt;
        } else if (c == '"' || c == '`' || c == '$') {
            return std::nullopt;   // must have been escaped
        }
        program += c;
    }
    return program;
}

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    // Written by hand from the desktop entry rules: the path in double quotes, '"', '`', '$'
    // and '\' escaped inside them, '%' doubled, and then every '\' doubled for the string.
    void execArgument_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/OLVAN/qcolorimeter" << "\"/opt/OLVAN/qcolorimeter\"";
        QTest::newRow("blanks") << "/home/ann/Olvan Q/q colorimeter" << "\"/home/ann/Olvan Q/q colorimeter\"";
        QTest::newRow("quote, dollar, backtick") << "/x/a\"b$c`d" << "\"/x/a\\\\\"b\\\\$c\\\\`d\"";
        QTest::newRow("backslash") << "/x/a\\b" << "\"/x/a\\\\\\\\b\"";
        QTest::newRow("percent") << "/x/100%/q" << "\"/x/100%%/q\"";
        QTest::newRow("apostrophe and hash") << "/x/Ann's #1/q" << "\"/x/Ann's #1/q\"";
    }
    void execArgument()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(DesktopExecArgument(program), exec);
        QCOMPARE(ExecProgram(exec), std::optional<QString>(program));
    }

    void entryWrittenAndRemoved_data()
    {
        QTest::addColumn<QString>("xdg");      // XDG_CONFIG_HOME under the temporary folder; "-" unset
        QTest::addColumn<QString>("folder");   // where the autostart folder is expected
        QTest::newRow("XDG_CONFIG_HOME") << "my config" << "my config/autostart";
        QTest::newRow("unset: ~/.config") << "-" << "home dir/.config/autostart";
        QTest::newRow("relative: ignored") << "relative" << "home dir/.config/autostart";
    }
    void entryWrittenAndRemoved()
    {
        QFETCH(QString, xdg);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QString xdgValue = xdg == "-" ? QString() : xdg == "relative" ? QStringLiteral("relative/config") : dir.filePath(xdg);
        ScopedEnv config("XDG_CONFIG_HOME", xdgValue);
        ScopedEnv home("HOME", dir.filePath("home dir"));
        const QString entry = dir.filePath(folder + "/olvan-colorimeter.desktop");
        QCOMPARE(AutostartEntryPath(), entry);
        QVERIFY(!AutostartEntryExists());

        const QString program = dir.filePath("Olvan Q/bin dir/qcolorimeter");
        QString reason;
        QVERIFY2(WriteAutostartEntry(program, "Olvan Q Colorimeter", &reason), qPrintable(reason));
        QVERIFY(AutostartEntryExists());
        const QStringList lines = Lines(entry);
        QCOMPARE(lines.value(0), QString("[Desktop Entry]"));
        QVERIFY(lines.contains("Type=Application"));
        QVERIFY(lines.contains("Name=Olvan Q Colorimeter"));
        QStringList exec = lines.filter(QRegularExpression("^Exec="));
        QCOMPARE(exec.size(), 1);
        QCOMPARE(ExecProgram(exec[0].mid(5)), std::optional<QString>(program));

        QVERIFY2(RemoveAutostartEntry(&reason), qPrintable(reason));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!AutostartEntryExists());
        // Removing what is not there is no failure.
        QVERIFY(RemoveAutostartEntry(&reason));
    }

    void aFolderThatCannotBeMadeIsReported()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("config"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));   // a file where the folder would go
        blocker.close();
        ScopedEnv config("XDG_CONFIG_HOME", dir.filePath("config"));
        QString reason;
        QVERIFY(!WriteAutostartEntry("/opt/OLVAN/qcolorimeter", "Olvan Q Colorimeter", &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!AutostartEntryExists());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
