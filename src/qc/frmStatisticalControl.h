#pragma once
// The statistical control window. Only its open flag is used so far.

inline bool gbooFrmStatisticalControlOpen = false;
