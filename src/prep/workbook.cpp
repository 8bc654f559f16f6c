/*
 * Reads the sheets of an .xlsx or .ods file into rows of text cells. Load picks the reader by
 * extension; each reader takes XML members out of the archive through TZipArchive, parses them
 * with pugixml and appends one TSheet per sheet to m_sheets. The .xlsx reader gathers
 * relationships, shared strings and date styles before the first sheet, because sheets and cells
 * refer to them by id or index. The .ods reader finds its sheets in content.xml but has to expand
 * repeat counts. Both store cells through PutCell and finish a sheet with TrimRows.
 */
#include "prep/workbook.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "prep/zip_archive.h"

namespace vardex {
namespace {

// Rows and columns beyond these are not read: an "empty" sheet of a million
// formatted rows must not fill the memory.
constexpr size_t kMaxColumns = 16384;
constexpr size_t kMaxRows = 1048576;

bool ParseXml(const std::string& data, pugi::xml_document& doc, const std::string& member, std::string& error) {
  // load_buffer parses a private copy, so callers may reuse or clear data while the document is
  // still in use.
  const pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size());
  if (!r) error = member + " is not well-formed XML (" + r.description() + ")";
  return static_cast<bool>(r);
}

// The same element may be written "row" or "x:row" depending on how the file binds its namespace,
// so names are compared without the prefix. The result points into the node's own name and lives
// no longer than the document.
const char* LocalName(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// Returns a null node when nothing matches. pugixml lets a null node be queried like an empty one,
// so nested lookups need no checks in between.
pugi::xml_node ChildLocal(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && std::strcmp(LocalName(c), local) == 0) return c;
  return {};
}

// All text below a node (the runs of a rich string).
void CollectText(const pugi::xml_node& n, std::string& out) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      out += c.value();
    } else if (c.type() == pugi::node_element) {
      const char* local = LocalName(c);
      if (std::strcmp(local, "rPh") == 0) continue;  // phonetic hints, not the cell's text
      CollectText(c, out);
    }
  }
}

// Column number (0-based) of a cell reference such as "AB12"; -1 without letters.
int ColumnOfRef(const char* ref) {
  // Base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, so index 27. The digits are ignored, as the
  // row number comes from the row element.
  int col = 0;
  bool any = false;
  for (; *ref && std::isalpha(static_cast<unsigned char>(*ref)); ++ref) {
    col = col * 26 + (std::toupper(static_cast<unsigned char>(*ref)) - 'A' + 1);
    any = true;
    // Tested after each letter, so a long run of letters stops here before col can overflow.
    if (col > static_cast<int>(kMaxColumns)) return -1;
  }
  return any ? col - 1 : -1;
}

// Whether a number format code shows a date: it holds d, m, y (or h, s
// together with one of them) outside quotes and brackets.
bool IsDateFormatCode(const std::string& code) {
  // Literal text must not count: the "d" in [Red] or in a quoted " days" would otherwise turn
  // plain numbers into dates.
  bool quoted = false, bracket = false, date = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\\') {
      // A backslash makes the next character literal, so that character is stepped over too.
      ++i;
      continue;
    }
    if (c == '[') bracket = true;
    if (c == ']') bracket = false;
    if (bracket) continue;
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == 'd' || l == 'y' || l == 'm') date = true;
  }
  return date;
}

void TrimRows(TSheet& sheet) {
  for (auto& row : sheet.rows)
    while (!row.empty() && row.back().empty()) row.pop_back();
  while (!sheet.rows.empty() && sheet.rows.back().empty()) sheet.rows.pop_back();
}

// Empty values are not stored, so a row grows only as far as its last filled cell; the gaps before
// it become empty strings.
void PutCell(TSheetRow& row, size_t col, std::string value) {
  if (col >= kMaxColumns || value.empty()) return;
  if (row.size() <= col) row.resize(col + 1);
  row[col] = std::move(value);
}

// Relationship targets are either absolute in the archive or relative to xl/:
// "/xl/worksheets/a.xml" and "worksheets/a.xml" both become "xl/worksheets/a.xml", the form in
// which members are looked up.
std::string TargetPath(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  if (target.rfind("xl/", 0) == 0) return target;
  return "xl/" + target;
}

}  // namespace

std::string TWorkbook::SerialToDate(double serial) {
  // Days since 1899-12-30 (the spreadsheet epoch with its leap-year quirk
  // already folded in for every date after February 1900).
  double whole = std::floor(serial);
  long long days = static_cast<long long>(whole);
  // Rounding to whole seconds can reach a full day: 45291.999999 gives 86400 seconds, which moves
  // on to day 45292 at midnight.
  long long seconds = std::llround((serial - whole) * 86400.0);
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  long long z = days - 25569 + 719468;
  // Integer division truncates toward zero, so negative z is shifted first to get the floor; doe
  // then stays within 0..146096 for early dates too.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = static_cast<long long>(yoe) + era * 400;
  // Years are counted from 1 March here, which puts the leap day last. For serial 45292, doy is
  // 306 and mp is 10, giving day 1 of month 1; January and February belong to the next civil year,
  // so y goes from 2023 to 2024.
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buf[40];
  // A whole day is written without a time: 45292 becomes "2024-01-01", 45292.5 becomes "2024-01-01
  // 12:00:00".
  if (seconds == 0)
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  return buf;
}

bool TWorkbook::Load(const std::string& path, std::string& error) {
  m_sheets.clear();
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // Any extension other than .ods, or none at all, goes to the .xlsx reader, which reports an
  // error if the content does not fit.
  if (ext == ".ods") return LoadOds(path, error);
  return LoadXlsx(path, error);
}

bool TWorkbook::LoadXlsx(const std::string& path, std::string& error) {
  TZipArchive zip;
  if (!zip.Open(path, error)) return false;
  std::string data;
  pugi::xml_document wb, rels;
  if (!zip.Read("xl/workbook.xml", data, error)) {
    error = "it is not an Excel workbook (" + error + ")";
    return false;
  }
  if (!ParseXml(data, wb, "xl/workbook.xml", error)) return false;
  std::map<std::string, std::string> targets;
  // A missing or broken relationships member is not fatal: targets stays empty and the sheets are
  // then looked up by their numbered default names.
  if (zip.Read("xl/_rels/workbook.xml.rels", data, error) && ParseXml(data, rels, "xl/_rels/workbook.xml.rels", error))
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
      targets[r.attribute("Id").value()] = TargetPath(r.attribute("Target").value());

  // Shared strings.
  std::vector<std::string> shared;
  if (zip.Has("xl/sharedStrings.xml")) {
    pugi::xml_document ss;
    // Failure is fatal here, unlike for the styles: cells hold only indexes into this table, so
    // their text would be lost.
    if (!zip.Read("xl/sharedStrings.xml", data, error) || !ParseXml(data, ss, "xl/sharedStrings.xml", error))
      return false;
    for (pugi::xml_node si : ChildLocal(ss, "sst").children()) {
      if (si.type() != pugi::node_element || std::strcmp(LocalName(si), "si") != 0) continue;
      std::string s;
      CollectText(si, s);
      // Empty strings are pushed as well, because a cell refers to an entry by its position.
      shared.push_back(std::move(s));
    }
  }
  // Which cell styles show dates.
  std::vector<bool> dateStyle;
  if (zip.Has("xl/styles.xml")) {
    pugi::xml_document st;
    if (zip.Read("xl/styles.xml", data, error) && ParseXml(data, st, "xl/styles.xml", error)) {
      pugi::xml_node ss = ChildLocal(st, "styleSheet");
      // Built-in formats are used by id without a numFmts entry, so their date and time ids are
      // listed here; custom formats are added by their code.
      std::set<int> dateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};
      for (pugi::xml_node f : ChildLocal(ss, "numFmts").children())
        if (IsDateFormatCode(f.attribute("formatCode").value())) dateFormats.insert(f.attribute("numFmtId").as_int());
      // One entry per xf element in file order, since a cell's "s" attribute is an index into this
      // list.
      for (pugi::xml_node xf : ChildLocal(ss, "cellXfs").children())
        if (xf.type() == pugi::node_element)
          dateStyle.push_back(dateFormats.count(xf.attribute("numFmtId").as_int()) > 0);
    }
    // Styles are optional. Without them date cells keep their serial numbers, and the message of a
    // failed read must not outlive it.
    error.clear();
  }

  int n = 0;
  for (pugi::xml_node s : ChildLocal(ChildLocal(wb, "workbook"), "sheets").children()) {
    if (s.type() != pugi::node_element) continue;
    ++n;
    TSheet sheet;
    sheet.name = s.attribute("name").value();
    std::string member;
    for (pugi::xml_attribute a : s.attributes()) {
      const size_t len = std::strlen(a.name());
      // The relationship id is matched by its ":id" ending, whatever the prefix; "sheetId" has no
      // colon and does not match. An unknown id yields an empty member and so the default name
      // below.
      if (len > 3 && std::strcmp(a.name() + len - 3, ":id") == 0) member = targets[a.value()];
    }
    if (member.empty()) member = "xl/worksheets/sheet" + std::to_string(n) + ".xml";
    pugi::xml_document sx;
    if (!zip.Read(member, data, error) || !ParseXml(data, sx, member, error)) return false;
    data.clear();
    size_t nextRow = 0;
    for (pugi::xml_node row : ChildLocal(ChildLocal(sx, "worksheet"), "sheetData").children()) {
      if (row.type() != pugi::node_element) continue;
      // Row numbers in the file start at 1 and may be left out; a row without one follows the
      // previous row.
      size_t r = row.attribute("r") ? row.attribute("r").as_ullong() - 1 : nextRow;
      if (r >= kMaxRows) break;
      nextRow = r + 1;
      // Rows the file skips are created empty, so that row 5 lands at index 4 even when rows 2 to
      // 4 are absent.
      if (sheet.rows.size() <= r) sheet.rows.resize(r + 1);
      TSheetRow& out = sheet.rows[r];
      size_t nextCol = 0;
      for (pugi::xml_node c : row.children()) {
        if (c.type() != pugi::node_element || std::strcmp(LocalName(c), "c") != 0) continue;
        const int refCol = ColumnOfRef(c.attribute("r").value());
        const size_t col = refCol >= 0 ? static_cast<size_t>(refCol) : nextCol;
        nextCol = col + 1;
        const std::string t = c.attribute("t").value();
        const char* v = ChildLocal(c, "v").text().get();
        std::string value;
        if (t == "s") {
          const long idx = std::strtol(v, nullptr, 10);
          // An index outside the table leaves the value empty, and PutCell then drops the cell.
          if (idx >= 0 && static_cast<size_t>(idx) < shared.size()) value = shared[static_cast<size_t>(idx)];
        } else if (t == "inlineStr") {
          CollectText(ChildLocal(c, "is"), value);
        } else if (t == "b") {
          value = std::strcmp(v, "1") == 0 ? "TRUE" : "FALSE";
        } else {
          value = v;
          const int style = c.attribute("s").as_int(0);
          // Only numeric cells are converted; a formula's text result (type "str") stays as stored
          // even under a date style.
          if ((t.empty() || t == "n") && !value.empty() && style >= 0 &&
              static_cast<size_t>(style) < dateStyle.size() && dateStyle[static_cast<size_t>(style)])
            value = SerialToDate(std::strtod(v, nullptr));
        }
        PutCell(out, col, std::move(value));
      }
    }
    TrimRows(sheet);
    m_sheets.push_back(std::move(sheet));
  }
  if (m_sheets.empty()) {
    error = "the workbook has no sheets";
    return false;
  }
  return true;
}

namespace {

void OdsCellText(const pugi::xml_node& n, std::string& out) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      out += c.value();
    } else if (c.type() == pugi::node_element) {
      const char* name = c.name();
      if (std::strcmp(name, "text:s") == 0) {
        // One text:s element stands for a run of spaces; a count outside 1..9999 is taken as one
        // space, which bounds the memory used.
        const int k = c.attribute("text:c").as_int(1);
        out.append(static_cast<size_t>(k > 0 && k < 10000 ? k : 1), ' ');
      } else if (std::strcmp(name, "text:tab") == 0) {
        out += '\t';
      } else if (std::strcmp(name, "text:line-break") == 0) {
        out += '\n';
      } else if (std::strcmp(name, "office:annotation") != 0) {
        OdsCellText(c, out);
      }
    }
  }
}

std::string OdsCellValue(const pugi::xml_node& cell) {
  const std::string type = cell.attribute("office:value-type").value();
  if (type == "date") {
    std::string d = cell.attribute("office:date-value").value();
    const size_t t = d.find('T');
    if (t != std::string::npos) {
      // Eight characters keep hh:mm:ss and cut fractions: "2024-01-01T12:30:00.5" becomes
      // "2024-01-01 12:30:00", while a midnight time is dropped altogether.
      std::string time = d.substr(t + 1, 8);
      d = d.substr(0, t);
      if (time != "00:00:00") d += " " + time;
    }
    return d;
  }
  // Numbers come from the attribute, since the paragraphs hold the displayed form, which may be
  // rounded or carry a currency sign.
  if (type == "float" || type == "percentage" || type == "currency") return cell.attribute("office:value").value();
  std::string text;
  bool first = true;
  for (pugi::xml_node p : cell.children("text:p")) {
    if (!first) text += '\n';
    first = false;
    OdsCellText(p, text);
  }
  return text;
}

void ReadOdsRows(const pugi::xml_node& parent, TSheet& sheet) {
  for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element) continue;
    const char* name = row.name();
    if (std::strcmp(name, "table:table-row-group") == 0 || std::strcmp(name, "table:table-rows") == 0 ||
        std::strcmp(name, "table:table-header-rows") == 0) {
      // Groups and header sections only wrap rows, so their rows are appended to the same sheet in
      // document order.
      ReadOdsRows(row, sheet);
      continue;
    }
    if (std::strcmp(name, "table:table-row") != 0) continue;
    TSheetRow cells;
    size_t col = 0;
    for (pugi::xml_node c : row.children()) {
      if (c.type() != pugi::node_element) continue;
      // Cells covered by a merge still take up a column; skipping them would shift the rest of the
      // row to the left.
      if (std::strcmp(c.name(), "table:table-cell") != 0 && std::strcmp(c.name(), "table:covered-table-cell") != 0)
        continue;
      size_t repeat = c.attribute("table:number-columns-repeated").as_ullong(1);
      std::string value = OdsCellValue(c);
      if (value.empty()) {
        col += repeat;  // empty cells, however many, only move on
        continue;
      }
      for (size_t k = 0; k < repeat && col < kMaxColumns; ++k) PutCell(cells, col++, value);
    }
    size_t repeat = row.attribute("table:number-rows-repeated").as_ullong(1);
    if (cells.empty()) {
      // Empty rows count only when a filled row follows (trimmed at the end).
      repeat = std::min(repeat, kMaxRows - std::min(kMaxRows, sheet.rows.size()));
      if (repeat > 0 && sheet.rows.size() + repeat <= kMaxRows) sheet.rows.resize(sheet.rows.size() + repeat);
      continue;
    }
    // Each repeat is a full copy of the row, so the limit is tested on every pass.
    for (size_t k = 0; k < repeat && sheet.rows.size() < kMaxRows; ++k) sheet.rows.push_back(cells);
  }
}

}  // namespace

bool TWorkbook::LoadOds(const std::string& path, std::string& error) {
  TZipArchive zip;
  if (!zip.Open(path, error)) return false;
  std::string data;
  if (!zip.Read("content.xml", data, error)) {
    error = "it is not an OpenDocument spreadsheet (" + error + ")";
    return false;
  }
  pugi::xml_document doc;
  if (!ParseXml(data, doc, "content.xml", error)) return false;
  // Element names are matched here with their usual prefixes, not by local name as in the .xlsx
  // reader.
  pugi::xml_node body = doc.child("office:document-content").child("office:body").child("office:spreadsheet");
  if (!body) {
    error = "it holds no spreadsheet";
    return false;
  }
  for (pugi::xml_node t : body.children("table:table")) {
    TSheet sheet;
    sheet.name = t.attribute("table:name").value();
    ReadOdsRows(t, sheet);
    TrimRows(sheet);
    m_sheets.push_back(std::move(sheet));
  }
  if (m_sheets.empty()) {
    error = "the workbook has no sheets";
    return false;
  }
  return true;
}

}  // namespace vardex
