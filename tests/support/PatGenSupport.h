#pragma once
// Pattern generator tests: the link back to a quiet start with a simulated generator on
// "Comm3", ticks run by the test, and waits on bytes instead of time.
#include <QByteArray>
#include <QStringList>

class MemorySettings;
class SimPatGen;

namespace patgen {

constexpr int kPort = 3;

// Link, traffic log and flags as after a fresh start, port closed, settings empty but for
// "Comm3" mapped to the generator and a few numbers mapped to nothing.
void ResetLink(MemorySettings& store, SimPatGen& generator);
// Opens the generator port on "Comm3"; false when it did not open.
bool OpenOnGenerator();
// One tick as the timer would run it; true when the tick armed the timer again. The timer
// is stopped after, so only the test's ticks run.
bool Tick();
// Until the generator port holds at least n bytes (at most 15 s), without ticking.
bool WaitForInput(int n);
// The next modal window (the setup window the link opens) is closed as soon as it shows,
// its name added to opened.
void CloseNextSetupWindow(QStringList& opened);
// Until the generator received at least n bytes since its last clear (at most 15 s).
bool WaitForReceived(SimPatGen& generator, int n);

} // namespace patgen
