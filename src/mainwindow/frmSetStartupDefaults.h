#pragma once
// First-run choice of the white-point spec of the factory-default file 0: D65 CRT, US
// Broadcast or a custom x, y, Y with tolerances. Shown modally; lives only while shown.
#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSetStartupDefaults : public QDialog {
    Q_OBJECT
public:
    // Opens the window modally and returns when it has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static frmSetStartupDefaults* Instance();

    QGroupBox* FrameFirstRunInitialize;
    QLabel* LabelInitializeFirstRunning;
    QLabel* LabelExplainFirstRunning;
    std::array<QRadioButton*, 3> btnFirstRunInitialize;  // index = geDefaultWhiteSpec
    QGroupBox* FrameCustomDefaultWhiteSpec;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* TextCustomWhiteSpec_x;
    QLineEdit* TextCustomWhiteSpec_y;
    QLineEdit* TextCustomWhiteSpec_L;
    QLineEdit* TextCustomWhiteSpec_xyTolerance;
    QLineEdit* TextCustomWhiteSpec_L_Tolerance;
    QCheckBox* CheckDoNotShowFirstRunInitialize;
    QPushButton* btnCloseButFirstRunInitialize;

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
    void LayOutFromDesign();
    bool m_unloaded = false;
};
