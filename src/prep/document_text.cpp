/*
 * Picks a document's format from its file name, sends the file to the matching reader, and escapes
 * extracted text for the cleaning step.
 */
#include "prep/document_text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vardex {

// Only the last extension counts: "a.pdf.txt" is Text. A name without one is Other, and so is a
// file called just ".txt", which std::filesystem takes as a stem.
TDocumentFormat DocumentFormatOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".txt") return TDocumentFormat::Text;
  if (ext == ".html" || ext == ".htm") return TDocumentFormat::Html;
  if (ext == ".docx") return TDocumentFormat::Docx;
  if (ext == ".odt") return TDocumentFormat::Odt;
  if (ext == ".pdf") return TDocumentFormat::Pdf;
  if (ext == ".xlsx" || ext == ".ods") return TDocumentFormat::Workbook;
  return TDocumentFormat::Other;
}

TDocumentText ReadDocumentText(const std::string& path, TDocumentFormat format) {
  switch (format) {
    case TDocumentFormat::Docx:
      return ReadDocxText(path);
    case TDocumentFormat::Odt:
      return ReadOdtText(path);
    case TDocumentFormat::Pdf:
      return ReadPdfText(path);
    // Text, Html and Workbook end here too, with ok left false.
    default: {
      TDocumentText t;
      t.error = "it is not a document of a known kind";
      return t;
    }
  }
}

// One pass over the input, so an "&" written here is not escaped again. The bytes of multi-byte
// UTF-8 characters are 0x80 and above and never match the three signs.
std::string EscapeForCleaning(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

}  // namespace vardex
