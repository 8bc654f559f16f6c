#include "corpus_tools/bow_export.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "corpus/binary_doc.h"
#include "corpus/word_map_index.h"
#include "platform/atomic_output.h"
#include "platform/output_io.h"
#include "platform/codepage.h"

namespace vardex {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One document's distinct word ids in order of first occurrence, with their
// word-map index (1-based, 0 for an unknown id) and count. Known words are
// counted in a table over word-map positions stamped per document; unknown
// identifiers, rare, in a small map.
class TermList {
public:
  explicit TermList(size_t words) : m_slotOf(words, -1), m_stampOf(words, 0) {}
  void Build(const uint32_t* ids, size_t n, const WordMapIndex& index) {
    ++m_stamp;
    m_index.clear();
    m_count.clear();
    m_unknown.clear();
    for (size_t i = 0; i < n; ++i) {
      const int32_t p = index.Find(ids[i]);
      if (p >= 0) {
        const auto up = static_cast<size_t>(p);
        if (m_stampOf[up] != m_stamp) {
          m_stampOf[up] = m_stamp;
          m_slotOf[up] = static_cast<int32_t>(m_index.size());
          m_index.push_back(p + 1);
          m_count.push_back(1);
        } else {
          ++m_count[static_cast<size_t>(m_slotOf[up])];
        }
      } else {
        auto [it, fresh] = m_unknown.try_emplace(ids[i], m_index.size());
        if (fresh) {
          m_index.push_back(0);
          m_count.push_back(1);
        } else {
          ++m_count[it->second];
        }
      }
    }
  }
  size_t Size() const { return m_index.size(); }
  int32_t Index(size_t t) const { return m_index[t]; }
  int32_t Count(size_t t) const { return m_count[t]; }

private:
  std::vector<int32_t> m_slotOf;
  std::vector<uint32_t> m_stampOf;
  uint32_t m_stamp = 0;
  std::vector<int32_t> m_index, m_count;
  std::unordered_map<uint32_t, size_t> m_unknown;
};

void AppendInt(std::string& out, long long v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

}  // namespace

std::string PelluxLexName(const std::string& termFile) {
  std::filesystem::path p(termFile);
  if (p.extension() == ".lex") return termFile + ".lex";
  p.replace_extension(".lex");
  return p.string();
}

std::string LdacIdsName(const std::string& ldacFile) {
  std::filesystem::path p(ldacFile);
  if (p.extension() == ".ids") return ldacFile + ".ids";
  p.replace_extension(".ids");
  return p.string();
}

BowExportResult ExportBagOfWords(const std::string& corpusFile, const std::vector<TWordAndFreq>& wordMap,
                                 const std::string& outFile, BowExportFormat format, int threshold, IProgress& progress,
                                 const BowExportStyle& style) {
  BowExportResult result;
  // Every file is written under a temporary name and renamed when whole.
  TAtomicOutput mainOut(outFile);
  const std::string& tmpOut = mainOut.TempName();
  std::optional<TAtomicOutput> idsOut, lexOut;
  bool renamedIds = false, renamedLex = false;
  try {
    progress.SetMaximum(100);
    if (corpusFile.empty()) throw std::runtime_error("no corpus has been opened");
    // An export never takes the place of its corpus.
    for (const std::string& name : {outFile, LdacIdsName(outFile), PelluxLexName(outFile)}) {
      std::error_code ec;
      if (std::filesystem::exists(name, ec) && std::filesystem::equivalent(name, corpusFile, ec))
        throw std::runtime_error("the output file " + name + " is the corpus file itself");
    }
    TBinaryDoc corpus(corpusFile, false);
    if (const std::string problem = corpus.BagOfWordsProblem(); !problem.empty())
      throw std::runtime_error("the corpus file " + corpusFile + " is damaged: " + problem);
    const int n = corpus.GetLDADocumentsBinaryCount();
    const long long words = static_cast<long long>(wordMap.size());
    progress.SetMaximum(words + n);

    FilePtr out(OpenOutputStream(tmpOut));
    if (!out) throw std::runtime_error(WriteErrorText(outFile));
    FilePtr ids;
    if (format == BowExportFormat::LdaC) {
      result.idsFile = LdacIdsName(outFile);
      idsOut.emplace(result.idsFile);
      ids.reset(OpenOutputStream(idsOut->TempName()));
      if (!ids) throw std::runtime_error(WriteErrorText(result.idsFile));
    }

    WordMapIndex index(wordMap);
    std::vector<uint32_t> buffer(128000);
    TermList terms(wordMap.size());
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
          terms.Build(buffer.data(), static_cast<size_t>(size), index);
          size_t known = 0;
          for (size_t t = 0; t < terms.Size(); ++t) known += terms.Index(t) > 0 ? 1 : 0;
          if (format == BowExportFormat::LdaC) {
            AppendInt(line, static_cast<long long>(style.zeroBased ? known : terms.Size()));
            line += ' ';
          }
          for (size_t t = 0; t < terms.Size(); ++t) {
            if (style.zeroBased && terms.Index(t) == 0) continue;  // no index names it
            AppendInt(line, style.zeroBased ? terms.Index(t) - 1 : terms.Index(t));
            line += ':';
            AppendInt(line, terms.Count(t));
            line += ' ';
          }
          ++result.fullLines;
        }
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size())
          throw std::runtime_error(WriteErrorText(outFile));
        if (ids) {
          std::string id;
          AppendInt(id, docid);
          id += "\r\n";
          if (std::fwrite(id.data(), 1, id.size(), ids.get()) != id.size())
            throw std::runtime_error(WriteErrorText(result.idsFile));
        }
        ++result.lines;
      }
      if (i % 100 == 0) {
        progress.SetPosition(i + 1);
        progress.Pump();
        if (progress.StopRequested()) throw std::runtime_error(kStoppedText);
      }
    }
    if (std::fclose(out.release()) != 0) throw std::runtime_error(WriteErrorText(outFile));
    if (ids && std::fclose(ids.release()) != 0) throw std::runtime_error(WriteErrorText(result.idsFile));

    // The word list: Pellux's own, and for LDA-C the list that names the
    // term indices of the file (read by the HDP tab to show topic words).
    {
      result.lexFile = PelluxLexName(outFile);
      lexOut.emplace(result.lexFile);
      FilePtr lex(OpenOutputStream(lexOut->TempName()));
      if (!lex) throw std::runtime_error(WriteErrorText(result.lexFile));
      for (size_t k = 0; k < wordMap.size(); ++k) {
        std::string w = style.utf8 ? Cp1251ToUtf8(GetWordText(wordMap[k])) + "\n" : GetWordText(wordMap[k]) + "\r\n";
        if (std::fwrite(w.data(), 1, w.size(), lex.get()) != w.size())
          throw std::runtime_error(WriteErrorText(result.lexFile));
        if (k % 100 == 0) {
          progress.SetPosition(n + static_cast<long long>(k));
          progress.Pump();
          if (progress.StopRequested()) throw std::runtime_error(kStoppedText);
        }
      }
      if (std::fclose(lex.release()) != 0) throw std::runtime_error(WriteErrorText(result.lexFile));
    }
    // The export file itself is what a reader opens first: it comes last,
    // and the files of an older export go first, so a run killed between two
    // renames never leaves an export file beside the word list or document
    // numbers of another export.
    std::string error;
    if (!CommitInOrder({idsOut ? &*idsOut : nullptr, &*lexOut, &mainOut}, &error)) {
      renamedIds = idsOut && idsOut->Committed();
      renamedLex = lexOut->Committed();
      throw std::runtime_error(error);
    }
    result.ok = true;
  } catch (const std::exception& e) {
    result.ok = false;
    result.error = e.what();
    // A half-written export is of no use to the program that reads it:
    // nothing stays (the temporary files go with their owners). A file
    // renamed before a later one failed no longer belongs to a whole export.
    std::error_code ec;
    if (renamedLex) std::filesystem::remove(result.lexFile, ec);
    if (renamedIds) std::filesystem::remove(result.idsFile, ec);
    result.lexFile.clear();
    result.idsFile.clear();
  }
  return result;
}

}  // namespace vardex
