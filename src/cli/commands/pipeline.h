// vardex-cli pipeline: the whole analysis of a folder or CSV source.
#pragma once

#include "pipeline/pipeline.h"

namespace vardex::cli {

void RunPipelineCommand(PipelineOptions o);

}  // namespace vardex::cli
