#include "corpus_tools/corpus_filters.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "corpus/binary_doc.h"
#include "platform/paths.h"

namespace vardex {
namespace {

std::string LatinLower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

using KeepRule = std::function<bool(const uint32_t* words, int size)>;

void WriteEmptyCorpus(const std::string& file, const std::vector<TWordAndFreq>& wordMap) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + file);
  const int64_t indexOffset = kCorpusHeaderSize;
  const int32_t zero = 0;
  const int32_t words = static_cast<int32_t>(wordMap.size());
  bool ok = std::fwrite(kCorpusSignatureV3, 1, 8, f) == 8 && std::fwrite(&indexOffset, 8, 1, f) == 1 &&
            std::fwrite(&zero, 4, 1, f) == 1 &&  // index size
            std::fwrite(&zero, 4, 1, f) == 1 &&  // section marker
            std::fwrite(&zero, 4, 1, f) == 1 &&  // no bag-of-words records
            std::fwrite(&words, 4, 1, f) == 1 &&
            (wordMap.empty() || std::fwrite(wordMap.data(), sizeof(TWordAndFreq), wordMap.size(), f) == wordMap.size());
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + file);
}

// The two passes shared by both filters: documents first (the output's
// document area and index), then, on the reopened output, the bag-of-words
// records of the kept documents and the word map.
CorpusFilterResult RunFilter(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                             const std::string& suffix, const KeepRule& keep, IProgress& progress) {
  CorpusFilterResult result;
  result.outFile = FilteredCorpusName(source, suffix);
  // Written under a temporary name; the copy gets its name when whole.
  const std::string tmp = TemporarySiblingName(result.outFile);
  bool created = false;
  try {
    TBinaryDoc src(source, false);
    const int n = src.GetLDADocumentsBinaryCount();
    result.sourceDocuments = n;
    progress.SetMaximum(2LL * n);

    std::vector<bool> kept;  // by source docid
    std::vector<uint32_t> words;
    auto walk = [&](const std::function<void(int k, int docid, int size)>& visit) {
      for (int k = 0; k < n; ++k) {
        int docid = 0, size = 0;
        bool ok = k == 0 ? src.GetLDADocumentBinaryFirst(docid, size) : src.GetLDADocumentBinaryNext(docid, size);
        if (!ok || size < 0) throw std::runtime_error("cannot read bag-of-words record " + std::to_string(k));
        words.resize(static_cast<size_t>(size));
        if (size > 0 && !src.GetLDADocumentBinary(words.data(), size))
          throw std::runtime_error("cannot read the words of document " + std::to_string(docid));
        visit(k, docid, size);
      }
    };

    {
      auto out = std::make_unique<TBinaryDoc>(tmp, true);
      created = true;
      int next = 0;
      std::string orig, lem, meta;
      walk([&](int k, int docid, int size) {
        if (size > 0 && keep(words.data(), size)) {
          if (!src.GetOrigDocument(docid, orig, meta) || !src.GetLemDocument(docid, lem, meta))
            throw std::runtime_error("cannot read document " + std::to_string(docid));
          if (!out->AddDocuments(next, orig, lem, meta.empty() ? nullptr : meta.data(),
                                 static_cast<int>(meta.size())))
            throw std::runtime_error("cannot write " + result.outFile);
          ++next;
          if (docid >= 0) {
            if (static_cast<size_t>(docid) >= kept.size()) kept.resize(static_cast<size_t>(docid) + 1);
            kept[static_cast<size_t>(docid)] = true;
          }
        }
        progress.SetPosition(k + 1);
        progress.Pump();
        if (progress.StopRequested()) throw std::runtime_error(kStoppedText);
      });
      result.keptDocuments = next;
      if (!out->Close()) throw std::runtime_error("cannot write the index of " + result.outFile);
    }

    if (result.keptDocuments == 0) {
      // A writer that received no document leaves no index, and such a file is
      // no corpus. Write the empty corpus whole: header, empty index, a
      // bag-of-words section without records, and the word map.
      WriteEmptyCorpus(tmp, wordMap);
      progress.SetPosition(2LL * n);
    } else {
      TBinaryDoc out(tmp, false);
      int next = 0;
      auto isKept = [&](int docid) {
        return docid >= 0 && static_cast<size_t>(docid) < kept.size() && kept[static_cast<size_t>(docid)];
      };
      walk([&](int k, int docid, int size) {
        if (size > 0 && isKept(docid)) {
          if (!out.AddLDADocumentBinary(words.data(), size, next))
            throw std::runtime_error("cannot write " + result.outFile);
          ++next;
        }
        progress.SetPosition(static_cast<long long>(n) + k + 1);
        progress.Pump();
        if (progress.StopRequested()) throw std::runtime_error(kStoppedText);
      });
      if (!out.AddLDAWordmapBinary(wordMap.data(), static_cast<int>(wordMap.size())))
        throw std::runtime_error("cannot write the word map of " + result.outFile);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, result.outFile, ec);
    if (ec) throw std::runtime_error("cannot write " + result.outFile);
    result.ok = true;
  } catch (const std::exception& e) {
    result.ok = false;
    result.error = e.what();
    std::error_code ec;
    if (created) std::filesystem::remove(tmp, ec);
  }
  return result;
}

}  // namespace

std::string FilteredCorpusName(const std::string& source, const std::string& suffix) {
  std::filesystem::path p(source);
  std::string stem = p.has_extension() ? (p.parent_path() / p.stem()).string() : source;
  return stem + suffix;
}

std::vector<uint32_t> WordListIdentifiers(const std::vector<std::string>& lines,
                                          const std::vector<TWordAndFreq>& wordMap) {
  std::unordered_map<std::string, uint32_t> first;  // folded word -> id of its first entry
  first.reserve(wordMap.size() * 2);
  for (const auto& e : wordMap) first.try_emplace(LatinLower(GetWordText(e)), e.wfuID);
  std::vector<uint32_t> ids;
  ids.reserve(lines.size());
  for (const auto& line : lines) {
    auto it = first.find(LatinLower(line));
    ids.push_back(it == first.end() ? 0 : it->second);
  }
  return ids;
}

CorpusFilterResult FilterCorpusByWords(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                                       const std::vector<std::string>& wordLines, IProgress& progress) {
  std::unordered_set<uint32_t> wanted;
  for (uint32_t id : WordListIdentifiers(wordLines, wordMap)) wanted.insert(id);
  return RunFilter(source, wordMap, "_ww.vdlda",
                   [&](const uint32_t* w, int size) {
                     for (int i = 0; i < size; ++i)
                       if (wanted.count(w[i])) return true;
                     return false;
                   },
                   progress);
}

CorpusFilterResult ExcludeShortDocuments(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                                         int threshold, IProgress& progress) {
  return RunFilter(source, wordMap, "_we.vdlda", [&](const uint32_t*, int size) { return size > threshold; },
                   progress);
}

}  // namespace vardex
