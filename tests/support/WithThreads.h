// Runs work with exactly `threads` threads allowed to share it: the results of the parallel
// loops must not depend on how many there are.
#pragma once

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

namespace kestrava::testing {

template <class F>
void withThreads(int threads, F&& f)
{
    const tbb::global_control allow(tbb::global_control::max_allowed_parallelism, threads);
    tbb::task_arena arena(threads);
    arena.execute(f);
}

}  // namespace kestrava::testing
