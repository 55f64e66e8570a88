#pragma once
// The printer dialog goes through a seam, so tests can answer it with Print or Cancel.
#include <QList>

class PrintDialogSink {
public:
    virtual ~PrintDialogSink() = default;
    // True to print, false when the user cancels.
    virtual bool askPrint() = 0;
};

// The sink in use; nullptr means the system's printer dialog.
void SetPrintDialogSink(PrintDialogSink* sink);

// Shows the printer dialog for the program's printer; false on Cancel. With no printer set
// up there is nothing to choose: the page goes to the PDF file without asking.
bool AskPrintDialog();

// Answers printer dialogs from a script and counts them; installs itself while it lives.
// An empty script answers Cancel.
class ScriptedPrintDialog : public PrintDialogSink {
public:
    ScriptedPrintDialog();
    ~ScriptedPrintDialog() override;

    bool askPrint() override;
    void queuePrint() { m_script.append(true); }
    void queueCancel() { m_script.append(false); }
    int asked() const { return m_asked; }

private:
    QList<bool> m_script;
    int m_asked = 0;
    PrintDialogSink* m_previous = nullptr;
};
