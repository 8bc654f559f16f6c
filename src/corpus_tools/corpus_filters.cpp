/*
 * Makes reduced corpora by giving the shared copy a yes-or-no test on a record's word identifiers.
 * A word list is first turned into identifiers through the word map, and a record passes when it
 * holds one of them; the length filter looks at the record's size alone. Both go through one
 * runner that names the output, runs the copy and translates its result. The tests capture locals
 * by reference, which holds because the copy ends before the runner returns.
 */
#include "corpus_tools/corpus_filters.h"

#include <filesystem>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "corpus_tools/corpus_copy.h"

namespace vardex {
namespace {

std::string LatinLower(std::string s) {
  // Adds 32 to the codes 65 to 90, so 'A' becomes 'a'; all other bytes, Cyrillic letters among
  // them, pass unchanged.
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Both filters are the shared two-pass copy with a rule on the record's words.
CorpusFilterResult RunFilter(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                             const std::string& suffix, std::function<bool(const uint32_t* words, int size)> keep,
                             IProgress& progress) {
  CorpusCopyRule rule;
  // The rule's other members keep their defaults: documents are renumbered and metadata is copied
  // as it is.
  rule.keepWords = std::move(keep);
  CorpusCopyResult copy = CopyCorpus(source, FilteredCorpusName(source, suffix), &wordMap, rule, progress);
  CorpusFilterResult result;
  result.ok = copy.ok;
  result.outFile = copy.outFile;
  result.sourceDocuments = copy.sourceRecords;
  result.keptDocuments = copy.keptDocuments;
  result.error = copy.error;
  return result;
}

}  // namespace

std::string FilteredCorpusName(const std::string& source, const std::string& suffix) {
  std::filesystem::path p(source);
  // Just the last extension goes: "news.2.vdlda" with "_ww.vdlda" gives "news.2_ww.vdlda". A name
  // without an extension gets the suffix appended.
  std::string stem = p.has_extension() ? (p.parent_path() / p.stem()).string() : source;
  return stem + suffix;
}

std::vector<uint32_t> WordListIdentifiers(const std::vector<std::string>& lines,
                                          const std::vector<TWordAndFreq>& wordMap) {
  std::unordered_map<std::string, uint32_t> first;  // folded word -> id of its first entry
  first.reserve(wordMap.size() * 2);
  // try_emplace leaves an existing key alone, so when "Word" and "word" are both in the map, the
  // earlier entry wins.
  for (const auto& e : wordMap) first.try_emplace(LatinLower(GetWordText(e)), e.wfuID);
  std::vector<uint32_t> ids;
  ids.reserve(lines.size());
  for (const auto& line : lines) {
    auto it = first.find(LatinLower(line));
    // A line without a match still takes a place, so ids[i] belongs to lines[i]; the matrix export
    // relies on this to find its columns.
    ids.push_back(it == first.end() ? 0 : it->second);
  }
  return ids;
}

CorpusFilterResult FilterCorpusByWords(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                                       const std::vector<std::string>& wordLines, IProgress& progress) {
  std::unordered_set<uint32_t> wanted;
  for (uint32_t id : WordListIdentifiers(wordLines, wordMap)) wanted.insert(id);
  return RunFilter(
      source, wordMap, "_ww.vdlda",
      [&](const uint32_t* w, int size) {
        for (int i = 0; i < size; ++i)
          if (wanted.count(w[i])) return true;
        return false;
      },
      progress);
}

CorpusFilterResult ExcludeShortDocuments(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                                         int threshold, IProgress& progress) {
  // The comparison is strict: with a threshold of 10 a document of 10 words is dropped and one of
  // 11 stays. A negative threshold still brings no empty records, as the copy skips those itself.
  return RunFilter(
      source, wordMap, "_we.vdlda", [&](const uint32_t*, int size) { return size > threshold; }, progress);
}

}  // namespace vardex
