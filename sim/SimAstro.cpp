/*
 * Simulates an Astro pattern generator that takes framed commands from the program. The
 * constructor's one rule takes a whole frame from the pending bytes: control 5 gets an
 * acknowledgement, and control 0 passes its body to frame(). frame() reads the body with the VG870
 * command set or the other models' set, chosen by m_vg870. Most commands answer through reply(),
 * which logs their Kind and lets a test override the answer, while program, box and colour are
 * kept for inspection until reset().
 */
#include "sim/SimAstro.h"

namespace {
const char ACK = 6;

// Splits nine digits into three three-digit numbers, e.g. "255128000" gives {255, 128, 0}; a group
// that is not a number gives 0.
std::array<int, 3> Levels(const QByteArray& nine)
{
    return {nine.mid(0, 3).toInt(), nine.mid(3, 3).toInt(), nine.mid(6, 3).toInt()};
}
} // namespace

SimAstro::SimAstro(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const std::optional<Framed> m = TakeFramed(pending, QByteArray("\x05\x04"));
        if (!m)
            return std::nullopt;
        if (m->control == 5)
            reply(Kind::Enquiry, QByteArray(1, ACK));
        else if (m->control == 0)
            frame(m->body);
        // Frames with any other control value are taken without a reply.
        return QByteArray();
    });
}

// E.g. 1920 by 1080 gives ACK "HS19201080" CR; values above 9999 are not cut, so they take more
// digits.
QByteArray SimAstro::NonVG870SizeReply(int h, int v)
{
    return ACK + QByteArray("HS") + QByteArray::number(h).rightJustified(4, '0')
           + QByteArray::number(v).rightJustified(4, '0') + "\r";
}

// Field i carries i*11 except field `comma`, which carries the value: 1920 at comma 4 gives ACK
// "R,11,22,33,1920,55,66,77,88,99,110" CR LF.
QByteArray SimAstro::VG870SizeReply(int value, int comma)
{
    QByteArray r(1, ACK);
    r += "R";
    for (int i = 1; i <= 10; ++i)
        r += ',' + (i == comma ? QByteArray::number(value) : QByteArray::number(i * 11));
    return r + "\r\n";
}

void SimAstro::reply(Kind kind, const QByteArray& standard)
{
    m_kinds.append(kind);
    // The kind is logged even when an override silences the answer; a set but empty override sends
    // nothing.
    const QByteArray r = m_replies.value(kind, standard);
    if (!r.isEmpty())
        answer(r);
}

void SimAstro::frame(const QByteArray& body)
{
    const QByteArray ack(1, ACK);
    if (m_vg870) {
        // A VG870 body must lead with this byte, or it is noted and unanswered.
        if (!body.startsWith('\xFD')) {
            noteUnexpected(body);
            return;
        }
        const QByteArray b = body.mid(1);
        if (b.startsWith("$ ")) {
            m_program = b.mid(2).toInt();
            reply(Kind::Program, ack);
        } else if (b == "(N0" || b == "(M256,256,256,8" || b == "(N1") {
            answer(ack);
        } else if (b == " !9999") {
            reply(Kind::HSizeQuery, VG870SizeReply(m_h, 4));
        } else if (b == " #9999") {
            reply(Kind::VSizeQuery, VG870SizeReply(m_v, 8));
        } else if (b == "(@") {
            reply(Kind::Erase, ack);
        } else if (b.startsWith("(D") && b.endsWith(",255")) {
            // The box is what lies between "(D" and ",255": "(D0,0,99,99,255" keeps "0,0,99,99".
            m_box = b.mid(2, b.size() - 6);
            reply(Kind::Draw, ack);
        } else if (b.startsWith("(L255,") && b.size() == 19 && b.endsWith(",8")) {
            // In "(L255,RRR,GGG,BBB,8" the three levels start at offsets 6, 10 and 14.
            m_shown = Levels(b.mid(6, 3) + b.mid(10, 3) + b.mid(14, 3));
            emit colourShown(m_shown[0], m_shown[1], m_shown[2]);
            answer(ack);
        } else {
            noteUnexpected(body);
        }
        return;
    }
    if (body.startsWith('\x09')) {
        m_program = body.mid(1).toInt();
        reply(Kind::Program, ack);
    } else if (body == "(") {
        reply(Kind::SizeQuery, NonVG870SizeReply(m_h, m_v));
    } else if (body == "#") {
        reply(Kind::Erase, ack);
    } else if (body.startsWith('1')) {
        m_box = body.mid(1);
        reply(Kind::Draw, ack);
    } else if (body == ";") {
        reply(Kind::ColourCommand, ack);
    } else if (body.startsWith('\x10') && body.size() == 10) {
        m_shown = Levels(body.mid(1));
        emit colourShown(m_shown[0], m_shown[1], m_shown[2]);
        reply(Kind::ColourData, ack);
    } else {
        noteUnexpected(body);
    }
}

void SimAstro::reset()
{
    resetFaults();
    m_vg870 = false;
    m_h = 1920;
    m_v = 1080;
    m_replies.clear();
    m_kinds.clear();
    m_box.clear();
    // -1 in every gun means no colour shown yet.
    m_shown = {-1, -1, -1};
    m_program = -1;
}
