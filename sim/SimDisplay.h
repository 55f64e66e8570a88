#pragma once
// The display under test as the simulated devices share it: a generator puts a colour on
// it, and the head measures the light the display gives for that colour. Fixed primaries
// (those of BT.709), a D65 white, a gamma law and a black level, so a test knows what
// every reading after a colour must be.
#include <array>

class SimHead;
class SimQuantumData;

class SimDisplay {
public:
    struct Chromaticity {
        double x = 0, y = 0;
    };

    double whiteY = 100;   // cd/m2 of the three primaries at full drive, over the black
    double gamma = 2.2;
    double blackY = 0.2;   // cd/m2 at zero drive, of the white's chromaticity
    Chromaticity red{0.64, 0.33}, green{0.30, 0.60}, blue{0.15, 0.06};
    std::array<double, 3> whiteXYZ{95.047, 100, 108.883};   // chromaticity of the white; scaled to whiteY

    // X, Y, Z the display gives for drive levels 0..255 (outside that clamped).
    std::array<double, 3> XYZ(int red, int green, int blue) const;
    // The same as the program reads it from the head's reply: each value rounded to the
    // head's 3-byte measurement number.
    std::array<double, 3> measuredXYZ(int red, int green, int blue) const;
    // From now on the head measures whatever the generator shows; at once its current
    // colour, if it shows one.
    void couple(SimQuantumData& generator, SimHead& head) const;
};
