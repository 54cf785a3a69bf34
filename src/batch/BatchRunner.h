// Multiple-dataset runs: every dataset of a batch file through the plume-area chain, one record
// per dataset in output.txt, then the results workbook "OutMult.xlsx".
#pragma once

#include "core/Session.h"
#include "kestrava/kestrava.h"

#include <functional>
#include <string>

namespace kestrava {

inline constexpr std::string_view kResultsFile = "output.txt";
inline constexpr std::string_view kResultsWorkbook = "OutMult.xlsx";

// What a batch takes from its face: the batch file's name and the domain length, as typed.
struct BatchRequest {
    std::string runFile;
    std::string domainLength;
};

// How many datasets are computed at the same time: 0 for one per core of the current oneTBB task
// arena (all cores unless a tbb::global_control limits them), 1 for one after
// another. Whatever the number, records, statuses, messages, files and the final run state are
// those of a one-at-a-time run, and the front end is called only from the calling thread, in
// dataset order.
struct BatchExecution {
    unsigned threads = 0;
    // Each recorded dataset's number (from 1) and results, on the calling thread in dataset order
    // as the dataset is taken over (before its record): for the faces that show every dataset.
    std::function<void(int dataset, const Results&)> datasetResults = {};
};

// Two-zone (ethanol) and COC-only batches. A RunError ends the batch at the failing dataset with
// the records of the completed datasets in output.txt and every file closed.
void RunBatchTwoZone(Session& session, const BatchRequest& request);
void RunBatchCocOnly(Session& session, const BatchRequest& request);
void RunBatchTwoZone(Session& session, const BatchRequest& request, BatchExecution execution);
void RunBatchCocOnly(Session& session, const BatchRequest& request, BatchExecution execution);

}  // namespace kestrava
