// The history of the corpus files opened in the model tabs: most recent
// first, names compared ignoring letter case, at most a maximum length
// (default 10) when names are added.
#pragma once
#include <string>
#include <vector>

namespace vardex {

// True when two file names are the same ignoring letter case (Latin,
// Latin-1 and Cyrillic letters of UTF-8 names).
bool SameFileNameIgnoringCase(const std::string& a, const std::string& b);

// Adds an opened file: a name not yet in the history goes first and then,
// when the history is longer than `max`, its last entry goes; a name already
// in it moves to the front.
void AddToHistory(std::vector<std::string>& history, int max, const std::string& name);
// Moves an entry (found ignoring case) to the front; a name not in the
// history changes nothing.
void MoveHistoryEntryToFront(std::vector<std::string>& history, const std::string& name);
// Position of a name in the history (ignoring case), -1 when absent.
int HistoryIndexOf(const std::vector<std::string>& history, const std::string& name);

}  // namespace vardex
