// Includes of its own layer and the layers below it, and of the standard library.
#pragma once

#include "core/RunState.h"
#include "model/solutions/PointSolution.h"

#include <vector>
