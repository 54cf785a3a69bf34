// Runs the model's loops at one instruction set while in scope, then at the widest again.
#pragma once

#include "model/solutions/LaneKernels.h"

namespace kestrava::testing {

class InstructionSetLimit {
public:
    explicit InstructionSetLimit(detail::InstructionSet set) { detail::limitInstructionSet(set); }
    ~InstructionSetLimit() { detail::limitInstructionSet(detail::InstructionSet::Avx512); }
    InstructionSetLimit(const InstructionSetLimit&) = delete;
    InstructionSetLimit& operator=(const InstructionSetLimit&) = delete;
};

}  // namespace kestrava::testing
