// vardex-cli filter-words / filter-short / export-ldac / export-pellux: the
// viewer's filters and bag-of-words exports on a named corpus.
#pragma once

#include <string>

#include "corpus_tools/bow_export.h"

namespace vardex::cli {

struct FilterWordsOptions {
  std::string in, words;
  bool utf8 = true;
};

struct FilterShortOptions {
  std::string in;
  int threshold = 0;
};

struct BowExportOptions {
  std::string in, out;
  int threshold = 0;
  BowExportStyle style;  // export-ldac --zero-based --utf8
};

void RunFilterWords(const FilterWordsOptions& o);
void RunFilterShort(const FilterShortOptions& o);
void RunBowExport(const BowExportOptions& o, BowExportFormat format);

}  // namespace vardex::cli
