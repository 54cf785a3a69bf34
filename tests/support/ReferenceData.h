// The reference data files of tests/model/data: published examples and independent computations,
// each with its source inside.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace kestrava::testing {

inline nlohmann::json referenceData(const std::string& name)
{
    std::ifstream in(std::string(KESTRAVA_SOURCE_DIR) + "/tests/model/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    return nlohmann::json::parse(in);
}

}  // namespace kestrava::testing
