// The text of a .docx file: the paragraphs of word/document.xml in order
// (tables, text boxes and lists included), with tabs and line breaks.
#include <pugixml.hpp>

#include <cstring>

#include "prep/document_text.h"
#include "prep/zip_archive.h"

namespace vardex {
namespace {

// Local name of an element ("w:t" -> "t").
const char* LocalName(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

void Walk(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const char* n = LocalName(c);
    if (std::strcmp(n, "t") == 0) {
      out += c.text().get();
    } else if (std::strcmp(n, "tab") == 0) {
      out += '\t';
    } else if (std::strcmp(n, "br") == 0 || std::strcmp(n, "cr") == 0) {
      out += '\n';
    } else if (std::strcmp(n, "p") == 0) {
      Walk(c, out);
      out += '\n';
    } else if (std::strcmp(n, "delText") == 0 || std::strcmp(n, "instrText") == 0) {
      // deleted text of tracked changes and field codes are not the document's words
    } else {
      Walk(c, out);
    }
  }
}

}  // namespace

TDocumentText ReadDocxText(const std::string& path) {
  TDocumentText r;
  TZipArchive zip;
  std::string xml;
  if (!zip.Open(path, r.error)) return r;
  if (!zip.Read("word/document.xml", xml, r.error)) {
    r.error = "it is not a Word document (" + r.error + ")";
    return r;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    r.error = std::string("its word/document.xml is not well-formed XML (") + parsed.description() + ")";
    return r;
  }
  Walk(doc, r.text);
  r.ok = true;
  return r;
}

}  // namespace vardex
