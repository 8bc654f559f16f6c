// The text of a document file that is not plain text: .docx (Office Open
// XML), .odt (OpenDocument) and .pdf. Each reader gives the document's words
// as UTF-8, one line per paragraph (a page break is a line break too), or
// the reason the file cannot be read.
#pragma once
#include <string>

namespace vardex {

// What the folder import makes of a file, by its extension (any letter case).
enum class TDocumentFormat {
  Other,     // not imported
  Text,      // .txt
  Html,      // .html, .htm: read as text, its markup cleaned like any other
  Docx,      // .docx
  Odt,       // .odt
  Pdf,       // .pdf
  Workbook,  // .xlsx, .ods: one document per row (TWorkbook)
};

TDocumentFormat DocumentFormatOf(const std::string& path);

struct TDocumentText {
  bool ok = false;
  std::string text;   // UTF-8
  std::string error;  // why the file cannot be read ("it is not a ZIP archive")
};

TDocumentText ReadDocxText(const std::string& path);
TDocumentText ReadOdtText(const std::string& path);
TDocumentText ReadPdfText(const std::string& path);

// The reader of the file's format (Docx, Odt or Pdf); other formats fail.
TDocumentText ReadDocumentText(const std::string& path, TDocumentFormat format);

// The extracted text made safe for the folder's cleaning, which takes "<"
// for the start of markup and "&" for an entity: both written as entities.
std::string EscapeForCleaning(const std::string& text);

}  // namespace vardex
