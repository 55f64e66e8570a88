#pragma once
// What every fuzz target shares: the program headless with its main window, settings
// in memory, every comm number mapped to nothing real except "Comm1", where an in-memory
// device stands for a silent head (no terminal, no event-loop waits), message boxes
// answered at once and modal windows closed.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

class MemoryDevice;

namespace fuzz {

// Sets the program up on the first call. Each case starts with the link idle, nothing
// shown, the head's log empty and the colorimeter port open on the head or closed.
void StartCase(bool portOpen);
// Stops what the case left running and drops what the port wrote.
void EndCase();
// The device on "Comm1": what it is fed, the program reads at its next tick.
MemoryDevice& Head();
// An in-memory instrument on the comm number (2-16), made and mapped on the first call,
// emptied at every call: every byte a port opened on it reads comes from the case.
MemoryDevice& Instrument(int commNo);
// A window kept for all of a target's cases, made at its first use: its making reads no
// input, and making and freeing its widgets each case would cost most of the case.
template <class W>
W& KeptWindow()
{
    static W* w = new W;
    return *w;
}
// The kept window loaded (its Form_Load runs, as at every opening).
// A case that loads it closes it before it ends, which runs its unload.
template <class W>
W& LoadKeptWindow()
{
    W& w = KeptWindow<W>();
    w.Form_Load();
    return w;
}
// Stores a setting for the case (section "Settings").
void SetSetting(const char* key, const QString& value);

// Takes an input apart from the front; past its end it gives zeros and empty arrays,
// so every input is a valid case.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool flag() { return byte() & 1; }
    // One of count choices.
    int choice(int count) { return count > 0 ? byte() % count : 0; }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) { return items[choice(int(N))]; }
    // Up to n bytes.
    QByteArray bytes(size_t n);
    QByteArray rest() { return bytes(m_size); }
    bool atEnd() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The input laid out as a head reply of exactly the given length: the command's two
// letters, the data from the input, "<", an error byte from the input and ">", so that
// the parsers get past their framing checks.
QByteArray FramedReply(Input& in, const QByteArray& echo, int length);

} // namespace fuzz
