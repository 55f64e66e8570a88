// The simulated head's flicker channel: the "T2" frame stream and its correction table.
#include "sim/SimHead.h"

#include <QTimer>
#include <cmath>
#include <numbers>

void SimHead::setFlickerWaveform(double meanCount, const QList<SimFlickerComponent>& components)
{
    m_flickerMean = meanCount;
    m_flickerComponents = components;
}

bool SimHead::isStreamingFlicker() const { return m_flickerTimer->isActive(); }

void SimHead::stopFlickerStream() { m_flickerTimer->stop(); }

QByteArray SimHead::flickerCalGroup(int range) const
{
    // Ranges up to 2 use group 0, ranges 3 and 4 use group 1, and higher ranges use group 2; each
    // group is 128 bytes of the block.
    const int group = range <= 2 ? 0 : range <= 4 ? 1 : 2;
    return m_flickerBlock.mid(128 * group, 128);
}

double SimHead::flickerCorrectionFactor(int range, double frequency) const
{
    const QByteArray group = flickerCalGroup(range);
    // The table stores the factor of every even frequency (0, 2, ... 126 Hz); between
    // them the factor runs linearly.
    auto stored = [&group](int m) {
        // The table holds 64 big-endian words. Clamping keeps stored(m + 1) at 126 Hz inside the
        // table.
        m = qBound(0, m, 63);
        const int w = 256 * quint8(group.at(2 * m)) + quint8(group.at(2 * m + 1));
        // A word of 16384 gives a factor of 2.0. A zero word is treated as 1e-7, which avoids
        // dividing by zero.
        return 32768.0 / (w == 0 ? 1e-7 : w);
    };
    // For 5 Hz, half = 2.5, m = 2 and t = 0.5, so the factor is the mean of the 4 Hz and 6 Hz
    // entries.
    const double half = qBound(0.0, frequency, 126.0) / 2;
    const int m = int(std::floor(half));
    const double t = half - m;
    return t == 0 ? stored(m) : (1 - t) * stored(m) + t * stored(m + 1);
}

quint16 SimHead::flickerSample(qint64 n) const
{
    const int range = [this] {
        // Bit 6 selects the upper of a pair, and the low five bits divided by 3 (capped at 2)
        // select the pair. For example, status 0x47 gives upper 1 and 7 / 3 = 2, so range 6.
        int b = m_status & 0x7F;
        const int upper = b >= 64 ? 1 : 0;
        b %= 32;
        return 2 * qMin(b / 3, 2) + 1 + upper;
    }();
    const double t = double(n) / FlickerSampleRate;
    double count = m_flickerMean;
    for (const SimFlickerComponent& c : m_flickerComponents) {
        // The AC part is divided by the table's factor, so multiplying a sample's swing by that
        // factor gives back modulation × mean / 2.
        const double amplitude = c.modulation * m_flickerMean / 2;
        count += amplitude / flickerCorrectionFactor(range, c.frequency)
            * std::sin(2 * std::numbers::pi * c.frequency * t);
    }
    // Counts are clamped to the 16-bit range before they are sent.
    return quint16(qBound(0L, std::lround(count), 65535L));
}

QByteArray SimHead::makeFlickerFrame(const std::array<quint16, 32>& samples, const QByteArray& reading)
{
    QByteArray frame;
    for (int j = 0; j < FlickerSamplesPerFrame; ++j) {
        // Each slot is one byte of the reading (NUL once it runs out) followed by a big-endian
        // sample.
        frame.append(j < reading.size() ? reading.at(j) : '\0');
        frame.append(char(samples[j] >> 8));
        frame.append(char(samples[j] & 0xFF));
    }
    return frame;
}

void SimHead::sendFlickerFrame()
{
    if (m_silent)
        return;   // a silent head sends nothing, frames included
    std::array<quint16, 32> samples{};
    for (int j = 0; j < FlickerSamplesPerFrame; ++j)
        samples[j] = flickerSample(m_flickerNext + j);
    // Advancing the sample index keeps the waveform continuous from one frame to the next.
    m_flickerNext += FlickerSamplesPerFrame;
    ++m_flickerFrames;
    answer(makeFlickerFrame(samples, measurementReply("T2")));
}
