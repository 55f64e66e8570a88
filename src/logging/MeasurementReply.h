#pragma once
// The tests' check of a measurement reply before it counts as a reading.

// The reply in gstrAccumCommMsg(0) is whole: the echo, the opening "<" and the closing ">".
bool IsMeasurementReplyWhole();
