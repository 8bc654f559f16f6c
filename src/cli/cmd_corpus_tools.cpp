// vardex-cli filter-words / filter-short / export-ldac / export-pellux: the
// viewer's filters and bag-of-words exports on a named corpus.
#include <fstream>
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/command_registry.h"
#include "corpus/binary_doc.h"
#include "corpus/word_map_index.h"
#include "corpus_tools/bow_export.h"
#include "corpus_tools/corpus_filters.h"
#include "platform/codepage.h"

namespace vardex::cli {
namespace {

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
  std::cout << "Exported " << r.documents << " documents (" << r.fullLines << " lines with words, "
            << r.lines - r.fullLines << " empty) -> " << out << "\n";
  if (!r.lexFile.empty()) std::cout << "Word list -> " << r.lexFile << "\n";
  if (!r.idsFile.empty()) std::cout << "Document number of each line -> " << r.idsFile << "\n";
}

Registrar filterWords([](CLI::App& root) {
  struct Options { std::string in, words; bool utf8 = true; };
  auto opt = std::make_shared<Options>();
  auto* cmd = root.add_subcommand("filter-words", "Keep the documents holding a listed word (writes IN_ww.vdlda)");
  cmd->add_option("in", opt->in, "Corpus file")->required();
  cmd->add_option("--words", opt->words, "Word list, one word per line")->required();
  cmd->add_flag("!--ansi", opt->utf8, "The word list is Windows-1251 text (default: UTF-8)");
  cmd->callback([opt] {
    std::ifstream in(opt->words, std::ios::binary);
    if (!in) return Fail("cannot read the word list " + opt->words);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(opt->utf8 ? Utf8ToCp1251(line) : line);
    }
    std::vector<TWordAndFreq> wordMap;
    if (!LoadWordMap(opt->in, wordMap)) return;
    TerminalProgress progress("Filtering...");
    auto r = FilterCorpusByWords(opt->in, wordMap, lines, progress);
    progress.Finish();
    ReportFilter(r);
  });
});

Registrar filterShort([](CLI::App& root) {
  struct Options { std::string in; int threshold = 0; };
  auto opt = std::make_shared<Options>();
  auto* cmd = root.add_subcommand("filter-short", "Keep the documents with more words than T (writes IN_we.vdlda)");
  cmd->add_option("in", opt->in, "Corpus file")->required();
  cmd->add_option("--threshold", opt->threshold, "Words count T")->required();
  cmd->callback([opt] {
    std::vector<TWordAndFreq> wordMap;
    if (!LoadWordMap(opt->in, wordMap)) return;
    TerminalProgress progress("Excluding empty docs...");
    auto r = ExcludeShortDocuments(opt->in, wordMap, opt->threshold, progress);
    progress.Finish();
    ReportFilter(r);
  });
});

void AddExport(CLI::App& root, const char* name, const char* help, BowExportFormat format) {
  struct Options { std::string in, out; int threshold = 0; };
  auto opt = std::make_shared<Options>();
  auto* cmd = root.add_subcommand(name, help);
  cmd->add_option("in", opt->in, "Corpus file")->required();
  cmd->add_option("out", opt->out, "Output file")->required();
  cmd->add_option("--threshold", opt->threshold, "Documents with at most T words give an empty line");
  cmd->callback([opt, format] {
    std::vector<TWordAndFreq> wordMap;
    if (!LoadWordMap(opt->in, wordMap)) return;
    TerminalProgress progress("Export...");
    auto r = ExportBagOfWords(opt->in, wordMap, opt->out, format, opt->threshold, progress);
    progress.Finish();
    ReportExport(r, opt->out);
  });
}

Registrar exports([](CLI::App& root) {
  AddExport(root, "export-ldac", "Write the bag-of-words as an LDA-C file", BowExportFormat::LdaC);
  AddExport(root, "export-pellux", "Write the bag-of-words for Pellux, with a .lex word list", BowExportFormat::Pellux);
});

}  // namespace
}  // namespace vardex::cli
