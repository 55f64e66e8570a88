#pragma once
// An Astro VG generator: a non-870 model (VG823 at 7 bits, VG848, ...) or the VG870 with
// its own frames. Each frame gets an ACK, the size queries their size replies; a test sets
// the display size, refuses a program, or answers a step otherwise.
#include "sim/SimPatGen.h"

#include <QMap>
#include <array>

class SimAstro : public SimPatGen {
    Q_OBJECT
public:
    // What the program asked for, in the order of the hook-up.
    enum class Kind { Enquiry, Program, SizeQuery, HSizeQuery, VSizeQuery, Erase, Draw, ColourCommand, ColourData, Other };

    explicit SimAstro(QObject* parent = nullptr);
    void reset();
    void setVG870(bool on) { m_vg870 = on; }
    void setDisplaySize(int h, int v) { m_h = h, m_v = v; }
    // The reply to every frame of that kind from now on (empty: no reply at all).
    void setReplyFor(Kind kind, const QByteArray& reply) { m_replies[kind] = reply; }
    void refuseProgram() { setReplyFor(Kind::Program, QByteArray(1, '\x15')); }

    QList<Kind> kinds() const { return m_kinds; }
    QByteArray box() const { return m_box; }                      // the window drawn
    std::array<int, 3> shown() const { return m_shown; }          // the last colour data
    int program() const { return m_program; }

    static QByteArray NonVG870SizeReply(int h, int v);
    static QByteArray VG870SizeReply(int value, int comma);

private:
    void frame(const QByteArray& body);
    void reply(Kind kind, const QByteArray& standard);
    bool m_vg870 = false;
    int m_h = 1920;
    int m_v = 1080;
    QMap<Kind, QByteArray> m_replies;
    QList<Kind> m_kinds;
    QByteArray m_box;
    std::array<int, 3> m_shown{-1, -1, -1};
    int m_program = -1;
};
