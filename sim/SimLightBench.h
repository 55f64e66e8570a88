#pragma once
// The light bench of the monochromator scan: a lamp's spectrum through the simulated
// monochromator, read by a reference diode on the simulated optical power meter. Both
// instruments take lines ending in LF, log what they take and answer only when asked;
// either can be made silent, late, cut, split, to vanish, or to refuse or garble its answers.
#include "sim/SimClockedPty.h"

#include <QList>

// The lamp's power at a wavelength (arbitrary units, watts-like), none outside 300..1100 nm.
double BenchSpectrum(double nm);

class SimBenchPort : public SimClockedPty {
    Q_OBJECT
public:
    struct LogEntry {
        qint64 atMs;        // clock time the line arrived
        QByteArray line;    // without LF
    };
    using SimClockedPty::SimClockedPty;

    void setSilent(bool on) { m_silent = on; }
    // Every reply goes out this much later.
    void setReplyDelayMs(int ms) { m_delayMs = ms; }
    // The next reply goes out in two pieces, the second the gap later.
    void splitNextReply(int firstPieceLength, int gapMs)
    {
        m_splitFirst = firstPieceLength;
        m_splitGapMs = gapMs;
    }
    // The next reply loses everything after this many characters.
    void cutNextReply(int keep) { m_cutAt = keep; }
    // At the occurrence-th line from now that starts with the prefix (any line: an empty
    // prefix) the instrument falls silent for good, that line unanswered, or vanishes; or it
    // answers that line and every one after it with its refusal, or with garbage. Cleared by
    // reset().
    enum class FailAt { Silent, Vanish, Refuse, Garbage };
    void failAtCommand(const QByteArray& prefix, int occurrence, FailAt how);

    const QList<LogEntry>& log() const { return m_log; }
    QList<QByteArray> commands() const;
    void clearLog() { m_log.clear(); }
    // No faults, empty log and input.
    virtual void reset();
    // What a garbling instrument answers every line with.
    static const QByteArray kGarbage;

protected:
    void received(const QByteArray& bytes) override;
    virtual void command(const QByteArray& line) = 0;
    // What the instrument answers a line it refuses (its line end included).
    virtual QByteArray refusal(const QByteArray& line) const = 0;
    // The fault set by failAtCommand, once its line has come.
    void failIfDue(const QByteArray& line);
    // The refusal or garbage set by failAtCommand in place of the line's answer; false when
    // the line is answered as usual.
    bool answerFault(const QByteArray& line);
    // Sends the reply after the instrument's own time plus the set delay, with the faults.
    void reply(QByteArray text, int afterMs);

private:
    static constexpr int kFaultAnswerMs = 40;
    QByteArray m_line;
    QList<LogEntry> m_log;
    bool m_silent = false;
    int m_delayMs = 0;
    int m_splitFirst = -1, m_splitGapMs = 0;
    int m_cutAt = -1;
    QByteArray m_failPrefix;
    int m_failLeft = 0;   // lines with the prefix still answered, plus one
    FailAt m_failHow = FailAt::Silent;
    bool m_answeringFaults = false;   // refusing or garbling, as m_failHow says
};
