// ExportToExcel72: every export button of the result windows writes what its
// grid shows (header texts, visible rows) into a semicolon-separated file,
// in one of nine layouts (ExportLayout below).
//
// Fields are written as "text"; (CR LF line ends, 8-bit text). The layouts
// that clean their texts drop or replace double quotes themselves; where a
// text is written as it stands (metadata, display texts, labels, captions),
// a double quote inside it is doubled, the standard CSV escape, so every
// file reads back with a CSV reader (';' separator, '"' quote) field for
// field. Texts without double quotes are written byte for byte.
//
// The file is written under a temporary name and renamed when complete; a
// failed export leaves no file. Writes are buffered.
#pragma once
#include <string>
#include <string_view>

#include "platform/format_settings.h"
#include "platform/progress.h"
#include "results/result_grid.h"

namespace vardex {

// The layouts of the result exports. The numbers are the mode numbers of
// `vardex-cli export-results --mode` and of the users' scripts: they never
// change.
enum class ExportLayout : int {
  Nothing = -2,             // only the message kExportModeMinus2Text, no file
  RawThetaDocuments = -1,   // raw Theta: corpus documents with metadata, word count and topics
  FilteredTable = 0,        // a table with a probability filter (raw Phi, distance tables)
  SortedThetaTexts = 1,     // sorted Theta: documents with their texts and metadata
  SortedThetaMetadata = 2,  // sorted Theta: documents with metadata and word counts
  SortedThetaNumbers = 3,   // sorted Theta: document numbers and probabilities
  SortedPhi = 4,            // sorted Phi: words and probabilities, filtered
  RawThetaTexts = 5,        // raw Theta with the full original texts
  SortedPhiSentiment = 6,   // sorted Phi after the sentiment pass: words, probabilities, scores
};
// The layout of a mode number. A number outside -2..6 gives a layout that
// the export refuses ("Unknown export mode N.").
constexpr ExportLayout ExportLayoutOf(int number) { return static_cast<ExportLayout>(number); }
constexpr int ExportLayoutNumber(ExportLayout layout) { return static_cast<int>(layout); }
// The kind of result file a layout reads (raw Phi or a distance table for
// 0, raw Theta for -1 and 5, sorted Theta for 1-3, sorted Phi for 4 and 6).
ColumnFileKind ExportModeInputKind(int mode);

inline constexpr const char* kExportModeMinus2Text = "ERROR: You should never see this message!";
// Cut of the document texts of ExportLayout::SortedThetaTexts.
inline constexpr size_t kExportMode1TextLimit = 30000;

struct ExportResult {
  bool ok = false;
  std::string error;          // the message for the user when !ok
  long long rowsWritten = 0;  // data lines written after the header
};

// The visible rows a layout writes for a row count `myRowCount` (N =
// myRowCount - 1, with the fallbacks of each layout to the last visible row),
// as [first, last] (last < first: none). Never beyond the visible rows.
struct ExportRowRange {
  int first = 0;
  int last = -1;
  int gaugeMax = 0;  // N, the wait dialog's gauge maximum
};
ExportRowRange ExportRows(ExportLayout layout, int myRowCount, int visibleRows);

// docName: the corpus file of the layouts that read documents (-1, 1, 2, 5);
// boundProb: the probability boundary of layouts 0, 4 and 6. progress
// (optional) follows the rows; layout 6 lets the caller's events run after
// each row.
ExportResult ExportToExcel72(const IResultGrid& grid, const std::string& fileName, const std::string& docName,
                             int myRowCount, ExportLayout layout, double boundProb, IProgress* progress = nullptr,
                             const FormatSettings& fs = SystemFormatSettings());

// General notation with up to 15 significant digits (layouts 4 and 6):
// fixed from 0.00001 up to 15 integer digits, else "1,5E-6" / "2E20";
// trailing zeros dropped.
std::string FormatGeneral15(double value, const FormatSettings& fs = SystemFormatSettings());
// Words of a text: maximal runs of characters other than TAB, LF, CR, space
// and hyphen-minus.
int CountTextWords(std::string_view text);
// A field text written as it stands, with a double quote doubled.
std::string CsvVerbatim(std::string_view text);
// The "platform's conversion error" text for a value that is no integer.
std::string NotAnIntegerText(std::string_view text);

}  // namespace vardex
