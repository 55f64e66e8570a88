/*
 * Runs work on several threads at once. RunQcParts gives each part its own thread, with part 0 on
 * the caller's thread, keeps each part's exception by index and rethrows the lowest-indexed one
 * after every join. RunQcPieces layers a shared atomic counter over this, so each part keeps
 * taking the next untaken piece.
 */
#include "qc/QcParts.h"

#include <QThread>
#include <algorithm>
#include <atomic>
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
    // Keeps at least one slot, since run(0) executes even when count is 0 or less.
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

int QcPieceCount(int parts) { return parts > 1 ? 4 * parts : 1; }

void RunQcPieces(int parts, int pieces, const std::function<void(int part, int piece)>& piece)
{
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    RunQcParts(parts, [&](int part) {
        // The post-increment hands each index to exactly one part; once any piece throws, no part
        // starts another piece.
        for (int i = next++; i < pieces && !failed.load(std::memory_order_relaxed); i = next++) {
            try {
                piece(part, i);
            } catch (...) {
                failed = true;
                throw;
            }
        }
    });
}
