#pragma once
// The pattern generator setup window: its open flag, its opener, and what the link shows
// in it while it is open (the traffic list, the line settings, the port chooser's text).
#include <QObject>
#include <QString>
#include <QStringList>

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
    void clear();

signals:
    void changed();
};

VidPatGenTraffic& VPGTraffic();

namespace frmVidPatGenCommSetup {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
// Shows the pattern generator's setup window modally, unless it is open already.
void ShowVidPatGenCommSetupForm();
