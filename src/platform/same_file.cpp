/*
 * Asks stat, which follows symbolic links, about both names, so a name that is empty or cannot be
 * examined matches nothing; the pairwise search stops at the first clash and reports only that
 * one.
 */
#include "platform/same_file.h"

#include <sys/stat.h>

namespace vardex {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string OutputIsInputText(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
  for (const std::string& out : outputs)
    for (const std::string& in : inputs)
      if (SameFile(out, in))
        return "the output file " + out + " is the input file " + in +
               (out == in ? "" : " (one file under two names)") + ": give the output another name";
  return {};
}

}  // namespace vardex
