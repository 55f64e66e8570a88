#pragma once
// An OL462/OL465 calibrated light source on its own pseudo-terminal. A command comes
// framed as 255, 1, STX, the text, ETX and a checksum (the sum of STX, text and ETX,
// modulo 256): a good checksum is answered ACK ACK, a bad one NAK. The data request
// 255, 129 is answered STX, "0", the command's letter, then for "l" the luminance in 13
// characters, else "OK", ETX and a checksum; the program then acknowledges with ACK.
// The source keeps its lamp, shutter, aperture (frozen by "A"), ramping and luminance,
// which ramps to an "L" value on the clock in use.
#include "sim/SimClockedPty.h"

#include <QList>
#include <optional>

class SimLightSource : public SimClockedPty {
    Q_OBJECT
public:
    explicit SimLightSource(QObject* parent = nullptr);

    static quint8 CheckSum(const QByteArray& bytes);
    // The frame the program sends for a command.
    static QByteArray Frame(const QByteArray& command);

    bool lampOn() const { return m_lamp; }
    bool shutterOpen() const { return m_shutter; }
    bool apertureFrozen() const { return m_apertureFrozen; }
    bool ramping();
    double fL();
    void setLamp(bool on) { m_lamp = on; }
    void setShutterOpen(bool open) { m_shutter = open; }
    void setFL(double fL);
    // Seconds a change of luminance takes.
    void setRampSec(double s) { m_rampSec = s; }
    // The state as the source's two hexadecimal status digits.
    QByteArray statusData();

    // Faults and scripted replies.
    void setNextData(const QByteArray& data) { m_nextData = data; }       // the next data reply's data
    void setNextEchoLetter(char letter) { m_nextEcho = letter; }          // the next data reply's letter
    void setEchoLetter(std::optional<char> letter) { m_echoAlways = letter; }  // every data reply's, until cleared
    void nakNextCommand() { m_nakCommand = true; }
    // The nth arrival of this command text from now on is refused (NAK) and not carried out.
    void refuseCommand(const QByteArray& text, int nth = 1)
    {
        m_refuseText = text;
        m_refuseCountdown = nth;
    }
    void nakNextDataRequest() { m_nakData = true; }
    // Until cleared, every frame and data request is answered NAK and nothing is carried out.
    void setNakEverything(bool on) { m_nakAll = on; }
    // The next arrival of this command text is carried out but its handshake is lost.
    void loseHandshakeOf(const QByteArray& text) { m_loseHandshakeOf = text; }
    void dropNextReply() { m_drop = true; }
    // Logs what arrives but answers nothing.
    void setSilent(bool on) { m_silent = on; }
    void setReplyDelayMs(int ms) { m_delayMs = ms; }
    // The next reply (or the next data reply) goes out in two pieces, the second the gap later.
    void splitNextReply(int firstPieceLength, int gapMs, bool dataReplyOnly = false);
    // The next reply goes out as these bytes instead.
    void setNextRaw(const QByteArray& raw) { m_nextRaw = raw; }
    // Until cleared, every reply goes out as bytes of no frame (neither ACK, NAK nor STX).
    void setGarbage(bool on) { m_garbage = on; }

    // What arrived: command texts, data requests and acknowledgements, in order
    // ("<data?>" for a request, "<ack>" for an acknowledgement).
    const QList<QByteArray>& log() const { return m_log; }
    QList<QByteArray> commands() const;
    int acks() const { return int(m_log.count("<ack>")); }
    // Every byte that arrived, as it came.
    const QByteArray& rawInput() const { return m_raw; }
    void clearLog()
    {
        m_log.clear();
        m_raw.clear();
    }
    void reset();

protected:
    void received(const QByteArray& bytes) override;

private:
    void take(quint8 c);
    void command(const QByteArray& text, quint8 sum);
    void dataRequest();
    void reply(const QByteArray& bytes, bool data = false);

    enum class In { Idle, Lead, Stx, Text, Sum };
    In m_in = In::Idle;
    QByteArray m_text;
    QList<QByteArray> m_log;
    QByteArray m_raw;
    QByteArray m_lastCommand;
    bool m_lamp = false, m_shutter = false, m_apertureFrozen = false;
    double m_fLFrom = 0, m_fLTo = 0, m_rampSec = 5;
    qint64 m_rampStartMs = 0;
    std::optional<QByteArray> m_nextData, m_nextRaw;
    std::optional<char> m_nextEcho, m_echoAlways;
    bool m_nakCommand = false, m_nakData = false, m_drop = false, m_silent = false, m_nakAll = false;
    bool m_garbage = false;
    QByteArray m_loseHandshakeOf;
    int m_delayMs = 0;
    QByteArray m_refuseText;
    int m_refuseCountdown = 0;
    int m_splitFirst = -1, m_splitGapMs = 0;
    bool m_splitDataOnly = false;
};
