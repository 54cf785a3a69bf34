// The plume runs up to their area, without the plume workbook: what the page's WebAssembly build
// compiles of the run sequences (it has no workbook writer).
#include "run/PlumeSequences.h"

namespace kestrava {

PlumeOutcome ComputePlume(RunState& rs, Frontend& ui, PlumeModel model)
{
    return RunPlume(rs, ui, PlumePolicy{model, RefusedRate::Stop, 0});
}

}  // namespace kestrava
