// The CA-100's stream into Test Q1: any bytes in pieces through the window's port and its
// receive tick (the buffer's displays, the search for a record, the cut of a stream without
// one), the record's fields, whether a run may keep it, and the boxes of Test Q2 while it is open.
#include "support/FuzzHead.h"

#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "platform/MemoryDevice.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

#include <QTimer>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kMostTicks = 8;

MemoryDevice& Instrument()
{
    static MemoryDevice* device = new MemoryDevice("fuzz-ca100");
    return *device;
}

frmTestQ1& Q1()
{
    static frmTestQ1* w = [] {
        auto* q1 = new frmTestQ1;
        q1->Form_Load();
        auto* q2 = new frmTestQ2;
        q2->Form_Load();
        return q1;
    }();
    return *w;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    frmTestQ1& w = Q1();
    SaveSetting("Ports", "Comm5", Instrument().devicePath());
    if (!w.MinTestComm->portOpen())
        w.btn9600e72_Click();
    w.tmrMinTestAccum->stop();   // the case ticks it
    Instrument().clear();
    if (in.flag())
        w.strMinTestAccum.clear();
    gbooFrmTestQ2IsOpen = in.flag();
    // A few ticks a case: the buffer and its cut carry over from case to case, and each
    // tick lays out two dozen boxes.
    for (int tick = 0; tick < kMostTicks && !in.atEnd(); ++tick) {
        Instrument().feed(in.bytes(size_t(1 + in.choice(40))));
        w.tmrMinTestAccum_Timer();
        if (w.strMinTestAccum.size() > frmTestQ1::kMostBufferChars)
            std::abort();
    }
    // Any 18 characters as a record.
    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 18)));
    const MinoltaReading r = frmTestQ1::MinoltaRecordValues(QString::fromLatin1(record));
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.L))
        std::abort();
    // A record a run may keep reads as plain numbers.
    if (frmTestQ1::IsReadableMinoltaRecord(QString::fromLatin1(record)) && (r.x < 0 || r.y < 0 || r.L < 0))
        std::abort();
    gbooFrmTestQ2IsOpen = true;
    fuzz::EndCase();
    return 0;
}
