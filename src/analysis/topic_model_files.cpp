/*
 * Builds a TopicModel from the files of a model run: words, a topics x words probability matrix,
 * and each topic's share. The Phi loader supplies words and probabilities with equal shares; the
 * LDA loader starts from it, then replaces the shares with ones weighted by document length and
 * the words with their shown forms. The HDP loader derives everything from the token counts of a
 * final snapshot. Each loader fills a local model and moves it to the caller at the end, so a
 * failed load leaves the caller's model as it was.
 */
#include "analysis/topic_model_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "models/hdp_results.h"
#include "platform/codepage.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// The number of topic columns Col_Topic1 .. Col_TopicK present (and of type
// single float) in a Phi or Theta file; -1 when a topic column has another
// type.
int CountTopicColumns(const TFGStreamData& f) {
  // Counting stops at the first missing number: with columns 1, 2 and 4 the result is 2. Both 0
  // and -1 are refused by the callers, which test for K <= 0.
  int k = 0;
  for (;;) {
    const int col = f.GetColByName(TopicColumnName(k + 1));
    if (col < 0) return k;
    if (f.ColumnGetType(col) != fgcFloat) return -1;
    ++k;
  }
}

// Document lengths: the number of word identifiers of every bag-of-words
// record, by its document number (documents 0 .. M-1).
bool ReadDocumentLengths(const std::string& corpusFile, int M, std::vector<double>& lengths, long long& tokens,
                         std::string& error) {
  try {
    TBinaryDoc doc(corpusFile, false);
    const int B = doc.GetLDADocumentsBinaryCount();
    if (B == 0) {
      error = "the corpus " + corpusFile + " has no bag-of-words section";
      return false;
    }
    // Lengths are indexed by document number and paired with Theta rows, so the check uses the
    // numbered documents, not the record count B.
    if (const int numbered = DocumentsByNumber(doc); numbered != M) {
      error = "the corpus " + corpusFile + " has " + std::to_string(numbered) + " documents, the Theta file " +
              std::to_string(M) + ": they are not of one model run";
      return false;
    }
    // A document without a record keeps length 0 and so adds nothing to any topic's mass.
    lengths.assign(static_cast<size_t>(M), 0.0);
    std::vector<uint32_t> ids;
    tokens = 0;
    // The reader works as a cursor: First for record 0, Next for the others, and the identifiers
    // are fetched for the record just reached. The calls must keep this order.
    for (int i = 0; i < B; ++i) {
      int docid = 0, size = 0;
      const bool ok = i == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size);
      if (!ok || size < 0) {
        error = "cannot read bag-of-words record " + std::to_string(i) + " of " + corpusFile;
        return false;
      }
      ids.resize(static_cast<size_t>(size));
      if (size > 0 && !doc.GetLDADocumentBinary(ids.data(), size)) {
        error = "cannot read bag-of-words record " + std::to_string(i) + " of " + corpusFile;
        return false;
      }
      if (docid < 0 || docid >= M) continue;  // no Theta row for it
      lengths[static_cast<size_t>(docid)] = size;
      tokens += size;
    }
    // Exceptions from opening or reading the corpus end here as an error text, so callers need to
    // test just the returned bool.
    return true;
  } catch (const std::exception& e) {
    error = "cannot open the corpus " + corpusFile + ": " + e.what();
    return false;
  }
}

}  // namespace

std::string TopicColumnName(int k) { return "Col_Topic" + std::to_string(k); }

bool LoadPhiTopicModel(const std::string& phiFile, TopicModel& model, std::string& error) {
  TopicModel m;
  TFGStreamData phi;
  if (!phi.OpenDataFile(phiFile, true)) {
    error = "cannot open the Phi file " + phiFile;
    return false;
  }
  const int wordCol = phi.GetColByName("Col_Word");
  const int K = CountTopicColumns(phi);
  if (wordCol < 0 || phi.ColumnGetType(wordCol) != fgcText || K <= 0) {
    error = phiFile + " is not a Phi file (a word column and one probability column per topic)";
    return false;
  }
  m.K = K;
  m.V = phi.RowCount();
  if (m.V <= 0) {
    error = "the Phi file " + phiFile + " has no words";
    return false;
  }
  std::vector<std::string> words;
  if (!phi.GetColumnAsText(wordCol, words) || words.size() != static_cast<size_t>(m.V)) {
    error = "cannot read the words of " + phiFile;
    return false;
  }
  m.words.reserve(words.size());
  for (const std::string& w : words) m.words.push_back(Cp1251ToUtf8(w));
  // One row of V probabilities per topic. The cast comes before the multiplication because K * V
  // can exceed an int: 2,000 topics of 2,000,000 words make 4,000,000,000 cells.
  m.phi.assign(static_cast<size_t>(m.K) * m.V, 0.0);
  std::vector<float> col(static_cast<size_t>(m.V));
  // Each file column becomes one matrix row. A column with a negative or non-finite value is
  // turned into a row of zeros by NormalizeDistribution, and loading goes on.
  for (int k = 0; k < K; ++k) {
    if (!phi.GetColumnAsFloat(phi.GetColByName(TopicColumnName(k + 1)), col)) {
      error = "cannot read topic " + std::to_string(k + 1) + " of " + phiFile;
      return false;
    }
    std::span<double> row(m.phi.data() + static_cast<size_t>(k) * m.V, static_cast<size_t>(m.V));
    std::copy(col.begin(), col.end(), row.begin());
    NormalizeDistribution(row);  // the file holds single floats: sums drift from 1
  }
  // Masses that are all zero make SharesFromMasses fall back to equal shares: 4 topics get 0.25
  // each.
  m.shares = SharesFromMasses(std::vector<double>(static_cast<size_t>(K), 0.0));
  m.phiFile = phiFile;
  m.description =
      std::to_string(K) + " topics, " + std::to_string(m.V) + " words (" + fs::path(phiFile).filename().string() + ")";
  model = std::move(m);
  return true;
}

bool LoadLdaTopicModel(const std::string& phiFile, const std::string& thetaFile, const std::string& corpusFile,
                       TopicModel& model, std::string& error) {
  TopicModel m;
  // Loading Phi first fixes K, which the Theta file must match before the corpus is read.
  if (!LoadPhiTopicModel(phiFile, m, error)) return false;
  const int K = m.K;

  TFGStreamData theta;
  if (!theta.OpenDataFile(thetaFile, true)) {
    error = "cannot open the Theta file " + thetaFile;
    return false;
  }
  const int thetaK = CountTopicColumns(theta);
  if (thetaK <= 0 || theta.RowCount() < 1) {
    error = thetaFile + " is not a Theta file (a heading row and one probability column per topic)";
    return false;
  }
  if (thetaK != K) {
    error = "the Phi file has " + std::to_string(K) + " topics, the Theta file " + std::to_string(thetaK) +
            ": they are not of one model run";
    return false;
  }
  const int M = theta.RowCount() - 1;  // row 0 is the heading row
  std::vector<double> lengths;
  // Also sets m.tokens, which the description below reports.
  if (!ReadDocumentLengths(corpusFile, M, lengths, m.tokens, error)) return false;
  // The words as people read them (the corpus keeps their shown forms).
  TWordForms forms;
  if (!forms.ReadFile(corpusFile, &error)) {
    error = "cannot read the word forms of " + corpusFile + ": " + error;
    return false;
  }
  // Changes the text of the words but not their order, so the columns of m.phi still match.
  ShowWordForms(m, forms);

  std::vector<double> masses(static_cast<size_t>(K));
  // One element more than there are documents, for the heading row.
  std::vector<float> tcol(static_cast<size_t>(M) + 1);
  for (int k = 0; k < K; ++k) {
    if (!theta.GetColumnAsFloat(theta.GetColByName(TopicColumnName(k + 1)), tcol)) {
      error = "cannot read topic " + std::to_string(k + 1) + " of " + thetaFile;
      return false;
    }
    // Dropping element 0 lines up Theta row d + 1 with lengths[d]. For two documents of 100 and 50
    // tokens in which the topic has 0.2 and 0.6, the mass is 20 + 30 = 50 tokens.
    masses[static_cast<size_t>(k)] = TopicTokenMass(std::span<const float>(tcol).subspan(1), lengths);
  }
  m.shares = SharesFromMasses(std::move(masses));
  m.phiFile = phiFile;
  m.description = std::to_string(K) + " topics, " + std::to_string(m.V) + " words, " + std::to_string(M) +
                  " documents, " + std::to_string(m.tokens) + " tokens (" + fs::path(phiFile).filename().string() + ")";
  model = std::move(m);
  return true;
}

void ShowWordForms(TopicModel& m, const TWordForms& forms) {
  if (forms.Empty()) return;
  // The forms are looked up in Windows-1251 while the model holds UTF-8, hence the conversion both
  // ways.
  for (std::string& w : m.words) w = Cp1251ToUtf8(forms.Shown(Utf8ToCp1251(w)));
}

bool LoadHdpTopicModel(const std::string& folder, const std::string& wordListFile, TopicModel& model,
                       std::string& error) {
  const HdpFinalModel f = LoadHdpFinalModel(folder);
  if (!f.ok) {
    error = f.error;
    return false;
  }
  if (f.topics <= 0) {
    error = "the final snapshot in " + folder + " has no topics";
    return false;
  }
  // Word 0 is dropped below, so a vocabulary of 1 would leave a model with no words.
  if (f.vocabulary < 2) {
    error = "the final snapshot in " + folder + " has no words";
    return false;
  }
  std::vector<std::string> list;
  // A word list that cannot be read is no error. Numbers also stand in for words past the end of a
  // short list: with 3 names, word 4 is shown as "4".
  const bool named = ReadHdpWordList(wordListFile, list);
  TopicModel m;
  m.K = f.topics;
  m.V = f.vocabulary - 1;  // LDA-C word 0 stands for identifiers outside the word map
  m.words.resize(static_cast<size_t>(m.V));
  for (int w = 1; w <= m.V; ++w)
    m.words[static_cast<size_t>(w - 1)] = named && static_cast<size_t>(w) <= list.size()
                                              ? Cp1251ToUtf8(list[static_cast<size_t>(w - 1)])
                                              : std::to_string(w);
  m.phi.assign(static_cast<size_t>(m.K) * m.V, 0.0);
  // An eta that is not positive and finite is replaced by 0, which leaves the raw counts. A topic
  // with no counted words then keeps a row of zeros.
  const double eta = f.eta > 0 && std::isfinite(f.eta) ? f.eta : 0.0;
  std::vector<double> masses(static_cast<size_t>(m.K));
  for (int k = 0; k < m.K; ++k) {
    std::span<double> row(m.phi.data() + static_cast<size_t>(k) * m.V, static_cast<size_t>(m.V));
    // Rows of the snapshot are f.vocabulary wide, one more than m.V, and counts[w + 1] skips word
    // 0. With counts 5, 3, 1 and eta 0.5, the row is 3.5, 1.5, which normalizes to 0.7, 0.3.
    const int64_t* counts = f.wordCounts.data() + static_cast<size_t>(k) * f.vocabulary;
    // The topic's word distribution: counts smoothed by the topic-word prior.
    for (int w = 0; w < m.V; ++w) row[static_cast<size_t>(w)] = static_cast<double>(counts[w + 1]) + eta;
    NormalizeDistribution(row);
    masses[static_cast<size_t>(k)] = static_cast<double>(f.tokens[static_cast<size_t>(k)]);
    m.tokens += f.tokens[static_cast<size_t>(k)];
  }
  m.shares = SharesFromMasses(std::move(masses));
  // No Phi file exists here; the snapshot's path takes its place, so a labels path derived from it
  // is "final_labels.txt" in the same folder.
  m.phiFile = (fs::path(folder) / "final.topics").string();
  m.description = std::to_string(m.K) + " topics, " + std::to_string(m.V) + " words, " + std::to_string(m.tokens) +
                  " tokens (HDP final snapshot in " + folder + ")";
  model = std::move(m);
  return true;
}

}  // namespace vardex
