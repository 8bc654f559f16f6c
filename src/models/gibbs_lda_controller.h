// The Gibbs LDA run controller: the start of a run from the tab's fields
// (with the multiple-topics sweep), its worker, which calls the Gibbs LDA
// engine, and the stop. The data-ready and finish handlers are the shared
// ones of model_run.h. The GUI tab and vardex-cli lda both drive this class.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "models/gibbs_engine_binding.h"
#include "models/model_run.h"

namespace vardex {

// The tab's fields as the user typed them (numbers in the regional format).
struct TGibbsLdaControls {
  std::string nitersEd = "100";
  std::string savestepEd = "10";
  std::string KEd = "40";
  std::string alphaEd, betaEd;  // "0,5", "0,1" with the regional decimal separator
  bool MultTopicsCb = false;
  std::string MultTopicsEndEd = "200", MultTopicsStepEd = "10";
  std::string alphaToEd, alphaStepEd, betaToEd, betaStepEd;
  std::string MultTopicsOutFileFe;  // template for the sweep's copies
  int OMPThreadsSe = 1;
  int LDAMethodCb = 0;  // 0 LDA, 1 ISLDA, 2 Granulate LDA
  int gldaWindowSe = 1;
  // Beside the tab's fields: hold out 10 % of the documents for the quality
  // report also outside sweeps, and the seed of the engine and of the held-out
  // choice (0: the engine keeps its own seed).
  bool holdOut = false;
  uint64_t seed = 0;
  // Beside the tab's fixed alpha: n > 0 lets the engine re-estimate an
  // asymmetric alpha every n sweeps (from the tab's alpha as its start); 0
  // keeps the symmetric alpha of the field.
  int optimizeAlpha = 0;

  // The field defaults with the active decimal separator.
  static TGibbsLdaControls Defaults();
};

inline constexpr uint64_t kDefaultHeldOutSeed = 20240601;
inline constexpr char kInvalidTemplateMessage[] = "Invalid template file name for multiple results.";
inline constexpr char kNoAlphaOptimisationMessage[] = "This engine cannot optimise alpha.";

class TGibbsLdaController {
public:
  TGibbsLdaController(TModelRunHandlers& handlers, TGibbsEngineBinding& engine,
                      std::function<TGibbsLdaControls()> readControls);

  // The fixed-topic table an ISLDA run reads (islda.bin in the settings folder).
  void SetFixTopicsFile(std::string file) { m_fixTopicsFile = std::move(file); }
  const std::string& FixTopicsFile() const { return m_fixTopicsFile; }

  // "Run simulation": false when nothing was started.
  bool Run_ButtonClick();
  // "Stop simulation".
  void stop_ButtonClick();

  // The fixed-topic records of the last ISLDA run and the table rows whose
  // word the model word map lacks.
  size_t FixedRecords() const { return m_fixedCount; }

private:
  bool Fail(const std::string& why);
  TModelRunHandlers& m_h;
  TModelState& m_st;
  TGibbsEngineBinding& m_engine;
  std::function<TGibbsLdaControls()> m_read;
  std::string m_fixTopicsFile;
  std::atomic<size_t> m_fixedCount{0};
};

}  // namespace vardex
