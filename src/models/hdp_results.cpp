/*
 * Reads back what an HDP run leaves on disk: its progress from the tail of a training log, and its
 * final topics either as a short top-word summary or as the full count matrix. Both snapshot
 * loaders read final.info first, because its topic count and vocabulary size decide how
 * final.counts and final.topics are checked and walked. They set ok only at the very end and
 * otherwise explain themselves in error, so a result without ok may be partly filled.
 */
#include "models/hdp_results.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <queue>

namespace vardex {
namespace {
namespace fs = std::filesystem;

bool ReadAll(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// The whole text has to be the number: "12 ", "+5" and an empty string are refused. from_chars
// ignores the locale, so the decimal sign is a point whatever the regional settings.
template <class T>
bool ParseNumber(const std::string& s, T& v) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && p == e;
}

// The value after "key: " in final.info.
template <class T>
bool InfoValue(const std::string& info, const std::string& key, T& v) {
  const std::string k = key + ": ";
  size_t at = 0;
  while ((at = info.find(k, at)) != std::string::npos) {
    // Only a match at the start of a line counts, so the key "eta" is not taken from a line such
    // as "beta: 1". The first such match decides, even when its value does not parse.
    if (at == 0 || info[at - 1] == '\n') {
      size_t b = at + k.size();
      size_t e = b;
      while (e < info.size() && info[e] != '\r' && info[e] != '\n') ++e;
      return ParseNumber(info.substr(b, e - b), v);
    }
    at += k.size();
  }
  return false;
}

// Accepts both line break styles. Blank lines inside the text are kept, because callers use the
// line index as a topic or word number; a final line break adds no extra entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = text.find('\n', b);
    if (e == std::string::npos) e = text.size();
    size_t end = e;
    if (end > b && text[end - 1] == '\r') --end;
    lines.emplace_back(text, b, end - b);
    b = e + 1;
  }
  return lines;
}

}  // namespace

// Splits at tabs and drops empty fields, so padding with several tabs does no harm. Exactly eight
// fields must remain; the last one is counted but not read. The header fails because its fields
// are not numbers, and out is written only on success.
bool ParseHdpLogLine(const std::string& line, HdpLogLine& out) {
  std::vector<std::string> fields;
  size_t b = 0;
  while (b <= line.size()) {
    size_t e = line.find('\t', b);
    if (e == std::string::npos) e = line.size();
    if (e > b) fields.emplace_back(line, b, e - b);
    b = e + 1;
  }
  if (!fields.empty() && !fields.back().empty() && fields.back().back() == '\r') fields.back().pop_back();
  if (fields.size() != 8) return false;
  HdpLogLine l;
  if (!ParseNumber(fields[0], l.elapsed) || !ParseNumber(fields[1], l.sweep) || !ParseNumber(fields[2], l.topics) ||
      !ParseNumber(fields[6], l.likelihood))
    return false;
  // Not needed to follow the run; left at 0 when they do not read.
  (void)ParseNumber(fields[3], l.gamma);
  (void)ParseNumber(fields[4], l.alpha);
  (void)ParseNumber(fields[5], l.wordCount);
  out = l;
  return true;
}

bool ReadLastHdpLogLine(const std::string& logFile, HdpLogLine& out) {
  std::ifstream in(logFile, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Covers an empty file and also a failed tellg, which returns -1.
  if (size <= 0) return false;
  // Sweep lines are short: the last 64 KiB hold the last complete one.
  const std::streamoff from = std::max<std::streamoff>(0, size - 65536);
  in.seekg(from);
  std::string tail(static_cast<size_t>(size - from), '\0');
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  // The read may deliver less than was asked for, so the buffer is cut to what arrived.
  tail.resize(static_cast<size_t>(in.gcount()));
  // Only lines ended by a line break are complete.
  size_t end = tail.rfind('\n');
  // Walks backwards line by line until one parses. With "A", "B" and an unfinished "C", the last
  // line break is the one after B, so B is tried first, then A, and C is never looked at.
  while (end != std::string::npos) {
    // At end == 0 there is nothing before the break, and end - 1 would wrap around.
    size_t begin = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
    const size_t b = begin == std::string::npos ? 0 : begin + 1;
    std::string line = tail.substr(b, end - b);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ParseHdpLogLine(line, out)) return true;
    if (begin == std::string::npos) break;
    end = begin;
  }
  return false;
}

// "docs.ldac" gives "docs.lex". A corpus already named "docs.lex" gives "docs.lex.lex", so the
// word list name never equals the corpus name.
std::string HdpWordListFor(const std::string& ldacFile) {
  fs::path p(ldacFile);
  if (p.extension() == ".lex") return ldacFile + ".lex";
  p.replace_extension(".lex");
  return p.string();
}

HdpTopicSummary LoadHdpFinalTopics(const std::string& folder, const std::string& wordListFile, int topWords) {
  HdpTopicSummary s;
  const fs::path dir(folder);
  std::string info, counts, topics;
  if (!ReadAll((dir / "final.info").string(), info)) {
    s.error = "the final snapshot " + (dir / "final.info").string() + " cannot be read";
    return s;
  }
  long long k = 0, v = 0;
  if (!InfoValue(info, "num_topics", k) || !InfoValue(info, "size_vocab", v) || k < 0 || v < 0) {
    s.error = (dir / "final.info").string() + " is not a snapshot description";
    return s;
  }
  if (!ReadAll((dir / "final.counts").string(), counts) || !ReadAll((dir / "final.topics").string(), topics)) {
    s.error = "the final snapshot in " + folder + " is incomplete";
    return s;
  }
  const std::vector<std::string> countLines = Lines(counts);
  // Extra lines are tolerated; too few would make the loop below index past the end.
  if (static_cast<long long>(countLines.size()) < k) {
    s.error = (dir / "final.counts").string() + " lists fewer topics than final.info";
    return s;
  }
  s.vocabulary = static_cast<int>(v);

  std::vector<std::string> wordList;
  // An unreadable word list is no error: namedByWordList stays false and words appear as numbers.
  if (!wordListFile.empty()) {
    std::string lex;
    if (ReadAll(wordListFile, lex)) {
      wordList = Lines(lex);
      s.namedByWordList = true;
    }
  }
  // Word numbers start at 1, so word 1 is wordList[0]. Numbers outside the list come back as
  // digits.
  auto wordText = [&](int32_t w) {
    if (s.namedByWordList && w >= 1 && static_cast<size_t>(w) <= wordList.size())
      return wordList[static_cast<size_t>(w - 1)];
    return std::to_string(w);
  };

  // final.topics: one line per topic, the token count of every word.
  const char* p = topics.data();
  const char* end = p + topics.size();
  using Entry = std::pair<long long, int32_t>;  // count, word
  // Keeps the largest counts; among equal counts the lower word number.
  auto worse = [](const Entry& a, const Entry& b) {
    // True when a is the better entry, which puts the worst kept entry on top of the queue, ready
    // to be popped. With topWords = 2 and counts 5, 7, 5 for words 1 to 3, word 3 is dropped: it
    // ties with word 1 but has the higher number.
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  for (long long t = 0; t < k; ++t) {
    HdpTopic topic;
    topic.index = static_cast<int>(t);
    if (!ParseNumber(countLines[static_cast<size_t>(t)], topic.tokens)) {
      s.error = (dir / "final.counts").string() + " is damaged";
      return s;
    }
    std::priority_queue<Entry, std::vector<Entry>, decltype(worse)> best(worse);
    int32_t w = 0;
    // Reads one topic's line and stops in front of its line break; w counts the columns and so is
    // the word number.
    for (;;) {
      while (p < end && *p == ' ') ++p;
      if (p >= end || *p == '\r' || *p == '\n') break;
      long long c = 0;
      auto [q, ec] = std::from_chars(p, end, c);
      if (ec != std::errc()) {
        s.error = (dir / "final.topics").string() + " is damaged";
        return s;
      }
      p = q;
      // Index 0 stands for identifiers the word map lacks: no word to show.
      if (c > 0 && w > 0 && topWords > 0) {
        best.emplace(c, w);
        if (static_cast<int>(best.size()) > topWords) best.pop();
      }
      ++w;
    }
    // Consumes a single line break, "\r\n" included. Swallowing more would skip a blank line and
    // shift the later topics.
    while (p < end && (*p == '\r' || *p == '\n')) {
      const bool nl = *p == '\n';
      ++p;
      if (nl) break;
    }
    std::vector<Entry> top;
    while (!best.empty()) {
      top.push_back(best.top());
      best.pop();
    }
    // The queue gives up its worst entry first, so the order is turned round.
    std::reverse(top.begin(), top.end());
    for (const Entry& e : top) {
      topic.wordIds.push_back(e.second);
      topic.wordCounts.push_back(e.first);
      topic.words.push_back(wordText(e.second));
    }
    s.topics.push_back(std::move(topic));
  }
  s.ok = true;
  return s;
}

// On failure words keeps its previous content.
bool ReadHdpWordList(const std::string& wordListFile, std::vector<std::string>& words) {
  std::string lex;
  if (wordListFile.empty() || !ReadAll(wordListFile, lex)) return false;
  words = Lines(lex);
  return true;
}

// Unlike the summary loader, this one demands exactly V counts on each topic line, because a
// missing or extra column would shift the matrix.
HdpFinalModel LoadHdpFinalModel(const std::string& folder) {
  HdpFinalModel m;
  const fs::path dir(folder);
  std::string info, counts, topics;
  if (!ReadAll((dir / "final.info").string(), info)) {
    m.error = "the final snapshot " + (dir / "final.info").string() + " cannot be read";
    return m;
  }
  long long k = 0, v = 0;
  // The limit on k keeps k * v at or below 2^31, so the products further down cannot overflow; max
  // avoids a division by zero for an empty vocabulary.
  if (!InfoValue(info, "num_topics", k) || !InfoValue(info, "size_vocab", v) || k < 0 || v < 0 ||
      !InfoValue(info, "eta", m.eta) || k > (1LL << 31) / std::max(v, 1LL)) {
    m.error = (dir / "final.info").string() + " is not a snapshot description";
    return m;
  }
  if (!ReadAll((dir / "final.counts").string(), counts) || !ReadAll((dir / "final.topics").string(), topics)) {
    m.error = "the final snapshot in " + folder + " is incomplete";
    return m;
  }
  const std::vector<std::string> countLines = Lines(counts);
  if (static_cast<long long>(countLines.size()) < k) {
    m.error = (dir / "final.counts").string() + " lists fewer topics than final.info";
    return m;
  }
  // Every count takes a digit and a separator: a file too short for the
  // sizes final.info claims is refused before the matrix is allocated.
  if (k * v > (static_cast<long long>(topics.size()) + 1) / 2) {
    // Two topics of two words need at least four digits and three separators: 7 bytes allow (7 +
    // 1) / 2 = 4 counts, while 6 bytes allow only 3 and end here.
    m.error = (dir / "final.topics").string() + " is shorter than final.info announces (" + std::to_string(k) +
              " topics of " + std::to_string(v) + " words)";
    return m;
  }
  m.topics = static_cast<int>(k);
  m.vocabulary = static_cast<int>(v);
  m.tokens.resize(static_cast<size_t>(k));
  for (long long t = 0; t < k; ++t)
    if (!ParseNumber(countLines[static_cast<size_t>(t)], m.tokens[static_cast<size_t>(t)])) {
      m.error = (dir / "final.counts").string() + " is damaged";
      return m;
    }
  m.wordCounts.assign(static_cast<size_t>(k * v), 0);
  const char* p = topics.data();
  const char* end = p + topics.size();
  const std::string damaged = (dir / "final.topics").string() + " is damaged";
  for (long long t = 0; t < k; ++t) {
    long long w = 0;
    for (;;) {
      while (p < end && *p == ' ') ++p;
      if (p >= end || *p == '\r' || *p == '\n') break;
      int64_t c = 0;
      auto [q, ec] = std::from_chars(p, end, c);
      // Testing w before the store keeps a line that is too long from writing into the next
      // topic's row.
      if (ec != std::errc() || w >= v || c < 0) {
        m.error = damaged;
        return m;
      }
      // Row-major: with V = 5, word 3 of topic 2 lands at 2 * 5 + 3 = 13.
      m.wordCounts[static_cast<size_t>(t * v + w)] = c;
      p = q;
      ++w;
    }
    if (w != v) {
      m.error = damaged;
      return m;
    }
    while (p < end && (*p == '\r' || *p == '\n')) {
      const bool nl = *p == '\n';
      ++p;
      if (nl) break;
    }
  }
  m.ok = true;
  return m;
}

}  // namespace vardex
