// Spreadsheets for Excel and LibreOffice (.xlsx, through libxlsxwriter):
// every sheet gets a bold header row that stays in view (the first row
// frozen); a cell whose whole text reads as a number (a point or a comma as
// the decimal separator, an exponent allowed) is written as that number, any
// other as UTF-8 text. The file is written under a temporary name and
// renamed when whole; the same sheets give the same bytes (the workbook's
// creation time is fixed).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vardex {

struct XlsxSheetData {
  std::string name;                            // at most 31 characters are kept
  std::vector<std::vector<std::string>> rows;  // UTF-8; row 0 the header
};

// True when libxlsxwriter was found at build time.
bool XlsxSupportBuilt();

bool WriteXlsxWorkbook(const std::string& file, const std::vector<XlsxSheetData>& sheets, std::string& error);

// The number a cell's text stands for; false for text ("007" stays text,
// as do an empty cell, "1,5,2" and "1e").
bool CellNumber(const std::string& text, double& value);

// Reads a table the program wrote: fields separated by `sep`, a field in
// double quotes with its quotes doubled, CR LF or LF line ends, a separator
// at the end of a line closing its last field; 8-bit text converted to
// UTF-8 when `cp1251`.
bool ReadDelimitedTable(const std::string& file, char sep, bool cp1251, std::vector<std::vector<std::string>>& rows,
                        std::string& error);

// An export written as delimited text, rewritten as a workbook of one sheet.
bool ConvertDelimitedToXlsx(const std::string& in, char sep, bool cp1251, const std::string& out,
                            const std::string& sheetName, std::string& error);

// An export of the program's own (`write`, which writes a delimited table
// to the file it is given and fills its error) as the workbook `out`: the
// table goes to a temporary file beside `out`, becomes the workbook and is
// removed. False with the export's or the conversion's reason.
bool ExportThroughDelimited(const std::string& out, char sep, bool cp1251, const std::string& sheetName,
                            const std::function<bool(const std::string& table, std::string& error)>& write,
                            std::string& error);

// True when the name ends in ".xlsx" (any letter case).
bool IsXlsxName(const std::string& file);

}  // namespace vardex
