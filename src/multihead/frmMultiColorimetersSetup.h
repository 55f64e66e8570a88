#pragma once
// The station's setup window: measurement type, layout, display options and every box's
// limits. Options act on the station at once; typed limits reach it only when the window
// closes with Yes to saving.
#include "multihead/frmMultiColorimeters.h"
#include "platform/ModalWindow.h"
#include "ui_frmMultiColorimetersSetup.h"

#include <QList>
#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;

class frmMultiColorimetersSetup : public UnloadOnCloseDialog, public Ui::frmMultiColorimetersSetup {
    Q_OBJECT
public:
    explicit frmMultiColorimetersSetup(QWidget* parent = nullptr);
    ~frmMultiColorimetersSetup() override;
    // Shows the window modally over the station; returns when it is closed.
    static void ShowModal();
    // The window while it is shown, or nullptr.
    static frmMultiColorimetersSetup* Instance();

    // Limit rows by box number (element 0 empty).
    BoxArray<QLabel*> labelBoxPassNoPass{};
    BoxArray<QLineEdit*> text_BoxName{}, textPassYmin{}, textPassYmax{}, text_x_pass{}, text_y_pass{},
        text_xy_passTolerance{}, text_flickerMax{};
    // The layout options by layout value 0..6.
    std::array<QRadioButton*, 7> layoutOption{};

    bool booSetupIsLoaded = false;
    long lngLayoutAtLoad = 0;

    void Form_Load();
    void Form_Unload();
    void btnColorChoice_Click();
    void btnFlickerChoice_Click();
    void btnBiasVoltageFlickerTest_Click() {}
    void LayoutOption_Click(long layout);
    void btnGeneralYxy_Click();
    void btnYonly_Click();
    void btnMultiFlickerUnits_dB_Click();
    void btnMultiFlickerUnitsPercent_Click();
    // The unit in force (0 percent, 1 dB), every maximum converted to it.
    void SwitchFlickerUnit(long unit);
    void btnShow_xyY_PassNoPass_Click();
    void btnHide_xyY_PassNoPass_Click();
    void btnShowDataList_Click();
    void btnHideDataList_Click();
    void btnDoRequireSN_beforeSave_Click() { gbooRequireSN_EntryBeforeSave = true; }
    void btnDoNotRequireSN_beforeSave_Click() { gbooRequireSN_EntryBeforeSave = false; }
    void btnMakeAllPassSameAsBox1_Click();
    void btnReTryHookup_Click();
    void btnCloseSetup_Click() { close(); }
    void btnSave_xyY_PassNoPassCriteria_Click();

    void RefreshAfterLayoutOrModeChange();
    void ArrangeSetupRowsForModeAndLayout();
    void SetYonlyOrYxyDisplay(bool booYonly);

    // The boxes whose rows a box count shows, top to bottom: those the station tests.
    static QList<int> RowsShownFor(int boxCount);
    // A number as the window shows it: a blank before a non-negative value, no zero before
    // the desktop's mark (" .333", " 200", "-.5"; " ,333" on a comma desktop).
    static QString NumberText(double value);
    // A typed limit: what Safe_CDbl reads, 0 for an empty box; throws for a text it refuses.
    static double TypedLimit(const QString& text);

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    static frmMultiColorimeters& Station();
    QList<QWidget*> RowControls(int k) const;
    // The box whose limits row is shown on top: the one the copy button copies.
    int FirstShownRow() const;
    BoxArray<int> m_slotTop{};   // design top of each row's name box, in pixels
};
