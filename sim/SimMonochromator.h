#pragma once
// The monochromator on its own pseudo-terminal: shutter, grating, order filter and
// wavelength. Each command is echoed with its LF once done ("GOWAVE" after a time that
// grows with the distance, under 20 s); "WAVE?" is answered with 15 characters ending
// CR LF. Its light is the bench spectrum at the set wavelength plus 0.2 nm (grating 1)
// or less 1.2 nm (grating 2); none while the shutter is shut. A command it refuses is
// echoed as its word alone, without the setting, and not carried out. Commands are taken in
// turn: one that comes during a move is answered after the move.
#include "sim/SimLightBench.h"

#include <optional>

class SimMonochromator : public SimBenchPort {
    Q_OBJECT
public:
    using SimBenchPort::SimBenchPort;

    bool shutterOpen() const { return m_open; }
    int grating() const { return m_grating; }
    int filter() const { return m_filter; }
    double wave() const { return m_wave; }
    // The wavelength that leaves the exit slit, and its power (0 when shut).
    double lightNm() const;
    double light() const;
    // How long a move of that many nm takes.
    static int MoveMs(double distanceNm);

    // The next echo of a command starting with the prefix becomes this text (LF added).
    void setWrongEcho(const QByteArray& prefix, const QByteArray& echo)
    {
        m_wrongPrefix = prefix;
        m_wrongEcho = echo;
    }
    // "WAVE?" answers of this length (ending CR LF) until cleared.
    void setWaveReplyLength(std::optional<int> length) { m_waveLength = length; }
    void reset() override;

protected:
    void command(const QByteArray& line) override;
    QByteArray refusal(const QByteArray& line) const override;

private:
    void echo(const QByteArray& line, int afterMs);
    // Milliseconds from now until a command taking that long is done, after those before it.
    int InTurn(int ms);
    qint64 m_busyUntilMs = 0;
    bool m_open = false;
    int m_grating = 1;
    int m_filter = 1;
    double m_wave = 500;
    QByteArray m_wrongPrefix;
    std::optional<QByteArray> m_wrongEcho;
    std::optional<int> m_waveLength;
};
