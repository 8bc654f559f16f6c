// vardex-cli project show FILE.vdproj: the corpus, Phi, Theta and dictionary
// names a project file holds and whether each file exists, and where the
// program looks for them when the files were moved with the project.
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/cli_status.h"
#include "cli/commands/project.h"
#include "shell/project_file.h"

namespace vardex::cli {
namespace {

// Reads a project file, prints its stored names with a mark for each file found or missing, then
// shows what relocation makes of them. Show leaves the stored names as read and lets
// RelocateProject alter a copy, so that the two can be compared. Exists accepts regular files
// only, and an error while looking counts as missing.
bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// An empty name gets no mark, as there is no file to look for.
void Line(const char* what, const std::string& name) {
  std::cout << what << name;
  if (!name.empty()) std::cout << (Exists(name) ? "  (exists)" : "  (missing)");
  std::cout << "\n";
}

}  // namespace

void RunProjectShow(const std::string& file) {
  TProject p;
  std::string error;
  if (!ReadProjectFile(file, p, &error)) {
    Fail(std::string(kProjectLoadError) + " " + file + ": " + error);
    return;
  }
  std::cout << "Project: " << file << "\n";
  Line("Corpus: ", p.corpus);
  Line("Phi: ", p.phi);
  Line("Theta: ", p.theta);
  if (!p.sentDict.empty()) Line("Sentiment dictionary: ", p.sentDict);
  if (p.bigArtm) {
    Line("BigARTM word dictionary: ", p.wordDict);
    Line("BigARTM ethnonym dictionary: ", p.etnonimDict);
  }
  TProject moved = p;
  RelocateProject(file, moved);
  if (moved.corpus != p.corpus) {
    std::cout << "The corpus is not at its stored place; the project's folder is used:\n";
    Line("  Corpus: ", moved.corpus);
    Line("  Phi: ", moved.phi);
    Line("  Theta: ", moved.theta);
  }
  if (!p.sentDict.empty() && moved.sentDict != p.sentDict)
    std::cout << "  Sentiment dictionary: " << (moved.sentDict.empty() ? "(not found, dropped)" : moved.sentDict)
              << "\n";
  std::cout << (ProjectFilesExist(moved) ? "The project opens: the corpus, Phi and Theta files exist.\n"
                                         : "The project does not open: a corpus, Phi or Theta file is missing.\n");
}

}  // namespace vardex::cli
