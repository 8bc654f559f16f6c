/*
 * Turns column names into column numbers for a table source. Names from the choice and from the
 * header both pass through Key, so they are compared in one form. ResolveColumns looks each chosen
 * name up with Find and stops at the first one missing, with the header's names in the error;
 * SplitColumnList makes a list of names from one string.
 */
#include "prep/column_choice.h"

#include <cctype>

#include "platform/codepage.h"
#include "platform/text_trim.h"

namespace vardex {
namespace {

// Names match ignoring the case of Latin and Cyrillic letters.
std::string Key(std::string_view s) { return Cp1251Lower(Utf8ToCp1251(TrimBlanks(s))); }

// The first of several equal header names wins; -1 when none matches.
int Find(const std::vector<std::string>& header, const std::string& name) {
  const std::string k = Key(name);
  for (size_t i = 0; i < header.size(); ++i)
    if (Key(header[i]) == k) return static_cast<int>(i);
  return -1;
}

std::string HeaderList(const std::vector<std::string>& header) {
  std::string s;
  for (const auto& h : header) s += (s.empty() ? "\"" : ", \"") + std::string(TrimBlanks(h)) + "\"";
  return s.empty() ? std::string("none") : s;
}

}  // namespace

std::vector<std::string> SplitColumnList(const std::string& list) {
  std::vector<std::string> out;
  size_t pos = 0;
  // pos == size() still gets a round, for the empty name after a last comma; the next pos, size()
  // + 1, ends the loop. "A,,B" gives A and B.
  while (pos <= list.size()) {
    size_t e = list.find(',', pos);
    if (e == std::string::npos) e = list.size();
    std::string_view name = TrimBlanks(std::string_view(list).substr(pos, e - pos));
    if (!name.empty()) out.emplace_back(name);
    pos = e + 1;
  }
  return out;
}

// On false the map may be partly filled and must not be used.
bool ResolveColumns(const std::vector<std::string>& header, const TColumnChoice& choice, TColumnMap& map,
                    std::string& error) {
  map = TColumnMap{};
  auto column = [&](const std::string& name, int& out) {
    out = Find(header, name);
    if (out >= 0) return true;
    error = "the header has no column \"" + name + "\" (its columns: " + HeaderList(header) + ")";
    return false;
  };
  if (!choice.textColumn.empty() && !column(choice.textColumn, map.text)) return false;
  int date = -1;
  if (!choice.dateColumn.empty() && !column(choice.dateColumn, date)) return false;
  // The date goes in before the other fields so that it becomes field 1: with columns A, B, C, D,
  // text C and date B, the fields are B, A, D.
  if (date >= 0) map.fields.push_back(date);
  if (!choice.fieldColumns.empty()) {
    for (const auto& name : choice.fieldColumns) {
      if (name.empty()) continue;  // a list of one empty name: no fields at all
      int c = -1;
      if (!column(name, c)) return false;
      map.fields.push_back(c);
    }
  } else {
    for (int c = 0; c < static_cast<int>(header.size()); ++c)
      if (c != map.text && c != date) map.fields.push_back(c);
    // Without a choice, the columns beyond the twentieth are left out as ever.
    if (!choice.Chosen() && map.fields.size() > static_cast<size_t>(kMetaAddFieldCount))
      map.fields.resize(kMetaAddFieldCount);
  }
  // The date counts too: a date and 20 other named fields make 21 and fail.
  if (map.fields.size() > static_cast<size_t>(kMetaAddFieldCount)) {
    error = "a document holds at most " + std::to_string(kMetaAddFieldCount) + " fields; " +
            std::to_string(map.fields.size()) + " columns are chosen";
    return false;
  }
  for (int c : map.fields)
    map.captions.emplace_back(c < static_cast<int>(header.size()) ? TrimBlanks(header[static_cast<size_t>(c)]) : "");
  return true;
}

}  // namespace vardex
