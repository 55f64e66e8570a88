/*
 * Builds the explanation window's texts, one builder per topic, each handing its lines to Lines,
 * which joins them with CR LF. ExplainationText picks the builder for a topic number; the builders
 * share no state and make a new string on each call. Three of them, on smoothing, signal injection
 * and cosine smoothing, include the same filter paragraph from FilterAdviceParagraph. Two splice
 * in globals read at that moment: the maker name goes into the roll-off text and the base file
 * path into the Delta E text. Whether a text ends with a line break depends only on whether its
 * last entry is empty.
 */
#include "mainwindow/ExplainationTexts.h"

#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"

#include <QStringList>
#include <initializer_list>

namespace {
// Lines joined by CR LF: an empty entry is an empty line, a last empty entry a final
// line break.
QString Lines(std::initializer_list<QString> lines)
{
    // Joining {"a", "", "b", ""} gives "a\r\n\r\nb\r\n": the empty middle entry becomes a blank
    // line, and the empty last entry leaves only the trailing break.
    return QStringList(lines).join(QStringLiteral("\r\n"));
}

// Where the Delta E test's procedure, spec values and computations are published.
const char* const kVozEzizoDeltaE_Address = "https://www.microsoft.com/";

// Adjacent string literals join at compile time, so a paragraph written over several source lines
// is one entry and prints as one output line. Trailing spaces inside entries stay in the text. The
// numbered items are separate entries, so each starts a line of its own, and the closing empty
// entry ends the text in a line break.
QString FlickerListText()
{
    return Lines({
        "The 'Flicker List (2-100Hz)' buttons select what is shown in the 'Flicker List' in the main program window. ",
        "",
        "The flicker graph of the main window shows the flicker at each frequency, in dB or in percent. "
        "When 'Top 3 Flicker Peaks' is chosen, the three highest flicker values and their frequencies are shown "
        "in the 'Flicker List'.",
        "",
        "To get a single number that represents the overall flicker, you may choose to view the "
        "'P-P flicker and RMS ' value in one of several forms: ",
        " 1. Sum of Flicker% of all frequencies, ",
        " 2. Sqrt of the square of the Flicker% of all frequencies, (weights in favor of dominant frequecies) ",
        " If a value for 'Averaging P-P Flicker' is chosen, two additional values will be shown: ",
        " 3. Running average value of the Flicker% at the peak frequency, ",
        " 4. Running average value of the Sqrt of the square of Flicker% at peak frequency, (weights in favor of "
        "dominant frequency). ",
        "",
        "If a discount of the higher frequencies is chosen (by a different button selection), the values shown "
        "are the discounted values.",
        "",
    });
}

// Two one-line paragraphs with a blank line between them and a final line break.
QString InverseFlickerText()
{
    return Lines({
        "Inverse Flicker causes the inverse of the flicker dB value to be shown.",
        "",
        "This is a specialized application; generally the 'Normal' choice should be taken.",
        "",
    });
}

// Opens with the shared filter advice as its first line, then a blank line. Each formula line is
// its own entry, so the two substitutions print on separate lines, as does the "and so on" that
// ends the second.
QString FlickerSmoothingText()
{
    return Lines({
        FilterAdviceParagraph(),
        "",
        "The Flicker Smoothing feature substitutes",
        "Flicker2 = SquareRoot(Flicker1 ^ 2 + Flicker2 ^ 2 + Flicker3 ^ 2), and ",
        "Flicker3 = SquareRoot(Flicker2 ^ 2 + Flicker3 ^ 2 + Flicker4 ^ 2), and so on. ",
        "Smoothing gives more consistent readings when a flicker frequency is not precisely an integer multiple "
        "of the sampling resolution.",
        "However, when smoothing is chosen, two frequencies that lie very close together add to one another.",
        "Generally a slower flicker sample rate may be more accurate, but each reading then takes more time.",
        "",
    });
}

// The maker name is read when the text is built and is followed directly by "2". The string
// literal before it becomes a QString through the operator+ overload, so the whole sentence is one
// entry.
QString FreqRolloffText()
{
    return Lines({
        "The human eye is less sensitive to flicker at higher frequencies, and the Frequency Rolloff Discount "
        "reduces the flicker reported at higher frequencies. To see the discount curve that is chosen now, press "
        "the 'Show FFT Freq Rolloff' button: the curve is drawn on the flicker graph of the main form.",
        "",
        "The JEITA standard Methods for LCD modules document 'EIAJ ED-2523' dated 2001",
        "sets a discount standard that begins at 20Hz and ends at nearly 100% discount at 62Hz.",
        "",
        "The " + gstrMakerName + "2 'standard' is an in-house discount that begins at 30Hz ",
        "and ends with nearly 100% discount at 72Hz.",
        "",
        "The Custom choice lets you select a smaller range of frequencies to be examined, with no roll-off "
        "discount: it simply chops off the data below the minimum and above the maximum, so that a narrower "
        "range of data can be examined.",
        "",
    });
}

// Unlike the other two texts that use the filter advice, this one puts its title line first and
// follows it with the advice with no blank line between. Its last entry is not empty, so the text
// ends without a line break.
QString SignalInjectionTestText()
{
    return Lines({
        "FLICKER SIGNAL INJECTION TEST",
        FilterAdviceParagraph(),
        "",
        "The Flicker FFT Test overwrites the real-time signal of the colorimeter with a known test signal, so "
        "that the effects of the FFT speed and of the two filters (averaging and cosine) can be observed.",
        "",
        "While the test runs, the values coming back from the colorimeter are overwritten by a "
        "200% sine wave (or other selected test signal) whose frequency increases by 0.1Hz each 0.125 second. "
        "As the frequency is swept, the flicker graph shows the effect of the pure wave at frequencies that are, "
        "and at frequencies that are not, integer multiples of the sampling rate.",
        "The speeds and filters may be changed while the test runs. To end the test, press the 'HOLD' button.",
    });
}

// One long paragraph on cosine windowing and one on removing the filter, each a single entry, with
// a final line break after the second.
QString CosineSmoothingText()
{
    return Lines({
        FilterAdviceParagraph(),
        "",
        "A Fast Fourier Transform of real-time data, used to obtain frequency data, assumes that the data at the "
        "end of the sample time loops back to the data at its beginning without a jog back in time. When the "
        "flicker frequency is not synchronous with the sample period, that is not so. To overcome this jog, the "
        "real-time data can be 'windowed' by one full period of a cosine wave, which reduces the data amplitude "
        "where the jog occurs. This reduces the signal strength somewhat, which generally is no problem, but it "
        "adds a frequency component of 100% to the lowest frequency measured, and so removes the lowest "
        "frequency element as a valid data point.",
        "Removing the cosine filter gives one more valid low-frequency data point, but for some frequencies it "
        "decreases the flicker accuracy by 10% of the measured value (example: 9% flicker may show instead of "
        "10% flicker).",
        "",
    });
}

// Each numbered reason is split over two entries, so it spans two output lines, and the reasons
// are separated by blank lines.
QString RangeLockText()
{
    return Lines({
        "The range may need to be locked in the flicker mode, for one of two reasons:",
        "",
        "1. The intensity may be shifting between a very low and a very high value, and ",
        "range changes may be triggered that cause the event to be missed. ",
        "",
        "2. Very intense flicker at very slow frequencies may overwhelm the autorange ",
        "hysteresis, causing unnecessary range changes. ",
        "",
        "In either case, watch the real-time signal and choose a range that does not clip its high points.",
        "",
    });
}

// The longest text. Each paragraph is a single entry, paragraphs are separated by empty entries,
// and the text ends without a line break because its last entry is not empty.
QString FlickerMeasMethodsText()
{
    return Lines({
        "Flicker measurement methods are described in the VESA FPDM (Flat Panel Display Measurements Standard) "
        "Version 2.0, dated June 1, 2001, Section 305-4 , page 109-110.",
        "",
        "Whether or not VESA intended it, from the numeric samples in that section the relationship between "
        "peak-to-peak flicker and dB is defined by:",
        "dB = 20 * log ( p-p AC / ( 2* DC signal level))",
        "",
        "This VESA document describes the 'Dominant Flicker Component' method.",
        "The method takes a Fast Fourier Transform of the real-time intensity variation, which gives an array of "
        "frequency-domain data. The results are discounted by the JEITA EIAJ flicker sensitivity curve of the "
        "human eye, and the dominant flicker component is displayed in dB. The Olvan Colorimeter dB reading "
        "conforms to this VESA reading. The VESA document gives the resulting readings for a 15Hz 75% square "
        "wave as a test, and Olvan can provide a test fixture that supplies this flicker rate for verification.",
        "",
        "The way the instrument calculates percent and dB flicker deserves some explanation. Electrical 'ripple' "
        "is usually defined as the peak-to-peak AC divided by the average DC of a wave, and this is the value "
        "that the percent flicker reading displays. The peak-to-peak value of a sine wave is twice its "
        "'amplitude', and RMS values carry a 0.707 factor: keep these two factors in mind when comparing the "
        "percent reading with the readings of instruments of other manufacturers. This method makes sense for "
        "flicker values below 13%; for very large flicker it can give readings over 100%.",
        "",
        "The dB calculation is consistent with the VESA FPDM method, where dB = 20 x Log10(2 x FFT amplitude). "
        "The '2x' in this equation converts the amplitude of a sine wave to a peak-to-peak value.",
        "",
        "The percentage flicker that the colorimeter displays is the 'peak-to-peak AC / average DC' of the "
        "frequency components of the real-time intensity of the display. It can be converted to the RMS AC of "
        "the components by dividing by two and then by 0.707. This percent flicker describes the individual "
        "frequencies of the components that make up the whole signal.",
        "",
        "This percent flicker equals the VESA FPDM 'FMA' (Flicker Modulation Amplitude) of FPDM section 305-5, "
        "but only for small amplitudes (13% or less) where a single frequency is dominant. For larger "
        "amplitudes, or where several components contribute significantly, this percent flicker is simply the "
        "ACp-p/DC *100% of the flicker frequency components.",
    });
}

// The address constant sits on a line of its own. The folder line is joined from the base file
// path read at call time, and the escaped backslash puts a single backslash, with a space on each
// side, before the folder name.
QString VozEzizoDeltaE_Text()
{
    return Lines({
        "The Microsoft VozEzizo Delta E test is a qualification test for LCD monitors.  "
        "Test Procedure, Spec Values, Computations for the LCD tests are available from the website:",
        kVozEzizoDeltaE_Address,
        "",
        "The monitor is driven with a series of 39 frames of colors and intensities, "
        "the RGB drive levels, and the xyY values are recorded, and written to a file of your choosing "
        "in the folder " + gstrBaseFilePath + " \\ VozEzizo DeltaE Test.",
    });
}

// The listing after the formula is text only. It describes a least-squares slope of log10 of the
// black-subtracted intensity against log10 of the drive level, over counts 2 to MaxCnt, hence the
// MaxCnt - 1 in both sums. For example, if the intensity above black quadruples each time the
// drive doubles, the slope, and so gamma, is 2.
QString GammaText()
{
    return Lines({
        "Measuring Gamma:",
        "",
        "The human eye has a logarithmic response to intensity.",
        "",
        "Therefore visual displays are designed to have a low gain at low brightness and a much greater gain at "
        "high brightness levels.",
        "",
        "The response curve-fit of a visual display is called 'gamma' because the intensity response of the CRT "
        "of old was the formula Intensity = Intensity_max*(vidCnt/255)^Gamma + Intensity_black. ",
        "ie, [(vidCnt/255)-to-the-gammapower], where 'vidCnt' ranges from 0 to 255, and where gamma is typically "
        "2.3 to 2.8.",
        "",
        "Modern displays can use look-up tables to control the response precisely.",
        "",
        "The program calculates gamma by a method similar to Page 45 of VESA: Flat Panel Display Meas Std v1.0. "
        "This method assumes that the brightest measurement lies on the gamma curve.",
        "This method nulls out DC offset, and is shown below:",
        "",
        "For Cnt = 2 To MaxCnt           ' range 1-8 or 1-256",
        "  douLogVid = Log(Vid(Cnt)) / Log(10)      ' BASE 10",
        "  douIntensity = Y(Cnt) - Y(1)    ' subtr black",
        "  douLogIntensity = Log(douIntensity) / Log(10)",
        "  sumX = sumX + douLogVid",
        "  sumY = sumY + douLogIntensity",
        "  sumXY = sumXY + douLogVid * douLogIntensity",
        "  sumXX = sumXX + douLogVid * douLogVid",
        "Next Cnt",
        "douNumerator = sumXY - (sumX * sumY / (MaxCnt - 1))",
        "douDenominator = sumXX - (sumX * sumX / (MaxCnt - 1))",
        "douGamma = Numerator / Denominator",
    });
}

// A heading, a blank line and a single paragraph, with no final line break.
QString GamutText()
{
    return Lines({
        "Measuring Gamut:",
        "",
        "Within the CIE chart, any color inside a triangle can be created by adding some proportion of the "
        "colors at the vertices of the triangle. For a set of RGB colors, the variety of colors that their "
        "combinations can create is proportional to the area of their triangle in CIE u'v' color space. With "
        "the NTSC RGB u'v' triangle as the reference, the GAMUT of the color set is defined as the area of its "
        "triangle compared with the NTSC RGB u'v' triangle. Areas outside the NTSC triangle are not counted "
        "toward the gamut, so the gamut value runs from 0% to a maximum of 100%.",
    });
}
} // namespace

// Returned as one string that ends in a space and has no line break of its own. Callers place it
// as a single entry, so Lines supplies the break after it.
QString FilterAdviceParagraph()
{
    return QStringLiteral("You will want to have the filters cosine and smoothing ON unless you are examining very low "
                          "frequencies, or frequencies that lie very close together. "
                          "Use the 'Test' button to see the filter's effects. ");
}

// Each topic value from 0 to 10 has its own builder, and any other value, such as 11 or -1,
// returns an empty string. Texts are rebuilt on every call, so a changed maker name or base path
// shows up the next time the text is asked for.
QString ExplainationText(long topic)
{
    switch (topic) {
    case ExplainFlickerList: return FlickerListText();
    case ExplainInverseFlicker: return InverseFlickerText();
    case ExplainFlickerSmoothing: return FlickerSmoothingText();
    case ExplainFreqRolloff: return FreqRolloffText();
    case ExplainSignalInjectionTest: return SignalInjectionTestText();
    case ExplainCosineSmoothing: return CosineSmoothingText();
    case ExplainRangeLock: return RangeLockText();
    case ExplainFlickerMeasMethods: return FlickerMeasMethodsText();
    case ExplainVozEzizoDeltaE: return VozEzizoDeltaE_Text();
    case ExplainGamma: return GammaText();
    case ExplainGamut: return GamutText();
    default: return {};
    }
}
