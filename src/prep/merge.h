// Corpus merging: joins corpus files (".vdlda") and CSV document files, in
// any mix, into one new corpus file. Every document of every source is
// written in source order and renumbered from 0 with its original text,
// lemmatized text and metadata block; bag-of-words sections are not carried
// over. Metadata blocks of corpus files in the oldest layout (signature
// neither "Vardexv3" nor "Vardexv2") are converted to the current layout.
#pragma once
#include <string>
#include <vector>

#include "platform/progress.h"

namespace vardex {

// Capacity of the metadata buffer for CSV sources.
inline constexpr int kMergeCsvMetaCapacity = 16384;

// A name whose extension is ".vdlda" (letter case ignored) is a corpus file;
// every other name is a CSV document file.
bool IsCorpusSourceName(const std::string& name);

// The warning shown for a source that cannot be merged.
std::string MergeInvalidFormatText(const std::string& name);  // "File <name> has an invalid format."
// The warning shown for a source that does not exist.
std::string MergeMissingFileText(const std::string& name);  // "File <name> does not exist."

// Converts an oldest-layout metadata block (only as many lengths as the
// document has fields) to the current layout: the k lengths read until
// their sizes (4 + length each) sum to the block's size, 21 - k zero
// lengths, then the data bytes unchanged. False for a damaged block (the
// sums never meet the size exactly, a negative length, more than 21 fields).
bool ConvertOldMetaBlock(const std::string& block, std::string& converted);

struct TMergeCheck {
  long long total = 0;               // documents of all valid sources
  std::vector<std::string> missing;  // sources that do not exist, in list order
  std::vector<std::string> invalid;  // sources that exist but cannot be merged, in list order
  bool Ok() const { return missing.empty() && invalid.empty(); }
};

// The check pass: counts the documents and finds the missing and the
// invalid sources. A CSV file is valid when it has a record 0 that reads
// whole with non-empty original and lemmatized texts and a metadata block
// longer than 84 bytes; a corpus file when it opens.
TMergeCheck CheckMergeSources(const std::vector<std::string>& files);

struct TMergeReport {
  int documents = 0;              // documents written
  int csvWithoutMetadata = 0;     // CSV records written without metadata (unreadable or oversized block)
  int blocksWithoutMetadata = 0;  // damaged oldest-layout blocks written without metadata
  int corpusSourcesByIndex = 0;   // corpus sources read in index order (docids not 0 .. count - 1)
};

// The warning that sums up the documents written without metadata; empty
// when there were none.
std::string MergeWarningText(const TMergeReport& report);

// The merge (the check pass must have found no invalid source). Progress:
// maximum = the total, position = documents written, set with Pump() after
// every source document whose number in its source is a multiple of 100.
// Creates `out` (never one of the sources) under a temporary name and gives
// it its name when complete; on failure, or when progress.StopRequested()
// turns true (error kStoppedText), error tells why and nothing is left.
bool MergeCorpora(const std::vector<std::string>& files, const std::string& out, long long total, IProgress& progress,
                  TMergeReport& report, std::string& error);

}  // namespace vardex
