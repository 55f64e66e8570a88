#pragma once
// Reading a saved gamma data file back: for now only its items are counted.
#include <QByteArray>

// The most items the recall table holds, 0..500.
inline constexpr int kGammaRecallSlots = 501;

// Counts the file's items (an item ends at a comma or a line end; a quoted item may hold
// commas), as the recall reports them: the number read minus one, or 500 when the table
// filled up (then `full` is true). An empty file gives -1.
int CountGammaRecallItems(const QByteArray& bytes, bool& full);
