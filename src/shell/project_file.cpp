/*
 * Writes and reads a small XML project and repairs its file names after a move. Saving builds the
 * document in memory, writes it to a temporary sibling and renames that over the target. Reading
 * checks size, syntax, document type and root element before it hands anything to the caller.
 * RelocateProject works on the names alone and touches no file.
 */
#include "shell/project_file.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/output_io.h"
#include "platform/paths.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// A project holds a handful of file names; a larger file is not a project
// (and is not read into memory whole).
constexpr std::uintmax_t kMaxProjectFileSize = 1u << 20;

// An empty name or a folder counts as missing.
bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(name, ec);
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// pugixml returns an empty node for an absent child and an empty string for its text, so no null
// check is needed.
std::string Text(const pugi::xml_node& parent, const char* name) { return parent.child(name).text().get(); }

// With folder /new, the name /old/c.dat becomes /new/c.dat. An empty name stays empty, or it would
// turn into the folder itself.
std::string MovedTo(const fs::path& folder, const std::string& name) {
  if (name.empty()) return name;
  return (folder / fs::path(name).filename()).string();
}

}  // namespace

bool SaveProjectFile(const std::string& file, const TProject& p, bool withBigArtm, std::string* error) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto root = doc.append_child("VardexProject");
  root.append_child("LDAFileName").text() = p.corpus.c_str();
  root.append_child("PhiFileName").text() = p.phi.c_str();
  root.append_child("ThetaFileName").text() = p.theta.c_str();
  if (withBigArtm) {
    auto artm = root.append_child("BigARTM");
    artm.append_child("WordDict").text() = p.wordDict.c_str();
    artm.append_child("EtnonimDict").text() = p.etnonimDict.c_str();
  }
  std::ostringstream text;
  doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);

  const std::string temp = TemporarySiblingName(file);
  {
    TOutputStream out(temp);
    if (!out) {
      SetError(error, WriteErrorText(file));
      return false;
    }
    out << text.str();
    // Buffered data may fail to reach the disk only at this point, so the close is tested before
    // the rename can replace an existing project.
    if (!out.Close()) {
      std::error_code ec;
      fs::remove(temp, ec);
      SetError(error, WriteErrorText(file));
      return false;
    }
  }
  std::error_code ec;
  if (!OutRename(temp, file, ec)) {
    fs::remove(temp, ec);
    SetError(error, RenameErrorText(file, ec));
    return false;
  }
  return true;
}

bool ReadProjectFile(const std::string& file, TProject& project, std::string* error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    SetError(error, "no such file");
    return false;
  }
  const auto size = fs::file_size(file, ec);
  // The size is tested before the content is read. Exactly 1,048,576 bytes still passes.
  if (ec || size > kMaxProjectFileSize) {
    SetError(error, ec ? ec.message() : "the file is too large for a project file");
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    SetError(error, "read error");
    return false;
  }
  // The parser expands no entities beyond the five predefined ones and
  // fetches nothing from outside; a project never has a document type
  // declaration, so a file that declares entities is refused outright.
  pugi::xml_document doc;
  // By default pugixml drops a document type declaration from the tree, so parse_doctype is needed
  // for the loop below to find one.
  const pugi::xml_parse_result r =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!r) {
    SetError(error,
             std::string("not a well-formed XML file: ") + r.description() + " at offset " + std::to_string(r.offset));
    return false;
  }
  for (const pugi::xml_node& n : doc.children())
    if (n.type() == pugi::node_doctype) {
      SetError(error, "a document type declaration is not accepted in a project file");
      return false;
    }
  const pugi::xml_node root = doc.child("VardexProject");
  if (!root) {
    SetError(error, "no VardexProject element");
    return false;
  }
  // Filled separately and moved out at the end, so the caller's project stays unchanged on every
  // failure.
  TProject p;
  p.corpus = Text(root, "LDAFileName");
  p.phi = Text(root, "PhiFileName");
  p.theta = Text(root, "ThetaFileName");
  p.sentDict = Text(root, "SentDicFileName");
  if (const pugi::xml_node artm = root.child("BigARTM")) {
    p.bigArtm = true;
    p.wordDict = Text(artm, "WordDict");
    p.etnonimDict = Text(artm, "EtnonimDict");
  }
  project = std::move(p);
  return true;
}

void RelocateProject(const std::string& projectFile, TProject& p) {
  // Made absolute first, because the parent of a bare file name would be empty.
  const fs::path folder = fs::absolute(fs::path(projectFile)).parent_path();
  // Only the corpus decides: when it is missing, the other two names move with it even if their
  // files exist, which keeps the three together. When it is found, missing Phi or Theta names stay
  // as they are.
  if (!Exists(p.corpus)) {
    p.corpus = MovedTo(folder, p.corpus);
    p.phi = MovedTo(folder, p.phi);
    p.theta = MovedTo(folder, p.theta);
  }
  if (!p.sentDict.empty() && !Exists(p.sentDict)) {
    p.sentDict = MovedTo(folder, p.sentDict);
    if (!Exists(p.sentDict)) p.sentDict.clear();
  }
}

bool ProjectFilesExist(const TProject& p) { return Exists(p.corpus) && Exists(p.phi) && Exists(p.theta); }

}  // namespace vardex
