#pragma once
// A PR-650 spectroradiometer on its own pseudo-terminal (the rule-based instrument base of
// the pattern generators). It stays silent until woken by its RTS line going on, off and
// on: a pseudo-terminal carries no lines, so the test hands it the changes the serial
// layer records. Awake, it answers CR-ended commands with CR LF-ended replies: "S01"/"S02"
// set-ups "00", "M" the reading of the set x, y, Y in 28 bytes, "D110" its serial number,
// "D120" a 20-byte status, "M5" a spectral scan of 1734 bytes: a 17-character header and
// 101 records of 17 (nm, value in 9 characters, CR LF) from 380 to 780 nm.
// A reading or scan is answered its measuring time after it began, of what was on view
// then; commands are taken in turn, one that comes meanwhile after it.
#include "sim/SimInTurn.h"
#include "sim/SimPatGen.h"

#include <QMap>
#include <array>
#include <functional>
#include <optional>

class SimPR650 : public SimPatGen {
    Q_OBJECT
public:
    explicit SimPR650(QObject* parent = nullptr);
    // Asleep again, with the default reading and no scripted replies.
    void reset();

    // An RTS change of the port it hangs on.
    void rtsChanged(bool on);
    bool awake() const { return m_awake; }
    void setAwake(bool on) { m_awake = on; }

    void setxyY(double x, double y, double Y) { m_xyY = {x, y, Y}; }
    // What is on view when a reading begins, as x, y, Y (else the set one).
    void setDisplay(std::function<std::array<double, 3>()> view) { m_view = std::move(view); }
    // How long a reading or scan takes: by default as short as the instrument's on a bright
    // display (a dim display: 12 s; 0 answers at once).
    void setMeasureMs(int ms) { m_measureMs = ms; }
    static constexpr int kQuickestReadingMs = 200;
    // Commands the instrument held at once, at most, since the last reset of the count.
    int mostHeld() const { return m_turn.mostHeld(); }
    void resetMostHeld() { m_turn.resetMostHeld(); }
    void setSerial(const QByteArray& serial) { m_serial = serial; }
    // The next answer to the command is this text (an empty one answers nothing).
    void setNextReply(const QByteArray& command, const QByteArray& reply) { m_next[command] = reply; }
    // 1 after "S01", 2 after "S02", 0 before any set-up.
    int setupMode() const { return m_setupMode; }
    QList<QByteArray> commands() const { return m_commands; }

    // The spectrum of the colour on view, 380..780 nm in 4 nm steps; queued ones are
    // scanned first, one for each "M5".
    using Spectrum = std::array<double, 101>;
    void setSpectrum(const Spectrum& s) { m_spectrum = s; }
    void queueSpectrum(const Spectrum& s) { m_spectra.append(s); }
    // Records in a scan reply (101 as the instrument; 100 or 102 for the faults).
    void setScanRecords(int n) { m_scanRecords = n; }
    static QByteArray ScanReply(const Spectrum& s, int records = 101);

    // The reading as the instrument writes it: 28 bytes, CR LF included.
    static QByteArray ReadingReply(double x, double y, double Y);

private:
    void take(const QByteArray& line);
    std::optional<QByteArray> command(const QByteArray& line);

    bool m_awake = false;
    QList<bool> m_rts;   // the last RTS changes
    std::array<double, 3> m_xyY{0.3127, 0.3290, 100};
    std::function<std::array<double, 3>()> m_view;
    int m_measureMs = kQuickestReadingMs;
    int m_epoch = 0;   // a reading under way belongs to one reset
    SimInTurn m_turn;
    QByteArray m_serial = "60012345";
    int m_setupMode = 0;
    QMap<QByteArray, QByteArray> m_next;
    Spectrum m_spectrum{};
    QList<Spectrum> m_spectra;
    int m_scanRecords = 101;
    QList<QByteArray> m_commands;
};
