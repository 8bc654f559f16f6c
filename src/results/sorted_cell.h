// Cells of the sorted result files (sorted Phi "vd_phi_sort_3.bin", sorted
// Theta "vd_theta_sort_4.bin", sorted word-frequency files): one text column
// per topic, each cell the label (a word, or a 1-based document number), a
// colon and the probability in the user's number format; the sentiment pass
// later appends ": score" (words) or ": positive: negative" (documents).
#pragma once
#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace vardex {

// A cell split at its first colon: the label before it and the probability
// text after it (everything up to the end, sentiment scores included).
// hasColon is false for a cell without a colon (label = the whole cell).
struct SortedCell {
  std::string_view label;
  std::string_view prob;
  bool hasColon = false;
};
SortedCell SplitSortedCell(std::string_view cell);

// The probability text of a cell read as a number: surrounding blanks are
// ignored; a text that does not parse counts as 0.
double ParseProbabilityOrZero(std::string_view text, const FormatSettings& fs = SystemFormatSettings());

// A label read as a decimal document number (blanks around it allowed).
bool ParseDocNumber(std::string_view label, int& d);

// Writes a value as the sorter writes probabilities: the shortest decimal
// text that reads back as the same single (isFloat) or double value, with the
// user's decimal separator; fixed notation from 1E-8 up to 1E15 (so a
// probability below 1 starts "0" and its separator), scientific ("1,5E-12")
// outside. NaN and infinities give "NAN", "INF", "-INF".
std::string FormatSortedValue(double value, bool isFloat, const FormatSettings& fs = SystemFormatSettings());
// The same into dst (room for kSortedDoubleTextMax bytes); returns the length.
int FormatSortedValueTo(char* dst, double value, bool isFloat, char decimalSeparator);
// Longest text FormatSortedValue can give for a single / double value.
inline constexpr int kSortedFloatTextMax = 19;
inline constexpr int kSortedDoubleTextMax = 27;
inline constexpr int kSortedIntTextMax = 11;
// Room one sentiment score needs after the probability: ": " and a 32-bit
// integer. The word sentiment appends one score to sorted Phi cells, the
// document sentiment two to sorted Theta cells.
inline constexpr int kSortedScoreText = 2 + 11;

}  // namespace vardex
