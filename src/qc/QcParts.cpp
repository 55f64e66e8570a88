#include "qc/QcParts.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

int QcPartCount()
{
    if (gQcPartCount > 0)
        return gQcPartCount;
    // The processors this process may run on.
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

void RunQcParts(int count, const std::function<void(int)>& part)
{
    std::vector<std::exception_ptr> failures(size_t(std::max(count, 1)));
    const auto run = [&](int i) {
        try {
            part(i);
        } catch (...) {
            failures[size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < count; ++i)
        threads.emplace_back(run, i);
    run(0);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& f : failures)
        if (f)
            std::rethrow_exception(f);
}
