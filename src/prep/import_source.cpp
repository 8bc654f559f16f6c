/*
 * Decides from the file system alone whether an import is worth starting; no file's content is
 * read. The tests run in order and the first that fails returns its reason, so ok becomes true
 * only at the end of the folder or the file branch. The second function turns such a reason into
 * the sentence shown to the user.
 */
#include "prep/import_source.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "prep/document_text.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

bool IsImportedName(const std::string& name) { return DocumentFormatOf(name) != TDocumentFormat::Other; }

ImportSourceCheck Refuse(std::string reason) {
  ImportSourceCheck c;
  c.reason = std::move(reason);
  return c;
}

}  // namespace

ImportSourceCheck CheckImportSource(const std::string& source, ImportSourceKind kind) {
  struct stat st {};
  if (source.empty()) return Refuse(kind == ImportSourceKind::Folder ? "no folder is given" : "no file is given");
  if (::stat(source.c_str(), &st) != 0)
    return Refuse(kind == ImportSourceKind::Folder ? "the folder does not exist" : "the file does not exist");

  if (kind == ImportSourceKind::Folder) {
    if (!S_ISDIR(st.st_mode)) return Refuse("it is not a folder");
    DIR* dir = ::opendir(source.c_str());
    if (!dir) return Refuse("the folder cannot be read");
    ImportSourceCheck c;
    // The import reads regular files of the kinds it knows (links to them included).
    while (dirent* e = ::readdir(dir)) {
      if (!IsImportedName(e->d_name)) continue;
      std::error_code ec;
      // Follows links, and with ec a failure gives false instead of throwing, so a folder named
      // "a.txt" or a dangling link is not counted.
      if (fs::is_regular_file(fs::path(source) / e->d_name, ec)) ++c.txtFiles;
    }
    ::closedir(dir);
    if (c.txtFiles == 0) return Refuse("the folder holds no .txt, .html, .docx, .odt, .pdf, .xlsx or .ods files");
    c.ok = true;
    return c;
  }

  if (S_ISDIR(st.st_mode)) return Refuse("it is a folder, not a file");
  if (::access(source.c_str(), R_OK) != 0) return Refuse("the file cannot be read");
  if (st.st_size == 0) return Refuse("the file is empty");
  ImportSourceCheck c;
  c.ok = true;
  return c;
}

// Adds the final full stop itself, so reasons are written without one: "Cannot import a.csv: the
// file is empty."
std::string ImportSourceRefusalText(const std::string& source, const ImportSourceCheck& check) {
  return "Cannot import " + source + ": " + check.reason + ".";
}

}  // namespace vardex
