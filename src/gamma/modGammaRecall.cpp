/*
 * Counts a saved gamma file's items in one pass. Blanks are skipped, an opening quoted run is
 * passed over whole so its commas stay inside the item, and the item then runs to the next comma
 * or line end.
 */
#include "gamma/modGammaRecall.h"

int CountGammaRecallItems(const QByteArray& bytes, bool& full)
{
    full = false;
    int items = 0;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        // Blanks before an item are skipped, as the reader does.
        while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        if (bytes[i] == '"') {
            ++i;
            while (i < n && bytes[i] != '"')
                ++i;
            if (i < n)
                ++i;
        }
        while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        ++items;
        if (items == kGammaRecallSlots) {
            full = true;
            return kGammaRecallSlots - 1;
        }
        if (i < n) {
            // A CR LF pair is stepped over as one separator, not two.
            if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            ++i;
        }
    }
    return items - 1;
}
