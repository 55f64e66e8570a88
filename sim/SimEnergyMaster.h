#pragma once
// An Energy Master 524/525/527 generator: ACK to ENQ, then STX-ETX frames for the timing
// and for full-field colours; EOT signs off.
#include "sim/SimPatGen.h"

#include <array>

class SimEnergyMaster : public SimPatGen {
    Q_OBJECT
public:
    explicit SimEnergyMaster(QObject* parent = nullptr);
    void reset();
    void setEnqReply(char byte) { m_enqReply = byte; }
    int timing() const { return m_timing; }  // -1 before the timing frame
    std::array<int, 3> shown() const { return m_shown; }
    bool signedOff() const { return m_signedOff; }

private:
    char m_enqReply = 6;
    int m_timing = -1;
    std::array<int, 3> m_shown{-1, -1, -1};
    bool m_signedOff = false;
};
