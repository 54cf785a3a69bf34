// Includes of its own layer and the layers below it, and of the standard library.
#pragma once

#include "core/RunState.h"
#include "model/PointSolution.h"

#include <vector>
