#pragma once
// The white (or colour) spec editor: prepares the spec that the next store of a user file
// writes, from the loaded file, the default white, the reference white of a calibration just
// made, a live reading or typed values, checks it and hands over to the save window.
#include "platform/ModalWindow.h"
#include "ui_frmCalFileEditMakeWhiteSpec.h"

class QButtonGroup;
class QTimer;

inline bool gbooFrmCalFileEditMakeWhiteSpecIsOpen = false;
// The editor filled the spec of the next stored file; otherwise a store copies the loaded file's.
inline bool gbooNewCalFileSpecFromEditor = false;

class frmCalFileEditMakeWhiteSpec : public UnloadOnCloseDialog, public Ui::frmCalFileEditMakeWhiteSpec {
    Q_OBJECT
public:
    explicit frmCalFileEditMakeWhiteSpec(QWidget* parent = nullptr);   // shown through ShowModal
    ~frmCalFileEditMakeWhiteSpec() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmCalFileEditMakeWhiteSpec* Instance();
    // Reply step 91: the reading just taken into the spec boxes.
    static void GotQ_WhiteNoFillIntoWhiteSpecTexts();
    // "White" or "Color" captions by geColorOrMonoDisplayTypeForCal (nothing when closed).
    static void SetWhitePoint_or_ColorSpec_Captions();

    QTimer* TimerUnloadForm;
    QButtonGroup* grpSpecUnits;
    bool booWhiteSpecUnlocked = false;
    bool booFillingSpecTexts = false;

    void Form_Load();
    void Form_Unload();
    void btnUnlockWhiteSpecValues_Click();
    void btnRestoreWhiteSpecValues_Click();
    void btnUseOlvanDefaultWhiteSpec_Click();
    void btnEnterRecentRefWhiteValues_Click();
    void btnTakeWhiteSpecReadingNow_Click();
    void btnSaveNewWhiteSpec_Click();
    void optCalView_xy_Click();
    void optCalView_uv_Click();
    void txt_K_Click();
    // The Save As checks of the five boxes: a box out of its range, or whose text is not a
    // number, is said by name and fails the check.
    bool CheckSpecBoxes();

protected:
    void UnloadOnClose() override { Form_Unload(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetLocked(bool locked);
    bool RefuseWhileLocked();
    void SpecBoxChanged();
    void SetKelvinAndDuv(double x, double y);
    void SetSpecUnitLabels();
    void PrintSpecChromaticity();
    bool FillAllSpecBoxes();
    // Selects the option of a chart kind as a click would (0 xy, 1 u'v'); 2 selects none.
    void SelectUnitOption(long mode);
    void RestoreValues();
    void UseDefaultWhite();
    QString ChromaName(int k) const;
};
