/*
 * Simulates the monochromator on the SimBenchPort base: command() changes its state and schedules
 * the echo through echo() and reply(), with the wait from InTurn(), which keeps one busy-until
 * time so commands finish one after another.
 */
#include "sim/SimMonochromator.h"

#include "platform/TimeSeam.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kCommandMs = 40;
}

int SimMonochromator::MoveMs(double distanceNm)
{
    // 200 ms plus 15 ms per nm: 100 nm takes 1700 ms; from about 1253 nm on it is capped at 19000.
    return int(std::min(200.0 + 15.0 * std::fabs(distanceNm), 19000.0));
}

double SimMonochromator::lightNm() const { return m_wave + (m_grating == 1 ? 0.2 : -1.2); }

double SimMonochromator::light() const { return m_open ? BenchSpectrum(lightNm()) : 0.0; }

void SimMonochromator::reset()
{
    SimBenchPort::reset();
    m_open = false;
    m_grating = 1;
    m_filter = 1;
    m_wave = 500;
    m_wrongEcho.reset();
    m_waveLength.reset();
    m_busyUntilMs = 0;
}

int SimMonochromator::InTurn(int ms)
{
    const qint64 now = TimeSeam::NowMs();
    // Busy until 1000 ms from now, a 40 ms command answers in 1040 ms; when idle, in 40.
    m_busyUntilMs = std::max(now, m_busyUntilMs) + ms;
    return int(m_busyUntilMs - now);
}

void SimMonochromator::echo(const QByteArray& line, int afterMs)
{
    QByteArray text = line + '\n';
    if (m_wrongEcho && line.startsWith(m_wrongPrefix)) {
        text = *m_wrongEcho + '\n';
        m_wrongEcho.reset();
    }
    reply(text, afterMs);
}

void SimMonochromator::command(const QByteArray& line)
{
    if (line == "WAVE?") {
        const int length = m_waveLength.value_or(15);
        // 500 nm gives "500.000 nm", 10 characters, padded to 13, and CR LF makes 15; a shorter
        // length keeps the rightmost characters.
        QByteArray text = (QByteArray::number(m_wave, 'f', 3) + " nm").rightJustified(std::max(0, length - 2), ' ');
        reply(text.right(std::max(0, length - 2)) + "\r\n", InTurn(kCommandMs));
        return;
    }
    if (line == "SHUTTER O" || line == "SHUTTER C")
        m_open = line.endsWith('O');
    else if (line == "GRAT 1" || line == "GRAT 2")
        m_grating = line.back() - '0';
    else if (line == "FILTER 1" || line == "FILTER 2")
        m_filter = line.back() - '0';
    else if (line.startsWith("GOWAVE ")) {
        bool ok = false;
        const double to = line.mid(7).toDouble(&ok);
        if (!ok)
            return;  // not understood: nothing comes back
        const int ms = MoveMs(to - m_wave);
        m_wave = to;
        echo(line, InTurn(ms));
        return;
    } else
        return;
    echo(line, InTurn(kCommandMs));
}

QByteArray SimMonochromator::refusal(const QByteArray& line) const
{
    // A line with no space comes back whole.
    return line.left(line.indexOf(' ')) + '\n';
}
