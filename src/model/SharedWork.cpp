#include "model/SharedWork.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTRAVA_PAUSE() _mm_pause()
#else
#define KESTRAVA_PAUSE() ((void)0)
#endif

namespace kestrava::detail {
namespace {

class Helper {
public:
    Helper()
    {
        if (std::thread::hardware_concurrency() >= 2)
            thread_ = std::thread([this] { loop(); });
    }

    ~Helper()
    {
        if (!thread_.joinable())
            return;
        state_.store(Stop, std::memory_order_release);
        state_.notify_all();
        thread_.join();
    }

    void share(const std::function<void(bool)>& work)
    {
        std::unique_lock claim(claim_, std::try_to_lock);
        if (!thread_.joinable() || !claim.owns_lock()) {
            work(true);
            return;
        }
        work_ = &work;
        state_.store(Posted, std::memory_order_release);
        state_.notify_one();
        work(true);
        // Withdraw the offer if the helper has not picked it up yet; otherwise wait for it.
        int expected = Posted;
        if (!state_.compare_exchange_strong(expected, Idle, std::memory_order_acq_rel)) {
            awaitChange([](int s) { return s != Done; });
            state_.store(Idle, std::memory_order_release);
        }
        work_ = nullptr;
    }

private:
    enum : int { Idle, Posted, Running, Done, Stop };
    // Poll for about 50 µs before sleeping, so that the consecutive blocks of a job find the
    // helper awake.
    static constexpr auto kPollTime = std::chrono::microseconds(50);

    // Waits until the state leaves the values for which keepWaiting holds; returns the new state.
    template <class KeepWaiting>
    int awaitChange(KeepWaiting keepWaiting)
    {
        const auto until = std::chrono::steady_clock::now() + kPollTime;
        for (unsigned spin = 0;; ++spin) {
            const int s = state_.load(std::memory_order_acquire);
            if (!keepWaiting(s))
                return s;
            if (spin % 64 != 63 || std::chrono::steady_clock::now() < until)
                KESTRAVA_PAUSE();
            else
                state_.wait(s, std::memory_order_acquire);
        }
    }

    void loop()
    {
        for (;;) {
            const int s = awaitChange([](int v) { return v != Posted && v != Stop; });
            if (s == Stop)
                return;
            int expected = Posted;
            if (!state_.compare_exchange_strong(expected, Running, std::memory_order_acq_rel))
                continue;  // withdrawn by the caller
            (*work_)(false);
            state_.store(Done, std::memory_order_release);
            state_.notify_all();
        }
    }

    std::thread thread_;
    std::mutex claim_;
    std::atomic<int> state_{Idle};
    const std::function<void(bool)>* work_ = nullptr;
};

Helper& helper()
{
    static Helper instance;
    return instance;
}

}  // namespace

void shareWork(const std::function<void(bool)>& work) { helper().share(work); }

}  // namespace kestrava::detail
