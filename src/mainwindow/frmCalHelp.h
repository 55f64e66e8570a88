#pragma once
// The calibration help window: a fixed list of lines on the head's 96 calibration files
// and on making a new one with a reference instrument. Shown modally; lives only while
// shown.
#include "ui_frmCalHelp.h"

#include <QDialog>

inline bool gbooFrmCalHelpOpen = false;  // True from the window's load to its unload

class frmCalHelp : public QDialog, public Ui::frmCalHelp {
    Q_OBJECT
public:
    explicit frmCalHelp(QWidget* parent = nullptr);  // shown through ShowModal only
    // Opens the window modally and returns when it has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static frmCalHelp* Instance();

    void Form_Load();
    void btnClose_Click();
    void Form_Unload();

protected:
    // Every way of closing ends here, so Form_Unload runs exactly once.
    void done(int result) override;

private:
    bool m_unloaded = false;
};
