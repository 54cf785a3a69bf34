// A model unit that reaches up to the batch layer: the layering check must refuse it.
#pragma once

#include "batch/BatchRunner.h"
#include "core/RunState.h"
