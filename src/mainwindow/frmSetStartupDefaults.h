#pragma once
// First-run choice of the white-point spec of the factory-default file 0: D65 CRT, US
// Broadcast or a custom x, y, Y with tolerances. Shown modally; lives only while shown.
#include <QDialog>
#include <array>

#include "ui_frmSetStartupDefaults.h"

class QRadioButton;

class frmSetStartupDefaults : public QDialog, public Ui::frmSetStartupDefaults {
    Q_OBJECT
public:
    // Opens the window modally and returns when it has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static frmSetStartupDefaults* Instance();

    std::array<QRadioButton*, 3> btnFirstRunInitialize;  // index = geDefaultWhiteSpec

    void Form_Load();
    void btnFirstRunInitialize_Click(int index);
    void btnCloseButFirstRunInitialize_Click();
    void Form_Unload();

protected:
    // Every way of closing ends here, so Form_Unload runs exactly once.
    void done(int result) override;

private:
    explicit frmSetStartupDefaults(QWidget* parent = nullptr);
    void FillOutCustomWhitePointSpecTextsFromRegistryIfItIsSelected();
    void CloseButFirstRunInitialize();
    bool m_unloaded = false;
};
