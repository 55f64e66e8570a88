#pragma once
// The 128-byte user calibration record kept in the head.

// Factory mode restricted to one display type.
bool IsFactoryModeForOneDisplayType();
