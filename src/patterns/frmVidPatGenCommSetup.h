#pragma once
// The pattern generator setup window: its open flag, its opener, and what the link shows
// in it while it is open (the traffic list, the line settings, the port chooser's text).
#include "platform/ModalWindow.h"
#include "ui_frmVidPatGenCommSetup.h"

#include <QByteArray>
#include <QObject>
#include <array>
#include <QString>
#include <QStringList>

class QRadioButton;

inline bool gbooFrmVidPatGenCommSetupIsOpen = false;

// The link's traffic as the setup window shows it; the link writes here only while the
// window is open, and the window draws from it.
class VidPatGenTraffic : public QObject {
    Q_OBJECT
public:
    QStringList listboxVPGsnoopComPortOutAndIn;  // one line per write and per tick's bytes
    QString textBaudInfo;                        // settings, handshaking and lines of the last write
    QString ComboPatGenComm;                     // the port chooser's text
    bool btnYesVidOnStartup = false;             // the auto-hookup choice shown
    QString textChromaSuccess;                   // "Chroma Connected" after its hook-up
    QString TextEnergyMasterInitialized;         // the Energy Master hook-up's state
    QString textAstroProgNumberChoice = "25";    // the Astro program typed in
    QString textAstroHorizSize;                  // the display size the Astro reported
    QString textAstroVertSize;
    QString TextAstroInitialized;                // "Astro Initialized" or "Astro Not Initialized"

    void addLine(const QString& line);
    void clearLines();
    void setBaudInfo(const QString& text);
    void setPortText(const QString& text);
    void setYesVidOnStartup(bool on);
    void setChromaSuccess(const QString& text);
    void setEnergyMasterInitialized(const QString& text);
    void setAstroSizes(const QString& horizontal, const QString& vertical);
    void setAstroInitialized(const QString& text);
    void showAstroProgramNumber(int number);   // in the choice box, as the window shows it
    void clear();

signals:
    void changed();
};

VidPatGenTraffic& VPGTraffic();

class QAction;
class QMenu;
class QMenuBar;
class QTimer;
class SerialPort;

class frmVidPatGenCommSetup : public UnloadOnCloseDialog, public Ui::frmVidPatGenCommSetup {
    Q_OBJECT
public:
    explicit frmVidPatGenCommSetup(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmVidPatGenCommSetup() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The window while it is shown, else nullptr.
    static frmVidPatGenCommSetup* Instance();

    std::array<QRadioButton*, 7> btnBaudSelect;
    std::array<QRadioButton*, 2> btnNumberOfBitsSelect;
    std::array<QRadioButton*, 3> btnParity;
    QMenuBar* menuBar;
    QMenu* mnuCommPortOut;
    QMenu* mnuCommPortIn;
    std::array<QAction*, 9> mnuSnoopComOut;
    std::array<QAction*, 9> mnuSnoopCommIn;
    SerialPort* MSCommSnoopOutput;
    SerialPort* MSCommSnoopInput;
    QTimer* timerMSCommSnoopIOAccumTimer;

    void Form_Load();
    void Form_Unload();
    void ComboSelectPatGen_Click(int index);
    void ComboPatGenComm_Click(int index);
    void ComboPatGenComm_DropDown();
    void btnBaudSelect_Click(int index);
    void btnNumberOfBitsSelect_Click(int index);
    void btnParity_Click(int index);
    void btnRecentBaud_Click();
    void btnDefaultBaud_Click();
    void btnYesVidOnStartup_Click();
    void btnNoVidOnStartup_Click();
    void btnConnectAstroVG_Click();
    void btnDisconnectAstro_Click();
    void btnConnectChroma_Click();
    void btnDisconnectChroma_Click();
    void ChromaPattern_Click(long pattern);
    void btnConnectEnergyMaster_Click();
    void ComboWestarBitResolution_Click(int index);
    void mnuSnoopComOut_Click(int index);
    void mnuSnoopCommIn_Click(int index);
    void timerMSCommSnoopIOAccumTimer_Timer();

    // What the snoop ports received since the window loaded (the last 64 KiB of each).
    QByteArray strSnoopInputAccum;
    QByteArray strSnoopOutputAccum;

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void ShowFramesForThisPatGen(long source);
    void LoadAndShowRecentPatGenCommSettings(long source);
    void ShowPatGenCommSettingsOnForm(long source);
    void ShowMakeFrame(QWidget* frame);
    void CheckChromaPatternOptionButton();
    void ClearAstroHookupDisplay();
    void SetSourceToChromaAndConnect();
    void SetMaxVideoLevelFromWestarBits(int bits);
    void ShowWestarBitResolution();
    bool IsThisCommPortFree(int port);
    void ShowPortEntry(int port);
    void ShowTraffic();
    void ConnectControls();
    void SnoopPortChoice(SerialPort* port, QMenu* menu, std::array<QAction*, 9>& items, int index,
                         const QString& name, const QString& failure);
    int m_trafficLinesShown = 0;
    bool m_connectWhenPortChosen = false;   // a make was chosen before its port
};

// Shows the pattern generator's setup window modally, unless it is open already.
void ShowVidPatGenCommSetupForm();
