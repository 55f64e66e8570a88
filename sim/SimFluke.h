#pragma once
// A Fluke 54200 generator: LF-ended commands, 22 bytes to "*IDN?", pure-colour patterns
// by "PAT PUR_" and the video amplitude by "VIDA".
#include "sim/SimPatGen.h"

#include <array>

class SimFluke : public SimPatGen {
    Q_OBJECT
public:
    explicit SimFluke(QObject* parent = nullptr);
    void reset();
    QByteArray pattern() const { return m_pattern; }  // "W", "G", "R", "BLU"
    int amplitude() const { return m_amplitude; }      // percent, -1 before any
    std::array<int, 3> shown() const;

private:
    QByteArray m_pattern;
    int m_amplitude = -1;
};
