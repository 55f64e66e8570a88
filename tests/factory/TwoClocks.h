#pragma once
// The head's link runs on the wall clock, the heater board and the light source on the virtual
// one: both run together, the virtual one 25 times faster. The bound (real milliseconds) is only
// a backstop: on a loaded machine a routine's twenty readings take long in real time.
#include "platform/TimeSeam.h"

#include <QElapsedTimer>
#include <QtTest>
#include <functional>

inline bool PumpBothClocks(const std::function<bool()>& done, int realMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < realMs) {
        TimeSeam::Advance(50);
        QTest::qWait(2);
    }
    return done();
}
