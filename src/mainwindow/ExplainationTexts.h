#pragma once
// The fixed texts of the explanation window, one per topic: the flicker-meter options
// and the measurement methods (flicker, Delta E test, gamma, gamut).
#include <QString>

enum ExplainationTopic : long {
    ExplainFlickerList = 0,
    ExplainInverseFlicker = 1,
    ExplainFlickerSmoothing = 2,
    ExplainFreqRolloff = 3,
    ExplainSignalInjectionTest = 4,
    ExplainCosineSmoothing = 5,
    ExplainRangeLock = 6,
    ExplainFlickerMeasMethods = 7,
    ExplainVozEzizoDeltaE = 8,
    ExplainGamma = 9,
    ExplainGamut = 10,
};

// The text of a topic, lines ending CR LF; empty for a value outside the topics. The
// maker name and the data root folder are read when the text is built.
QString ExplainationText(long topic);

// The paragraph on the smoothing and cosine filters that three flicker texts share.
QString FilterAdviceParagraph();
