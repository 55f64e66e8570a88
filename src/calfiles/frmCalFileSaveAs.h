#pragma once
// "Save Calibration File As": stores the file in use (copied, or with a spec from the spec
// editor) or a matrix made by the calibration-file maker in one of the head's user files,
// with "D9" and the user-file frame, then recalls it as the file in use. Its list shows the
// head's 96 slots; in factory mode auto-save buttons store under fixed numbers and names.
#include "link/modPublicVariables.h"
#include "platform/ModalWindow.h"
#include "ui_frmCalFileSaveAs.h"

#include <QByteArray>
#include <QString>
#include <array>

class QTimer;

inline bool gbooFrmCalFileSaveAsIsOpen = false;
// gA as it was when the last store began; the QC record compares against it.
inline CalMatrix gA_FormerMatrixFromHead{};

class frmCalFileSaveAs : public UnloadOnCloseDialog, public Ui::frmCalFileSaveAs {
    Q_OBJECT
public:
    static constexpr int kAutoSaveButtons = 12;

    explicit frmCalFileSaveAs(QWidget* parent = nullptr);   // shown through ShowModal
    ~frmCalFileSaveAs() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmCalFileSaveAs* Instance();

    // The accumulation timer's call while the name list comes in (step 14).
    static void UpdateMtrxLoadProgressBar();
    // Reply steps 14, 30 and 29; they run whether the window is open or not.
    static void Parse96UserNames_for_frmCalFileSaveAs();
    static void NowSendUserMatrixForStorageToColorimeter();
    static void UserMatrixStoreSuccess();

    // The name an auto-save button stores under; empty when it stores nothing by name.
    static QString AutoSaveName(int index, long modelFamily);

    std::array<QPushButton*, kAutoSaveButtons> btnAutoSaveCalFileXXX{};
    QTimer* tmrPauseThenAskFor96Names;
    bool booNamesListFilled = false;

    void Form_Load();
    void Form_Unload();
    void Print_gstrTenUserColorMatrixNames_to_lstMatrixCal();
    void tmrPauseThenAskFor96Names_Timer();
    void btnStoreOK_Click();
    void btnRefreshHookup_Click();
    void btnAutoSaveCalFileXXX_Click(int index);
    void lstMatrixCal_Click();
    void lstMatrixCal_Scroll();

    bool CheckFileNumberForUserCalFile(int n);
    bool CheckNameForUserCalFile(const QString& name);
    // The store: checks, matrices and spec, the record, then "D9". False when it stopped.
    bool PackAndStoreUserMatrixToColorimeter(int n, const QString& name);
    // "D9" or its frame is on the wire: the window stays until the exchange has ended.
    static bool StoreOnTheWire();
    // The link gave up on "D9" or its frame: the store is over.
    static void StoreEndedByTheLink();

protected:
    void UnloadOnClose() override { Form_Unload(); }
    void closeEvent(QCloseEvent* e) override;

private:
    void AskHeadFor96UserCalFileNames();
    bool NameRequestInProgress() const;
    void Print96UserNamesTo_lstMatrixCal();
    void SelectItemIn_lstMatrixCal();
    void LayOutAutoSaveButtons();
    void ReleaseStore();

    int intStoreFileNo = 0;
    QByteArray m_record;   // the packed record, from "D9" to its frame
};
