// vardex-cli infer: a fitted model applied to the documents of another corpus.
#pragma once

#include <string>

#include "models/topic_inference.h"

namespace vardex::cli {

struct InferArgs {
  std::string phi, corpus, out;
  TInferenceOptions options;
};

void RunInfer(const InferArgs& a);

}  // namespace vardex::cli
