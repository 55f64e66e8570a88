/*
 * Simulates the spectroradiometer: a rule cuts received bytes at CR and logs each line, and once
 * RTS has woken it, hands the line to m_turn so commands run one at a time. take() picks a
 * scripted or built reply and, for a reading or scan, writes it only after the measuring time.
 */
#include "sim/SimPR650.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

SimPR650::SimPR650(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const std::optional<QByteArray> line = TakeUntil(pending, "\r");
        if (!line)
            return std::nullopt;
        // Logged even while asleep; only an awake instrument answers.
        m_commands.append(*line);
        if (m_awake)
            m_turn.take([this, l = *line] { take(l); });
        // Empty means the line was taken with nothing written now; take() answers later.
        return QByteArray();
    });
}

void SimPR650::take(const QByteArray& line)
{
    const bool reading = line == "M" || line == "M5";
    // A reading is of what is on view as it begins.
    if (reading && m_view) {
        const std::array<double, 3> v = m_view();
        m_xyY = v;
    }
    QByteArray reply;
    // A scripted reply is used once and removed, so the same command later goes to command()
    // again.
    if (m_next.contains(line))
        reply = m_next.take(line);
    else if (const std::optional<QByteArray> r = command(line))
        reply = *r;
    // Anything but a reading or scan, or a zero measuring time, answers at once and frees the turn
    // for the next command.
    if (!reading || m_measureMs <= 0) {
        if (!reply.isEmpty())
            answer(reply);
        m_turn.done();
        return;
    }
    const int epoch = m_epoch;
    QTimer::singleShot(m_measureMs, this, [this, epoch, reply] {
        // A reset since the reading began drops the reply and leaves the cleared turn alone.
        if (epoch != m_epoch)
            return;
        if (!reply.isEmpty())
            answer(reply);
        m_turn.done();
    });
}

void SimPR650::reset()
{
    resetFaults();
    ++m_epoch;
    m_turn.clear();
    m_view = {};
    m_measureMs = kQuickestReadingMs;
    m_awake = false;
    m_rts.clear();
    m_xyY = {0.3127, 0.3290, 100};
    m_serial = "60012345";
    m_setupMode = 0;
    m_next.clear();
    m_commands.clear();
    m_spectrum = {};
    m_spectra.clear();
    m_scanRecords = 101;
}

void SimPR650::rtsChanged(bool on)
{
    m_rts.append(on);
    // Keeps the last three changes, so off, on, off, on ends as on, off, on and wakes it.
    while (m_rts.size() > 3)
        m_rts.removeFirst();
    if (m_rts == QList<bool>{true, false, true})
        m_awake = true;
}

QByteArray SimPR650::ReadingReply(double x, double y, double Y)
{
    // Luminance in 9 characters, x and y as ".dddd".
    const int whole = Y >= 1 ? int(std::floor(std::log10(Y))) + 1 : 1;
    QByteArray lum = QByteArray::number(Y, 'f', std::max(0, 9 - whole - 1)).left(9).rightJustified(9, ' ');
    auto chroma = [](double v) { return QByteArray::number(v, 'f', 4).mid(v < 1 ? 1 : 0).left(5).rightJustified(5, '0'); };
    return "00,0," + lum + ',' + chroma(x) + ',' + chroma(y) + "\r\n";
}

std::optional<QByteArray> SimPR650::command(const QByteArray& line)
{
    if (line == "S01,,,,,,,1" || line == "S02,,,,,,,1") {
        m_setupMode = line.at(2) == '1' ? 1 : 2;
        return QByteArray("00\r\n");
    }
    if (line == "M")
        return ReadingReply(m_xyY[0], m_xyY[1], m_xyY[2]);
    if (line == "M5") {
        const Spectrum s = m_spectra.isEmpty() ? m_spectrum : m_spectra.takeFirst();
        return ScanReply(s, m_scanRecords);
    }
    if (line == "D110")
        return m_serial + "\r\n";
    if (line == "D120")
        return QByteArray("00,1,2,3,4,5,6,7,8\r\n");
    noteUnexpected(line);
    return std::nullopt;
}

QByteArray SimPR650::ScanReply(const Spectrum& s, int records)
{
    auto value = [](double v) {
        // Nine characters: "1.234E-03", fewer decimals for a three-digit exponent.
        QByteArray text = QByteArray::number(v, 'E', 3);
        // A three-digit exponent such as "1.234E-100" is ten characters, so it loses one decimal
        // to fit nine.
        if (text.size() > 9)
            text = QByteArray::number(v, 'E', 3 - int(text.size() - 9));
        return text.rightJustified(9, ' ').left(9);
    };
    QByteArray reply = "00,0," + value(s[0]) + "0\r\n";
    for (int i = 0; i < records; ++i)
        reply += QByteArray::number(380 + 4 * i).rightJustified(5, ' ') + ',' + value(s[size_t(std::min(i, 100))]) + "\r\n";
    return reply;
}
