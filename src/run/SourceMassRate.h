// The source decay rate a run reads: the rate box as typed, or, with "Decaying Source" and a
// source mass given (the source_mass input, kg), k_s = Q·C0/M0 derived from the site
// (model/SourceMass.h). Every face reads the rate through here, so a source mass means the same
// on the command line, in a project, in the window and in a series over time.
//
// Inputs are in the model's units (ft, yr, mg/L; a mass is kg in both systems).
#pragma once

#include "core/MainWindowInputs.h"
#include "model/plume/SourceMass.h"

#include <optional>

namespace kestrava {

// Whether the source mass's box holds a text (blank: the rate box gives the rate).
bool hasSourceMass(const MainWindowInputs& in);

// The derivation when the source decays and a mass is given; nothing otherwise. RunError 13 for
// a box that is no number, 5 for a mass that is not above 0 (naming it).
std::optional<SourceMassDecay> derivedSourceDecay(const MainWindowInputs& in, char mark);

// The same, with the derived rate written into the rate box (the shortest text that reads back
// as the derived rate), so that the run chain and everything that shows the box read it.
std::optional<SourceMassDecay> applySourceMass(MainWindowInputs& in, char mark);

// The source decay rate of a run in single precision, as the model holds it: 0 for a constant
// source, the derived rate with a source mass, else the rate box.
float sourceDecayRateOf(const MainWindowInputs& in, char mark);

}  // namespace kestrava
