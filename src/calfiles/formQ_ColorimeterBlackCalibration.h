#pragma once
// The user black calibration window: checks the head's black level on live readings,
// makes the head measure a new black set and store it in flash, and shows the sets in
// flash and RAM and the black thermal coefficients.
#include "platform/ModalWindow.h"
#include "ui_formQ_ColorimeterBlackCalibration.h"

#include <QByteArray>
#include <array>

class QLineEdit;

inline bool gbooFormQ_ColorimeterBlackCalibrationIsOpen = false;
inline long glngBlackVerifyCount = 1000;   // readings of the running verification; 1000 idle
inline double gdouBlackVerifySumX = 0, gdouBlackVerifySumY = 0, gdouBlackVerifySumZ = 0;

class formQ_ColorimeterBlackCalibration : public UnloadOnCloseDialog, public Ui::formQ_ColorimeterBlackCalibration {
    Q_OBJECT
public:
    static constexpr int kVerifyReadings = 32;

    explicit formQ_ColorimeterBlackCalibration(QWidget* parent = nullptr);  // shown through ShowModal
    ~formQ_ColorimeterBlackCalibration() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static formQ_ColorimeterBlackCalibration* Instance();
    // Takes the main window's latest reading into the verification (nothing when closed).
    static void FillBlackLevelVerifyTexts();

    std::array<QLineEdit*, 20> BlkCnt{};   // 1..19 in the head's black item order

    void Form_Load();
    void Form_Unload();
    void BtnBlackCalibrate_Click();
    void btnBlackLevelVerify_Click();
    void btnShowBlackROM_Values_Click();
    void btnShowBlackRAM_Values_Click();
    void btnShowBlackCoeff_Values_Click();

    // Reply steps 55-59.
    void ParseAndDisplayBlackMatrixOnUserBlackCalForm();
    void ParseAndDisplayBlackCoeffMatrixOnUserBlackCalForm();
    void NewBlackMatrixObtainedNowProcessIt();
    void GotBlackFlashStoreCmdResponseNowSendCode();
    void BlackFlashStoredResponse();

    // The verdict on mean black readings for a model family (1 Q-1, 2 Q-10, 3 Q-8).
    static QString BlackVerifyVerdict(double x, double y, double z, long averagingType);

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void FillVerifyTexts();
    void SendCmdUnlessAutoMeasuring(const QByteArray& cmd, int replyLen, long step);
    void SendB9_NewBlackCal();
    void SendB7_StoreBlackToFlash();
    void SendB4_GetFlashBlackMatrix();
    void SendB8_GetRAMBlackMatrix();
};
