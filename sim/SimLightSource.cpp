/*
 * Simulates the light source: take() runs a byte-by-byte state machine that passes a finished
 * frame to command() and a 255, 129 pair to dataRequest(), and both answer through reply(), where
 * the drop, silence, garbage, raw and split faults apply. Luminance ramps linearly from m_fLFrom
 * to m_fLTo over m_rampSec from m_rampStartMs, so fL() and ramping() are worked out from the clock
 * at each call.
 */
#include "sim/SimLightSource.h"

#include "platform/TimeSeam.h"

namespace {
constexpr quint8 kStx = 2, kEtx = 3, kAck = 6, kNak = 21;
}

SimLightSource::SimLightSource(QObject* parent) : SimClockedPty(parent) { reset(); }

quint8 SimLightSource::CheckSum(const QByteArray& bytes)
{
    // E.g. STX, "B", ETX: 2 + 66 + 3 = 71.
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum % 256);
}

QByteArray SimLightSource::Frame(const QByteArray& command)
{
    const QByteArray body = char(kStx) + command + char(kEtx);
    return QByteArray("\xff\x01", 2) + body + char(CheckSum(body));
}

void SimLightSource::reset()
{
    m_in = In::Idle;
    m_text.clear();
    clearLog();
    m_lastCommand.clear();
    m_lamp = m_shutter = m_apertureFrozen = false;
    m_rampSec = 5;
    setFL(0);
    m_nextData.reset();
    m_nextRaw.reset();
    m_nextEcho.reset();
    m_echoAlways.reset();
    m_nakCommand = m_nakData = m_drop = m_silent = m_nakAll = m_garbage = false;
    m_loseHandshakeOf.clear();
    m_refuseText.clear();
    m_refuseCountdown = 0;
    m_delayMs = 0;
    m_splitFirst = -1;
    dropPendingOutput();
}

void SimLightSource::setFL(double fL)
{
    m_fLFrom = m_fLTo = fL;
    m_rampStartMs = TimeSeam::NowMs();
}

bool SimLightSource::ramping()
{
    // m_fLFrom keeps its old value once a ramp is over, so the elapsed time decides.
    return m_fLFrom != m_fLTo && TimeSeam::NowMs() - m_rampStartMs < qint64(m_rampSec * 1000);
}

double SimLightSource::fL()
{
    const double t = double(TimeSeam::NowMs() - m_rampStartMs) / 1000.0;
    // From 0 to 10 fL over 5 s, 2 s in gives 4; a ramp time of 0 or less gives the target at once.
    if (m_rampSec <= 0 || t >= m_rampSec)
        return m_fLTo;
    return m_fLFrom + (m_fLTo - m_fLFrom) * t / m_rampSec;
}

QByteArray SimLightSource::statusData()
{
    int bits = 0;
    if (!m_shutter)
        bits |= 64;
    if (m_lamp)
        bits |= 16;
    if (ramping())
        bits |= 4;
    // Shutter shut adds 64, lamp on 16, ramping 4: shut, lit and ramping is 84, sent as "54".
    return QByteArray::number(bits, 16).rightJustified(2, '0').toUpper();
}

void SimLightSource::splitNextReply(int firstPieceLength, int gapMs, bool dataReplyOnly)
{
    m_splitFirst = firstPieceLength;
    m_splitGapMs = gapMs;
    m_splitDataOnly = dataReplyOnly;
}

QList<QByteArray> SimLightSource::commands() const
{
    QList<QByteArray> list;
    for (const QByteArray& e : m_log)
        if (!e.startsWith('<'))
            list << e;
    return list;
}

void SimLightSource::received(const QByteArray& bytes)
{
    m_raw += bytes;
    for (char c : bytes)
        take(quint8(c));
}

void SimLightSource::take(quint8 c)
{
    switch (m_in) {
    case In::Idle:
        if (c == 255)
            m_in = In::Lead;
        else if (c == kAck)
            m_log << "<ack>";
        break;
    case In::Lead:
        if (c == 1) {
            m_in = In::Stx;
        } else {
            m_in = In::Idle;
            if (c == 129)
                dataRequest();
        }
        break;
    case In::Stx:
        // Any byte after the lead takes the STX slot; anything but STX abandons the frame.
        m_text.clear();
        m_in = c == kStx ? In::Text : In::Idle;
        break;
    case In::Text:
        if (c == kEtx)
            m_in = In::Sum;
        else if (m_text.size() < 64)
            m_text += char(c);
        break;
    case In::Sum:
        m_in = In::Idle;
        // The byte after ETX is the checksum, whatever its value.
        command(m_text, c);
        break;
    }
}

void SimLightSource::command(const QByteArray& text, quint8 sum)
{
    m_log << text;
    const bool good = sum == CheckSum(char(kStx) + text + char(kEtx));
    // Only good frames with exactly this text count down: with nth 2, the first arrival takes 2 to
    // 1 and the second, reaching 0, is refused.
    if (good && m_refuseCountdown > 0 && text == m_refuseText && --m_refuseCountdown == 0)
        m_nakCommand = true;
    if (!good || m_nakCommand || m_nakAll) {
        // A refused frame is not carried out; one refused on request was read all the same.
        if (good)
            m_lastCommand = text;
        m_nakCommand = false;
        reply(QByteArray(1, char(kNak)));
        return;
    }
    m_lastCommand = text;
    if (text == "B") {
        m_lamp = !m_lamp;
    } else if (text == "S") {
        m_shutter = !m_shutter;
    } else if (text == "A") {
        m_apertureFrozen = true;
    } else if (text.startsWith("L ")) {
        bool ok = false;
        const double v = text.mid(2).toDouble(&ok);
        if (ok) {
            // A new value ramps from wherever the luminance is now, mid-ramp included; an
            // unreadable number changes nothing yet is still acknowledged.
            m_fLFrom = fL();
            m_fLTo = v;
            m_rampStartMs = TimeSeam::NowMs();
        }
    }
    if (!m_loseHandshakeOf.isEmpty() && text == m_loseHandshakeOf) {
        m_loseHandshakeOf.clear();
        return;
    }
    reply(QByteArray(2, char(kAck)));
}

void SimLightSource::dataRequest()
{
    m_log << "<data?>";
    if (m_nakData || m_nakAll) {
        m_nakData = false;
        reply(QByteArray(1, char(kNak)));
        return;
    }
    // The letter is the one-shot one, else the standing one, else the last read command's first
    // character, '?' before any.
    const char letter = m_nextEcho     ? *m_nextEcho
                        : m_echoAlways ? *m_echoAlways
                        : m_lastCommand.isEmpty() ? '?' : m_lastCommand.at(0);
    m_nextEcho.reset();
    QByteArray data;
    if (m_nextData) {
        data = *m_nextData;
        m_nextData.reset();
    } else if (letter == 'l') {
        // E.g. 12.5 gives "1.25000E+01", padded with spaces to 13 characters after "0l".
        data = QByteArray("0l") + QByteArray::number(fL(), 'E', 5).leftJustified(13, ' ', true);
    } else {
        data = QByteArray("0") + letter + "OK";
    }
    const QByteArray body = char(kStx) + data + char(kEtx);
    reply(body + char(CheckSum(body)), true);
}

void SimLightSource::reply(const QByteArray& bytes, bool data)
{
    if (m_drop || m_silent) {
        // The one-shot drop is used up even when silence alone would have withheld the reply.
        m_drop = false;
        return;
    }
    QByteArray out = bytes;
    if (m_garbage)
        out = QByteArray("\x9f#\xfe", 3);
    if (m_nextRaw) {
        out = *m_nextRaw;
        m_nextRaw.reset();
    }
    const qint64 at = TimeSeam::NowMs() + m_delayMs;
    // A split kept for data replies waits through ACK and NAK replies.
    if (m_splitFirst >= 0 && (data || !m_splitDataOnly)) {
        sendAt(at, out.left(m_splitFirst));
        sendAt(at + m_splitGapMs, out.mid(m_splitFirst));
        m_splitFirst = -1;
        return;
    }
    sendAt(at, out);
}
