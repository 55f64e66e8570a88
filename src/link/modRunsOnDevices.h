#pragma once
// Which runs use which device, in one table, so that a device's link that gives up ends every
// run on it and a new run or device cannot be missed.
//
// A device's link calls EndRunsOnDevice(device, why) once, when it gives up on the device
// (silent, port gone, a refusal, garbage); each run registered on that device then ends as its
// Stop ends it, without sending to the failed device again and without a message of its own (a
// verdict box may show `why`). The link shows its one message naming the device and the reason;
// EndRunsOnDevice tells it whether a run was under way (a link may say nothing otherwise).
//
// A window registers its run by adding one row per device the run drives or reads to the table
// in modRunsOnDevices.cpp: {device, "run name", entry}. The entry ends the window's run if one is
// under way and returns true, and otherwise does nothing and returns false (the window may be
// closed); it is usually the window's static bool RunEndedByTheLink(const QString& why), or a
// captureless lambda calling it. A new device
// gets a value in RunDevice (before Count) and a name in RunDeviceName.
#include <QString>
#include <span>

enum class RunDevice {
    Head,                 // the colorimeter on the main port
    ReferenceInstrument,  // the calibration-file maker's reference (CS-2000, PR-650, second head)
    PatternGenerator,     // the external video source on the generator port
    LightSource,
    HeaterBoard,
    Monochromator,
    PowerMeter,
    StationHead,          // a head of the multi-head station
    CA100,                // the CA-100 colour analyser on Test Q1's port
    Count
};

using RunEndEntry = bool (*)(const QString& why);

struct RunOnDevice {
    RunDevice device;
    const char* run;
    RunEndEntry end;
};

// Short: the stability and contrast windows show them in their verdict boxes.
inline const QString kHeadSilentReason = QStringLiteral("colorimeter silent");
inline const QString kHeadPortClosedReason = QStringLiteral("no colorimeter port");
inline const QString kHeadErrorCodeReason = QStringLiteral("colorimeter error code");  // and the code
inline const QString kHeadGarbageReason = QStringLiteral("colorimeter garbage");

// The whole table, in the order the runs are ended.
std::span<const RunOnDevice> RunsOnDevices();
// The device as messages and tests name it.
QString RunDeviceName(RunDevice device);
// Ends every run registered on the device (those not under way ignore it); true when one was.
bool EndRunsOnDevice(RunDevice device, const QString& why);
