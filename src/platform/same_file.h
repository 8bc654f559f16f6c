// Whether an output would land on an input: two names of one file (a link,
// a hard link, "./a" and "a") are told by their device and inode, so a
// command that writes OUT never destroys IN whatever the names look like.
#pragma once
#include <string>
#include <vector>

namespace vardex {

// True when both names lead to one existing file.
bool SameFile(const std::string& a, const std::string& b);

// The one message of a command whose output is one of its inputs ("the
// output file OUT is the input file IN: give another name"); empty when none
// is. Empty names are left out.
std::string OutputIsInputText(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

}  // namespace vardex
