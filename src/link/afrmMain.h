#pragma once
// The main window: host of the head's port, the link's timers and the activity lamp.
#include <QMainWindow>
#include <QString>

class QLineEdit;
class QTimer;
class SerialPort;
class Shape;

// Maker and product strings, set once at start-up.
inline QString gstrMakerName = "Olvan";
inline QString gstrMakerNameCaps = "OLVAN";
inline QString gstrProductName = "Olvan Q";

inline bool gbooStartupStringReceived = false;
inline long glngWaitThenRunRoutine = 0;  // deferred start-up routine to run, 0 none

class afrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit afrmMain(QWidget* parent = nullptr);
    ~afrmMain() override;

    SerialPort* MSCommColormtr1;   // the colorimeter head
    SerialPort* MSCommPatGen;      // pattern generator
    SerialPort* MSCommRefClmtr;    // reference instrument

    QTimer* tmrAccumCommMsg;
    QTimer* tmrCommFlash;
    QTimer* timPauseAndReRunQCmd;
    QTimer* tmrWaitForMsgToClear;
    QTimer* tmrCommRefClmtrMsgAccum;
    QTimer* tmrPatGenCommMsgAccum;
    QTimer* TimerRefClmtrStartupDelay;

    Shape* shpCommFlash2;          // comm activity lamp
    QLineEdit* FactoryCommReply;
    QLineEdit* TextErrByte;
    QLineEdit* txtCurrentMainFormCalFileName;

    int ShowText(const QString& text, int buttons);

    void tmrAccumCommMsg_Timer();
    void tmrCommFlash_Timer();
    void timPauseAndReRunQCmd_Timer();
    void tmrWaitForMsgToClear_Timer();
    void tmrCommRefClmtrMsgAccum_Timer();
    void tmrPatGenCommMsgAccum_Timer();
    void TimerRefClmtrStartupDelay_Timer();

    void PurgeMScommColormtr1Input_buffer();
    void If_MSCommColormtr1_IsOpenThenCloseIt();
    bool Is_USB_gSN_Valid_or_Comm_Port_Open();

    // Stops the running measurement cycle.
    void TurnOffMeasurementProcess();
    // Refreshes the comm menu and re-opens the colorimeter port.
    void MainCommMenuScrollDown();

private:
    QTimer* makeTimer(const char* name, int intervalMs, void (afrmMain::*handler)());
    void AccumTick();
};

// The one main window, created on first use.
afrmMain& MainForm();
