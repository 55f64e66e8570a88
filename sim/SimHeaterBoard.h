#pragma once
// The calibration heater's controller board on its own pseudo-terminal. "A0" CR is
// answered with "A0", th1 and th2 as character codes and "<0>"; "A1", "A2", "A5", "A6"
// and "A:" with their echo and "<0>", the first four switching the relays (A1 power off,
// A5 on, A2 hot, A6 cold). The head's temperature follows a first-order model on the
// clock in use: toward ambient + D (on, hot), ambient - D (on, cold) or ambient (off).
#include "sim/SimClockedPty.h"

#include <QList>
#include <optional>

class SimHeaterBoard : public SimClockedPty {
    Q_OBJECT
public:
    struct LogEntry {
        qint64 atMs;          // clock time the command arrived
        QByteArray command;   // without CR
        bool powerOn;         // relays after it
        bool hot;
    };

    explicit SimHeaterBoard(QObject* parent = nullptr);

    // th2 of a temperature: 124 - (deg F - 77) / 0.62, rounded, within 0..255.
    static int Th2OfDegF(double degF);

    // The model: ambient (deg F), the swing D (deg F) and the time constant (s). Setting
    // the ambient also puts the temperature there.
    void setAmbientDegF(double degF);
    void setSwingDegF(double d) { m_swing = d; }
    void setTimeConstantSec(double t) { m_tau = t; }
    double temperatureDegF();
    bool powerOn() const { return m_powerOn; }
    bool hot() const { return m_hot; }

    // Readings of the next "A0" replies, one each, before the model takes over again.
    void setTh2Script(const QList<int>& th2) { m_script = th2; }
    // th2 stuck at a value (a sensor open or shorted), or free again.
    void setStuckTh2(std::optional<int> th2) { m_stuck = th2; }

    // Faults.
    void setSilent(bool on) { m_silent = on; }
    void setReplyDelayMs(int ms) { m_delayMs = ms; }
    // The next reply goes out in two pieces, the second the gap later.
    void splitNextReply(int firstPieceLength, int gapMs);
    // The next reply's echo becomes this text.
    void setNextEcho(const QByteArray& echo) { m_nextEcho = echo; }
    // Until cleared, each reply's echo becomes this text.
    void setWrongEcho(const QByteArray& echo) { m_wrongEcho = echo; }
    // Until cleared, every command is refused: answered with its echo (and readings) and this
    // error code in place of "<0>", and not carried out.
    void setErrorCode(std::optional<char> code) { m_errorCode = code; }

    const QList<LogEntry>& log() const { return m_log; }
    QList<QByteArray> commands() const;
    void clearLog() { m_log.clear(); }
    // Back to the default board: 77 F ambient, D 40 F, 300 s, relays off and hot, no faults.
    void reset();

protected:
    void received(const QByteArray& bytes) override;

private:
    void command(const QByteArray& cmd);
    void advanceModel();
    void reply(QByteArray text);

    QByteArray m_line;
    QList<LogEntry> m_log;
    double m_ambient = 77, m_swing = 40, m_tau = 300, m_temp = 77;
    qint64 m_modelAtMs = 0;
    bool m_powerOn = false, m_hot = true;
    QList<int> m_script;
    std::optional<int> m_stuck;
    bool m_silent = false;
    int m_delayMs = 0;
    int m_splitFirst = -1, m_splitGapMs = 0;
    std::optional<QByteArray> m_nextEcho, m_wrongEcho;
    std::optional<char> m_errorCode;
};
