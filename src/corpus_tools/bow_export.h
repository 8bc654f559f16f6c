// Bag-of-words exports of a corpus for other topic-model programs:
//  - LDA-C (".ldac"): per document "M idx:count idx:count ... " (every pair
//    followed by a space), CR LF; the input format of the HDP library;
//  - Pellux: the same pairs without the leading count, plus a ".lex" word
//    list with the word of every index, one per line.
// Term indices are 1-based word-map positions (0 for an identifier the word
// map lacks); pairs keep the order in which words first occur. Documents with
// no words give no line, documents with 1..threshold words an empty line.
// Both exports write the ".lex" word list beside the term file (for LDA-C it
// names the term indices, so that HDP topics can be shown as words). Both
// files are written under temporary names and renamed when whole; a failed
// or stopped export (progress.StopRequested(), error kStoppedText) leaves
// neither.
#pragma once
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "platform/progress.h"

namespace vardex {

enum class BowExportFormat { LdaC, Pellux };

// The layout for gensim and other tools of today (both off: the program's
// own layout above). zeroBased: term indices are 0-based word-map positions
// and identifiers the word map lacks are left out (the count of a line
// counts only the pairs written); utf8: the ".lex" word list is UTF-8 with
// LF line ends, as gensim's BleiCorpus reads its vocabulary.
struct BowExportStyle {
  bool zeroBased = false;
  bool utf8 = false;
};

struct BowExportResult {
  bool ok = false;
  int documents = 0;    // bag-of-words records read
  int lines = 0;        // lines written (full and empty)
  int fullLines = 0;    // lines holding pairs
  std::string lexFile;  // the word list written
  std::string idsFile;  // LDA-C: the document numbers of its lines
  std::string error;    // why it failed
};

// The ".lex" name of a Pellux term file: the extension replaced by ".lex"
// (appended when there is none). A term file that already ends in ".lex"
// gets ".lex" appended, so the word list never overwrites the term lines.
std::string PelluxLexName(const std::string& termFile);

// The ".ids" list beside an LDA-C file (named like PelluxLexName): the
// corpus document number of each line of the LDA-C file, one per line, CR LF.
// Documents without words have no line in either file, so line i of the
// LDA-C file (and document i of a program that reads it) is document
// number line i of this list.
std::string LdacIdsName(const std::string& ldacFile);

// Streams the corpus document by document. The progress maximum becomes
// words + documents; it is updated every 100 documents and words.
BowExportResult ExportBagOfWords(const std::string& corpusFile, const std::vector<TWordAndFreq>& wordMap,
                                 const std::string& outFile, BowExportFormat format, int threshold, IProgress& progress,
                                 const BowExportStyle& style = {});

}  // namespace vardex
