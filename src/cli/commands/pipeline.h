// vardex-cli pipeline: the whole analysis of a folder or CSV source.
#pragma once

#include "app/pipeline.h"

namespace vardex::cli {

void RunPipelineCommand(PipelineOptions o);

}  // namespace vardex::cli
