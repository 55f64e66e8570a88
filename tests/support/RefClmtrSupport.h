#pragma once
// Reference instrument tests: the reference link back to a quiet start with a simulated
// instrument on "Comm2", the calibration-file maker opened for a reference type, ticks
// run by the test, and the serial layer's line changes recorded.
#include "platform/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class HeadOnComm1;
class MemorySettings;
class ScriptedMessageSink;
class SimCS2000;
class SimHead;
class SimPR650;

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

// The maker's bench: the head on "Comm1", the three reference instruments started, the
// maker's countdown short; and its end, the maker closed and the reference port with it.
struct Bench {
    HeadOnComm1* head = nullptr;
    SimCS2000* cs = nullptr;
    SimPR650* pr = nullptr;
    SimHead* ref = nullptr;
    std::unique_ptr<LineRecorder> lines;   // the reference port's, while a test keeps one
    bool start();
    void stop();
};

enum class RefDevice { CS2000, PR650, Head };
// ShortReply: a whole reply shorter than the one awaited (the CS-2000's "OK00" to "MEAS,1"
// without its measuring time, a PR-650 reading line cut after its Y).
enum class RefFault { Silent, Vanished, Refusal, Garbage, ShortReply };
// The maker's reference type of the instrument.
long RefType(RefDevice device);

// The reference's X, Y, Z of each target (1 white .. 4 red, green, blue), as every
// instrument is set to read it.
inline const std::array<double, 3> kRefTarget[5] = {
    {0, 0, 0}, {95.05, 100, 108.9}, {41.2, 21.3, 1.9}, {35.8, 71.5, 11.9}, {18.1, 7.2, 95.1}};
// The first of the target's three places in gRef.
int RefTargetSlot(int target);
// Targets 1..done hold the reference's reading of them (gRef and the window's boxes), the
// others nothing.
void VerifyRefTargetsKept(int done);

// The three reference instruments, the one in use reading the target on view, with a fault
// of the in-use one armed at its at-th reading command (for the PR-650 its colour reading,
// or with `scan` its spectral scan).
class ReferenceFaults : public QObject {
public:
    ReferenceFaults(SimCS2000& cs, SimPR650& pr, SimHead& head);
    ~ReferenceFaults() override;

    RefDevice device = RefDevice::CS2000;
    bool scan = false;
    RefFault fault = RefFault::Silent;
    int faultAt = 0;    // the reading command the fault comes with (0: none)
    int readings = 0;   // reading commands the instrument heard since the last arm

    QString devicePath() const;
    // Reading commands per target: the head averages six.
    int perTarget() const { return device == RefDevice::Head ? 6 : 1; }
    void arm(RefFault how, int at);
    // Gone from its port while idle.
    void vanish();
    // The instrument answers again; a vanished one is plugged in anew under a new path.
    void comeBack();
    // The silent instrument heard the command it leaves unanswered.
    bool silenceHeard() const { return fault == RefFault::Silent && faultAt > 0 && readings >= faultAt; }
    // The reply in hand is all that comes: the link ends it only at its time-out (a silence,
    // or a scan cut short, which may yet go on after a pause).
    bool waitsForTheTimeout() const
    {
        return silenceHeard() || (scan && fault == RefFault::ShortReply && faultAt > 0 && readings >= faultAt);
    }
    // How the one message names the instrument and the reason.
    QString name() const;
    QString reason() const;

private:
    void onReading();
    void showTarget();
    SimCS2000& m_cs;
    SimPR650& m_pr;
    SimHead& m_head;
};

// The maker's settings for a run on the device (display type 1 colour, 2 monochrome), the
// link reset onto the instrument's path, the PR-650 hearing the port's RTS line, and the
// maker opened and hooked up. The recorder returned keeps the PR-650 hearing.
std::unique_ptr<LineRecorder> OpenMakerHookedUp(MemorySettings& store, RefDevice device, const QString& path,
                                                SimPR650& pr, int displayType);

// Until the sink holds a message (at most limitMs), moving the link's own clock past an
// unanswered reading's time-out once the instrument said all it will; then a moment more,
// in which nothing more may follow.
void WaitForTheMessage(ScriptedMessageSink& sink, const ReferenceFaults& faults, int limitMs = 20000);

} // namespace refclmtr
