// vardex-cli hdp: the HDP library on an LDA-C file.
#pragma once

#include <string>

#include "hdp/kestrel.h"

namespace vardex::cli {

struct HdpOptions {
  std::string input;
  std::string output;
  int max_iter = 100;
  int max_time = -1;
  int save_step = 5;
  int keep_snapshots = KESTREL_DEFAULT_SNAPSHOTS_KEPT;  // periodic snapshots kept (0: all)
  double eta = 0.01, gamma = 1.0, alpha = 1.0;
  double gamma_a = 1.0, gamma_b = 1.0, alpha_a = 1.0, alpha_b = 1.0;
  bool sample_hyper = false;
  long long seed = -1;
};

int RunHdp(const HdpOptions& o);

}  // namespace vardex::cli
