// Multiple-dataset runs: every dataset of a batch file through the plume-area chain, one record
// per dataset in output.txt, then the results workbook "OutMult.xlsx".
#pragma once

#include "core/Session.h"

#include <string>

namespace kestrava {

inline constexpr std::string_view kResultsFile = "output.txt";
inline constexpr std::string_view kResultsWorkbook = "OutMult.xlsx";

// What a batch takes from the main window: the texts of `txtrunfile` and `txtLd`.
struct BatchRequest {
    std::string runFile;
    std::string domainLength;
};

void RunBatchTwoZone(Session& session, const BatchRequest& request);
void RunBatchCocOnly(Session& session, const BatchRequest& request);

}  // namespace kestrava
