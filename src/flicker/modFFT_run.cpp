#include "flicker/modFFT_run.h"

// The flicker measurement is not built yet: no frame parses.
void ParseFFTString(const QByteArray&, int) { gbooFFTStringParsedOK = false; }
void DrawFFTGraph() {}
void PrintMaxDB() {}
