// The polarity of every document of a corpus as a table, for an analyst who
// wants to read or chart the documents behind a topic's figure: one line per
// document,
//
//   document;positive;negative;negated;tokens;polarity;coverage
//
// document the 1-based number (as in the sorted Theta file), positive and
// negative the dictionary tokens by their sign after negation, negated the
// tokens a negation flipped, tokens the lemmas of the text, polarity and
// coverage as in results/document_polarity.h (4 decimals, the user's decimal
// separator, as the topic table). CR LF line ends; written under a temporary
// name renamed when complete.
#pragma once
#include <string>

#include "platform/format_settings.h"
#include "platform/progress.h"
#include "results/document_polarity.h"

namespace vardex {

inline constexpr const char* kDocumentPolarityHeader = "document;positive;negative;negated;tokens;polarity;coverage";

struct DocumentPolarityTableResult {
  bool ok = false;
  int documents = 0;        // lines written
  int withWords = 0;        // of them, documents with at least one dictionary token
  int unreadable = 0;       // documents whose lemmatized text does not read (left out)
  double meanPolarity = 0;  // over the documents with dictionary tokens
  std::string error;
};

DocumentPolarityTableResult WriteDocumentPolarityCsv(const std::string& fileName, const std::string& corpusFile,
                                                     const TSentimentDictionary& dict, const TSentimentModifiers& mods,
                                                     IProgress* progress = nullptr,
                                                     const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
