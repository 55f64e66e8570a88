#pragma once
// The results of the last gamma, intensity or gamut run, per step (0..256) and colour
// (0 White, 1 Red, 2 Green, 3 Blue), read by the graphs, the chart and the reports.
#include <QString>
#include <array>

inline constexpr int kGammaStepSlots = 257;
inline constexpr int kGammaColours = 4;
using GammaStepRow = std::array<double, kGammaStepSlots>;
using GammaColourTable = std::array<GammaStepRow, kGammaColours>;

inline GammaStepRow gGammaVidCnt{};          // video level measured at each step
inline GammaColourTable gXGammaVal{};
inline GammaColourTable gYGammaVal{};        // -99: no data
inline GammaColourTable gZGammaVal{};
inline GammaColourTable g_x_or_u_GammaVal{}; // x, or u' in u'v' runs; 0: not shown
inline GammaColourTable g_y_or_v_GammaVal{};
inline GammaColourTable gRpctGammaVal{};
inline GammaColourTable gGpctGammaVal{};
inline GammaColourTable gBpctGammaVal{};
inline GammaColourTable gCCTGammaVal{};      // intensity test only
inline GammaColourTable gduvGammaVal{};
inline std::array<double, kGammaColours> gYGamma{};   // 0: not computed
inline double gRpctGamma = 0, gGpctGamma = 0, gBpctGamma = 0;

// Steps of the data held; a pass measures steps 0..this.
inline long glngGammaStepsInData = 8;
// Chromaticity the run stored: 0 x, y; 1 u', v'; 2 x, y without a column label.
inline long geGammaDataxy_uv_mode = 0;
inline QString gstrGammaCalFileName;

// No luminance at steps 0..255 of every colour (step 256 keeps its value).
void ResetGammaYData();
