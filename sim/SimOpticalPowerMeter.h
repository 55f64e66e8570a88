#pragma once
// The optical power meter on its own pseudo-terminal, reading the reference diode in the
// monochromator's beam. "DATA?" is answered in one write with the diode current in
// amperes, e.g. "-1.234567E-06" CR LF: minus the light times the diode's calibration
// value at that wavelength, plus a small dark current. A reading it refuses (a current past
// its range) is answered with its overflow value, "+9.900000E+37", as such meters do.
#include "sim/SimLightBench.h"

#include <optional>

class SimMonochromator;

class SimOpticalPowerMeter : public SimBenchPort {
    Q_OBJECT
public:
    static constexpr double kDarkAmps = 2e-9;
    using SimBenchPort::SimBenchPort;

    // The monochromator whose light falls on the diode.
    void setBeam(const SimMonochromator* beam) { m_beam = beam; }
    double current() const;
    // "-1.234567E-06": mantissa with six decimals, signed exponent of two digits.
    static QByteArray Format(double amps);

    // Replies of exactly this text (CR LF added) until cleared: wrong lengths, not a number.
    void setFixedReply(std::optional<QByteArray> text) { m_fixed = text; }
    void reset() override;

    static constexpr const char* kRefusal = "+9.900000E+37";

protected:
    void command(const QByteArray& line) override;
    QByteArray refusal(const QByteArray& line) const override;

private:
    const SimMonochromator* m_beam = nullptr;
    std::optional<QByteArray> m_fixed;
};
