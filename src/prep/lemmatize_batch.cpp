/*
 * Runs analysers to completion on texts held in memory. RunAnalyserOnce handles one process from
 * start to exit; LemmatizeTexts fills batches up to the limits, sends each through it and cuts the
 * output back into one piece per value. If the number of pieces is wrong, the batch is run again
 * value by value. Nothing here takes an analyser slot, so RunSecondLanguage can call
 * RunAnalyserOnce within the slot its run already holds.
 */
#include "prep/lemmatize_batch.h"

#include <algorithm>
#include <chrono>

#include "prep/lemmatizer.h"

namespace vardex {
namespace {

constexpr auto kExitGrace = std::chrono::seconds(10);

bool RunAnalyser(int stemid, const std::string& input, std::string& output, std::string* error) {
  return RunAnalyserOnce(stemid, "-c -wl", input, output, error);
}

// Either byte would spoil a batch: a separator adds a cut, and 0x1A ends the input before the
// values behind it are read.
bool Alone(const std::string& text) {
  return text.find(kBatchSeparator) != std::string::npos || text.find('\x1A') != std::string::npos;
}

}  // namespace

bool RunAnalyserOnce(int stemid, const std::string& params, const std::string& input, std::string& output,
                     std::string* error, const std::atomic<bool>* stop) {
  TChildProcess proc;
  std::string why;
  if (!StartAnalyser(proc, stemid, params, &why)) {
    if (error) *error = "cannot start the analyser " + AnalyserPath(stemid).string() + (why.empty() ? "" : ": " + why);
    return false;
  }
  std::string in = input;
  in += '\x1A';
  output.clear();
  const auto r = proc.Communicate(in, output, std::chrono::steady_clock::now() + AnalyserTimeLimit(), stop);
  if (r != TChildProcess::IoResult::Finished) {
    proc.Kill();
    proc.Wait();
    if (error)
      *error = std::string("the analyser ") + (r == TChildProcess::IoResult::TimedOut  ? "ran out of time"
                                               : r == TChildProcess::IoResult::Stopped ? "was stopped"
                                                                                       : "could not be read");
    return false;
  }
  const auto st = proc.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(kExitGrace));
  if (!st) {  // output complete, but it does not end
    proc.Kill();
    proc.Wait();
    return true;
  }
  // A status of -1 means the exit status is unknown; the output was read to its end, so the run
  // counts as good.
  if (!proc.ExitedNormally() && *st != -1) {
    if (error) *error = "the analyser failed";
    return false;
  }
  return true;
}

bool LemmatizeTexts(int stemid, const std::vector<std::string>& texts, std::vector<std::string>& outputs,
                    std::string* error, const LemmatizeBatchLimits& limits, int* processes) {
  outputs.assign(texts.size(), std::string());
  int started = 0;
  auto single = [&](size_t i) {
    ++started;
    return RunAnalyser(stemid, texts[i], outputs[i], error);
  };
  bool ok = true;
  size_t i = 0;
  while (ok && i < texts.size()) {
    if (Alone(texts[i])) {
      ok = single(i++);
      continue;
    }
    // Gather a batch of values that can travel together.
    std::vector<size_t> batch;
    std::string input;
    // The first value is taken whatever its size, and maxTexts counts as at least 1, so each round
    // moves i on. With maxBytes 10, values of 4 and 5 bytes fit (4 + 5 + 1 = 10) and a third of 3
    // waits for the next batch.
    while (i < texts.size() && !Alone(texts[i]) && batch.size() < std::max<size_t>(1, limits.maxTexts) &&
           (batch.empty() || input.size() + texts[i].size() + 1 <= limits.maxBytes)) {
      // Tests batch, not input: an empty first value still needs its separator to come back as its
      // own piece.
      if (!batch.empty()) input += kBatchSeparator;
      input += texts[i];
      batch.push_back(i++);
    }
    if (batch.size() == 1) {
      ok = single(batch[0]);
      continue;
    }
    std::string out;
    ++started;
    ok = RunAnalyser(stemid, input, out, error);
    if (!ok) break;
    std::vector<std::string> pieces;
    pieces.reserve(batch.size());
    size_t from = 0;
    for (;;) {
      const size_t at = out.find(kBatchSeparator, from);
      if (at == std::string::npos) {
        pieces.push_back(out.substr(from));
        break;
      }
      pieces.push_back(out.substr(from, at - from));
      from = at + 1;
    }
    if (pieces.size() == batch.size()) {
      for (size_t k = 0; k < batch.size(); ++k) outputs[batch[k]] = std::move(pieces[k]);
    } else {
      // An analyser that does not copy the separators: one run per value.
      for (size_t k : batch)
        if (!(ok = single(k))) break;
    }
  }
  // Set on failure too, and runs repeated through single are counted.
  if (processes) *processes = started;
  return ok;
}

}  // namespace vardex
