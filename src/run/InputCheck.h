// The checks a run's inputs pass before the run starts, read from the table of inputs
// (core/SiteInputs.h): only the boxes the chosen options make the run read, each against its
// accepted range, so a blank box, a text that is not a number or a value that cannot be right
// is reported by the name of its input instead of a bare "Type mismatch" or an impossible result.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/SiteInputs.h"

#include <optional>
#include <string>

namespace kestrava {

struct InputProblem {
    std::string box;      // the text box, e.g. "txtalfax"
    std::string message;  // names the field, the text found and what is accepted
};

// The caption of a text box's field without its unit ("Longitudinal Dispersivity").
std::string fieldName(std::string_view box);

// The options of the table that a snapshot of the window stands for. `pointConcentration`: the
// COC-only dialog asked for the concentration at the observation point.
ReadOptions readOptionsOf(const MainWindowInputs& inputs, bool pointConcentration);

// What keeps the snapshot's source zones from being run, naming source_zones: their own rules
// (core/SourceZones.h), then, for more than one zone, a model other than COC-only or a zero-order
// COC rate (zones superpose for first-order decay only). Nothing for no zones, and for a
// multiple-dataset run, whose datasets bring their own source.
std::optional<std::string> sourceZonesUseProblem(const MainWindowInputs& inputs, char mark = '.');

// The window's check: the first problem in the window's order, named by caption, or nothing.
std::optional<InputProblem> checkInputs(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark);

// Every other face's check: the first number out of its range, named by its readable name, its
// caption and the range ("alpha_x (Longitudinal Dispersivity) must be 0 or more, not -1"). Texts
// that are not numbers are left to the run, which reports them as it always has.
std::optional<InputProblem> checkRanges(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark);
// The same as a RunError 5 (invalid argument), for the runs to refuse before they write anything.
void refuseOutOfRange(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark);

}  // namespace kestrava
