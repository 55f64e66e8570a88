/*
 * Models a head under test whose X, Y, Z are its factory matrix applied to three
 * wavelength-dependent channel curves, scaled by the bench light and offset by kDark. The
 * constructor installs command() as the SimHead's command handler and the destructor removes it,
 * so the SimHead must outlive this object. "P1" and "Q0" are answered here. "N5" only loads the
 * head's XYZ from the monochromator's current wavelength and light, and returns false so the head
 * sends its usual reply.
 */
#include "sim/SimHeadUnderTest.h"

#include "sim/SimHead.h"
#include "sim/SimMonochromator.h"

#include <cmath>

SimHeadUnderTest::SimHeadUnderTest(SimHead& head, const SimMonochromator& beam) : m_head(head), m_beam(beam)
{
    // Zero curves let response() run before setChannels, so every reading is then just kDark.
    for (Curve& c : m_channels)
        c = [](double) { return 0.0; };
    m_head.setCommandHandler([this](const QByteArray& cmd) { return command(cmd); });
}

SimHeadUnderTest::~SimHeadUnderTest() { m_head.setCommandHandler({}); }

void SimHeadUnderTest::setChannels(Curve c1, Curve c2, Curve c3)
{
    m_channels = {std::move(c1), std::move(c2), std::move(c3)};
}

std::array<double, 3> SimHeadUnderTest::response(double nm) const
{
    const std::array<double, 3> c = {m_channels[0](nm), m_channels[1](nm), m_channels[2](nm)};
    std::array<double, 3> out{};
    // Row-major: row r of the matrix dotted with the channel vector; with the default identity
    // matrix, out equals the channel values.
    for (int r = 0; r < 3; ++r)
        out[r] = m_matrix[3 * r] * c[0] + m_matrix[3 * r + 1] * c[1] + m_matrix[3 * r + 2] * c[2];
    return out;
}

std::array<double, 3> SimHeadUnderTest::reading(double nm, double light) const
{
    const std::array<double, 3> r = response(nm);
    std::array<double, 3> out{};
    // Channels are per microunit, hence the 1e6: a response of 0.5 in light 2e-6 gives 1.0, plus
    // the dark offset 0.004 for X.
    for (int i = 0; i < 3; ++i)
        out[i] = r[i] * light * 1e6 + kDark[i];
    return out;
}

QByteArray SimHeadUnderTest::Float4(double v)
{
    if (v == 0)
        return QByteArray(4, '\0');
    int e = 0;
    // For example v = 3 gives m = 0.75 and e = 2, so frac = 49152 and the bytes are 0, 2, 0xC0,
    // 0x00.
    const double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
    long frac = std::lround(m * 65536);
    // Rounding an m just below 1 can reach 65536, which needs 17 bits; 0.5 with the exponent
    // raised by one is the same value.
    if (frac >= 65536) {
        frac = 32768;
        ++e;
    }
    QByteArray b;
    b += char(v < 0 ? 1 : 0);
    // A negative exponent is kept as its two's-complement low byte.
    b += char(e & 0xFF);
    b += char(frac >> 8);
    b += char(frac & 0xFF);
    return b;
}

bool SimHeadUnderTest::command(const QByteArray& cmd)
{
    if (cmd == "P1") {
        // Up to 16 characters of identification, padded with spaces to 128 bytes.
        m_head.sendReply("P1" + m_head.identification().left(16).leftJustified(128, ' ') + "<0>");
        return true;
    }
    if (cmd == "Q0") {
        QByteArray record;
        for (double v : m_matrix)
            record += Float4(v);
        // Nine 4-byte numbers fill 36 bytes; the rest of the 128 is NUL.
        m_head.sendReply("Q0" + record.leftJustified(128, '\0') + "<0>");
        return true;
    }
    if (cmd == "N5") {
        const std::array<double, 3> xyz = reading(m_beam.lightNm(), m_beam.light());
        m_head.setXYZ(xyz[0], xyz[1], xyz[2]);
    }
    return false;  // the head's own commands, "N5" answered from the reading just set
}
