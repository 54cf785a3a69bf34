// The few parallel patterns the model uses, through oneTBB, with a serial path where oneTBB is not
// available (the WebAssembly build, KESTRAVA_SERIAL). Every caller's result is the same for any
// number of threads, so the serial path gives the native numbers.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(KESTRAVA_SERIAL)
#define KESTRAVA_SERIAL 1
#endif

#include <cstddef>
#include <utility>

#if KESTRAVA_SERIAL
#include <algorithm>
#include <optional>
#else
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_sort.h>
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#endif

namespace kestrava::parallel {

#if KESTRAVA_SERIAL

inline int maxConcurrency() { return 1; }

template <class F>
void isolatedTasks(int tasks, F&& task)
{
    for (int i = 0; i < tasks; ++i)
        task(i);
}

template <class F>
void forEach(std::size_t n, F&& f)
{
    for (std::size_t i = 0; i < n; ++i)
        f(i);
}

template <class Column>
long long sumOver(int first, int last, Column&& column)
{
    long long n = 0;
    for (int i = first; i <= last; ++i)
        n += column(i);
    return n;
}

template <class It>
void sort(It first, It last)
{
    std::sort(first, last);
}

template <class... F>
void invoke(F&&... f)
{
    (f(), ...);
}

template <class T>
class PerThread {
public:
    T& local() { return value_ ? *value_ : value_.emplace(); }

private:
    std::optional<T> value_;
};

#else

inline int maxConcurrency() { return tbb::this_task_arena::max_concurrency(); }

// task(0) .. task(tasks - 1) on the pool; the calling thread takes no unrelated task meanwhile.
template <class F>
void isolatedTasks(int tasks, F&& task)
{
    tbb::this_task_arena::isolate([&] { tbb::parallel_for(0, tasks, task, tbb::simple_partitioner()); });
}

template <class F>
void forEach(std::size_t n, F&& f)
{
    tbb::parallel_for(std::size_t{0}, n, f);
}

// column(first) + ... + column(last).
template <class Column>
long long sumOver(int first, int last, Column&& column)
{
    return tbb::parallel_reduce(
        tbb::blocked_range<int>(first, last + 1), 0LL,
        [&](const tbb::blocked_range<int>& r, long long n) {
            for (int i = r.begin(); i != r.end(); ++i)
                n += column(i);
            return n;
        },
        [](long long a, long long b) { return a + b; });
}

template <class It>
void sort(It first, It last)
{
    tbb::parallel_sort(first, last);
}

// Each of f... side by side.
template <class... F>
void invoke(F&&... f)
{
    tbb::parallel_invoke(std::forward<F>(f)...);
}

template <class T>
using PerThread = tbb::enumerable_thread_specific<T>;

#endif

}  // namespace kestrava::parallel
