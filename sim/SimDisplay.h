#pragma once
// The display under test as the simulated devices share it: a generator puts a colour on
// it, and the head measures the light the display gives for that colour. Three primaries,
// each with its own top luminance, gamma and black: Y = Ymax (v/255)^gamma + black, in
// the primary's chromaticity. By default the primaries of BT.709 balanced to a D65 white
// of 100 cd/m2 over a 0.2 cd/m2 black, one gamma of 2.2; so a test knows what every
// reading after a colour must be.
#include "platform/MessageSink.h"

#include <QMetaObject>
#include <QObject>
#include <array>
#include <memory>

class QWidget;
class SimHead;
class SimPatGen;

class SimDisplay {
public:
    struct Chromaticity {
        double x = 0, y = 0;
    };

    SimDisplay();

    Chromaticity red{0.64, 0.33}, green{0.30, 0.60}, blue{0.15, 0.06};
    std::array<double, 3> Ymax{};                 // cd/m2 of red, green, blue at full drive, over the black
    std::array<double, 3> gamma{2.2, 2.2, 2.2};
    std::array<double, 3> black{};                // cd/m2 of red, green, blue at zero drive

    // Top luminances and blacks shared out so that full white has the given white's
    // chromaticity (X, Y, Z at any scale) at whiteY, and black at blackY.
    void balanceTo(const std::array<double, 3>& whiteXYZ, double whiteY, double blackY);
    // The D65 white used by default, X, Y, Z at Y = 100.
    static constexpr std::array<double, 3> kD65{95.047, 100, 108.883};

    // X, Y, Z the display gives for drive levels 0..255 (outside that clamped).
    std::array<double, 3> XYZ(int red, int green, int blue) const;
    // The same as the program reads it from the head's reply: each value rounded to the
    // head's 3-byte measurement number.
    std::array<double, 3> measuredXYZ(int red, int green, int blue) const;
    // From now on the head measures whatever the generator shows (a Quantum Data, Chroma
    // or Astro), as this display shows it at that moment; at once the colour now shown, if
    // any (red -1: none). The display must outlive the two devices; disconnecting the
    // connection returned ends the coupling.
    QMetaObject::Connection couple(SimPatGen& generator, SimHead& head, const std::array<int, 3>& now) const;
    // The PC's own test target as the source: the head measures the colour the target is
    // painted, at once and whenever it is repainted. The coupling lives as long as the
    // object returned (and the target).
    std::unique_ptr<QObject> coupleTarget(QWidget& target, SimHead& head) const;
    // A manually controlled generator: the user answers the program's prompt
    // "... R,G,B = ( r, g, b )", and after OK the display shows that colour. The sink
    // returned stands in front of the sink in use (which gives the answers) while it lives.
    std::unique_ptr<MessageSink> coupleManualPrompts(SimHead& head) const;

private:
    void showOn(SimHead& head, int red, int green, int blue) const;
};
