// vardex-cli sentiment words SORTED_PHI.bin --dict D.bin
// vardex-cli sentiment docs SORTED_THETA.bin --dict D.bin --corpus C.vdlda [--topics OUT.csv] [--documents D.csv]
// vardex-cli sentiment check CORPUS.vdlda --dict D.bin [--label-field F]
// The sentiment passes of the sorted-result windows, the feeling of every
// topic, and the check of the polarity on a labelled corpus.
#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/sentiment.h"
#include "platform/codepage.h"
#include "results/corpus_polarity.h"
#include "results/document_polarity_table.h"
#include "results/sentiment_check.h"
#include "results/sentiment_modifiers.h"
#include "results/sentiment_views.h"
#include "results/topic_polarity.h"

namespace vardex::cli {
namespace {

// On failure the error has already gone to Fail, so a caller just returns and must not report it a
// second time.
bool LoadDictionary(const std::string& file, TSentimentDictionary& dict) {
  std::string error;
  if (dict.Load(file, error)) return true;
  Fail(error);
  return false;
}

// Turns the result of a scoring pass into a go or stop answer, reporting the failure itself. A
// file that already holds scores gets its own text, with the advice to sort again, and r.error is
// not shown for it.
bool Check(const SentimentPassResult& r) {
  if (r.ok) return true;
  Fail(r.alreadyDone ? std::string(kSentimentAlreadyDoneText) + " (" + "sort again for a file without scores)"
                     : r.error);
  return false;
}

}  // namespace

// Fills mods for both the docs and the check command, so the two read the negation and intensifier
// lists in the same way. False means that the error is already reported and mods is not to be
// used.
bool LoadSentimentLists(const SentimentListArgs& a, TSentimentModifiers& mods) {
  std::string error;
  if (!mods.LoadOrDefault(a.negations, a.intensifiers, error)) {
    Fail(error);
    return false;
  }
  // Set after the load, so the window from the command line is the one that stands, whatever the
  // load left in this field.
  mods.window = a.window;
  return true;
}

void RunSentimentWords(const SentimentArgs& a) {
  TSentimentDictionary dict;
  if (!LoadDictionary(a.dict, dict)) return;
  TerminalProgress progress("Sentiment");
  // The pass is given the sorted file itself and no output name. Its result is read after Finish,
  // so the text from Check or the counts follow the progress output.
  const SentimentPassResult r = AddWordSentiment(a.file, dict, &progress);
  progress.Finish();
  if (!Check(r)) return;
  std::cout << "Word sentiment: " << r.cells << " cells of " << r.columns << " topics, " << r.matched
            << " of them in the dictionary (" << dict.Rows() << " entries)";
  if (r.cut > 0) std::cout << "; " << r.cut << " cells cut to their width";
  std::cout << "\n";
}

// Three stages in a fixed order: scores for the cells of the sorted file, the polarity of each
// topic, then the optional table of documents. A failure ends the command at that stage, while the
// lines printed by the earlier stages stay on standard output.
void RunSentimentDocs(const SentimentArgs& a) {
  TSentimentDictionary dict;
  if (!LoadDictionary(a.dict, dict)) return;
  TerminalProgress progress("Sentiment");
  const SentimentPassResult r = AddDocumentSentiment(a.file, dict, a.corpus, &progress);
  progress.Finish();
  if (!Check(r)) return;
  std::cout << "Document sentiment: " << r.cells << " cells of " << r.columns << " topics, " << r.matched
            << " with a score";
  if (r.skipped > 0) std::cout << "; " << r.skipped << " cells without a document number left as they were";
  if (r.cut > 0) std::cout << "; " << r.cut << " cells cut to their width";
  std::cout << "\n";
  TSentimentModifiers mods;
  // The first pass needed the dictionary alone. The lists matter from here on, for the topic
  // polarity and the document table, which share this one mods object and so use the same rules.
  if (!LoadSentimentLists(a.lists, mods)) return;
  // Built after mods is complete, window included, and opened on the corpus before
  // ReadTopicPolarity takes it.
  TCorpusPolarity corpus(dict, mods);
  std::string error;
  if (!corpus.Open(a.corpus, error)) {
    Fail(error);
    return;
  }
  TopicPolarityRequest rq;
  rq.sortedTheta = a.file;
  // The count option goes in as the row limit of the request; the number of resamples set below is
  // also the one named in the printed summary.
  rq.maxRows = a.count;
  rq.resamples = a.resamples;
  std::vector<TopicPolarity> topics;
  TerminalProgress topicProgress("Topic polarity");
  if (!ReadTopicPolarity(rq, corpus, topics, error, &topicProgress)) {
    Fail(error);
    return;
  }
  topicProgress.Finish();
  std::cout << "Topic polarity: Theta-weighted means of the documents' polarity (negation window " << mods.window
            << "), bootstrap 95 % intervals of " << rq.resamples << " resamples\n";
  for (const TopicPolarity& t : topics) std::cout << "Topic " << t.topic << ": " << DescribeTopicPolarity(t) << "\n";
  if (!a.topics.empty()) {
    if (!WriteTopicPolarityCsv(a.topics, topics, error)) {
      Fail(error);
      return;
    }
    std::cout << "Topic sentiment written to " << a.topics << "\n";
  }
  // Does not depend on the topics file above: either, both or neither may be asked for. The table
  // is given the corpus by name and does not use the corpus object opened for the topics.
  if (!a.documents.empty()) {
    TerminalProgress docProgress("Document polarity");
    const DocumentPolarityTableResult d = WriteDocumentPolarityCsv(a.documents, a.corpus, dict, mods, &docProgress);
    docProgress.Finish();
    if (!d.ok) {
      Fail(d.error);
      return;
    }
    std::cout << "Document polarity: " << d.documents << " documents, " << d.withWords
              << " with dictionary words (mean polarity " << FormatPolarity(d.meanPolarity) << "), written to "
              << a.documents << "\n";
    if (d.unreadable > 0) std::cout << d.unreadable << " documents whose text does not read left out\n";
  }
}

// Dictionary and lists are loaded first, then one call does the whole check; the rest prints its
// result, from the totals through the accuracy of each rule set to the confusion table.
void RunSentimentCheck(const SentimentCheckArgs& a) {
  TSentimentDictionary dict;
  if (!LoadDictionary(a.dict, dict)) return;
  TSentimentModifiers mods;
  if (!LoadSentimentLists(a.lists, mods)) return;
  const SentimentCheckResult r = CheckSentiment(a.corpus, a.labelField, dict, mods);
  if (!r.ok) {
    Fail(r.error);
    return;
  }
  // The labels array is indexed by feeling: 0 negative, 1 neutral, 2 positive. The text names
  // positive first, hence the index order 2, 0, 1.
  std::cout << "Sentiment check: " << r.labelled << " labelled documents (" << r.labels[2] << " positive, "
            << r.labels[0] << " negative, " << r.labels[1] << " neutral)";
  if (r.unlabelled > 0) std::cout << ", " << r.unlabelled << " without a label left out";
  std::cout << "; " << dict.Rows() << " dictionary entries, " << mods.negations() << " negations, "
            << mods.intensifiers() << " intensifiers, negation window " << mods.window << "\n";
  std::cout << "Mean coverage: " << FormatFixed(r.coverage, 4) << "\n";
  char buf[160];
  for (const SentimentCheckScore& s : r.scores) {
    // The strings made by FormatFixed live until the end of this statement, so their c_str
    // pointers are valid during the call. The size argument keeps a long rules text within buf by
    // cutting the line at 159 characters.
    std::snprintf(buf, sizeof buf,
                  "Accuracy of the sign, %s: %s (%d of %d); positive and negative texts: %s (%d of %d)",
                  s.rules.c_str(), FormatFixed(s.Accuracy(), 4).c_str(), s.right, s.total,
                  FormatFixed(s.PolarAccuracy(), 4).c_str(), s.polarRight, s.polarTotal);
    std::cout << buf << "\n";
  }
  // The table shows the last rule set of the list. back() needs at least one element, so a
  // successful result has to carry a score.
  const SentimentCheckScore& full = r.scores.back();
  std::cout << "Labels down, signs across (" << full.rules << "):\n          negative  neutral  positive\n";
  // Rows run from positive down to negative, while columns run from negative to positive. A
  // document labelled positive whose sign came out negative is counted in confusion[2][0], the
  // first number of the first row. The field widths put the column ends at 18, 27 and 37
  // characters, under the ends of the heading's words, so change both together.
  for (int l = 2; l >= 0; --l) {
    std::snprintf(buf, sizeof buf, "%-9s %8d %8d %9d", FeelingName(static_cast<TFeeling>(l)),
                  full.confusion[static_cast<size_t>(l)][0], full.confusion[static_cast<size_t>(l)][1],
                  full.confusion[static_cast<size_t>(l)][2]);
    std::cout << buf << "\n";
  }
  if (a.misses)
    for (const auto& m : r.misses)
      std::cout << "Missed: document " << m.doc << ", " << FeelingName(m.label) << ", polarity "
                << FormatFixed(m.polarity, 4) << "\n";
}

}  // namespace vardex::cli
