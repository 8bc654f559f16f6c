/*
 * Writes the rows of a result grid as a semicolon-separated file in one of several layouts, some
 * of which add document texts and metadata from the corpus. ExportToExcel72 gets the row range
 * from ExportRows, lets an Exporter write into a temporary file, and commits it under the real
 * name only after the writer has closed without error. Exporter::Run writes the heading, fetches
 * cells in blocks and hands each row to Row, which may filter it out. Problems on the way are
 * thrown as exceptions and end up in the result's error text.
 */
#include "results/result_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/semicolon_export.h"
#include "platform/atomic_output.h"
#include "results/sorted_cell.h"

namespace vardex {
namespace {

// Raised inside an export for the error path: the message goes to the user.
struct ExportError {
  std::string text;
};

// Both characters are dropped, not replaced, so a;"b" becomes ab. There is no length limit, unlike
// Mode1Text.
std::string WithoutQuotesAndSemicolons(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '"' && c != ';') out += c;
  return out;
}

// Mode 1 document text: at most 30000 characters, ';' -> ':', '"' -> ' '.
std::string Mode1Text(std::string_view s) {
  // The cut comes first; the replacements are one for one, so the result stays within the limit.
  std::string out(s.substr(0, kExportMode1TextLimit));
  for (auto& c : out) {
    if (c == ';')
      c = ':';
    else if (c == '"')
      c = ' ';
  }
  return out;
}

// Mode 1 metadata: ';' -> ':', '"' -> ' ', CR LF -> ' ', CR -> ' '.
std::string Mode1Meta(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ';')
      out += ':';
    else if (c == '"')
      out += ' ';
    else if (c == '\r') {
      // A CR LF pair becomes a single blank, so a line break does not widen the text: A, CR, LF, B
      // gives "A B".
      out += ' ';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else
      out += c;
  }
  return out;
}

// The corpus of the layouts that read documents, opened once per export.
class DocReader {
public:
  // A missing name and a failure to open both become ExportError, so the export stops before any
  // row is written.
  explicit DocReader(const std::string& name) {
    if (name.empty()) throw ExportError{"No corpus file is loaded."};
    try {
      m_doc = std::make_unique<TBinaryDoc>(name, false);
    } catch (const std::exception& e) {
      throw ExportError{e.what()};
    }
  }
  // Original text and the 21 metadata strings of document d (0-based); all
  // empty when the corpus has no such document.
  void Read(int d, std::string& orig, std::array<std::string, kMetaFieldCount>& meta) {
    orig.clear();
    std::string block;
    // The strings are cleared again because a failed read may have left something in them. The
    // split below still runs, so no metadata of the previous document survives in meta.
    if (d < 0 || !m_doc->GetOrigDocument(d, orig, block)) {
      orig.clear();
      block.clear();
    }
    meta = SplitMetaBlock(block.data(), static_cast<int>(block.size()));
  }

private:
  std::unique_ptr<TBinaryDoc> m_doc;
};

// One label that is not a number ends the whole export. RowMinus1 is more lenient and falls back
// to the row position.
int DocNumberOrThrow(std::string_view label) {
  int d = 0;
  if (!ParseDocNumber(label, d)) throw ExportError{NotAnIntegerText(label)};
  return d;
}

// Holds references to the grid, the writer and the format settings, so these must outlive it. The
// column count is taken once at construction, and the grid must keep it while Run works.
class Exporter {
public:
  Exporter(const IResultGrid& grid, SemicolonWriter& w, const FormatSettings& fs, IProgress* progress)
      : m_grid(grid), m_w(w), m_fs(fs), m_progress(progress), m_cols(grid.ColCount()) {}

  long long Run(ExportLayout layout, const ExportRowRange& range, const std::string& docName, double bound) {
    // Only these layouts touch the corpus. The others run without one, and m_docs stays null for
    // them.
    if (layout == ExportLayout::RawThetaDocuments || layout == ExportLayout::SortedThetaTexts ||
        layout == ExportLayout::SortedThetaMetadata || layout == ExportLayout::RawThetaTexts)
      m_docs = std::make_unique<DocReader>(docName);
    Header(layout);
    m_w.EndLine();
    // Rows of raw Theta come from the visible row below: row 0 is the heading
    // row, which holds no document and is never written.
    const int shift = layout == ExportLayout::RawThetaDocuments || layout == ExportLayout::RawThetaTexts ? 1 : 0;
    // Limits a block to about a million cells, but to no more than 4096 rows and no less than one.
    // With 100 columns the 4096 applies; with 1000 columns a block has 1048 rows.
    const int blockRows = std::max(1, std::min(4096, (1 << 20) / std::max(1, m_cols)));
    std::vector<std::vector<std::string>> cells(static_cast<size_t>(m_cols));
    long long written = 0;
    // Both ends of the range are inclusive. If last lies below first, the file gets its heading
    // line only.
    for (int b = range.first; b <= range.last; b += blockRows) {
      const int e = std::min(range.last, b + blockRows - 1);
      for (int c = 0; c < m_cols; ++c) {
        // The vectors of these columns stay empty, so the row code of this layout must not ask for
        // them. RowMinus1 reads column 0 and columns from 23 on, and takes the fields between from
        // the corpus.
        if (layout == ExportLayout::RawThetaDocuments && c != 0 && c < 23) continue;  // not written
        m_grid.GetDataVisibleRange(c, b + shift, e - b + 1, cells[static_cast<size_t>(c)]);
      }
      for (int r = b; r <= e; ++r) {
        // r is an absolute row number, valid only within the current block. The shift was already
        // applied when fetching, so the row code need not know about it.
        auto cell = [&](int c) -> const std::string& {
          return cells[static_cast<size_t>(c)][static_cast<size_t>(r - b)];
        };
        if (Row(layout, r, cell, bound)) ++written;
        if (m_progress) {
          m_progress->SetPosition(r);
          if (layout == ExportLayout::SortedPhiSentiment) m_progress->Pump();
        }
        // Checked after each row, so a full disk stops a long export early.
        if (!m_w.Ok()) throw ExportError{"Cannot write the file."};
      }
    }
    return written;
  }

private:
  void Verbatim(std::string_view s) { m_w.Escaped(s); }

  void Header(ExportLayout layout) {
    // Headings go out through Raw, so their quotes are doubled here first.
    auto h = [&](int c) { return CsvVerbatim(m_grid.HeaderText(c)); };
    switch (layout) {
      case ExportLayout::Nothing:
        break;
      // The fixed headings must keep the order in which RowMinus1 writes: number, word count, then
      // the 21 metadata strings, Nick being the first. Grid column 23 is Topic(1), so a grid of 30
      // columns gives 23 fixed headings and 7 topics.
      case ExportLayout::RawThetaDocuments:
        m_w.Raw("ID document");
        m_w.Raw("Number of words");
        m_w.Raw("Nick");
        for (int f = 1; f <= 20; ++f) m_w.Raw("Field" + std::to_string(f));
        for (int c = 23; c < m_cols; ++c) m_w.Raw("Topic(" + std::to_string(c - 22) + ")");
        break;
      case ExportLayout::FilteredTable:
      case ExportLayout::RawThetaTexts:
        for (int c = 0; c < m_cols; ++c) m_w.Raw(h(c));
        break;
      // Each grid column widens to 24 output columns: number, text, 21 metadata strings and
      // probability. The matching case in Row has to write the same number in the same order.
      case ExportLayout::SortedThetaTexts:
        for (int c = 0; c < m_cols; ++c) {
          m_w.Raw("Document number");
          m_w.Raw("Document");
          for (int f = 0; f <= 20; ++f) m_w.Raw("Field" + std::to_string(f));
          m_w.Raw("Probability(" + h(c) + ")");
        }
        break;
      // Also 24 output columns per grid column, but with a word count in place of the text and
      // placed after the metadata.
      case ExportLayout::SortedThetaMetadata:
        for (int c = 0; c < m_cols; ++c) {
          m_w.Raw("Document number(" + h(c) + ")");
          m_w.Raw("Nick");
          for (int f = 1; f <= 20; ++f) m_w.Raw("Field" + std::to_string(f));
          m_w.Raw("Number words in doc(" + h(c) + ")");
          m_w.Raw("Probability(" + h(c) + ")");
        }
        break;
      case ExportLayout::SortedThetaNumbers:
        for (int c = 0; c < m_cols; ++c) {
          m_w.Raw("ID doc(Topic " + std::to_string(c + 1) + ")");
          m_w.Raw("Prob. of Doc.(Topic " + std::to_string(c + 1) + ")");
        }
        break;
      case ExportLayout::SortedPhi:
        for (int c = 0; c < m_cols; ++c) {
          m_w.Raw(h(c));
          m_w.Raw("prob");
        }
        break;
      case ExportLayout::SortedPhiSentiment:
        for (int c = 0; c < m_cols; ++c) {
          m_w.Raw(h(c));
          m_w.Raw("prob");
          m_w.Raw("sent");
        }
        break;
    }
  }

  // Returns false for a row that is left out, before anything of it has been written, so no
  // partial line can remain. Run counts only the rows that return true.
  template <class Cell>
  bool Row(ExportLayout layout, int r, const Cell& cell, double bound) {
    switch (layout) {
      case ExportLayout::Nothing:
        return false;
      case ExportLayout::RawThetaDocuments:
        // RowMinus1 ends the line itself, so this case must return and not reach the EndLine
        // below.
        return RowMinus1(r, cell);
      case ExportLayout::FilteredTable: {
        double mx = -std::numeric_limits<double>::infinity();
        for (int c = 1; c < m_cols; ++c) {
          double v;
          if (ParseStoredNumber(cell(c), v)) mx = std::max(mx, v);
        }
        // A row without any number counts as 0: it is kept at bound 0 and dropped at bound 0.1.
        // Starting from minus infinity lets a row of negative numbers keep its true maximum.
        if (std::isinf(mx) && mx < 0) mx = 0;  // none parses
        // A row whose maximum equals the bound is kept, while the SortedPhi layouts require more
        // than the bound.
        if (mx < bound) return false;
        for (int c = 0; c < m_cols; ++c) Verbatim(cell(c));
        break;
      }
      case ExportLayout::SortedThetaTexts:
        for (int c = 0; c < m_cols; ++c) {
          const SortedCell sc = SplitSortedCell(cell(c));
          // Every cell of a row can name a different document, so the corpus is read once per cell
          // here.
          const int d = DocNumberOrThrow(sc.label);
          m_docs->Read(d - 1, m_orig, m_meta);
          m_w.Raw(CsvVerbatim(sc.label));
          m_w.Raw(Mode1Text(m_orig));
          for (const auto& f : m_meta) m_w.Raw(Mode1Meta(f));
          Verbatim(sc.prob);
        }
        break;
      case ExportLayout::SortedThetaMetadata:
        for (int c = 0; c < m_cols; ++c) {
          const SortedCell sc = SplitSortedCell(cell(c));
          const int d = DocNumberOrThrow(sc.label);
          m_docs->Read(d - 1, m_orig, m_meta);
          Verbatim(sc.label);
          for (const auto& f : m_meta) Verbatim(f);
          m_w.Raw(std::to_string(CountTextWords(m_orig)));
          Verbatim(sc.prob);
        }
        break;
      case ExportLayout::SortedThetaNumbers:
        for (int c = 0; c < m_cols; ++c) {
          const SortedCell sc = SplitSortedCell(cell(c));
          Verbatim(sc.label);
          Verbatim(sc.prob);
        }
        break;
      case ExportLayout::SortedPhi:
      case ExportLayout::SortedPhiSentiment: {
        m_clean.resize(static_cast<size_t>(m_cols));
        // Cleaning comes before splitting, so label, probability and sentiment are all free of
        // quotes and semicolons. probText returns a view, and keeping the strings in a member
        // gives it something lasting to point into.
        for (int c = 0; c < m_cols; ++c) m_clean[static_cast<size_t>(c)] = WithoutQuotesAndSemicolons(cell(c));
        // The probability: after the first colon (with sentiment: up to the second).
        const bool sentiment = layout == ExportLayout::SortedPhiSentiment;
        auto probText = [&](const std::string& s) {
          std::string_view p = SplitSortedCell(s).prob;
          // For a cell good:0.25:1 the part after the first colon is 0.25:1, and this leaves 0.25.
          // Without a second colon find returns npos and the whole part is used.
          if (sentiment) p = p.substr(0, p.find(':'));
          return p;
        };
        double mx = 0;
        for (int c = 1; c < m_cols; ++c)
          mx = std::max(mx, ParseProbabilityOrZero(probText(m_clean[static_cast<size_t>(c)]), m_fs));
        // With bound 0, a row whose maximum stays at 0 is left out.
        if (!(mx > bound)) return false;
        for (int c = 0; c < m_cols; ++c) {
          const std::string& s = m_clean[static_cast<size_t>(c)];
          const SortedCell sc = SplitSortedCell(s);
          m_w.Raw(sc.label);
          // The number is parsed and written anew, so its text can differ from the grid: at most
          // 15 significant digits, with the separator of m_fs.
          m_w.Raw(FormatGeneral15(ParseProbabilityOrZero(probText(s), m_fs), m_fs));
          if (sentiment) {
            const size_t second = sc.prob.find(':');
            // Without a second colon an empty field is still written, which keeps the following
            // columns under their headings.
            m_w.Raw(second == std::string_view::npos ? std::string_view() : sc.prob.substr(second + 1));
          }
        }
        break;
      }
      case ExportLayout::RawThetaTexts:
        for (int c = 0; c < m_cols; ++c) {
          // The document text takes the place of column 1, looked up by the number shown in column
          // 0.
          if (c == 1) {
            const int d = DocNumberOrThrow(cell(0));
            m_docs->Read(d - 1, m_orig, m_meta);
            m_w.Raw(WithoutQuotesAndSemicolons(m_orig));
          } else {
            m_w.Raw(WithoutQuotesAndSemicolons(cell(c)));
          }
        }
        break;
    }
    m_w.EndLine();
    return true;
  }

  template <class Cell>
  bool RowMinus1(int r, const Cell& cell) {
    // The document of the row is the one the row shows (column 0); a row
    // without a number falls back to its position.
    int d = r + 1;
    // r is 0-based and was shifted past the heading row, so r = 0 falls back to document 1. A
    // document the corpus lacks still gives a row, with empty metadata and a word count of 0.
    if (m_cols > 0) {
      int shown = 0;
      if (ParseDocNumber(cell(0), shown)) d = shown;
    }
    m_docs->Read(d - 1, m_orig, m_meta);
    m_w.Raw(std::to_string(d));
    m_w.Raw(std::to_string(CountTextWords(m_orig)));
    for (const auto& f : m_meta) Verbatim(f);
    for (int c = 23; c < m_cols; ++c) Verbatim(cell(c));
    m_w.EndLine();
    return true;
  }

  const IResultGrid& m_grid;
  SemicolonWriter& m_w;
  const FormatSettings& m_fs;
  IProgress* m_progress;
  int m_cols;
  std::unique_ptr<DocReader> m_docs;
  // Scratch storage reused from row to row. Each Read overwrites m_orig and m_meta, so their
  // contents belong to the last document read.
  std::string m_orig;
  std::array<std::string, kMetaFieldCount> m_meta;
  std::vector<std::string> m_clean;
};

}  // namespace

ExportRowRange ExportRows(ExportLayout layout, int myRowCount, int visibleRows) {
  ExportRowRange range;
  // The index of the last row when row 0 is counted. The layouts differ in which values make them
  // fall back to the visible rows, and the cap at visibleRows - 1 keeps each range inside the
  // grid.
  int n = myRowCount - 1;
  switch (layout) {
    case ExportLayout::RawThetaDocuments:
      if (n == 0) n = visibleRows - 1;
      range.gaugeMax = n;
      // One less than the last grid row, because Run adds 1 when fetching. With 11 visible rows
      // and myRowCount 1, n becomes 10 and last 9, so rows 0 to 9 read grid rows 1 to 10.
      range.last = std::min(n, visibleRows - 1) - 1;
      break;
    case ExportLayout::RawThetaTexts:
      // Documents only: rows 1 .. n (the heading row left out).
      if (n <= 0) n = visibleRows - 1;
      range.gaugeMax = n;
      range.last = std::min(n, visibleRows - 1) - 1;
      break;
    case ExportLayout::FilteredTable:
    case ExportLayout::SortedPhi:
    case ExportLayout::SortedPhiSentiment:
      if (n <= 0) n = visibleRows - 1;
      range.gaugeMax = n;
      range.last = std::min(n, visibleRows - 1);
      break;
    case ExportLayout::SortedThetaTexts:
      // No fallback here: myRowCount 0 gives last = -1 and no rows.
      range.gaugeMax = n;
      range.last = std::min(n, visibleRows - 1);
      break;
    case ExportLayout::SortedThetaMetadata:
    case ExportLayout::SortedThetaNumbers:
      // Only 0 falls back; myRowCount 1 leaves n at 0 and exports row 0 alone.
      if (myRowCount == 0) n = visibleRows - 1;
      range.gaugeMax = n;
      range.last = std::min(n, visibleRows - 1);
      break;
    default:
      break;
  }
  range.gaugeMax = std::max(range.gaugeMax, 0);
  return range;
}

ExportResult ExportToExcel72(const IResultGrid& grid, const std::string& fileName, const std::string& docName,
                             int myRowCount, ExportLayout layout, double boundProb, IProgress* progress,
                             const FormatSettings& fs) {
  ExportResult res;
  const int number = ExportLayoutNumber(layout);
  if (layout == ExportLayout::Nothing) {
    res.error = kExportModeMinus2Text;
    return res;
  }
  if (number < -2 || number > 6) {
    res.error = "Unknown export mode " + std::to_string(number) + ".";
    return res;
  }
  const ExportRowRange range = ExportRows(layout, myRowCount, grid.VisibleRowCount());
  if (progress) {
    progress->SetMaximum(range.gaugeMax);
    progress->SetPosition(0);
  }
  // Rows go to the temporary name, and each return before Commit leaves the export uncommitted.
  TAtomicOutput output(fileName);
  SemicolonWriter w;
  if (!w.Create(output.TempName())) {
    res.error = "Cannot create file " + fileName + ".";
    return res;
  }
  try {
    Exporter ex(grid, w, fs, progress);
    res.rowsWritten = ex.Run(layout, range, docName, boundProb);
  } catch (const ExportError& e) {
    w.Close();
    res.error = e.text;
    return res;
  } catch (const std::exception& e) {
    w.Close();
    res.error = e.what();
    return res;
  }
  // Buffered data may reach the disk only on closing, so a write error can first show up here. It
  // must be checked before Commit.
  if (!w.Close()) {
    res.error = "Cannot write file " + fileName + ".";
    return res;
  }
  if (!output.Commit(&res.error)) return res;
  res.ok = true;
  return res;
}

// Formats with up to 15 significant digits and no trailing zeros, taking the digits and the
// exponent from a %.14e print and placing the separator by hand. For 1234.5 the digits are 12345
// and exp10 is 3, so four digits precede the separator.
std::string FormatGeneral15(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero also compares equal to 0 and loses its sign.
  if (value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // d.dddddddddddddde[+-]x
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exp10 = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  // Very small and very large numbers use the exponent form without plus sign or padding: 0.000001
  // gives 1E-6 and 1e15 gives 1E15.
  if (std::fabs(value) < 0.00001 || exp10 >= 15) {
    out += digits[0];
    if (digits.size() > 1) {
      out += fs.decimalSeparator;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exp10);
    return out;
  }
  const int intDigits = exp10 + 1;
  // For 0.00025 the digits are 25 and intDigits is -3, so three zeros go between the separator and
  // the digits.
  if (intDigits <= 0) {
    out += '0';
    out += fs.decimalSeparator;
    out.append(static_cast<size_t>(-intDigits), '0');
    out += digits;
    return out;
  }
  // Trailing zeros were stripped above, so they are put back up to the units place: 1200 has the
  // digits 12 and needs two more.
  for (int k = 0; k < intDigits; ++k) out += k < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(k)] : '0';
  if (static_cast<int>(digits.size()) > intDigits) {
    out += fs.decimalSeparator;
    out.append(digits, static_cast<size_t>(intDigits));
  }
  return out;
}

// Counts the changes from separator to text. The hyphen separates, so "well-known fact" has three
// words, and runs of separators add nothing.
int CountTextWords(std::string_view text) {
  int words = 0;
  bool in = false;
  for (char c : text) {
    const bool sep = c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '-';
    if (!sep && !in) ++words;
    in = !sep;
  }
  return words;
}

// Doubles each quote but adds no enclosing quotes; semicolons pass through unchanged.
std::string CsvVerbatim(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

std::string NotAnIntegerText(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

}  // namespace vardex
