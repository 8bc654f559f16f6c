// The steps of the pipeline, one source file each (pipeline_<step>.cpp), in
// the order kPipelineSteps runs them. A new step is a new file plus one line
// in the table of pipeline.cpp.
#pragma once
#include <string>
#include <string_view>

namespace vardex {

class PipelineRun;
struct PipelineOptions;

using PipelineStepFn = bool (*)(PipelineRun&);

struct PipelineStep {
  const char* title;
  PipelineStepFn run;
  // Whether the step runs for these options (null: always).
  bool (*enabled)(const PipelineOptions&) = nullptr;
};

// Checks the options, the source and the output folder (not a numbered step).
bool PipelineCheckInput(PipelineRun& run);

bool PipelineImport(PipelineRun& run);         // pipeline_import.cpp
bool PipelineVocabulary(PipelineRun& run);     // pipeline_vocabulary.cpp
bool PipelineStopWords(PipelineRun& run);      // pipeline_stopwords.cpp
bool PipelineLda(PipelineRun& run);            // pipeline_lda.cpp
bool PipelineTopicOverview(PipelineRun& run);  // pipeline_overview.cpp
bool PipelineResults(PipelineRun& run);        // pipeline_results.cpp
bool PipelineMapExport(PipelineRun& run);      // pipeline_map.cpp
bool PipelineMapExportEnabled(const PipelineOptions& o);
bool PipelineArtm(PipelineRun& run);  // pipeline_artm.cpp
bool PipelineArtmEnabled(const PipelineOptions& o);
bool PipelineLdacExport(PipelineRun& run);  // pipeline_ldac.cpp
bool PipelineHdp(PipelineRun& run);         // pipeline_hdp.cpp
bool PipelineSentiment(PipelineRun& run);   // pipeline_sentiment.cpp
bool PipelineCrosstab(PipelineRun& run);    // pipeline_crosstab.cpp
bool PipelineStability(PipelineRun& run);   // pipeline_stability.cpp
bool PipelineStabilityEnabled(const PipelineOptions& o);
bool PipelineProject(PipelineRun& run);  // pipeline_project.cpp

// The project file the pipeline leaves in its output folder.
inline constexpr const char* kPipelineProjectFileName = "project.vdproj";

// Helpers shared by the steps.
bool PipelineReadWholeFile(const std::string& file, std::string& text);

}  // namespace vardex
