// The project file reader (shell/project_file.h) and the relocation rule that
// follows it when a project opens, on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scratch_file.h"
#include "shell/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".vdproj");
  vardex::TProject project;
  std::string error;
  if (!vardex::ReadProjectFile(file.Write(data, size), project, &error)) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  vardex::RelocateProject(file.Path(), project);
  vardex::ProjectFilesExist(project);
  return 0;
}
