#pragma once
// A Chroma VG generator: ";"-ended commands, "ok;" CR LF twice to the hook-up, 3 bytes to
// the "dummy" that ends each colour command; keeps the level and the guns it shows.
#include "sim/SimPatGen.h"

#include <QStringList>
#include <array>

class SimChroma : public SimPatGen {
    Q_OBJECT
public:
    static constexpr const char* kHookup = "report off;abcd;taskend;report on;dummy;report off;";
    enum class HookupReply { Lower, Upper, LeadingZero, Mixed, Short };

    explicit SimChroma(QObject* parent = nullptr);
    void reset();
    void setHookupReply(HookupReply r) { m_hookupReply = r; }
    std::array<int, 3> shown() const { return m_shown; }
    QList<QByteArray> colourCommands() const { return m_colourCommands; }  // each up to its last ";"
    QByteArray program() const { return m_program; }  // the pattern program's text

private:
    void command(const QByteArray& c);
    HookupReply m_hookupReply = HookupReply::Lower;
    std::array<int, 3> m_shown{-1, -1, -1};
    int m_level = 0;
    QByteArray m_current;
    QList<QByteArray> m_colourCommands;
    QByteArray m_program;
    bool m_inProgram = false;
};
