#pragma once
// A Quantum Data 801/802 or 881/882 generator: CR-ended commands, 3 bytes to the hook-up,
// full-field colours and greys by "FRGB".
#include "sim/SimPatGen.h"

#include <array>

class SimQuantumData : public SimPatGen {
    Q_OBJECT
public:
    explicit SimQuantumData(QObject* parent = nullptr);
    void reset();
    // What the display shows: red, green, blue; -1 before any colour.
    std::array<int, 3> shown() const { return m_shown; }
    int hookups() const { return m_hookups; }   // colourShown tells the hook-up's white too

private:
    std::array<int, 3> m_shown{-1, -1, -1};
    int m_hookups = 0;
};
