// The text of an .odt file: the paragraphs and headings of content.xml in
// order, with the spaces, tabs and line breaks OpenDocument writes as elements.
#include <pugixml.hpp>

#include <cstring>

#include "prep/document_text.h"
#include "prep/zip_archive.h"

namespace vardex {
namespace {

void Walk(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      out += c.value();
      continue;
    }
    if (c.type() != pugi::node_element) continue;
    const char* n = c.name();
    if (std::strcmp(n, "text:s") == 0) {
      const int count = c.attribute("text:c").as_int(1);
      out.append(static_cast<size_t>(count > 0 && count < 10000 ? count : 1), ' ');
    } else if (std::strcmp(n, "text:tab") == 0) {
      out += '\t';
    } else if (std::strcmp(n, "text:line-break") == 0) {
      out += '\n';
    } else if (std::strcmp(n, "text:p") == 0 || std::strcmp(n, "text:h") == 0) {
      Walk(c, out);
      out += '\n';
    } else if (std::strcmp(n, "office:annotation") == 0 || std::strcmp(n, "text:tracked-changes") == 0 ||
               std::strcmp(n, "text:note-citation") == 0) {
      // comments and the record of changes are not the document's words
    } else {
      Walk(c, out);
    }
  }
}

}  // namespace

TDocumentText ReadOdtText(const std::string& path) {
  TDocumentText r;
  TZipArchive zip;
  std::string xml;
  if (!zip.Open(path, r.error)) return r;
  if (!zip.Read("content.xml", xml, r.error)) {
    r.error = "it is not an OpenDocument file (" + r.error + ")";
    return r;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    r.error = std::string("its content.xml is not well-formed XML (") + parsed.description() + ")";
    return r;
  }
  pugi::xml_node body = doc.child("office:document-content").child("office:body").child("office:text");
  if (!body) {
    r.error = "it holds no text document";
    return r;
  }
  Walk(body, r.text);
  r.ok = true;
  return r;
}

}  // namespace vardex
