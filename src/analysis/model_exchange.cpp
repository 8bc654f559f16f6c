/*
 * Turns a topic model and its corpus into files for gensim, MALLET or pyLDAvis. ExportModelFiles
 * has LoadExchangeModel gather everything into one ExchangeModel and then passes it read-only to
 * the writer of the chosen format, so the three layouts start from the same numbers. Words are
 * identified by their row in Phi and documents by their row in Theta, both from 0. Texts are built
 * in memory first, and the result lists the files finished before a failure.
 */
#include "analysis/model_exchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unordered_map>

#include "analysis/npy_file.h"
#include "analysis/topic_model_files.h"
#include "analysis/topic_overview.h"
#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

// Everything the three layouts need.
struct ExchangeModel {
  TopicModel m;
  int D = 0;
  std::vector<double> theta;                           // D x K, rows normalised
  std::vector<std::vector<std::pair<int, int>>> bags;  // per document: (word, count) in word order
  std::vector<double> docLengths;                      // tokens of each document that Phi knows
  std::vector<double> termFrequency;                   // V
};

// Takes Phi and the words first, then Theta as normalised document rows, then the corpus counted
// into bags. On false x may be half filled and must not be exported.
bool LoadExchangeModel(const std::string& phiFile, const std::string& thetaFile, const std::string& corpusFile,
                       ExchangeModel& x, std::string& error) {
  if (!LoadLdaTopicModel(phiFile, thetaFile, corpusFile, x.m, error)) return false;
  const int K = x.m.K, V = x.m.V;
  TFGStreamData theta;
  if (!theta.OpenDataFile(thetaFile, true)) {
    error = "cannot open the Theta file " + thetaFile;
    return false;
  }
  // Row 0 of a Theta column belongs to no document, so D is one less than the row count and
  // document d is read from col[d + 1].
  x.D = theta.RowCount() - 1;
  x.theta.assign(static_cast<size_t>(x.D) * K, 0.0);
  std::vector<float> col(static_cast<size_t>(x.D) + 1);
  for (int k = 0; k < K; ++k) {
    if (!theta.GetColumnAsFloat(theta.GetColByName(TopicColumnName(k + 1)), col)) {
      error = "cannot read topic " + std::to_string(k + 1) + " of " + thetaFile;
      return false;
    }
    // The file has one column per topic while the writers want one row per document, so the values
    // are transposed: with K = 3, topic 1 of document 2 lands at 2 * 3 + 1 = 7.
    for (int d = 0; d < x.D; ++d) x.theta[static_cast<size_t>(d) * K + k] = col[static_cast<size_t>(d) + 1];
  }
  for (int d = 0; d < x.D; ++d) {
    std::span<double> row(x.theta.data() + static_cast<size_t>(d) * K, static_cast<size_t>(K));
    // A document the model gave no distribution: an even one, so that every
    // row is a distribution as the readers require.
    if (!NormalizeDistribution(row)) std::fill(row.begin(), row.end(), 1.0 / K);
  }

  // The corpus names words by id, computed here from their CP1251 bytes, while the model keeps
  // UTF-8 text, hence the conversion before WordId. If two words give the same id, emplace keeps
  // the lower row.
  std::unordered_map<uint32_t, int> rowOf;
  for (int w = 0; w < V; ++w) rowOf.emplace(WordId(Utf8ToCp1251(x.m.words[static_cast<size_t>(w)])), w);
  x.bags.assign(static_cast<size_t>(x.D), {});
  x.docLengths.assign(static_cast<size_t>(x.D), 0.0);
  x.termFrequency.assign(static_cast<size_t>(V), 0.0);
  try {
    TBinaryDoc doc(corpusFile, false);
    const int B = doc.GetLDADocumentsBinaryCount();
    std::vector<uint32_t> ids;
    std::vector<int> count(static_cast<size_t>(V), 0);
    for (int i = 0; i < B; ++i) {
      int docid = 0, size = 0;
      const bool ok = i == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size);
      // A negative size is clamped here, since cast to size_t it would ask for a huge buffer; the
      // test below then rejects the record.
      ids.resize(static_cast<size_t>(std::max(size, 0)));
      if (!ok || size < 0 || (size > 0 && !doc.GetLDADocumentBinary(ids.data(), size))) {
        error = "cannot read bag-of-words record " + std::to_string(i) + " of " + corpusFile;
        return false;
      }
      // A record for a document outside Theta has no row to go to and is skipped without failing
      // the export.
      if (docid < 0 || docid >= x.D) continue;
      auto& bag = x.bags[static_cast<size_t>(docid)];
      for (uint32_t id : ids) {
        auto it = rowOf.find(id);
        if (it == rowOf.end()) continue;
        // The first sight of a word adds it with a placeholder count. Words mapped to rows 5, 2, 5
        // leave (5, 0), (2, 0) here; the loop below turns them into (5, 2), (2, 1), which sort to
        // (2, 1), (5, 2) and add 3 to the document length.
        if (count[static_cast<size_t>(it->second)]++ == 0) bag.emplace_back(it->second, 0);
      }
      for (auto& [w, c] : bag) {
        c = count[static_cast<size_t>(w)];
        // The counters are shared by all records, so they must be back at zero for the next one;
        // clearing just those touched is cheaper than wiping all V.
        count[static_cast<size_t>(w)] = 0;
        x.docLengths[static_cast<size_t>(docid)] += c;
        x.termFrequency[static_cast<size_t>(w)] += c;
      }
      std::sort(bag.begin(), bag.end());
    }
  } catch (const std::exception& e) {
    error = "cannot open the corpus " + corpusFile + ": " + e.what();
    return false;
  }
  return true;
}

// Shortest text that reads back as the same double.
std::string Num(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[32];
  // Seventeen significant digits are enough for any finite double, so the loop ends there at the
  // latest with an exact text: 0.1 stops at 6 digits, 1.0 / 3 at 16.
  for (int p = 6; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A text file written whole or not at all.
bool WriteText(const std::string& file, const std::string& text, std::string& error) {
  TAtomicOutput out(file);
  {
    // The inner scope closes the stream before Commit puts the file in place. A failed open or
    // write leaves the stream in a failed state, so the one test after flush catches both.
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!f.flush()) {
      error = "cannot write " + file;
      return false;
    }
  }
  return out.Commit(&error);
}

bool MakeFolder(const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (fs::is_directory(dir, ec)) return true;
  error = "cannot create the folder " + dir;
  return false;
}

bool WriteGensim(const ExchangeModel& x, const std::string& dir, ModelExportResult& r) {
  if (!MakeFolder(dir, r.error)) return false;
  const fs::path d(dir);
  std::string corpus, vocab;
  for (const auto& bag : x.bags) {
    // The line starts with the number of distinct words, not of tokens: the bag (2, 1), (5, 2)
    // gives "2 2:1 5:2". An empty bag still gets its line, which keeps line d in step with row d
    // of doc_topic.npy.
    corpus += std::to_string(bag.size());
    for (const auto& [w, c] : bag) corpus += " " + std::to_string(w) + ":" + std::to_string(c);
    corpus += '\n';
  }
  for (const auto& w : x.m.words) vocab += w + '\n';
  const std::vector<std::pair<std::string, const std::string*>> texts = {{(d / "corpus.lda-c").string(), &corpus},
                                                                         {(d / "corpus.lda-c.vocab").string(), &vocab}};
  for (const auto& [name, text] : texts) {
    if (!WriteText(name, *text, r.error)) return false;
    r.files.push_back(name);
  }
  const std::string tw = (d / "topic_word.npy").string(), dt = (d / "doc_topic.npy").string();
  if (!WriteNpyMatrix(tw, x.m.phi, x.m.K, x.m.V, r.error)) return false;
  r.files.push_back(tw);
  if (!WriteNpyMatrix(dt, x.theta, x.D, x.m.K, r.error)) return false;
  r.files.push_back(dt);
  return true;
}

bool WriteMallet(const ExchangeModel& x, const std::string& dir, ModelExportResult& r) {
  if (!MakeFolder(dir, r.error)) return false;
  const fs::path d(dir);
  const int K = x.m.K;
  std::string docTopics;
  for (int doc = 0; doc < x.D; ++doc) {
    docTopics += std::to_string(doc) + "\t" + std::to_string(doc);
    for (int k = 0; k < K; ++k) docTopics += "\t" + Num(x.theta[static_cast<size_t>(doc) * K + k]);
    docTopics += '\n';
  }
  std::string keys;
  for (int k = 0; k < K; ++k) {
    std::vector<int> order(static_cast<size_t>(x.m.V));
    std::iota(order.begin(), order.end(), 0);
    const double* row = x.m.Row(k);
    const size_t top = std::min<size_t>(20, order.size());
    // partial_sort is not stable, so equal probabilities are ordered by word row to give the same
    // list on each run.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(top), order.end(),
                      [row](int a, int b) { return row[a] > row[b] || (row[a] == row[b] && a < b); });
    keys += std::to_string(k) + "\t" + Num(x.m.shares[static_cast<size_t>(k)]) + "\t";
    for (size_t i = 0; i < top; ++i) keys += (i ? " " : "") + x.m.words[static_cast<size_t>(order[i])];
    keys += '\n';
  }
  for (const auto& [name, text] : std::vector<std::pair<std::string, const std::string*>>{
           {(d / "doc-topics.txt").string(), &docTopics}, {(d / "topic-keys.txt").string(), &keys}}) {
    if (!WriteText(name, *text, r.error)) return false;
    r.files.push_back(name);
  }
  return true;
}

bool WriteLdaVis(const ExchangeModel& x, const std::string& file, ModelExportResult& r) {
  auto matrix = [](const std::vector<double>& v, int rows, int cols) {
    std::string s = "[";
    for (int i = 0; i < rows; ++i) {
      s += i ? ",\n  [" : "\n  [";
      for (int j = 0; j < cols; ++j) s += (j ? "," : "") + Num(v[static_cast<size_t>(i) * cols + j]);
      s += "]";
    }
    return s + "]";
  };
  auto list = [](const std::vector<double>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + Num(v[i]);
    return s + "]";
  };
  // The arrays must stay parallel: vocab and term_frequency follow the columns of
  // topic_term_dists, and doc_lengths follows the rows of doc_topic_dists.
  std::string json = "{\n\"topic_term_dists\": " + matrix(x.m.phi, x.m.K, x.m.V) + ",\n";
  json += "\"doc_topic_dists\": " + matrix(x.theta, x.D, x.m.K) + ",\n";
  json += "\"doc_lengths\": " + list(x.docLengths) + ",\n";
  json += "\"vocab\": [";
  for (size_t i = 0; i < x.m.words.size(); ++i) json += (i ? "," : "") + JsonString(x.m.words[i]);
  json += "],\n\"term_frequency\": " + list(x.termFrequency) + "\n}\n";
  if (!WriteText(file, json, r.error)) return false;
  r.files.push_back(file);
  return true;
}

}  // namespace

bool ParseModelExchangeFormat(const std::string& text, ModelExchangeFormat& format) {
  if (text == "gensim")
    format = ModelExchangeFormat::Gensim;
  else if (text == "mallet")
    format = ModelExchangeFormat::Mallet;
  else if (text == "ldavis")
    format = ModelExchangeFormat::LdaVis;
  else
    return false;
  return true;
}

ModelExportResult ExportModelFiles(const std::string& phiFile, const std::string& thetaFile,
                                   const std::string& corpusFile, ModelExchangeFormat format, const std::string& out) {
  ModelExportResult r;
  ExchangeModel x;
  if (!LoadExchangeModel(phiFile, thetaFile, corpusFile, x, r.error)) return r;
  r.topics = x.m.K;
  r.words = x.m.V;
  r.documents = x.D;
  switch (format) {
    case ModelExchangeFormat::Gensim:
      r.ok = WriteGensim(x, out, r);
      break;
    case ModelExchangeFormat::Mallet:
      r.ok = WriteMallet(x, out, r);
      break;
    case ModelExchangeFormat::LdaVis:
      r.ok = WriteLdaVis(x, out, r);
      break;
  }
  return r;
}

}  // namespace vardex
