// A Gibbs LDA or BigARTM model (Phi, Theta and their corpus) in the files
// other topic-model tools read:
//
//  - gensim (OUT a folder): "corpus.lda-c", a 0-based Blei corpus (line d:
//    "N id:count ..." for document d, "0" for a document without words),
//    "corpus.lda-c.vocab" (UTF-8, line i the word of id i, so that
//    gensim.corpora.BleiCorpus finds it by itself), "topic_word.npy" (K x V,
//    rows p(w|k)) and "doc_topic.npy" (D x K, rows p(k|d));
//  - MALLET (OUT a folder): "doc-topics.txt" (per document its number, its
//    name and the K proportions, tab-separated) and "topic-keys.txt" (per
//    topic its number, its share of the tokens where MALLET writes the
//    topic's Dirichlet parameter, and its 20 most probable words);
//  - LDAvis (OUT a .json file): the arguments of pyLDAvis.prepare and of the
//    R package's createJSON: "topic_term_dists", "doc_topic_dists",
//    "doc_lengths", "vocab" and "term_frequency".
//
// Word ids are the rows of Phi; the corpus's word identifiers are mapped to
// them (an identifier Phi lacks is left out). Document d is row d + 1 of
// Theta and bag-of-words record d of the corpus. Every file is written under
// a temporary name and renamed when whole.
#pragma once
#include <string>
#include <vector>

namespace vardex {

enum class ModelExchangeFormat { Gensim, Mallet, LdaVis };
// "gensim", "mallet", "ldavis" and back (false for any other text).
bool ParseModelExchangeFormat(const std::string& text, ModelExchangeFormat& format);

struct ModelExportResult {
  bool ok = false;
  int topics = 0, words = 0, documents = 0;
  std::vector<std::string> files;  // written, in order
  std::string error;
};

ModelExportResult ExportModelFiles(const std::string& phiFile, const std::string& thetaFile,
                                   const std::string& corpusFile, ModelExchangeFormat format, const std::string& out);

}  // namespace vardex
