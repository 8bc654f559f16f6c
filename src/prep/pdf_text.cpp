// The text of a .pdf file through poppler's C++ interface, page by page in
// reading order.
#include "prep/document_text.h"

#ifdef VARDEX_HAVE_POPPLER
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>
#endif

namespace vardex {

#ifdef VARDEX_HAVE_POPPLER
namespace {
// Poppler reports damaged files on stderr; the import gives its own reason.
void QuietPoppler(const std::string&, void*) {}
}  // namespace
#endif

TDocumentText ReadPdfText(const std::string& path) {
  TDocumentText r;
#ifdef VARDEX_HAVE_POPPLER
  poppler::set_debug_error_function(QuietPoppler, nullptr);
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  if (!doc) {
    r.error = "it is not a readable PDF file";
    return r;
  }
  if (doc->is_locked()) {
    r.error = "the PDF file is protected by a password";
    return r;
  }
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    const poppler::byte_array utf8 = page->text().to_utf8();
    r.text.append(utf8.begin(), utf8.end());
    r.text += '\n';
  }
  // A form feed between pages is a line break to the cleaning.
  for (char& c : r.text)
    if (c == '\f') c = '\n';
  r.ok = true;
#else
  (void)path;
  r.error = "this build reads no PDF files (poppler-cpp was missing)";
#endif
  return r;
}

}  // namespace vardex
