// The long loops of the model (length scans, area count, plume grid, batches) on every core,
// through oneTBB (serial where it is not available), with the outcome of the one-by-one loop.
//
// Items are taken in increasing order by as many tasks as the current task arena allows; an item
// may end the job (a crossing found, a failure), and items after it are then skipped. The caller
// concludes the items (progress, totals) on its own thread, in order, as soon as each item and
// all before it are done. So the result, the progress and the failure raised never depend on the
// number of threads or on timing: only the wasted work after an ending item does.
#pragma once

#include "model/plume/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kestrava::detail {

// Runs work(i) for i = 0, ..., n - 1 and conclude(i) on the calling thread for i = 0, 1, ... in
// order, up to and including the first item whose work returned true or threw. Returns that
// item's index (n when none ended the job); an exception of work(i) is rethrown after conclude
// has been called for the items before i (not for i). work must be safe to call from several
// threads at once for different items; conclude is only called on the calling thread.
//
// The calling thread waits in isolation: it takes no unrelated task (another dataset of a batch)
// while its own items are in flight, so its progress and return are not held up by foreign work.
template <class Work, class Conclude>
int forEachInOrder(int n, Work&& work, Conclude&& conclude)
{
    if (n <= 0)
        return n;
    enum : std::uint8_t { Pending, Done, Ends, Failed };
    std::vector<std::atomic<std::uint8_t>> state(static_cast<std::size_t>(n));
    std::atomic<int> next{0};
    std::atomic<int> firstEnd{n};  // lowest index known to end the job; later items are skipped
    std::mutex failureLock;
    std::vector<std::pair<int, std::exception_ptr>> failures;  // rare: only ending items
    int concluded = 0;
    bool ended = false;
    const std::thread::id caller = std::this_thread::get_id();

    auto concludeReady = [&] {
        while (!ended && concluded < n) {
            const std::uint8_t s = state[static_cast<std::size_t>(concluded)].load(std::memory_order_acquire);
            if (s == Pending)
                return;
            if (s == Failed) {
                ended = true;
                return;
            }
            conclude(concluded);
            if (s == Ends)
                ended = true;
            else
                ++concluded;
        }
    };

    auto take = [&] {
        const bool onCaller = std::this_thread::get_id() == caller;
        for (;;) {
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= n || i > firstEnd.load(std::memory_order_relaxed))
                return;
            std::uint8_t s = Done;
            try {
                if (work(i))
                    s = Ends;
            } catch (...) {
                const std::lock_guard lock(failureLock);
                failures.emplace_back(i, std::current_exception());
                s = Failed;
            }
            if (s != Done) {
                int seen = firstEnd.load(std::memory_order_relaxed);
                while (i < seen && !firstEnd.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
                }
            }
            state[static_cast<std::size_t>(i)].store(s, std::memory_order_release);
            if (onCaller) {
                try {
                    concludeReady();
                } catch (...) {
                    firstEnd.store(-1, std::memory_order_relaxed);  // the others stop at their next item
                    throw;
                }
            }
        }
    };

    const int tasks = std::min(n, parallel::maxConcurrency());
    if (tasks <= 1)
        take();
    else
        parallel::isolatedTasks(tasks, [&](int) { take(); });
    concludeReady();
    if (concluded < n && state[static_cast<std::size_t>(concluded)].load(std::memory_order_acquire) == Failed) {
        for (auto& [i, failure] : failures)
            if (i == concluded)
                std::rethrow_exception(failure);
    }
    return concluded;
}

}  // namespace kestrava::detail
