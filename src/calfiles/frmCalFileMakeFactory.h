#pragma once
// "Factory Color Calibration": reads a head's model/serial and factory matrix records,
// stores a new model and serial number, and stores a new factory matrix (the maker's
// correction times the head's old factory matrix) or the unity matrix.
#include "link/modPublicVariables.h"
#include "platform/ModalWindow.h"
#include "ui_frmCalFileMakeFactory.h"

#include <QByteArray>
#include <QString>
#include <array>

class QTimer;

inline bool gbooFrmCalFileMakeFactoryIsOpen = false;
// The new factory matrix of the last store.
inline CalMatrix gQQ{};
// gsinUUTColorMatrix holds a matrix read with "Q0" since the record fields were last cleared,
// from the unit whose "P1" serial number is gstrUUTColorMatrixSN and whose start-up string,
// asked ("P4") just before the read, gave the serial number gstrUUTColorMatrixStartupSN
// (heads before the factory writes their records can share a "P1" record; a store asks
// "P4" again, so a head exchanged without a new hook-up is told apart).
inline bool gbooUUTColorMatrixReadFromHead = false;
inline QString gstrUUTColorMatrixSN;
inline QString gstrUUTColorMatrixStartupSN;
// The unit connected may be another one (new hook-up, head port changed, restart): a
// computed store must read its factory matrix again.
void ForgetUUTColorMatrixRead();

class frmCalFileMakeFactory : public UnloadOnCloseDialog, public Ui::frmCalFileMakeFactory {
    Q_OBJECT
public:
    explicit frmCalFileMakeFactory(QWidget* parent = nullptr);   // shown through ShowModal
    ~frmCalFileMakeFactory() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmCalFileMakeFactory* Instance();

    // Reply steps 78 and 77 (always delivered) and 90, 82, 83, 89, 87, 88 (window open only).
    void GotSerialOnPortNowGoOn();
    static void GotUUT_Clmtr_SN_ProcessIt_GetMatrix_LoadToGlobalsAndPrintToForm();
    static void GotUUTColorMatrix_LoadToGlobalsAndPrintToForm();
    void GotStoreModelSN_replyNowSendModelSN_DataForFlashStore();
    void StoredModel_SN_NowPrintResponse();
    void Step2ofStoreFactoryMatrixProcessParseAndPrintSN();
    void SentFactoryMatrixStoreCmdNowSendMatrixData();
    void SentFactoryCalMatrixNowGiveSuccessMessage();

    std::array<QLineEdit*, 3> textThermGainFactor{};
    std::array<QLineEdit*, 10> textClmrMatrixFromHead{};     // 1..9
    // The head's factory matrix those boxes show (0 while they are empty): the comparison
    // takes these, never the boxes' text.
    std::array<double, 10> douMatrixFromHead{};
    std::array<QLineEdit*, 10> textNewColorMatrix{};         // 1..9
    std::array<double, 10> douTypicalMatrix{};   // 1..9: the typical values last read or shown
    std::array<QLineEdit*, 210> textClmrMatrixTypical{};     // 1..9, 11..19, 21..29, 101..109, 201..209
    std::array<QLineEdit*, 13> textMeasuredColorValues{};    // 1..12
    std::array<QLineEdit*, 13> textReferenceMatrix{};        // 1..12
    QTimer* TimerPauseThenUnloadForm;
    bool booWipeToUnityMatrix = false;
    bool booIncludeThermalGain = true;
    QString strUUT_SN;

    void Form_Load();
    void Form_Unload();
    void btnGetClmtrMatrixDataFromClmtr_Click();
    void btnModel_Click(const QString& model);
    void btnStoreModel_SN_Click();
    void btnCalcMatrixWriteMatrixAndDataToClmtr_Click();
    void btnWriteUnityCalMatrixToHead_Click();
    void TimerPauseThenUnloadForm_Timer();
    // The head's matrix against the typical values typed or shown: error and percent.
    void CompareWithTypicalMatrix();

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void PrintMeasuredValues_xyY();
    void PrintReferenceValues_xyY();
    void FillTypicalMatrixTexts();
    void ReadFactoryRecordsFromHead();
    // "P4" for the serial number of the head on the port, then the read's or the store's "P1".
    enum class AfterSerial { Read, Store };
    AfterSerial afterSerial = AfterSerial::Read;
    void AskSerialOnPortThen(AfterSerial next);
    void ClearFactoryRecordFields();
    void ShowModelSNRecord(const QByteArray& record);
    void ShowFactoryMatrixRecord(const QByteArray& record);
    bool CheckRefClmtrIsGoldenAndUsesMatrixZero();
    bool MakeNewFactoryMatrixAndPrintIt();
    bool Calc_gQQ_From_gAA_And_gsinUUTColorMatrix();
    QByteArray PackFactCalMatrix();
};
