#include "corpus_tools/bow_export.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "corpus/binary_doc.h"
#include "corpus_tools/word_map_index.h"

namespace vardex {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One document's distinct word ids in order of first occurrence, with counts.
struct TermList {
  std::vector<uint32_t> ids;
  std::vector<int32_t> counts;
  std::unordered_map<uint32_t, size_t> slot;
  void Build(const uint32_t* words, size_t n) {
    ids.clear();
    counts.clear();
    slot.clear();
    for (size_t i = 0; i < n; ++i) {
      auto [it, fresh] = slot.try_emplace(words[i], ids.size());
      if (fresh) {
        ids.push_back(words[i]);
        counts.push_back(1);
      } else {
        ++counts[it->second];
      }
    }
  }
};

void AppendInt(std::string& out, long long v) {
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "%lld", v);
  out.append(buf, static_cast<size_t>(n));
}

}  // namespace

std::string PelluxLexName(const std::string& termFile) {
  std::filesystem::path p(termFile);
  if (p.extension() == ".lex") return termFile + ".lex";
  p.replace_extension(".lex");
  return p.string();
}

BowExportResult ExportBagOfWords(const std::string& corpusFile, const std::vector<TWordAndFreq>& wordMap,
                                 const std::string& outFile, BowExportFormat format, int threshold,
                                 IProgress& progress) {
  BowExportResult result;
  bool createdOut = false, createdLex = false;
  try {
    progress.SetMaximum(100);
    if (corpusFile.empty()) throw std::runtime_error("no corpus has been opened");
    TBinaryDoc corpus(corpusFile, false);
    const int n = corpus.GetLDADocumentsBinaryCount();
    const long long words = static_cast<long long>(wordMap.size());
    progress.SetMaximum(words + n);

    FilePtr out(std::fopen(outFile.c_str(), "wb"));
    if (!out) throw std::runtime_error("cannot create " + outFile);
    createdOut = true;

    WordMapIndex index(wordMap);
    std::vector<uint32_t> buffer(128000);
    TermList terms;
    std::string line;
    for (int i = 0; i < n; ++i) {
      int docid = 0, size = 0;
      bool ok = i == 0 ? corpus.GetLDADocumentBinaryFirst(docid, size) : corpus.GetLDADocumentBinaryNext(docid, size);
      if (!ok) throw std::runtime_error("cannot read bag-of-words record " + std::to_string(i));
      ++result.documents;
      if (size > 0) {
        if (static_cast<size_t>(size) > buffer.size()) buffer.resize(static_cast<size_t>(size) * 2);
        if (!corpus.GetLDADocumentBinary(buffer.data(), size))
          throw std::runtime_error("cannot read the words of document " + std::to_string(docid));
        line.clear();
        if (size > threshold) {
          terms.Build(buffer.data(), static_cast<size_t>(size));
          if (format == BowExportFormat::LdaC) {
            AppendInt(line, static_cast<long long>(terms.ids.size()));
            line += ' ';
          }
          for (size_t t = 0; t < terms.ids.size(); ++t) {
            AppendInt(line, index.Find(terms.ids[t]) + 1);
            line += ':';
            AppendInt(line, terms.counts[t]);
            line += ' ';
          }
          ++result.fullLines;
        }
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size())
          throw std::runtime_error("cannot write " + outFile);
        ++result.lines;
      }
      if (i % 100 == 0) {
        progress.SetPosition(i + 1);
        progress.Pump();
      }
    }
    if (std::fclose(out.release()) != 0) throw std::runtime_error("cannot write " + outFile);

    if (format == BowExportFormat::Pellux) {
      result.lexFile = PelluxLexName(outFile);
      FilePtr lex(std::fopen(result.lexFile.c_str(), "wb"));
      if (!lex) throw std::runtime_error("cannot create " + result.lexFile);
      createdLex = true;
      for (size_t k = 0; k < wordMap.size(); ++k) {
        std::string w = GetWordText(wordMap[k]) + "\r\n";
        if (std::fwrite(w.data(), 1, w.size(), lex.get()) != w.size())
          throw std::runtime_error("cannot write " + result.lexFile);
        if (k % 100 == 0) {
          progress.SetPosition(n + static_cast<long long>(k));
          progress.Pump();
        }
      }
      if (std::fclose(lex.release()) != 0) throw std::runtime_error("cannot write " + result.lexFile);
    }
    result.ok = true;
  } catch (const std::exception& e) {
    result.ok = false;
    result.error = e.what();
    // A half-written export is of no use to the program that reads it: remove it.
    std::error_code ec;
    if (createdOut) std::filesystem::remove(outFile, ec);
    if (createdLex) std::filesystem::remove(result.lexFile, ec);
  }
  return result;
}

}  // namespace vardex
