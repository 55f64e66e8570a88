/*
 * Answers "DATA?" with the diode current in E notation, worked out from the monochromator it is
 * set on, unless a fixed reply is set; reset() clears that fixed reply.
 */
#include "sim/SimOpticalPowerMeter.h"

#include "factory/frmMonochromatorScan.h"
#include "sim/SimMonochromator.h"

#include <cmath>

namespace {
constexpr int kReadMs = 60;
}

double SimOpticalPowerMeter::current() const
{
    if (!m_beam)
        return kDarkAmps;
    const double nm = m_beam->lightNm();
    // Rounds the wavelength half up to a whole nm for the calibration, e.g. 532.5 nm reads the 533
    // value; the light's term is subtracted from the dark current.
    return -(m_beam->light() * RefDiodeCalAt(int(std::floor(nm + 0.5)))) + kDarkAmps;
}

QByteArray SimOpticalPowerMeter::Format(double amps)
{
    QByteArray s = QByteArray::number(amps, 'E', 6);  // "-1.234567E-06"
    return s;
}

void SimOpticalPowerMeter::reset()
{
    SimBenchPort::reset();
    m_fixed.reset();
}

void SimOpticalPowerMeter::command(const QByteArray& line)
{
    if (line != "DATA?")
        return;
    reply(m_fixed.value_or(Format(current())) + "\r\n", kReadMs);
}

QByteArray SimOpticalPowerMeter::refusal(const QByteArray&) const { return QByteArray(kRefusal) + "\r\n"; }
