// Per-call cost of the conversions that run on every reading: CCT with duv, xy to u'v',
// and applying a 3x3 calibration matrix. Prints nanoseconds per call.
#include "colour/modKelvin_calcs.h"
#include "link/modCalibCalculations.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

volatile double gSink = 0;  // keeps the optimiser from dropping the work

template <typename F>
double NsPerCall(const char* name, long calls, F&& body)
{
    body(0);  // warm up
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i)
        body(i);
    const auto t1 = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(calls);
    std::printf("%-28s %10.1f ns per call\n", name, ns);
    return ns;
}

}  // namespace

int main()
{
    InitColorimetryTables();

    // Chromaticities spread over the whole Planckian range and either side of it.
    std::vector<double> xs, ys;
    for (int i = 0; i < 1024; ++i) {
        Convert_CCT_to_xy(1700.0 + 90.0 * (i % 1000));
        xs.push_back(gvarPlanck_x + 0.01 * ((i % 7) - 3) / 3.0);
        ys.push_back(gdouPlanck_y + 0.01 * ((i % 5) - 2) / 2.0);
    }
    const long n = 2000000;

    NsPerCall("CCT + duv (Robertson)", n, [&](long i) {
        Convert_xy_to_CCT_duv(xs[i & 1023], ys[i & 1023]);
        gSink = gSink + gvarCCT_DegK + gdou_duv;
    });
    NsPerCall("xy -> u'v'", n, [&](long i) {
        gSink = gSink + Convert_xy_to_u(xs[i & 1023], ys[i & 1023]) + Convert_xy_to_v(xs[i & 1023], ys[i & 1023]);
    });
    CalMatrix m{0, 1.05, 0.02, -0.01, 0.03, 0.97, 0.004, -0.002, 0.015, 1.1};
    NsPerCall("3x3 calibration apply", n, [&](long i) {
        double X, Y, Z;
        ApplyCalMatrix(m, xs[i & 1023] * 100, ys[i & 1023] * 100, 50.0, X, Y, Z);
        gSink = gSink + X + Y + Z;
    });
    return 0;
}
