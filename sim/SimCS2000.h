#pragma once
// A CS-2000 spectroradiometer on its own pseudo-terminal (the rule-based instrument base of
// the pattern generators). Commands end with CR; each is answered "OK00" and its data,
// CR-ended: the start-up queries with ND filter, lens, user calibration and aperture,
// "IDDR" with the serial number after the fifth comma, "MEAS,1" with "OK00,ttt" and, the
// measuring time later, "OK00"; "MEDR,2,0,01" with "OK00,X,Y,Z" of the set reading.
// A reply can be made an error text or nothing, besides the base's late, split and silent.
// Set to take commands in turn, one that comes while a measurement is under way is answered
// after its end. With a display set, MEDR gives the last measurement done, of what was on view
// when it began.
#include "sim/SimInTurn.h"
#include "sim/SimPatGen.h"

#include <QMap>
#include <array>
#include <functional>
#include <optional>

class SimCS2000 : public SimPatGen {
    Q_OBJECT
public:
    explicit SimCS2000(QObject* parent = nullptr);
    // Back to a quiet instrument in local mode with the default set-up.
    void reset();

    void setXYZ(double X, double Y, double Z) { m_xyz = {X, Y, Z}; }
    void setSerial(const QByteArray& serial) { m_serial = serial; }
    void setOptics(int ndFilter, int closeUpLens, int userCal, int apertureStop);
    // How long a measurement takes (a dim display: 12 s); "MEAS,1" reports it in whole
    // seconds, rounded up.
    void setMeasureMs(int ms) { m_measureMs = ms; }
    // What is on view when a measurement begins (else the set X, Y, Z).
    void setDisplay(std::function<std::array<double, 3>()> view) { m_view = std::move(view); }
    // The next answer to the command is this text (an empty one answers nothing).
    void setNextReply(const QByteArray& command, const QByteArray& reply) { m_next[command] = reply; }
    // Every answer to the command is this text until reset.
    void setReply(const QByteArray& command, const QByteArray& reply) { m_always[command] = reply; }
    // The next measurement ends with this message instead of "OK00" (an error code such as
    // "ER10"; an empty one ends it without a word).
    void setNextMeasurementEnd(const QByteArray& message) { m_nextEnd = message; }

    bool remote() const { return m_remote; }
    // Commands received, CR removed, in order.
    QList<QByteArray> commands() const { return m_commands; }
    int measurementsDone() const { return m_measurements; }
    // A command that comes while a measurement is under way waits for its end (as the
    // instrument does); otherwise it is answered at once.
    void setTakesInTurn(bool on) { m_inTurn = on; }
    // Commands the instrument held at once, at most, since the last reset of the count.
    int mostHeld() const { return m_turn.mostHeld(); }
    void resetMostHeld() { m_turn.resetMostHeld(); }

private:
    void take(const QByteArray& line);
    std::optional<QByteArray> command(const QByteArray& line);

    std::array<double, 3> m_xyz{95.05, 100, 108.9};
    std::array<double, 3> m_measured{95.05, 100, 108.9};
    std::function<std::array<double, 3>()> m_view;
    SimInTurn m_turn;
    QByteArray m_serial = "10012345";
    std::array<int, 4> m_optics{0, 0, 0, 0};
    int m_measureMs = 1000;
    bool m_remote = false;
    bool m_inTurn = false;
    bool m_measureStarted = false;   // the command taken began a measurement
    int m_measurements = 0;
    int m_epoch = 0;   // a measurement under way belongs to one reset
    QMap<QByteArray, QByteArray> m_next;
    QMap<QByteArray, QByteArray> m_always;
    std::optional<QByteArray> m_nextEnd;
    QList<QByteArray> m_commands;
};
