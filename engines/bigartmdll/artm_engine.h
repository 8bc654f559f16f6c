// The EM fit behind bigartmCalc and bigartm::Run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bigartmdll.h"

namespace bigartm {

struct EngineCall {
  const VdNotifyTarget* target = nullptr;
  vardex::Event* stop = nullptr;
  std::string command;  // UTF-8
  int K = 0, niters = 0, savestep = 0;
  RunInput input;
  bool zeroEthnonymIsMissing = false;  // bigartmCalc: index 0 marks a word not in the corpus
};

// Runs the call; the result code of bigartmCalc, with the reason of a
// failure in error. Keeps the figures for bigartmGetRunStats.
int32_t RunEngine(const EngineCall& call, std::string& error);

BigArtmRunStats LastRunStats();

}  // namespace bigartm
