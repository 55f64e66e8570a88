#pragma once
// The recall window "Cal File from Colorimeter": the list of the head's user calibration
// files, the recall of one of them as the file in use, and what the loaded file holds.
#include <QDialog>
#include <QString>
#include <array>

#include "ui_frmCalFileRecall.h"

class QTimer;

inline bool gbooFrmCalFileRecallIsOpen = false;
// The list has been filled from a "D7" reply since the program started.
inline bool gboo96NamesListed = false;
// MultiSpec name of the recalled file, trimmed; empty when it has none.
inline QString gstrCalFileMultiSpecName;

class frmCalFileRecall : public QDialog, public Ui::frmCalFileRecall {
    Q_OBJECT
public:
    // Opens the window modally (loading it first if needed); returns when it has closed.
    static void ShowModal();

    std::array<QLineEdit*, 10> text_A_matrix{};                 // 1..9
    std::array<QLineEdit*, 13> text_gsinUserMeasuredColors{};   // 1..12
    std::array<QLineEdit*, 13> text_TrueColors{};               // 1..12
    QTimer* tmrPauseThenAskFor96Names;
    QTimer* tmrRecallChosenRow;   // a row chosen while a file was on its way

    void Form_Load();
    void Form_Unload();

    // The file list.
    void Print_gstrTenUserColorMatrixNames_to_lstMatrixCal();
    void tmrPauseThenAskFor96Names_Timer();
    void UpdateMtrxLoadProgressBar();
    void Parse96UserNames_for_FormCalFileMakeGeneral();   // reply step 13
    void lstMatrixCal_Click();
    void lstMatrixCal_Scroll();

    // Recall.
    void RecallMatrix();
    // Recalls file n; gintCalFileNo becomes n only once the file is loaded.
    void RecallFile(int n);
    void PrintOneCalFileNameToScreen(const QString& name);
    // Selects row 0, which recalls the factory default file.
    void SelectFactoryDefaultEntry();

    // What the loaded file holds.
    void InitializeFrameExamineWhiteSpec();
    void SetWhitePoint_or_ColorSpec_Captions();
    void btnShowWhiteSpecAndMatrixForThisFile_Click();
    void btnExamineMatrix_Click();
    void btnHideCalSourceReadings_Click();
    void btnShowBinaryValues_Click();
    void btnConvert_Click();

    // Buttons that open other windows.
    void btnCopyCurrentMatrixToNewMatrix_Click();
    void btnEditWhiteSpec_Click();
    void btnCreateNewColorMatrix_Click();
    void Examine_Factory_Cal_Click();
    void mnuCalInstrucions_Click();

protected:
    // Every way of closing ends here, so Form_Unload runs once.
    void done(int result) override;
    // The list's click also follows the selection moved by keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend frmCalFileRecall& frmCalFileRecallInstance();
    explicit frmCalFileRecall(QWidget* parent = nullptr);
    void ConnectControls();
    void AskHeadFor96UserCalFileNames();
    void Print96UserNamesTo_lstMatrixCal();
    void SetListRow(int row, const QString& text);
    bool NameRequestInProgress() const;
    static bool FileExchangeOnItsWay();
    void FinishFileExchangeOnItsWay();
    void tmrRecallChosenRow_Timer();
    bool m_loaded = false;
    bool m_keyInList = false;
    bool m_finishingExchange = false;
};

// The window, loaded (hidden) on first use as its public procedures need it.
frmCalFileRecall& frmCalFileRecallInstance();

// The head file whose recall ("D1", then its number) is on its way, -1 when none; step 20
// takes it and makes it the number in use when the file came.
inline int gintCalFileNoOnItsWay = -1;
int TakeCalFileNoOnItsWay();
// Reply step 19, the "D1" echo: sends the number on its way as one byte (file 1 to 93),
// expecting the file with step 20. Whoever sent "D1" set the number; none is dropped.
void NextSendUserMatrixNo();
