// Many short texts (metadata values) through the analyser with few processes.
//
// Starting an analyser costs far more than analysing a field value, so the
// values go to one process in batches: joined by a separator byte that the
// analyser copies unchanged and that ends any word, then cut apart again at
// the separators of the output. Every piece equals what LemmatizeText gives
// for that value alone: the analyser keeps no state across a non-letter.
// A value holding the separator or the end-of-input byte 0x1A (which ends
// the analyser's input) is analysed alone, as is every value of a batch
// whose output does not hold the expected separators.
#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace vardex {

// Separator between the values of one batch (ASCII record separator).
inline constexpr char kBatchSeparator = '\x1E';

struct LemmatizeBatchLimits {
  size_t maxBytes = size_t{4} << 20;  // input bytes per analyser process
  size_t maxTexts = 50000;            // values per analyser process
};

// Raw analyser output of every text, in order (as LemmatizeText would
// return it, "-c -wl", no conversion). False, with a reason in `error`,
// when an analyser cannot be started, fails or runs out of time; the
// outputs are then incomplete. `processes` (may be null) counts the
// analyser processes started.
// One analyser run with the parameter text params on input (the end-of-input
// byte 0x1A is added here): its raw output. False, with a reason in `error`,
// when it cannot be started, fails, runs out of time or is stopped by the
// flag.
bool RunAnalyserOnce(int stemid, const std::string& params, const std::string& input, std::string& output,
                     std::string* error, const std::atomic<bool>* stop = nullptr);

bool LemmatizeTexts(int stemid, const std::vector<std::string>& texts, std::vector<std::string>& outputs,
                    std::string* error, const LemmatizeBatchLimits& limits = {}, int* processes = nullptr);

}  // namespace vardex
