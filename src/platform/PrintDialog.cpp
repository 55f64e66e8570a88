/*
 * Asks whether to print through an installed sink when there is one, else through the system
 * dialog on the program's printer. ScriptedPrintDialog keeps the sink it replaced and restores it
 * when destroyed, so nested ones must end in reverse order.
 */
#include "platform/PrintDialog.h"

#include "platform/Printer.h"

#include <QPrintDialog>
#include <QPrinterInfo>

namespace {
PrintDialogSink* g_sink = nullptr;
}

void SetPrintDialogSink(PrintDialogSink* sink) { g_sink = sink; }

bool AskPrintDialog()
{
    if (g_sink)
        return g_sink->askPrint();
    if (QPrinterInfo::availablePrinters().isEmpty())
        return true;
    QPrintDialog dialog(&Printer().Document());
    return dialog.exec() == QDialog::Accepted;
}

ScriptedPrintDialog::ScriptedPrintDialog() : m_previous(g_sink) { g_sink = this; }

ScriptedPrintDialog::~ScriptedPrintDialog() { g_sink = m_previous; }

bool ScriptedPrintDialog::askPrint()
{
    ++m_asked;
    // Each call uses up one queued answer; once the queue is empty, every later call answers
    // Cancel.
    return !m_script.isEmpty() && m_script.takeFirst();
}
