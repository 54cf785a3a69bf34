// The RunError a call raises; fails the test when it raises none.
#pragma once

#include "core/RunError.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrava::testing {

inline RunError runErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RunError& e) {
        return e;
    }
    ADD_FAILURE() << "no RunError";
    return RunError(0, "none");
}

}  // namespace kestrava::testing
