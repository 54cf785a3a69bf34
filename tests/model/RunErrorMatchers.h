// Expecting a RunError with a given number.
#pragma once

#include "core/RunError.h"

#include <gtest/gtest.h>

// Runs the statement and passes only if it throws a kestrava::RunError with the expected number;
// normal completion records a non-fatal failure naming the statement, and any other exception
// propagates. The do/while(false) wrapper lets a call with a trailing semicolon act as one
// statement, even inside an if/else.
#define EXPECT_RUN_ERROR(statement, expectedNumber)                                                    \
    do {                                                                                               \
        try {                                                                                          \
            statement;                                                                                 \
            ADD_FAILURE() << "expected RunError " << (expectedNumber) << " from " #statement;          \
        } catch (const ::kestrava::RunError& runError_) {                                              \
            EXPECT_EQ(runError_.number(), (expectedNumber)) << #statement << ": " << runError_.what(); \
        }                                                                                              \
    } while (false)
