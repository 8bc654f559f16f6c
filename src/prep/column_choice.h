// Which columns of a table source (a CSV file or a workbook sheet) hold the
// text, the date and the metadata fields, chosen by their header names. The
// result puts the date (when chosen) in additional field 1 and the chosen
// fields after it; without a choice the text is the first column and every
// further column is a field, in order, as a CSV source always was. The
// header names of the columns become the fields' captions.
#pragma once
#include <string>
#include <vector>

#include "corpus/metadata.h"

namespace vardex {

struct TColumnChoice {
  std::string textColumn;                 // empty: the first column
  std::string dateColumn;                 // empty: no date column
  std::vector<std::string> fieldColumns;  // empty: every column but the text (and the date); {""}: none
  bool Chosen() const { return !textColumn.empty() || !dateColumn.empty() || !fieldColumns.empty(); }
};

struct TColumnMap {
  int text = 0;
  std::vector<int> fields;            // fields[k - 1]: the column of additional field k
  std::vector<std::string> captions;  // captions[k - 1]: the header name of additional field k
};

// Resolves the names against the header (names compared after trimming
// blanks, ignoring the case of Latin and Cyrillic letters). False with the reason when a
// name is not in the header (the reason lists the header's names) or more
// than 20 fields are chosen.
bool ResolveColumns(const std::vector<std::string>& header, const TColumnChoice& choice, TColumnMap& map,
                    std::string& error);

// Splits "A,B,C" into names (blanks around each trimmed; empty names dropped).
std::vector<std::string> SplitColumnList(const std::string& list);

}  // namespace vardex
