#pragma once
// A head under test on the monochromator's light bench. Given its three channel responses
// and its factory matrix, the simulated head answers "P1" (model and serial), "Q0" (the
// factory matrix as 4-byte numbers) and "N5" with X, Y, Z = matrix x channels at the
// wavelength leaving the monochromator x that light, plus a small dark offset.
// Channel responses are in reading units per microunit of the bench light, so a scan
// divided by the reference diode's response gives matrix x channels back.
#include <QByteArray>
#include <array>
#include <functional>

class SimHead;
class SimMonochromator;

class SimHeadUnderTest {
public:
    using Curve = std::function<double(double nm)>;
    static constexpr std::array<double, 3> kDark{0.004, 0.006, 0.005};

    SimHeadUnderTest(SimHead& head, const SimMonochromator& beam);
    ~SimHeadUnderTest();

    void setChannels(Curve c1, Curve c2, Curve c3);
    void setFactoryMatrix(const std::array<double, 9>& m) { m_matrix = m; }
    const std::array<double, 9>& factoryMatrix() const { return m_matrix; }
    // X, Y, Z the head reads in this light.
    std::array<double, 3> reading(double nm, double light) const;
    // matrix x channels at a wavelength: what a scan should find.
    std::array<double, 3> response(double nm) const;

    // The head's 4-byte number: sign byte, exponent, 16-bit fraction.
    static QByteArray Float4(double v);

private:
    bool command(const QByteArray& cmd);
    SimHead& m_head;
    const SimMonochromator& m_beam;
    std::array<Curve, 3> m_channels;
    std::array<double, 9> m_matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
};
