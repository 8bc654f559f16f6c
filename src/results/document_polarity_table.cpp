/*
 * Documents are read from the corpus one at a time, scored, and written as table lines at once, so
 * only the current text and the running totals are held. The lines go to a temporary name, and
 * Commit comes last: a stop or an error before it returns with ok false and the text in error.
 */
#include "results/document_polarity_table.h"

#include <fstream>
#include <memory>

#include "corpus/binary_doc.h"
#include "platform/atomic_output.h"
#include "results/topic_polarity.h"

namespace vardex {

DocumentPolarityTableResult WriteDocumentPolarityCsv(const std::string& fileName, const std::string& corpusFile,
                                                     const TSentimentDictionary& dict, const TSentimentModifiers& mods,
                                                     IProgress* progress, const FormatSettings& fs) {
  DocumentPolarityTableResult r;
  std::unique_ptr<TBinaryDoc> corpus;
  try {
    corpus = std::make_unique<TBinaryDoc>(corpusFile, false);
  } catch (const std::exception& e) {
    r.error = e.what();
    return r;
  }
  const int count = corpus->GetDocumentCount();
  if (progress) progress->SetMaximum(count);
  TAtomicOutput out(fileName);
  {
    // The stream lives in its own block so that it is closed before Commit.
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    if (!f) {
      r.error = "Cannot create " + fileName + ".";
      return r;
    }
    f << kDocumentPolarityHeader << "\r\n";
    std::string lem;
    double polaritySum = 0;
    for (int d = 0; d < count; ++d) {
      if (progress && d % 256 == 0) {
        progress->SetPosition(d);
        progress->Pump();
        if (progress->StopRequested()) {
          r.error = kStoppedText;
          return r;
        }
      }
      lem.clear();
      if (!corpus->GetDocument(d, lem)) {
        // The skipped document still uses up its number, so later lines keep their place in the
        // corpus.
        ++r.unreadable;
        continue;
      }
      const TDocPolarity p = ScoreDocumentPolarity(lem, dict, mods);
      f << d + 1 << ';' << p.positive << ';' << p.negative << ';' << p.negated << ';' << p.tokens << ';'
        << FormatPolarity(p.polarity, fs) << ';' << FormatPolarity(p.coverage, fs) << "\r\n";
      ++r.documents;
      // Texts without dictionary words stay out of the mean: with 0.5 and one such text it is 0.5,
      // not 0.25.
      if (p.positive + p.negative > 0) {
        ++r.withWords;
        polaritySum += p.polarity;
      }
    }
    // Closing flushes the last buffered bytes, so a full disk may show only in the test after it.
    f.close();
    if (!f) {
      r.error = "Cannot write " + fileName + ".";
      return r;
    }
    r.meanPolarity = r.withWords > 0 ? polaritySum / r.withWords : 0;
  }
  if (progress) progress->SetPosition(count);
  if (!out.Commit(&r.error)) return r;
  r.ok = true;
  return r;
}

}  // namespace vardex
