// A second pair of hands for the long loops of the model (the length scans and the area count).
//
// One helper thread, started at the first use and kept for the life of the program, so sharing a
// job costs a wake-up rather than a thread start. The caller's own thread always takes part: a job
// shared while the helper is busy with another caller's job (the model may be called from several
// threads) is simply done by the caller alone.
#pragma once

#include <functional>

namespace kestrava::detail {

// Runs work(true) on the calling thread and, when the helper is free, work(false) on the helper
// at the same time; returns when both calls have returned. The two calls share the job through
// the work's own atomic state; work must catch its own exceptions.
void shareWork(const std::function<void(bool onCallingThread)>& work);

}  // namespace kestrava::detail
