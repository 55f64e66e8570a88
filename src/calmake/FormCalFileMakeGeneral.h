#pragma once
// The calibration-file making window. Only what the head link and the calibration
// maths use of it exists so far.
#include <QWidget>

class QColor;
class QLineEdit;

inline bool gbooFormCalFileMakeGeneralIsOpen = false;
inline long geColorOrMonoDisplayTypeForCal = 1;  // 1 full-colour display, 2 monochrome
inline bool gbooMakeNewMatrixFromMeas = false;
// The window lays itself out for factory colour calibration when it loads with this on.
inline bool gbooFactoryColorCal = false;

class FormCalFileMakeGeneral : public QWidget {
    Q_OBJECT
public:
    explicit FormCalFileMakeGeneral(QWidget* parent = nullptr);
    // Opens the window modally; returns when it has closed.
    static void ShowModal();

    // The unit's raw black X, Y, Z (hidden boxes).
    QLineEdit* TextBlackX;
    QLineEdit* TextBlackY;
    QLineEdit* TextBlackZ;

    void EnableCalBtns(bool enable);
    void btnFreshQClmtrHookup_Click();
    void FillInMeasQ_Clmtr_SN_etc_Texts();
    // The video source: its status line, whether this screen shows the target, the target's colour.
    void SetVidGenSetupCaption(const QString& status);
    void SetVideoTargetToThisDisplay(bool internalVideo);
    void ColourPicture60percentOfScreenForCal(const QColor& colour);
};

FormCalFileMakeGeneral& FormCalFileMakeGeneralInstance();

// Display type for new calibration files; 12 = all types.
inline long geOlvanAutoSelectCalDisplayType = 12;
