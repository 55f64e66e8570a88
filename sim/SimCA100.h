#pragma once
// A CA-100 colour analyser on its own pseudo-terminal. Every 200 ms it sends a 16-character
// frame "P1 xxx yyy YYYY" and CR (x and y times 1000, Y whole) from its script of readings,
// the last repeating, and logs what it receives ("F1", "F0", "P1" and CR). It can stay
// silent, send any text, split a frame, stop in the middle of one, garble its fields or vanish.
// Counting, each frame's Y is its own number, so a kept value names the frame it came from.
#include "sim/SimClockedPty.h"

#include <QList>

class SeamTimer;

struct SimCA100Reading {
    double x = 0.3127, y = 0.3290, Y = 100;
};

class SimCA100 : public SimClockedPty {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 200;

    explicit SimCA100(QObject* parent = nullptr);
    // Opens the terminal and starts sending frames.
    bool start();

    // The frame of a reading, CR included.
    static QByteArray Frame(const SimCA100Reading& r);
    void setScript(const QList<SimCA100Reading>& script);
    // Frames begun so far: a frame is on the terminal when it is counted (a split one's first piece).
    int framesSent() const { return m_framesSent; }
    // Y of each frame is its number (1, 2, ...; modulo 10000) in place of the script's.
    void setCounting(bool on) { m_counting = on; }
    // Every digit of the fields goes out as '#'.
    void setGarbled(bool on) { m_garbled = on; }
    // Each frame goes out without its closing carriage return (a blank in its place).
    void setUnclosed(bool on) { m_unclosed = on; }

    void setSilent(bool on) { m_silent = on; }
    // Sends the text at once, apart from the frames.
    void sendText(const QByteArray& text);
    // The next frame goes out in two pieces, the second the gap later.
    void splitNextFrame(int firstPieceLength, int gapMs);
    // The next frame stops after so many characters, and the instrument falls silent.
    void stopInNextFrame(int length);

    QByteArray receivedBytes() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // The default reading, no faults, an empty log.
    void reset();

protected:
    void received(const QByteArray& bytes) override { m_received += bytes; }

private:
    void sendFrame();

    SeamTimer* m_timer;
    QList<SimCA100Reading> m_script;
    int m_next = 0;
    int m_framesSent = 0;
    bool m_silent = false;
    bool m_counting = false;
    bool m_garbled = false;
    bool m_unclosed = false;
    int m_splitFirst = -1, m_splitGapMs = 0;
    int m_stopAfter = -1;
    QByteArray m_received;
};
