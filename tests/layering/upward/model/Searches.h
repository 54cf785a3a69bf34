// A model unit that reaches up to the batch layer: the layering check must refuse it.
#pragma once

#include "batch/BatchRunner.h"
#include "core/RunState.h"

// Writes the plume length into frmoutnum.lblle, as the window shows it.
inline const char* lengthBox = "txtLd";
