// The range checks of vardex-cli's numeric options: one check per option, up
// front, before a command touches a file, with one message that names the
// option ("--threads: 100000 is not a whole number from 0 to 1000000").
// They run on the option's text, so a value beyond the option's type (a
// 300-digit number) gets the same message instead of a conversion error,
// and a long value is shown cut.
#pragma once
#include <CLI/CLI.hpp>

#include <string>

#include "cli/option_text.h"

namespace vardex::cli {

// A whole number from lo to hi.
CLI::Validator WholeNumber(long long lo, long long hi);
// A finite real number from lo to hi (lo itself excluded with loOpen). The
// check takes a point or a comma as the decimal separator (options read in
// the regional format pass); the value itself is left as given.
CLI::Validator RealNumber(double lo, double hi, bool loOpen = false);

}  // namespace vardex::cli
