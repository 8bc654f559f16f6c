#include "hdp/hdp_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/atomic_output.h"
#include "platform/output_io.h"

namespace vardex::hdp {

std::string FormatFixed(double v, int decimals) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

bool TextOut::Open(const std::string& path) {
  Close();
  m_file = OpenOutputStream(path, "wb");
  m_failed = m_file == nullptr;
  m_buf.clear();
  return m_file != nullptr;
}

TextOut& TextOut::Raw(const char* p, size_t n) {
  if (!m_file) return *this;
  if (n >= (1u << 16)) {  // a large block goes out as it is, without a copy
    Flush();
    if (std::fwrite(p, 1, n, m_file) != n) m_failed = true;
    return *this;
  }
  m_buf.append(p, n);
  if (m_buf.size() >= (1u << 20)) Flush();
  return *this;
}

TextOut& TextOut::Str(const char* s) { return Raw(s, std::char_traits<char>::length(s)); }

TextOut& TextOut::Int(long long v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return Raw(buf, static_cast<size_t>(res.ptr - buf));
}

TextOut& TextOut::Fixed(double v, int decimals) { return Str(FormatFixed(v, decimals)); }

void TextOut::Flush() {
  if (!m_file) return;
  if (!m_buf.empty() && std::fwrite(m_buf.data(), 1, m_buf.size(), m_file) != m_buf.size()) m_failed = true;
  m_buf.clear();
  if (std::fflush(m_file) != 0) m_failed = true;
}

bool TextOut::Close() {
  if (!m_file) return !m_failed;
  Flush();
  if (std::fclose(m_file) != 0) m_failed = true;
  m_file = nullptr;
  return !m_failed;
}

void WriteLogHeader(TextOut& log) {
  log.Str("time\titer\tnum.topics\tgamma\talpha\t\tword.count\tlikelihood\tavg.likelihood").Eol();
  log.Flush();
}

void WriteLogLine(TextOut& log, int elapsed, int sweep, int num_topics, double gamma, double alpha, int word_count,
                  double likelihood) {
  // An empty corpus has no average: it is written as 0.00000.
  const double avg = word_count != 0 ? likelihood / word_count : 0.0;
  log.Int(elapsed).Str("\t").Int(sweep).Str("\t").Int(num_topics).Str("\t\t");
  log.Fixed(gamma, 5).Str("\t").Fixed(alpha, 5).Str("\t\t").Int(word_count).Str("\t\t");
  log.Fixed(likelihood, 3).Str("\t").Fixed(avg, 5).Eol();
  log.Flush();
}

void RemoveOldFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) std::filesystem::remove(path, ec);
}

bool WriteSnapshot(const HdpState& s, const std::string& base, bool with_table) {
  bool ok = true;
  const int K = s.num_topics;
  const int V = s.size_vocab;
  TextOut out;
  // Every part is written under a temporary name; the parts of an older
  // snapshot go first and the description (".info", which readers open
  // first) comes last, so a run killed halfway never leaves a set that mixes
  // two snapshots or lacks a part behind a description.
  TAtomicOutput info(base + ".info"), counts(base + ".counts"), topics(base + ".topics"), beta(base + ".beta"),
      pi(base + ".pi");
  std::optional<TAtomicOutput> table;
  if (with_table) table.emplace(base + ".ds.csv");

  if (out.Open(info.TempName())) {
    out.Str("eta: ").Fixed(s.eta, 6).Eol();
    out.Str("gamma: ").Fixed(s.gamma, 6).Eol();
    out.Str("alpha: ").Fixed(s.alpha, 6).Eol();
    out.Str("size_vocab: ").Int(V).Eol();
    out.Str("num_topics: ").Int(K).Eol();
  }
  ok = out.Close() && ok;

  if (out.Open(counts.TempName()))
    for (int k = 0; k < K; ++k) out.Int(s.topic_counts[k]).Eol();
  ok = out.Close() && ok;

  if (out.Open(topics.TempName())) {
    const std::vector<std::vector<WordTopic>> rows = s.TopicRows();
    std::vector<int32_t> dense(static_cast<size_t>(V), 0);
    for (int k = 0; k < K; ++k) {
      for (const WordTopic& e : rows[k]) dense[e.topic] = e.count;  // e.topic holds the word here
      for (int w = 0; w < V; ++w) {
        if (w > 0) out.Raw(" ", 1);
        out.Int(dense[w]);
      }
      out.Eol();
      for (const WordTopic& e : rows[k]) dense[e.topic] = 0;
    }
  }
  ok = out.Close() && ok;

  if (out.Open(beta.TempName()))
    for (int k = 0; k < K; ++k) out.Int(s.topic_tables[k]).Eol();
  ok = out.Close() && ok;

  if (out.Open(pi.TempName())) {
    for (int k = 0; k < K; ++k) out.Fixed(s.pi[k], 6).Eol();
    out.Fixed(s.pi_left, 6).Eol();
  }
  ok = out.Close() && ok;

  if (with_table && out.Open(table->TempName())) {
    // Per topic, the word of every token in the order of the DocStates and
    // their tokens; the tokens of word 0 are counted and written last as 0.
    std::vector<std::vector<int32_t>> lists(static_cast<size_t>(K));
    for (int k = 0; k < K; ++k) lists[k].reserve(static_cast<size_t>(std::max(s.topic_counts[k], 0)));
    if (s.doc_states)
      for (int32_t d = 0; d < s.num_docs && d < static_cast<int32_t>(s.doc_states->size()); ++d)
        for (const Token& t : (*s.doc_states)[d].tokens)
          if (t.topic >= 0 && t.topic < K && t.word != 0) lists[t.topic].push_back(t.word);
    int32_t rowsCount = 0;
    for (int k = 0; k < K; ++k) {
      const size_t nk = static_cast<size_t>(std::max(s.topic_counts[k], 0));
      if (lists[k].size() < nk) lists[k].resize(nk, 0);
      rowsCount = std::max(rowsCount, s.topic_counts[k]);
    }
    for (int k = 0; k < K; ++k) out.Raw("\"", 1).Int(k).Raw("\";", 2);
    out.Eol();
    // The table is the largest file of a run (a cell per token and topic):
    // every word's cell text is made once and rows are put together in a
    // block of their own, so that writing it stays quick.
    std::vector<size_t> cellAt(static_cast<size_t>(V) + 1, 0);  // all cells pass 4 GB near V = 350 million
    std::string cells;
    for (int w = 0; w < V; ++w) {
      cellAt[static_cast<size_t>(w)] = cells.size();
      cells += '"';
      cells += std::to_string(w);
      cells += "\";";
    }
    cellAt[static_cast<size_t>(V)] = cells.size();
    std::string block;
    block.reserve(1u << 21);
    char num[24];
    for (int32_t r = 0; r < rowsCount; ++r) {
      for (int k = 0; k < K; ++k) {
        if (r < s.topic_counts[k]) {
          const int32_t w = lists[k][r];
          if (w >= 0 && w < V) {
            block.append(cells, cellAt[static_cast<size_t>(w)],
                         cellAt[static_cast<size_t>(w) + 1] - cellAt[static_cast<size_t>(w)]);
          } else {
            block += '"';
            block.append(num, static_cast<size_t>(std::to_chars(num, num + sizeof num, w).ptr - num));
            block += "\";";
          }
        } else {
          block += "\"\";";
        }
      }
      block += "\r\n";
      if (block.size() >= (1u << 20)) {
        out.Raw(block.data(), block.size());
        block.clear();
      }
    }
    out.Raw(block.data(), block.size());
  }
  if (with_table) ok = out.Close() && ok;
  if (!ok) return false;
  return CommitInOrder({&counts, &topics, &beta, &pi, table ? &*table : nullptr, &info});
}

bool WriteDocumentTopics(const HdpSampler& sampler, const std::string& path) {
  TAtomicOutput file(path);
  TextOut out;
  if (!out.Open(file.TempName())) return false;
  for (int32_t d = 0; d < sampler.num_docs(); ++d) {
    const std::vector<int32_t> topics = sampler.DocTopics(d);
    out.Int(static_cast<long long>(topics.size()));
    for (int32_t k : topics) out.Raw(" ", 1).Int(k).Raw(":", 1).Int(sampler.DocTopicCount(k, d));
    out.Eol();
  }
  return out.Close() && file.Commit();
}

}  // namespace vardex::hdp
