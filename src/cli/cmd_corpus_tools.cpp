// vardex-cli filter-words / filter-short / export-ldac / export-pellux: the
// viewer's filters and bag-of-words exports on a named corpus.
#include <fstream>
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/corpus_tools.h"
#include "corpus/binary_doc.h"
#include "corpus/word_map_index.h"
#include "corpus_tools/bow_export.h"
#include "corpus_tools/corpus_filters.h"
#include "platform/codepage.h"

namespace vardex::cli {
namespace {

// Reports its own failures through Fail, so a caller that gets false only has to return. The
// document object lives inside the try block and is gone before the caller passes the same path to
// a filter or an export.
bool LoadWordMap(const std::string& file, std::vector<TWordAndFreq>& wordMap) {
  try {
    TBinaryDoc doc(file, false);
    if (!ReadWordMap(doc, wordMap)) {
      Fail("cannot read the word map of " + file);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    Fail(e.what());
    return false;
  }
}

// Shared ending of both filter commands; the counts are printed only for a successful result.
void ReportFilter(const CorpusFilterResult& r) {
  if (!r.ok) {
    Fail("Error on saving LDA file: " + r.error);
    return;
  }
  std::cout << "Kept " << r.keptDocuments << " of " << r.sourceDocuments << " documents -> " << r.outFile << "\n";
}

void ReportExport(const BowExportResult& r, const std::string& out) {
  if (!r.ok) {
    Fail("Error on export. " + r.error);
    return;
  }
  // Empty lines are not counted separately but derived: 100 lines with 97 full ones are shown as 3
  // empty.
  std::cout << "Exported " << r.documents << " documents (" << r.fullLines << " lines with words, "
            << r.lines - r.fullLines << " empty) -> " << out << "\n";
  // An empty file name in the result means there is no such file to announce, so neither line is
  // printed unless its name is set.
  if (!r.lexFile.empty()) std::cout << "Word list -> " << r.lexFile << "\n";
  if (!r.idsFile.empty()) std::cout << "Document number of each line -> " << r.idsFile << "\n";
}

}  // namespace

// The word list is read before the corpus is opened, so a wrong list path fails early. Filtering
// needs both the list and the word map of the same corpus.
void RunFilterWords(const FilterWordsOptions& o) {
  std::ifstream in(o.words, std::ios::binary);
  if (!in) return Fail("cannot read the word list " + o.words);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // A list with Windows line ends leaves a '\r' on every line after getline. It has to go before
    // the conversion, or it would become part of the word. Blank lines are passed on as empty
    // entries.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Without the utf8 option the bytes are taken as they stand, so the list must already be in
    // the encoding of the corpus words.
    lines.push_back(o.utf8 ? Utf8ToCp1251(line) : line);
  }
  std::vector<TWordAndFreq> wordMap;
  if (!LoadWordMap(o.in, wordMap)) return;
  TerminalProgress progress("Filtering...");
  auto r = FilterCorpusByWords(o.in, wordMap, lines, progress);
  // Progress is closed before the report, so that the result or the error is printed after the
  // progress output has ended.
  progress.Finish();
  ReportFilter(r);
}

void RunFilterShort(const FilterShortOptions& o) {
  std::vector<TWordAndFreq> wordMap;
  if (!LoadWordMap(o.in, wordMap)) return;
  TerminalProgress progress("Excluding empty docs...");
  auto r = ExcludeShortDocuments(o.in, wordMap, o.threshold, progress);
  progress.Finish();
  ReportFilter(r);
}

// The caller fixes the format; everything else comes from the options. As with the filters, the
// word map is loaded first and a failure there ends the command before ExportBagOfWords is called.
void RunBowExport(const BowExportOptions& o, BowExportFormat format) {
  std::vector<TWordAndFreq> wordMap;
  if (!LoadWordMap(o.in, wordMap)) return;
  TerminalProgress progress("Export...");
  auto r = ExportBagOfWords(o.in, wordMap, o.out, format, o.threshold, progress, o.style);
  progress.Finish();
  ReportExport(r, o.out);
}

}  // namespace vardex::cli
