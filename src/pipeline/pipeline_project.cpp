// The project step: a project file (".vdproj") in the output folder that ties
// the cleaned corpus to the Phi and Theta of the LDA step, so that the GUI
// opens the run's result in one step ("Load project.").
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "shell/project_file.h"

namespace vardex {

bool PipelineProject(PipelineRun& run) {
  TProject p;
  p.corpus = std::filesystem::absolute(run.clean).string();
  p.phi = std::filesystem::absolute(run.phi).string();
  p.theta = std::filesystem::absolute(run.theta).string();
  const std::filesystem::path file = run.Out(kPipelineProjectFileName);
  std::string error;
  if (!SaveProjectFile(file.string(), p, false, &error))
    return run.Fail("cannot write " + file.string() + ": " + error);
  run.AddFile(file, "project file: the corpus with its Phi and Theta (\"Load project.\" in the GUI)");
  run.Report("Project file: " + file.filename().string());
  return true;
}

}  // namespace vardex
