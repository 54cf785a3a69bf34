// Stopping a run before its end: the desktop's Cancel button and Ctrl+C on the command line set a
// stop request; the long loops (length scans, area count, exports, batch) look at it between
// blocks of work and leave by raising RunCancelled. Nothing is half-written when they do: every
// output is written beside its target and only renamed over it when complete.
#pragma once

#include <atomic>
#include <exception>

namespace kestrava {

// Raised where a run stops on request. It is not a RunError: the run layer ends the run without
// an error message and puts the run state back as it was before the run.
class RunCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Run cancelled"; }
};

// A flag any thread (or a signal handler) may set while the run reads it. A request lasts for the
// run it was made in: whoever runs a request clears it as the run starts and once the stop has
// ended the run, so a later run of any kind (single, batch, profile, exact, uncertainty) is not
// stopped by it.
class StopRequest {
public:
    // Lock-free, so request() may be called from a signal handler.
    static_assert(std::atomic<bool>::is_always_lock_free);

    void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    void clear() noexcept { requested_.store(false, std::memory_order_relaxed); }
    bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

    // RunCancelled when a stop was requested: called at the block boundaries of long loops.
    void throwIfRequested() const
    {
        if (requested())
            throw RunCancelled();
    }

private:
    std::atomic<bool> requested_{false};
};

}  // namespace kestrava
