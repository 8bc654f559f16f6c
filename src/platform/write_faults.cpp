/*
 * Counts the calls made for one chosen kind of file operation and answers with an errno value when
 * the count reaches the planned number, otherwise with 0. The plan comes from the environment
 * once, at the first call, so later changes to the variables have no effect. The code performs no
 * failure itself: the caller has to act on the value returned.
 */
#include "platform/write_faults.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vardex {
namespace {

struct FaultPlan {
  bool active = false;
  FaultOp op = FaultOp::Write;
  long long n = 0;
  int err = ENOSPC;
  bool persistent = false;
  std::string report;
};

// The form is operation:number:options, so write:3:EIO:persistent answers EIO from the third write
// on. An unknown operation or a number below 1 leaves the plan inactive.
FaultPlan ReadPlan() {
  FaultPlan p;
  const char* env = std::getenv("VARDEX_FAULT");
  if (!env || !*env) return p;
  std::string spec = env;
  auto next = [&spec]() {
    const size_t c = spec.find(':');
    std::string part = spec.substr(0, c);
    spec = c == std::string::npos ? std::string() : spec.substr(c + 1);
    return part;
  };
  const std::string op = next();
  if (op == "write") {
    p.op = FaultOp::Write;
    p.err = ENOSPC;
  } else if (op == "rename") {
    p.op = FaultOp::Rename;
    p.err = EIO;
  } else if (op == "close") {
    p.op = FaultOp::Close;
    p.err = EIO;
  } else {
    return p;
  }
  p.n = std::atoll(next().c_str());
  if (p.n < 1) return p;
  // An empty part ends the list, so options after a double colon are not read; unknown words are
  // skipped.
  for (std::string part = next(); !part.empty(); part = next()) {
    if (part == "persistent")
      p.persistent = true;
    else if (part == "ENOSPC")
      p.err = ENOSPC;
    else if (part == "EIO")
      p.err = EIO;
    else if (part == "EDQUOT")
      p.err = EDQUOT;
    else if (part == "EROFS")
      p.err = EROFS;
  }
  if (const char* r = std::getenv("VARDEX_FAULT_REPORT")) p.report = r;
  p.active = true;
  return p;
}

const FaultPlan& Plan() {
  static const FaultPlan plan = ReadPlan();
  return plan;
}

std::atomic<long long> g_count[3];

const char* OpName(FaultOp op) {
  switch (op) {
    case FaultOp::Write:
      return "write";
    case FaultOp::Rename:
      return "rename";
    default:
      return "close";
  }
}

}  // namespace

int InjectedFault(FaultOp op) {
  const FaultPlan& plan = Plan();
  if (!plan.active || op != plan.op) return 0;
  // The atomic increment gives concurrent calls distinct numbers, so exactly one of them can be
  // number n.
  const long long k = ++g_count[static_cast<int>(op)];
  if (k != plan.n && !(plan.persistent && k > plan.n)) return 0;
  if (!plan.report.empty()) {
    const int fd = ::open(plan.report.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char line[64];
      const int len = std::snprintf(line, sizeof line, "%s %lld\n", OpName(op), k);
      [[maybe_unused]] const ssize_t w = ::write(fd, line, static_cast<size_t>(len));
      ::close(fd);
    }
  }
  return plan.err;
}

}  // namespace vardex
