// What vardex-cli says about an option: its bounds, its value as shown in a
// message, and the error of a request field that turned out wrong once the
// files were read ("--topic: Topic 9 does not exist: ..."). Free of CLI11,
// for the run functions of the commands.
#pragma once
#include <string>
#include <vector>

#include "platform/run_lock.h"

namespace vardex::cli {

// The bounds of the options of one kind.
inline constexpr long long kMaxTopics = 100000;
inline constexpr long long kMaxIterations = 100000000;
inline constexpr long long kMaxCount = 2147483647;  // rows, documents, words, seconds
inline constexpr long long kMaxSeed = 4294967295;
inline constexpr long long kMaxThreadsOption = 1000000;  // run as at most kMaxWorkerThreads
inline constexpr double kMaxReal = 1e9;                  // priors, bounds, concentrations

// The value of an option for a message: as given, cut after 20 characters.
std::string ShownValue(const std::string& text);

// The help text of a --threads option, with the most threads that run.
std::string ThreadsHelp(const std::string& text);

// Prints "Error: <option>: <text>" and sets the exit code.
void FailOption(const std::string& option, const std::string& text);

// The one check of every command that writes a file: true when no output is
// one of the inputs (through links too); otherwise prints why, sets the exit
// code and returns false. Outputs given as a folder and the names written
// into it: OutputsIn(folder, {"a.csv", ...}).
bool OutputsAreNotInputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

// One run at a time on a place: the output folder of a command (made when
// missing) or a file it changes in place. True with the lock held in `lock`;
// otherwise prints that another run (its process id) holds the place, sets
// the exit code and returns false.
bool LockOutputFolder(TRunLock& lock, const std::string& folder);
bool LockInPlace(TRunLock& lock, const std::string& file);
std::vector<std::string> OutputsIn(const std::string& folder, const std::vector<std::string>& names);

}  // namespace vardex::cli
