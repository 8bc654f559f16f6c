// The kinds of column data files the program writes, told apart by their
// columns, and the one typed open that every reader of a Phi, Theta, sorted
// file, word grid or sentiment dictionary goes through: the file's claimed
// shape is checked against its size (TFGStreamData::OpenDataFile), then its
// columns against the kind the reader expects, so that a damaged file or a
// valid file of another kind is refused with one sentence naming the file
// and what it holds.
//
// The kinds by their columns:
//   Phi           a text column (the word), then one single-float column per topic
//   Theta         23 text columns (ID, text, nick, fields 1-20), then one
//                 single-float column per topic
//   Sorted        text columns only, cells "label:probability"; a sorted
//                 Theta's labels are document numbers, a sorted Phi's words
//   WordGrid      freq_calc.bin: word (text), frequency (int), TF-IDF (double;
//                 the TF-IDF column may be missing)
//   SentimentDict five int columns (word identifier, value, three counts)
#pragma once
#include <string>

#include "corpus/fg_stream_data.h"

namespace vardex {

enum class ColumnFileKind {
  Any,          // any column data file
  Phi,          // raw Phi (also an extra Phi of an ARTM run)
  Theta,        // raw Theta
  Sorted,       // a sorted file of either kind
  SortedPhi,    // sorted Phi (words), or a sorted word grid
  SortedTheta,  // sorted Theta (document numbers)
  WordGrid,     // the word grid freq_calc.bin
  SentimentDict,
  FixedTopics,  // the topic fixing table islda.bin: word, five int columns
  Other,        // none of the above (only as a result of DetectColumnFileKind)
};

// "a Phi file", "a sorted Theta file", ...
std::string ColumnFileKindName(ColumnFileKind kind);

// The kind of an open file by its columns (and, for sorted files, the labels
// of its first rows). A sorted file without rows is Sorted.
ColumnFileKind DetectColumnFileKind(const TFGStreamData& fg);

// What an open file holds, for messages: "a sorted Theta file (10 text
// columns of 100 rows)".
std::string DescribeColumnFile(const TFGStreamData& fg);

// True when a file of kind `found` may be read where `expected` is asked
// (Sorted takes both sorted kinds, Any everything).
bool ColumnFileKindFits(ColumnFileKind expected, ColumnFileKind found);

// Opens a column data file for a reader that expects `expected`: false, with
// the object closed and one sentence in `error`, when the file cannot be
// opened, is damaged (its size does not match its header) or holds another
// kind ("F is not a Phi file: it holds a sorted Theta file (...)").
bool OpenColumnFile(TFGStreamData& fg, const std::string& fileName, ColumnFileKind expected, std::string& error,
                    bool readOnly = true);

}  // namespace vardex
