// Tabular exports of a corpus for spreadsheets and the Orange data-mining
// tool. Every file is UTF-8 with CR LF line ends, written under a temporary
// name and renamed when complete; fields are escaped as table_text.h says.
//
//  originals   tab table (".csv"): one line per bag-of-words record with at
//              least one word whose document exists, in record order:
//                myclass  original data  Meta1 ... Meta20
//              (myclass: the metadata field chosen as class column)
//  lemmatized  semicolon table without a header: one line per document
//              number d < N (N = bag-of-words records) whose document exists,
//              in number order: "words";"author";"field 1";...;"field 20";
//              (the words of d's bag, each followed by a space), written by
//              several threads
//  orange-docs Orange tab file: the header "Lematized documents" / "s" /
//              "meta", then for every d < N "  words  " (each word followed
//              by a space), or " " when document d does not exist
//  matrix-tab  Orange tab file, the word-count matrix: header lines
//                myclass  original data  <words...>  Meta1 ... Meta20
//                d        s              c ...       s ... s
//                class    (empty flags)
//              then per record as in "originals": class, text, the counts
//              of the word-list words in the bag, fields 1..20
//  matrix-csv  tab table (".csv"), the same matrix with one header line and
//              all 21 fields: myclass  original data  <words...>  Author
//              Meta1 ... Meta20
// Word texts come from the word map (the first entry with the identifier;
// identifiers without an entry give nothing); the word-list columns count the
// identifier of the first word-map entry equal to the line, the case of
// A-Z ignored (a line without a match gives a column of zeros). Metadata
// fields are empty when the document has no block or the file is not of the
// current layout ("Vardexv3"/"Vardexv2").
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "corpus/word_and_freq.h"
#include "platform/progress.h"

namespace vardex {

enum class TableExportKind { Originals, Lemmatized, OrangeDocs, MatrixTab, MatrixCsv };

// "originals", "lemmatized", "orange-docs", "matrix-tab", "matrix-csv".
std::string_view TableExportKindName(TableExportKind kind);
bool ParseTableExportKind(std::string_view name, TableExportKind& kind);
// The field separator of a kind's table: ";" for the lemmatized documents, TAB for the others.
constexpr char TableExportSeparator(TableExportKind kind) { return kind == TableExportKind::Lemmatized ? ';' : '\t'; }

struct TableExportOptions {
  TableExportKind kind = TableExportKind::Originals;
  std::vector<std::string> wordLines;  // the word list (8-bit), matrices only
  int classField = 0;                  // 0 the author, k field k: the myclass column
  int threads = 8;                     // lemmatized documents
};

struct TableExportResult {
  bool ok = false;
  int records = 0;      // bag-of-words records of the corpus
  long long lines = 0;  // data lines written (headers not counted)
  std::string error;    // why it failed (no output is left then)
};

// Writes the table of `corpusFile` to `outFile` (which must not be the
// corpus). `wordMap` is the corpus's word map as the viewer holds it.
// Progress maximum: the number of records; see the .cpp for the steps.
TableExportResult ExportTable(const std::string& corpusFile, const std::vector<TWordAndFreq>& wordMap,
                              const std::string& outFile, const TableExportOptions& options, IProgress& progress);

// The file the save dialog's choice names for the two lemmatized exports:
// the chosen name with ".csv" (lemmatized) or ".tab" (orange-docs) appended,
// so report.csv gives report.csv.csv; other kinds write the name as chosen.
std::string TableExportFileName(const std::string& chosen, TableExportKind kind);

}  // namespace vardex
