/*
 * Runs a dialog modally through the settable loop hook, else exec().
 */
#include "platform/ModalWindow.h"

namespace {
ModalLoop g_loop = nullptr;
} // namespace

void SetModalLoop(ModalLoop loop) { g_loop = loop; }

void RunModal(QDialog& w)
{
    if (g_loop)
        g_loop(w);
    else
        w.exec();
}
