#pragma once
// The comment lines that open every warped program: who made it, the model with its parameters
// as entered, and the run's settings. Written whether or not verbose comments are on.

#include "engine/OutputProgram.h"
#include "engine/RunSettings.h"
#include "models/ModelInfo.h"

namespace velmora {

void AppendRunHeader(OutputProgram& output, const TModelInfo& model, const RunSettings& settings);

}  // namespace velmora
