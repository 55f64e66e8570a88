// Each make's remembered port settings: first-use values, the Default button's values,
// and the save after a hook-up that also switches auto-hookup on.
#include "patterns/modVidPatGenComm.h"

#include "mainwindow/afrmMain_settings.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "platform/SettingsStore.h"

namespace {

// Every key lives in the "Settings" section.
const QString S = QStringLiteral("Settings");
// A fourth value of -1 leaves the make's number as it is.
constexpr int kUnchanged = -1;

// Which global a row's fourth value goes to, if any.
enum class Number { None, AstroProgram, EnergyMasterTiming };

// One make's row: the source it serves, its setting keys, and two value sets. firstUse is read
// back when nothing is stored, and defaults are applied by the Default button.
struct MakeSettings {
    long source;
    Number number;
    const char* numberKey;
    const char* baudKey;
    const char* bitsKey;
    const char* parityKey;
    int firstUse[4];  // baud, bits, parity indexes, number
    // Same layout as firstUse; SetDefaultPatGenCommSettings applies these.
    int defaults[4];
};

// Sources without keys: 0, 1 and 17 keep the settings; 2 has fixed ones (below).
const MakeSettings kMakes[] = {
    {3, Number::None, nullptr, "RecentQuantum802baud", "RecentQuantum802commBits", "RecentQuantum802parity",
     {0, 1, 0, 0}, {0, 1, 0, 0}},
    {4, Number::None, nullptr, "RecentQuantum882baud", "RecentQuantum882commBits", "RecentQuantum882parity",
     {2, 1, 0, 0}, {2, 1, 0, 0}},
    {5, Number::AstroProgram, "RecentAstro823ProgNo", "RecentAstro823baud", "RecentAstro823commBits",
     "RecentAstro823parity", {2, 0, 0, 25}, {2, 0, 0, 25}},
    // The VG828's parity has always been kept under the 885 key.
    {6, Number::AstroProgram, "RecentAstro828ProgNo", "RecentAstro828baud", "RecentAstro828commBits",
     "RecentAstro885parity", {4, 1, 0, 850}, {4, 1, 0, 955}},
    {7, Number::AstroProgram, "RecentAstro835ProgNo", "RecentAstro835baud", "RecentAstro835commBits",
     "RecentAstro835parity", {4, 1, 0, 850}, {4, 1, 0, 955}},
    {8, Number::AstroProgram, "RecentAstro845ProgNo", "RecentAstro845baud", "RecentAstro845commBits",
     "RecentAstro845parity", {4, 1, 0, 850}, {4, 1, 0, 955}},
    {9, Number::AstroProgram, "RecentAstro848ProgNo", "RecentAstro848baud", "RecentAstro848commBits",
     "RecentAstro848parity", {4, 1, 0, 850}, {4, 1, 0, 955}},
    {10, Number::AstroProgram, "RecentAstro849ProgNo", "RecentAstro849baud", "RecentAstro849commBits",
     "RecentAstro849parity", {4, 1, 0, 850}, {4, 1, 0, 955}},
    {11, Number::AstroProgram, "RecentAstro857ProgNo", "RecentAstro857baud", "RecentAstro857commBits",
     "RecentAstro857parity", {4, 1, 0, 850}, {4, 1, 0, 955}},
    {12, Number::AstroProgram, "RecentAstro859ProgNo", "RecentAstro859baud", "RecentAstro859commBits",
     "RecentAstro859parity", {4, 1, 0, 850}, {4, 1, 0, 955}},
    {13, Number::AstroProgram, "RecentAstro870ProgNo", "RecentAstro870baud", "RecentAstro870commBits",
     "RecentAstro870parity", {4, 1, 0, 1001}, {4, 1, 0, 955}},
    {14, Number::None, nullptr, "RecentChromaVGbaud", "RecentChromaVGcommBits", "RecentChromaVGparity",
     {2, 1, 0, 0}, {2, 1, 0, 0}},
    {15, Number::None, nullptr, "RecentFluke54200baud", "RecentFluke54200commBits", "RecentFluke54200parity",
     {3, 1, 0, 0}, {3, 1, 0, 0}},
    {16, Number::None, nullptr, "RecentLeaderLT447baud", "RecentLeaderLT447commBits", "RecentLeaderLT447parity",
     {2, 1, 0, 0}, {2, 1, 0, 0}},
    {18, Number::EnergyMasterTiming, "gintRecentEnergyMaster524_525_527_TimingNumber",
     "RecentEnergyMaster524_525_527baud", "RecentEnergyMaster524_525_527commBits",
     "RecentEnergyMaster524_525_527parity", {6, 1, 0, 35}, {5, 1, 0, kUnchanged}},
};

// A linear search; it returns null for a source with no row, such as 0, 1, 2 or 17.
const MakeSettings* MakeOf(long source)
{
    for (const MakeSettings& m : kMakes)
        if (m.source == source)
            return &m;
    return nullptr;
}

// Points at the global a Number names; None gives null.
int* NumberOf(Number n)
{
    switch (n) {
    case Number::AstroProgram: return &giAstroProgramNumber;
    case Number::EnergyMasterTiming: return &gintRecentEnergyMaster524_525_527_TimingNumber;
    case Number::None: break;
    }
    return nullptr;
}

void SetIndexes(const int (&v)[4], Number number)
{
    giPatGenBaudIndex = v[0];
    giPatGenDataBitsIndex = v[1];
    giPatGenParityIndex = v[2];
    // The number is written only for a make that has one and when the value is not kUnchanged, so
    // the EnergyMaster defaults keep its timing number.
    if (int* n = NumberOf(number); n && v[3] != kUnchanged)
        *n = v[3];
}

} // namespace

// Builds the port string in baud, parity, bits, stop order, not the row's order: indexes {4, 1, 0}
// give "38400,n,8,1".
QString MakePatGenCommSettingsString()
{
    static const char* const bauds[] = {"2400", "4800", "9600", "19200", "38400", "57600", "76800"};
    static const char* const bits[] = {"7", "8"};
    static const char* const parities[] = {"n", "e", "o"};
    // An index outside its table gives an empty field, which the port refuses.
    auto field = [](const auto& table, int i) {
        return i >= 0 && i < int(std::size(table)) ? QString::fromLatin1(table[i]) : QString();
    };
    return field(bauds, giPatGenBaudIndex) + "," + field(parities, giPatGenParityIndex) + ","
           + field(bits, giPatGenDataBitsIndex) + ",1";
}

void LoadRecentPatGenCommSettings(long& source)
{
    // Source 2 always uses 9600 baud, 8 bits and no parity, whatever is stored.
    if (source == 2) {
        SetIndexes({2, 1, 0, kUnchanged}, Number::None);
        return;
    }
    const MakeSettings* m = MakeOf(source);
    if (!m)
        return;
    // A stored text that is not a number reads as the first-use value.
    if (int* n = NumberOf(m->number))
        *n = GetSettingInt(S, m->numberKey, m->firstUse[3]);
    giPatGenBaudIndex = GetSettingInt(S, m->baudKey, m->firstUse[0]);
    giPatGenDataBitsIndex = GetSettingInt(S, m->bitsKey, m->firstUse[1]);
    giPatGenParityIndex = GetSettingInt(S, m->parityKey, m->firstUse[2]);
}

void SetDefaultPatGenCommSettings(long& source)
{
    if (source == 2) {
        SetIndexes({2, 1, 0, kUnchanged}, Number::None);
        return;
    }
    // A source with no row keeps its current indexes.
    if (const MakeSettings* m = MakeOf(source))
        SetIndexes(m->defaults, m->number);
}

void SaveRecentPatGenCommSettings()
{
    // Writes under the current source's keys; a source with no row writes none of them, but the
    // steps below still run.
    if (const MakeSettings* m = MakeOf(geVideoSource)) {
        if (const int* n = NumberOf(m->number))
            SaveSetting(S, m->numberKey, QString::number(*n));
        SaveSetting(S, m->baudKey, QString::number(giPatGenBaudIndex));
        SaveSetting(S, m->bitsKey, QString::number(giPatGenDataBitsIndex));
        SaveSetting(S, m->parityKey, QString::number(giPatGenParityIndex));
    }
    // Quantum Data hook-ups count as done once their settings are saved.
    if (geVideoSource == 3 || geVideoSource == 4)
        gbooPatGenHookupInitialized = true;
    // Every save switches auto-hookup on startup on and stores it, and ticks the setup window's
    // box when that window is open.
    gbooVidHookupOnStartup = true;
    SaveSetting(S, "VidHookupOnStartup", BoolText(true));
    if (gbooFrmVidPatGenCommSetupIsOpen)
        VPGTraffic().setYesVidOnStartup(true);
}

// Every hook-up reply refreshes the status line, this one too.
void SaveRecentPatGenCommSettingsStep()
{
    SaveRecentPatGenCommSettings();
    ShowVideoControlStatus();
}

// The same two steps as SaveRecentPatGenCommSettingsStep.
void SavePatGenSettingsAndShowStatus()
{
    SaveRecentPatGenCommSettings();
    ShowVideoControlStatus();
}
