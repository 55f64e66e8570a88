#pragma once
// Reference instrument tests: the reference link back to a quiet start with a simulated
// instrument on "Comm2", the calibration-file maker opened for a reference type, ticks
// run by the test, and the serial layer's line changes recorded.
#include "platform/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class MemorySettings;

namespace refclmtr {

constexpr int kPort = 2;

// Link, flags and driver state as after a fresh start, the reference port closed, "Comm2"
// mapped to the device and the other numbers to nothing.
void ResetLink(MemorySettings& store, const QString& devicePath);
// One tick as the timer would run it; true when the tick armed the timer again. The timer
// is stopped after, so only the test's ticks run.
bool Tick();
// Until the reference port holds at least n bytes (at most 3 s), without ticking.
bool WaitForInput(int n);
// Opens the maker (its Form_Load reads the stored type and port and hooks up) and shows it.
void OpenMaker(MemorySettings& store, long refType, int port);
void CloseMaker();

// Records the line changes of every port while it lives; each change also goes to the hook.
class LineRecorder {
public:
    explicit LineRecorder(std::function<void(const SerialLineChange&)> hook = {});
    ~LineRecorder();
    QList<SerialLineChange> changes;   // of the reference port only
};

} // namespace refclmtr
