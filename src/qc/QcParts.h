#pragma once
// Long reads of the QC report split into parts that run side by side, one per processor.
#include <functional>

// Rows a scan must span, or points a pass must hold, before it is split into parts: below
// that a single part is quicker. Tests lower it.
inline long long gQcPartsFrom = 100'000;
// Parts of a split; 0: one per processor, at most 8. Tests set it.
inline int gQcPartCount = 0;

// The number of parts a split uses.
int QcPartCount();
// Runs part(i) for i = 0..count-1: each on a thread of its own, the first on the caller's.
// Once all have ended, the first exception one of them threw is thrown again here.
void RunQcParts(int count, const std::function<void(int)>& part);

// Pieces a split of `parts` parts is cut into: a few for each, so that a part held up by
// other work on the machine leaves its later pieces to the others.
int QcPieceCount(int parts);
// Runs piece(part, i) for i = 0..pieces-1 on `parts` threads as RunQcParts does, each
// taking the next piece not yet taken; after an exception no piece is started.
void RunQcPieces(int parts, int pieces, const std::function<void(int part, int piece)>& piece);
