/*
 * Checks option values and output places before a command does its work, and words the errors. The
 * two validator factories work on the option's text during parsing: an empty result accepts it,
 * any other text is the message. The remaining checks are for the run functions; on failure they
 * report through Fail and return false, so the caller only has to stop.
 */
#include "cli/option_checks.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "cli/cli_status.h"
#include "platform/same_file.h"
#include "platform/worker_threads.h"

namespace vardex::cli {
namespace {

std::string Number(double v) {
  // Whole values print without decimals; the 1e15 limit keeps the cast to long long in range.
  // Others lose trailing zeros: 0.5 becomes "0.500000", then "0.5".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// Text of 21 to 24 characters stays whole, as the cut form with its length note would be longer.
std::string ShownValue(const std::string& text) {
  if (text.size() <= 24) return text;
  return text.substr(0, 20) + "... (" + std::to_string(text.size()) + " characters)";
}

CLI::Validator WholeNumber(long long lo, long long hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  // The lambda captures by value because the validator outlives this call.
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        long long v = 0;
        const char* b = text.data();
        const char* e = b + text.size();
        // from_chars accepts no leading plus sign, so it is skipped here.
        if (b != e && *b == '+') ++b;
        const auto [end, ec] = std::from_chars(b, e, v);
        // end != e rejects trailing characters, as in "12x"; ec catches values too large for long
        // long.
        if (b == e || end != e || ec != std::errc() || v < lo || v > hi)
          return ShownValue(text) + " is not a whole number from " + range;
        return {};
      },
      "INT in " + range);
}

CLI::Validator RealNumber(double lo, double hi, bool loOpen) {
  const std::string range = (loOpen ? "above " : "from ") + Number(lo) + " to " + Number(hi);
  return CLI::Validator(
      [lo, hi, loOpen, range](std::string& text) -> std::string {
        // The comma is replaced in a copy, which leaves the option's own text unchanged.
        std::string t = text;
        for (char& c : t)
          if (c == ',') c = '.';
        double v = NAN;
        const char* b = t.data();
        const char* e = b + t.size();
        if (b != e && *b == '+') ++b;
        const auto [end, ec] = std::from_chars(b, e, v);
        const bool ok =
            b != e && end == e && ec == std::errc() && std::isfinite(v) && (loOpen ? v > lo : v >= lo) && v <= hi;
        if (!ok) return ShownValue(text) + " is not a number " + range;
        return {};
      },
      "NUMBER " + range);
}

std::string ThreadsHelp(const std::string& text) {
  return text + "; more than " + std::to_string(kMaxWorkerThreads) + " run as " + std::to_string(kMaxWorkerThreads);
}

void FailOption(const std::string& option, const std::string& text) { Fail(option + ": " + text); }

bool OutputsAreNotInputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
  const std::string why = OutputIsInputText(outputs, inputs);
  if (why.empty()) return true;
  Fail(why);
  return false;
}

bool LockOutputFolder(TRunLock& lock, const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // An existing folder is no error for create_directories.
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    Fail("cannot create the output folder " + folder + (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  std::string error;
  if (lock.Acquire(folder, error)) return true;
  Fail(error);
  return false;
}

bool LockInPlace(TRunLock& lock, const std::string& file) {
  std::string error;
  if (lock.Acquire(file, error)) return true;
  Fail(error);
  return false;
}

std::vector<std::string> OutputsIn(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(folder + "/" + n);
  return out;
}

}  // namespace vardex::cli
