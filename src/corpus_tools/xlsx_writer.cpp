/*
 * Turns tables into .xlsx workbooks, either from rows in memory or from a delimited text file that
 * is parsed first. ExportThroughDelimited runs an export into a temporary table,
 * ConvertDelimitedToXlsx reads that table into one sheet, and WriteXlsxWorkbook decides with
 * CellNumber which cells below the header become numbers. The library code sits behind
 * VARDEX_HAVE_XLSXWRITER; without it the same functions exist, but writing a workbook fails with a
 * reason. Failures come back as false with the text in `error`.
 */
#include "corpus_tools/xlsx_writer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/atomic_output.h"
#include "platform/codepage.h"

#ifdef VARDEX_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace vardex {

// Checks the text by hand before strtod, which would also take leading blanks, "inf" or
// hexadecimal. "-1,5e3" passes as sign, one integer digit, one fraction digit and exponent, and
// gives -1500. `value` has a meaning only when the result is true.
bool CellNumber(const std::string& text, double& value) {
  if (text.empty() || text.size() > 40) return false;
  size_t i = 0;
  if (text[i] == '-' || text[i] == '+') ++i;
  const size_t digits0 = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const size_t intDigits = i - digits0;
  // A leading zero before more digits is a code ("007"), not a number.
  if (intDigits > 1 && text[digits0] == '0') return false;
  size_t fracDigits = 0;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    const size_t f0 = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fracDigits = i - f0;
  }
  // ".5" and "5." pass with one digit each; a lone "-" or "." has none and stays text.
  if (intDigits + fracDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t e0 = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == e0) return false;
  }
  if (i != text.size()) return false;
  std::string c(text);
  for (char& ch : c)
    if (ch == ',') ch = '.';
  // strtod reads "." whatever the locale: vardex-cli and the GUI keep the C numeric locale.
  char* end = nullptr;
  // strtod sets errno only on a range error, so an old value must be cleared first; "1e999" then
  // stays text.
  errno = 0;
  value = std::strtod(c.c_str(), &end);
  return end == c.c_str() + c.size() && errno != ERANGE;
}

// Splits the raw bytes first and converts each finished field. `rows` keeps its old content when
// the file can't be opened.
bool ReadDelimitedTable(const std::string& file, char sep, bool cp1251, std::vector<std::vector<std::string>>& rows,
                        std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), {});
  rows.clear();
  std::vector<std::string> row;
  std::string field;
  // `any` means the current field has begun, even if it is still empty; `closedBySep` means the
  // last separator already ended the line's last field.
  bool quoted = false, any = false, closedBySep = false;
  auto endField = [&] {
    row.push_back(cp1251 ? Cp1251ToUtf8(field) : field);
    field.clear();
    any = false;
  };
  auto endRow = [&] {
    // The line "a";"b"; gives two cells, not a third empty one. An empty line has no separator and
    // gives one empty cell.
    if (any || !closedBySep) endField();
    rows.push_back(std::move(row));
    row.clear();
    closedBySep = false;
  };
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (quoted) {
      if (c == '"' && i + 1 < data.size() && data[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"' && !any) {
      // Setting `any` here makes a quoted empty field count: a;"" gives two cells, a; only one.
      quoted = any = true;
    } else if (c == sep) {
      endField();
      closedBySep = true;
    } else if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      endRow();
    } else {
      field += c;
      any = true;
      closedBySep = false;
    }
  }
  // Keeps a last line that has no line end; after a final LF there is nothing left to add.
  if (any || !row.empty()) endRow();
  return true;
}

#ifdef VARDEX_HAVE_XLSXWRITER

bool XlsxSupportBuilt() { return true; }

// The library builds the workbook under the temporary name; only Commit at the end, after a
// successful close, puts it in place as `file`.
bool WriteXlsxWorkbook(const std::string& file, const std::vector<XlsxSheetData>& sheets, std::string& error) {
  TAtomicOutput out(file);
  lxw_workbook_options options = {};
  options.constant_memory = LXW_FALSE;
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(out.TempName().c_str(), &options);
  if (!wb) {
    error = "cannot create " + file;
    return false;
  }
  // A fixed creation time: the same table gives the same file, run after run.
  lxw_doc_properties properties = {};
  properties.created = 946684800;  // 2000-01-01 00:00:00 UTC
  workbook_set_properties(wb, &properties);
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  for (const XlsxSheetData& s : sheets) {
    // Sheet names: at most 31 characters, none of []:*?/\ (replaced).
    std::string name;
    for (char c : s.name) name += std::strchr("[]:*?/\\", c) ? '_' : c;
    // Counts UTF-8 characters, not bytes, so that the cut never splits one: 31 two-byte Cyrillic
    // letters give a cut of 62.
    size_t cut = 0, chars = 0;
    while (cut < name.size() && chars < 31) {
      ++cut;
      while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
      ++chars;
    }
    name.resize(cut);
    // With a null name the library picks its default one. It refuses a name already in the
    // workbook, which can happen when two names differ only after character 31.
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.empty() ? nullptr : name.c_str());
    if (!ws) {
      workbook_close(wb);
      error = "cannot add the sheet \"" + s.name + "\" to " + file;
      return false;
    }
    // These bounds are the size of an .xlsx sheet; cells beyond them are not written.
    for (size_t r = 0; r < s.rows.size() && r < 1048576; ++r) {
      const auto& row = s.rows[r];
      for (size_t c = 0; c < row.size() && c < 16384; ++c) {
        const std::string& cell = row[c];
        if (cell.empty()) continue;
        double v = 0;
        const auto rr = static_cast<lxw_row_t>(r);
        const auto cc = static_cast<lxw_col_t>(c);
        // Row 0 stays text even when a heading reads as a number, such as a column for the word
        // "2000".
        if (r > 0 && CellNumber(cell, v)) {
          worksheet_write_number(ws, rr, cc, v, nullptr);
        } else {
          // A cell holds at most 32767 characters.
          std::string text = cell.size() > 32767 ? cell.substr(0, 32767) : cell;
          while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80 && text.size() == 32767)
            text.pop_back();
          worksheet_write_string(ws, rr, cc, text.c_str(), r == 0 ? bold : nullptr);
        }
      }
    }
    worksheet_freeze_panes(ws, 1, 0);
  }
  // The close assembles the file and frees `wb`, so write errors show up here and neither `wb` nor
  // its sheets may be used afterwards.
  const lxw_error e = workbook_close(wb);
  if (e != LXW_NO_ERROR) {
    error = "cannot write " + file + ": " + lxw_strerror(e);
    return false;
  }
  return out.Commit(&error);
}

#else

bool XlsxSupportBuilt() { return false; }
bool WriteXlsxWorkbook(const std::string& file, const std::vector<XlsxSheetData>&, std::string& error) {
  error = "this build writes no .xlsx files (libxlsxwriter was missing): " + file;
  return false;
}

#endif

bool ConvertDelimitedToXlsx(const std::string& in, char sep, bool cp1251, const std::string& out,
                            const std::string& sheetName, std::string& error) {
  XlsxSheetData sheet;
  sheet.name = sheetName;
  if (!ReadDelimitedTable(in, sep, cp1251, sheet.rows, error)) return false;
  return WriteXlsxWorkbook(out, {sheet}, error);
}

bool ExportThroughDelimited(const std::string& out, char sep, bool cp1251, const std::string& sheetName,
                            const std::function<bool(const std::string& table, std::string& error)>& write,
                            std::string& error) {
  // Checked before `write` runs, so that a long export isn't done for a workbook that can't be
  // written.
  if (!XlsxSupportBuilt()) {
    error = "this build writes no .xlsx files (libxlsxwriter was missing)";
    return false;
  }
  TAtomicOutput table(out + ".table");
  const bool ok =
      write(table.TempName(), error) && ConvertDelimitedToXlsx(table.TempName(), sep, cp1251, out, sheetName, error);
  // Reached after success and failure alike; the && above skips the conversion when the export
  // failed, which keeps the export's own error text.
  table.Discard();
  return ok;
}

bool IsXlsxName(const std::string& file) {
  // Keeps size() - 5 from wrapping around on short names.
  if (file.size() < 5) return false;
  std::string ext = file.substr(file.size() - 5);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".xlsx";
}

}  // namespace vardex
