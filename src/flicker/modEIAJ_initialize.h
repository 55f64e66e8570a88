#pragma once
// The frequency discount (roll-off) table: a weight per 1 Hz step of the spectrum.
#include <array>

// Index k holds the weight of k - 1 Hz (index 1 is 0 Hz, 128 is 127 Hz); index 0 is unused.
inline std::array<double, 129> gdouFFT_RolloffArray{};

// Builds the table for geFFT_Rolloff_Array_Choice: 0 EIAJ, 1 the second curve, 2 the custom band.
void BuildFFT_RolloffArray();
// The custom band gintBeginningFFT_CustomDiscount..gintEndingFFT_CustomDiscount passes, the rest is blocked.
void InitializeCustomFreqDiscountArray();
