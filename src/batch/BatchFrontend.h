// What a batch shows while it runs: the batch's own progress (datasets done of the file's count)
// with the progress window kept up, so Cancel stays at hand however many datasets there are.
// A batch leaves the single site alone: it never writes the main window's source decay rate, and
// the source-decay boxes of its datasets (one modal box each, naming no site) become one list at
// its end that names each dataset and the rate it was run with.
#pragma once

#include "batch/BatchInput.h"
#include "core/Frontend.h"
#include "core/RunState.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrava {

// The front end the datasets of a batch talk to: everything passes to `target` except what a
// single run shows of its own (its progress, the hiding of the progress window, the suggested rate
// of the source decay rate and the source-decay messages). It follows the target's stop request.
class BatchDatasetFrontend : public Frontend {
public:
    explicit BatchDatasetFrontend(Frontend& target) : target_(target) { followStopRequest(target); }
    void handle(const FrontendEvent& e) override;

private:
    Frontend& target_;
};

// A dataset whose source decay rate was not the file's, or for which no rate could be admitted.
struct RateNote {
    int number = 0;
    std::string label;
    std::string note;
};

// The note for a dataset's record, if it needs one.
std::optional<RateNote> rateNoteOf(const RunState& rs, const BatchDataset& inputs, int number);

// The one message listing the notes (at most `shown` lines, then how many more; every status is
// in the results file).
Message rateNotesMessage(const std::vector<RateNote>& notes, int datasets, std::size_t shown = 20);

}  // namespace kestrava
