#pragma once
// The test head's records and readings that Log Routine A asks for ("P1", "Q0", "B8", "S0",
// "M6"), as its flash and its counts hold them.
#include <QByteArray>
#include <QFile>
#include <QStringList>

inline QByteArray Word(int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xFF); }

// The test head's records, as its flash holds them.
inline QByteArray P1Reply()
{
    QByteArray record = QByteArray("Q-10   A00012345").leftJustified(30, ' ');
    record += char(10);
    record += char(20);
    record += char(30);
    return "P1" + record.leftJustified(128, ' ') + "<0>";
}
inline QByteArray Q0Reply()
{
    QByteArray record;
    for (int i = 1; i <= 9; ++i)
        record += (i == 1 || i == 5 || i == 9) ? QByteArray("\x00\x01\x80\x00", 4) : QByteArray(4, '\0');
    return "Q0" + record.leftJustified(128, '\0') + "<0>";
}
inline QByteArray B8Reply()
{
    QByteArray counts;
    for (int i = 1; i <= 19; ++i)
        counts += Word(10 * i);
    return "B8" + counts + "<0>";
}
inline QByteArray S0Reply()
{
    QByteArray words;
    for (int i = 1; i <= 18; ++i)
        words += Word(1024 * i);  // i / 4 each
    return "S0" + words.leftJustified(128, '\0') + "<0>";
}
inline QByteArray M6Reply(int status = 0, char error = '0')
{
    QByteArray r = Word(1000) + Word(2000) + Word(3000) + Word(100) + Word(200) + Word(300) + Word(5000);
    r += char(120);
    r += char(130);
    r += char(status);
    r += '<';
    r += error;
    r += '>';
    return r;
}

// Answers Log Routine A's record requests and its "M6" with the records above; false for
// what the head answers on its own (its "N5" reading among them).
template <typename Sim>
bool AnswerLogRoutineARecord(Sim& sim, const QByteArray& cmd)
{
    if (cmd == "P1")
        sim.sendReply(P1Reply());
    else if (cmd == "Q0")
        sim.sendReply(Q0Reply());
    else if (cmd == "B8")
        sim.sendReply(B8Reply());
    else if (cmd == "S0")
        sim.sendReply(S0Reply());
    else if (cmd == "M6")
        sim.sendReply(M6Reply());
    else
        return false;
    return true;
}

// The fields of the one line a new log holds after its header block; none when the file is
// missing or holds another number of lines.
inline QStringList OnlyLogRoutineALine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    return lines.size() == 8 ? lines.last().split(',') : QStringList{};
}

// The line's ten head readings, where the test head's n-th "N5" reads Y = 1000 + n: empty when
// they answer requests first to first + 9, else what differs.
inline QString HeadReadingsOtherThan(const QStringList& f, int first)
{
    if (f.value(71) != "Q10 nits")
        return "no head readings in: " + f.join(',');
    QStringList off;
    for (int i = 0; i < 10; ++i) {
        const QString wanted = QString::number(1000 + first + i) + ".0000";
        if (f.value(72 + i) != wanted)
            off << f.value(72 + i) + " for " + wanted;
    }
    return off.join("; ");
}
