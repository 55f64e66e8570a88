// Every file the program writes goes through the platform layer's one writer, which leaves
// nothing cut behind and says why a write failed. This check reads the program's sources
// in src/ and lists each place outside src/platform/ that opens a file for writing or
// appending, or writes a picture, PDF or copy straight onto a path. The simulated devices
// in sim/ stand in for hardware and write nothing the program reads, so they are not read.
// File text is encoded in one place too (FileBytes, FileTextOf): no code outside the
// platform layer turns text into bytes or bytes into text on its own, but for the few
// texts that are no file's, and none decodes what it read from a file itself.
#include <QDirIterator>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
// The text with comments and the insides of strings blanked out, line breaks kept.
QString WithoutComments(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i], next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"')
                state = String;
            else if (c == '\'')
                state = Char;
            if (state == Line || state == Block) {
                out[i] = out[i + 1] = ' ';
                ++i;
            }
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case String:
        case Char:
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < out.size() && next != '\n')
                    out[++i] = ' ';
            } else if (c == (state == String ? '"' : '\'')) {
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

// The text between the parenthesis at open and its match.
QString Arguments(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return text.mid(open + 1);
}

int LineOf(const QString& text, qsizetype at) { return int(text.left(at).count('\n')) + 1; }

// Each write onto a file this code does itself, as "line: what".
QStringList WritesIn(const QString& source)
{
    const QString text = WithoutComments(source);
    QStringList found;
    auto add = [&](qsizetype at, const QString& what) { found << QStringLiteral("%1: %2").arg(LineOf(text, at)).arg(what); };

    // Names of file objects: a write-open on one of them is a writer of its own.
    QSet<QString> files;
    static const QRegularExpression declared(
        QStringLiteral("\\b(?:QFile|QSaveFile|QTemporaryFile|QFileDevice)\\b\\s*(?:const\\s*)?[&*]?\\s*(\\w+)\\s*[({;=,)]"));
    for (auto m = declared.globalMatch(text); m.hasNext();)
        files.insert(m.next().captured(1));
    static const QRegularExpression opened(QStringLiteral("\\b(\\w+)\\s*(?:\\.|->)\\s*open\\s*\\("));
    static const QRegularExpression writing(QStringLiteral("\\b(?:WriteOnly|Append|ReadWrite|Truncate|NewOnly)\\b"));
    for (auto m = opened.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        if (files.contains(hit.captured(1)) && writing.match(Arguments(text, hit.capturedEnd() - 1)).hasMatch())
            add(hit.capturedStart(), "a file opened for writing: " + hit.captured(0) + "...)");
    }
    static const QRegularExpression copied(QStringLiteral("\\bQFile::copy\\s*\\(|\\b(\\w+)\\s*\\.\\s*copy\\s*\\("));
    for (auto m = copied.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        if (hit.captured(1).isEmpty() || files.contains(hit.captured(1)))
            add(hit.capturedStart(), "a file copied straight onto its name: " + hit.captured(0) + "...)");
    }
    static const QRegularExpression raw(QStringLiteral(
        "\\b(?:std::)?(?:ofstream|fstream)\\b|\\b(?:fopen|freopen|fdopen|creat|open64)\\s*\\(|\\bO_(?:WRONLY|RDWR|CREAT|APPEND|TRUNC)\\b"));
    for (auto m = raw.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        add(hit.capturedStart(), "a file written past the one writer: " + hit.captured(0));
    }
    // A picture saved to a name (a device, "&buffer", is fine; a painter's save() has no argument).
    static const QRegularExpression saved(QStringLiteral("(?:\\.|->)\\s*save\\s*\\("));
    for (auto m = saved.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        const QString args = Arguments(text, hit.capturedEnd() - 1).trimmed();
        if (!args.isEmpty() && !args.startsWith('&') && args.contains(','))
            add(hit.capturedStart(), "a picture saved straight onto its name: save(" + args + ")");
    }
    static const QRegularExpression pdf(
        QStringLiteral("\\bQPdfWriter\\b\\s*(?:\\w+\\s*)?[({]\\s*(?!&)\\S|\\bQImageWriter\\b\\s*(?:\\w+\\s*)?[({]\\s*(?!&)\\S|"
                       "\\bsetOutputFileName\\s*\\("));
    for (auto m = pdf.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        add(hit.capturedStart(), "a document or picture written onto a name: " + hit.captured(0));
    }
    return found;
}

// Texts that are no file's text, each encoded as its peer wants it.
const QSet<QString>& OwnEncodings()
{
    static const QSet<QString> files{
        QStringLiteral("src/qc/QcDataBase.cpp"),          // SQLite's text is UTF-8
        QStringLiteral("src/qc/QcRowCursor.cpp"),         // SQLite's text and statements
        QStringLiteral("src/logging/DataLogList.cpp"),    // the log window's lines, held in memory
        QStringLiteral("src/gamma/modGammaWorkbook.cpp"), // a workbook's XML parts, UTF-8 by their declaration
        QStringLiteral("src/gamma/modGammaExcelCharts.cpp"),
        QStringLiteral("src/mainwindow/afrmMain_displaymode.cpp"), // captions written in the source
        QStringLiteral("src/calfiles/modFactoryRecords.cpp"),      // the head's records, a byte a character
    };
    return files;
}

// The function bodies of the text, as [open, close] offsets of their outer braces.
QList<std::pair<qsizetype, qsizetype>> FunctionBodies(const QString& text)
{
    QList<std::pair<qsizetype, qsizetype>> bodies;
    QList<std::pair<qsizetype, bool>> open;   // each brace, and whether it opens a function
    bool inFunction = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            qsizetype k = i - 1;
            while (k >= 0 && text[k].isSpace())
                --k;
            // "f(...) {", "f(...) const {", "f(...) override {", "Class::Class(...) : m(x) {"
            static const QRegularExpression head(
                QStringLiteral("\\)\\s*(?:const|override|noexcept|final|\\s)*(?:->\\s*[\\w:<>&*\\s]+)?$|\\)\\s*$"));
            const bool function = !inFunction && head.match(text.left(k + 1).right(200)).hasMatch();
            open.append({i, function});
            inFunction = inFunction || function;
        } else if (text[i] == '}' && !open.isEmpty()) {
            const auto [at, function] = open.takeLast();
            if (function) {
                bodies.append({at, i});
                inFunction = false;
            }
        }
    }
    return bodies;
}

// Each place that encodes or decodes file text past FileBytes and FileTextOf, as "line: what".
QStringList EncodingsIn(const QString& source, bool ownEncoding)
{
    const QString text = WithoutComments(source);
    QStringList found;
    auto add = [&](qsizetype at, const QString& what) { found << QStringLiteral("%1: %2").arg(LineOf(text, at)).arg(what); };
    static const QRegularExpression encoding(QStringLiteral(
        "\\b(?:toLatin1|toLocal8Bit|toUtf8|toStdString)\\s*\\(\\s*\\)|\\bfrom(?:Local8Bit|Utf8)\\s*\\(|"
        "\\bQ(?:TextStream|StringEncoder|StringDecoder|StringConverter)\\b"));
    if (!ownEncoding) {
        for (auto m = encoding.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            if (hit.captured(0).startsWith("toStdString"))
                continue;   // an exception's words, no file's
            add(hit.capturedStart(), "text encoded on its own: " + hit.captured(0));
        }
    }
    // Latin-1 is what a device's bytes are; bytes a function read from a file are not.
    static const QRegularExpression reads(QStringLiteral("\\bQFile\\b|\\bReadBoundedFile\\s*\\("));
    static const QRegularExpression latin1(QStringLiteral("\\bfromLatin1\\s*\\("));
    for (const auto& [from, to] : FunctionBodies(text)) {
        const QString body = text.mid(from, to - from + 1);
        if (!reads.match(body).hasMatch())
            continue;
        for (auto m = latin1.globalMatch(body); m.hasNext();) {
            const auto hit = m.next();
            add(from + hit.capturedStart(), "a file's bytes decoded on their own: " + hit.captured(0));
        }
    }
    return found;
}

// Each write a library makes for this code whose outcome is not looked at, as "line: what":
// a save file or database committed as a bare statement, and a settings object that is
// written (it syncs to its file on its own, unchecked) without its status read after a sync.
QStringList UncheckedLibraryWritesIn(const QString& source)
{
    const QString text = WithoutComments(source);
    QStringList found;
    auto add = [&](qsizetype at, const QString& what) { found << QStringLiteral("%1: %2").arg(LineOf(text, at)).arg(what); };

    // A commit whose result is dropped: the call is the whole statement. The same for the
    // start of a database's transaction (refused, each statement after it commits alone)
    // and for a commit given as the database's own statement text.
    static const QRegularExpression chain(QStringLiteral("^\\s*(?:[\\w:]+\\s*(?:\\([^;{}]*\\))?\\s*(?:\\.|->)\\s*)+$"));
    auto bare = [&](qsizetype call, qsizetype end, const QString& what) {
        qsizetype start = call;
        while (start > 0 && !QStringLiteral(";{}").contains(text[start - 1]))
            --start;
        static const QRegularExpression statementEnd(QStringLiteral("^\\s*;"));
        const QString receiver = text.mid(start, call - start);
        const bool alone = receiver.trimmed().isEmpty() || chain.match(receiver + ".").hasMatch();
        if (alone && statementEnd.match(text.mid(end, 20)).hasMatch())
            add(call, what + " whose outcome is not checked: " + (text.mid(start, call - start) + source.mid(call, end - call)).simplified());
    };
    static const QRegularExpression committed(QStringLiteral("(?:\\.|->)\\s*(?:commit|transaction)\\s*\\(\\s*\\)"));
    for (auto m = committed.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        bare(hit.capturedStart(), hit.capturedEnd(), hit.captured(0).contains("commit") ? "a commit" : "a transaction");
    }
    // The statement's text is read from the source itself (the copy above has blanked it).
    static const QRegularExpression executed(QStringLiteral("(?:\\.|->)\\s*exec\\s*\\("));
    static const QRegularExpression commitText(
        QStringLiteral("^\\s*(?:QStringLiteral|QLatin1String|QLatin1StringView|QString)?\\s*\\(?\\s*\"\\s*(?:COMMIT|END)"
                       "(?:\\s+TRANSACTION)?\\s*;?\\s*\"\\s*\\)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto m = executed.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        const QString args = source.mid(hit.capturedEnd(), Arguments(text, hit.capturedEnd() - 1).size());
        if (commitText.match(args).hasMatch())
            bare(hit.capturedStart(), hit.capturedEnd() + args.size() + 1, "a commit");
    }
    // The same through the database library's own call: its statement is the second argument.
    static const QRegularExpression libraryExec(QStringLiteral("\\bsqlite3_exec\\s*\\("));
    for (auto m = libraryExec.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        const QString args = source.mid(hit.capturedEnd(), Arguments(text, hit.capturedEnd() - 1).size());
        if (commitText.match(args.section(',', 1, 1)).hasMatch())
            bare(hit.capturedStart(), hit.capturedEnd() + args.size() + 1, "a commit");
    }

    static const QRegularExpression settings(QStringLiteral("\\bQSettings\\b\\s*[&*]?\\s*(\\w+)\\s*[({;=]"));
    for (auto m = settings.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        const QString name = hit.captured(1);
        const QRegularExpression written(QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*(?:setValue|remove|clear|sync)\\s*\\(").arg(name));
        const auto write = written.match(text, hit.capturedEnd());
        if (!write.hasMatch())
            continue;
        const QRegularExpression checked(
            QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*sync\\s*\\(\\s*\\)[\\s\\S]*\\b%1\\s*(?:\\.|->)\\s*status\\s*\\(").arg(name));
        if (!checked.match(text, hit.capturedEnd()).hasMatch())
            add(write.capturedStart(), "a settings file written without a check: " + write.captured(0) + "...)");
    }
    return found;
}

QString SourceRoot() { return QFileInfo(QFINDTESTDATA("../../src/platform/FileWrites.h")).absolutePath() + "/../.."; }

// The places a check finds in the program's sources, as "file:line: what"; the platform layer's
// own files are left out unless asked for. Counts the files read, so an empty scan is seen.
QStringList PlacesInSources(const std::function<QStringList(const QString& relative, const QString& text)>& check,
                            bool withPlatform, int* scanned)
{
    const QString root = QDir::cleanPath(SourceRoot());
    QStringList places;
    *scanned = 0;
    QDirIterator it(root + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (!withPlatform && relative.startsWith("src/platform/"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {path + ": cannot be read"};
        ++*scanned;
        for (const QString& place : check(relative, QString::fromUtf8(file.readAll())))
            places << relative + ":" + place;
    }
    return places;
}
} // namespace

class TestOneWriter : public QObject {
    Q_OBJECT
private slots:
    // The check itself sees each kind of write, and none of the reads or in-memory writes.
    void checkSeesEachKind_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("writes");
        QTest::newRow("append") << "QFile file(path);\nif (!file.open(QIODevice::WriteOnly | QIODevice::Append))" << 1;
        QTest::newRow("append alone") << "QFile f(p); f.open(QIODevice::Append);" << 1;
        QTest::newRow("chosen flags") << "QFile f(p);\nf.open(exists ? QIODevice::Append\n : QIODevice::WriteOnly);" << 1;
        QTest::newRow("save file") << "QSaveFile out(path);\nout.open(QIODevice::WriteOnly);" << 1;
        QTest::newRow("by reference") << "void W(QFile& file) { file.open(QIODevice::ReadWrite); }" << 1;
        QTest::newRow("pointer") << "QFile* f = new QFile(p); f->open(QFile::Truncate | QFile::WriteOnly);" << 1;
        QTest::newRow("stream") << "std::ofstream out(path);" << 1;
        QTest::newRow("c file") << "FILE* f = fopen(path, \"w\");" << 1;
        QTest::newRow("posix") << "int fd = ::open(path, O_WRONLY | O_CREAT, 0644);" << 2;
        QTest::newRow("picture") << "image.save(path, \"BMP\");" << 1;
        QTest::newRow("picture by pointer") << "pic->Image().save(gstrBaseFilePath + \"/a.png\", \"PNG\");" << 1;
        QTest::newRow("pdf") << "QPdfWriter writer(path);" << 1;
        QTest::newRow("printer file") << "printer.setOutputFileName(path);" << 1;
        QTest::newRow("copy") << "QFile::copy(from, to);" << 1;
        QTest::newRow("read") << "QFile file(path);\nfile.open(QIODevice::ReadOnly);" << 0;
        QTest::newRow("buffer") << "QBuffer buffer(&bytes);\nbuffer.open(QIODevice::WriteOnly);\nimage.save(&buffer, \"PNG\");"
                                << 0;
        QTest::newRow("painter") << "p.save();\np.restore();" << 0;
        QTest::newRow("port") << "m_port->open(QIODevice::ReadWrite);" << 0;
        QTest::newRow("pdf in memory") << "QPdfWriter writer(&buffer);" << 0;
        QTest::newRow("comment") << "// QFile f(p); f.open(QIODevice::WriteOnly); fopen(\n/* std::ofstream o; */" << 0;
        QTest::newRow("text") << "ShowText(\"fopen( std::ofstream\");" << 0;
    }
    void checkSeesEachKind()
    {
        QFETCH(QString, code);
        QFETCH(int, writes);
        const QStringList found = WritesIn(code);
        QVERIFY2(found.size() == writes, qPrintable(found.join('\n')));
    }

    // The encoding check sees text encoded or decoded on its own, and a device's Latin-1.
    void encodingCheckSeesEachKind_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("places");
        QTest::newRow("latin1") << "QByteArray Line(const QString& s) { return s.toLatin1() + \"\\r\\n\"; }" << 1;
        QTest::newRow("local") << "void W() { bytes += line.toLocal8Bit(); }" << 1;
        QTest::newRow("utf8") << "void W() { bytes += line.toUtf8(); }" << 1;
        QTest::newRow("from utf8") << "QString R(const QByteArray& b) { return QString::fromUtf8(b); }" << 1;
        QTest::newRow("stream") << "void W(QIODevice* d) { QTextStream out(d); }" << 1;
        QTest::newRow("read as latin1") << "QString R(const QString& p)\n{\n    QFile f(p);\n    f.open(QIODevice::ReadOnly);\n"
                                           "    return QString::fromLatin1(f.readAll());\n}"
                                        << 1;
        QTest::newRow("list read as latin1") << "void F() {\n if (x) { Fill(QString::fromLatin1(ReadBoundedFile(p))); }\n}" << 1;
        QTest::newRow("device reply") << "void P(const QByteArray& reply) { name = QString::fromLatin1(reply.left(20)); }" << 0;
        QTest::newRow("one encoding") << "void W() { AppendText(path, line, &reason); bytes += FileBytes(line); }" << 0;
        QTest::newRow("in a comment") << "// s.toLatin1()\nvoid W() { ShowText(\"toUtf8()\"); }" << 0;
        QTest::newRow("exception text") << "void W() { throw std::runtime_error(text.toStdString()); }" << 0;
    }
    void encodingCheckSeesEachKind()
    {
        QFETCH(QString, code);
        QFETCH(int, places);
        const QStringList found = EncodingsIn(code, false);
        QVERIFY2(found.size() == places, qPrintable(found.join('\n')));
    }

    // No code of the program encodes or decodes file text but the platform layer.
    void fileTextEncodedInOnePlace()
    {
        int scanned = 0;
        const QStringList places = PlacesInSources(
            [](const QString& relative, const QString& text) { return EncodingsIn(text, OwnEncodings().contains(relative)); },
            false, &scanned);
        QVERIFY2(scanned > 100, qPrintable(QString::number(scanned)));
        const QString root = QDir::cleanPath(SourceRoot());
        for (const QString& own : OwnEncodings())
            QVERIFY2(QFileInfo(root + "/" + own).isFile(), qPrintable(own + " is gone: take it off the list"));
        QVERIFY2(places.isEmpty(), qPrintable("File text encoded outside src/platform/FileWrites:\n" + places.join('\n')));
    }

    // The check sees a library write whose outcome is dropped, and none that is checked.
    void checkSeesUncheckedLibraryWrites_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("unchecked");
        QTest::newRow("settings written") << "QSettings s(path, QSettings::IniFormat);\ns.setValue(\"a/b\", 1);" << 1;
        QTest::newRow("settings synced") << "QSettings* s = new QSettings(p);\ns->setValue(k, v);\ns->sync();" << 1;
        QTest::newRow("settings checked")
            << "QSettings s(p, QSettings::IniFormat);\ns.setValue(k, v);\ns.sync();\nif (s.status() != QSettings::NoError)" << 0;
        QTest::newRow("settings read") << "QSettings s(p, QSettings::IniFormat);\nv = s.value(k);" << 0;
        QTest::newRow("save file") << "QSaveFile f(p);\nf.write(b);\nf.commit();" << 1;
        QTest::newRow("database") << "db.transaction();\nq.exec();\nDb().commit();" << 2;
        QTest::newRow("by pointer") << "m_file->commit();" << 1;
        QTest::newRow("checked") << "if (!Db().commit())\n return false;" << 0;
        QTest::newRow("kept") << "const bool done = m_file->commit();" << 0;
        QTest::newRow("returned") << "return f.commit();" << 0;
        QTest::newRow("and") << "ok = ok && f.commit();" << 0;
        QTest::newRow("own helper") << "auto commit = [&] { if (!f.Commit(&r)) throw failed(); };\ncommit();" << 0;
        QTest::newRow("comment") << "// f.commit();" << 0;
        QTest::newRow("commit statement") << "QSqlQuery(Db()).exec(\"COMMIT\");" << 1;
        QTest::newRow("end statement") << "q.exec(\"end\");" << 1;
        QTest::newRow("commit transaction") << "q->exec( QStringLiteral(\"Commit Transaction;\") );" << 1;
        QTest::newRow("commit statement checked") << "if (!QSqlQuery(db).exec(\"COMMIT\"))\n Fail();" << 0;
        QTest::newRow("commit statement kept") << "const bool ok = q.exec(\"COMMIT\");" << 0;
        QTest::newRow("other statement") << "q.exec(\"PRAGMA journal_mode=WAL\");\nq.exec(\"COMMITS\");" << 0;
        QTest::newRow("commit in a comment") << "// q.exec(\"COMMIT\");" << 0;
        QTest::newRow("library's commit") << "sqlite3_exec(handle, \"COMMIT\", nullptr, nullptr, nullptr);" << 1;
        QTest::newRow("library's commit checked")
            << "if (sqlite3_exec(handle, \"END\", nullptr, nullptr, nullptr) != SQLITE_OK)\n Fail(handle);" << 0;
        QTest::newRow("library's read") << "sqlite3_exec(handle, \"BEGIN\", nullptr, nullptr, nullptr);" << 0;
        QTest::newRow("transaction started") << "db.transaction();\nq.exec(s);" << 1;
        QTest::newRow("transaction checked") << "if (!db.transaction())\n return false;" << 0;
    }
    void checkSeesUncheckedLibraryWrites()
    {
        QFETCH(QString, code);
        QFETCH(int, unchecked);
        const QStringList found = UncheckedLibraryWritesIn(code);
        QVERIFY2(found.size() == unchecked, qPrintable(found.join('\n')));
    }

    // No write a library makes for the program goes unchecked, in the platform layer too.
    void noLibraryWriteUnchecked()
    {
        int scanned = 0;
        const QStringList places =
            PlacesInSources([](const QString&, const QString& text) { return UncheckedLibraryWritesIn(text); }, true, &scanned);
        QVERIFY2(scanned > 100, qPrintable(QString::number(scanned)));
        QVERIFY2(places.isEmpty(), qPrintable("Library writes whose outcome is not checked:\n" + places.join('\n')));
    }

    // No code of the program writes a file but the platform layer.
    void noWriterOutsideThePlatformLayer()
    {
        const QString root = QDir::cleanPath(SourceRoot());
        QVERIFY2(QFileInfo(root + "/src/platform/FileWrites.cpp").isFile(), qPrintable(root));
        int scanned = 0;
        const QStringList places =
            PlacesInSources([](const QString&, const QString& text) { return WritesIn(text); }, false, &scanned);
        QVERIFY2(scanned > 100, qPrintable(QString::number(scanned)));
        QVERIFY2(places.isEmpty(), qPrintable("Files written outside src/platform/FileWrites:\n" + places.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestOneWriter)
#include "tst_onewriter.moc"
