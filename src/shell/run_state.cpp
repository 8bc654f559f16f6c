/*
 * Turns a snapshot of what is running and what the user has filled in into the enabled and visible
 * states of the window's controls. ComputeControlStates derives the flags, and the table behind
 * IdleControlRules ties control names to those flags by member pointer, so a caller can walk the
 * table without knowing the rules. DecideTabChange answers separately whether a tab switch may go
 * ahead. Nothing is kept between calls, so results depend only on the arguments.
 */
#include "shell/run_state.h"

namespace vardex {

ControlStates ComputeControlStates(const RunState& s) {
  ControlStates c;
  // A running merge keeps its button off: the merge pumps events, and the
  // idle rules would otherwise offer a second merge while the first one runs.
  c.mergeEnabled = !s.merging && s.mergeFilesLineCount >= 1 && s.mergeOutFileGiven;
  c.multTopicsEnabled = s.multTopicsChecked;
  c.bartmMultTopicsEnabled = s.bartmMultTopicsChecked;
  c.idleEngineControlsEnabled = !s.engineRunning;
  c.engineStopEnabled = s.engineRunning;
  // An engine or HDP run does not disable the pages; DecideTabChange refuses the switch in those
  // cases. Only a preparation step blocks the whole control here.
  c.pageControlEnabled = !s.stemmingBusy;
  // The two method rules exclude each other: index 1 enables the fix-topics button, index 2 shows
  // the window fields, and any other index leaves both off.
  c.fixTopicsEnabled = s.ldaMethodIndex == 1;
  c.granulateWindowVisible = s.ldaMethodIndex == 2;
  c.hdpStartEnabled = !s.hdpRun;
  c.hdpStopEnabled = s.hdpRun;
  return c;
}

int MemoLineCount(const char* text, std::size_t length) {
  if (length == 0) return 0;
  int lines = 1;
  for (std::size_t i = 0; i < length; ++i) {
    // A break counts only if a character follows it: "a\nb\n" has length 4, so the break at 1 adds
    // a line and the one at 3 does not, giving 2. A lone "\n" gives 1.
    if (text[i] == '\n' && i + 1 < length) ++lines;
  }
  return lines;
}

TabChangeDecision DecideTabChange(const RunState& s) {
  TabChangeDecision d;
  d.allowed = !s.engineRunning && !s.hdpRun;
  d.closeViewerCorpus = true;
  return d;
}

namespace {
using P = IdleControlRule::Property;
// The compiler checks the member pointers but not the control names, so renaming a control means
// changing its string here too. Controls that share a flag switch together.
constexpr IdleControlRule kRules[] = {
    {"fmMergeBtn", P::Enabled, &ControlStates::mergeEnabled},

    {"MultTopicsEndEd", P::Enabled, &ControlStates::multTopicsEnabled},
    {"MultTopicsStepEd", P::Enabled, &ControlStates::multTopicsEnabled},
    {"MultTopicsOutFileFe", P::Enabled, &ControlStates::multTopicsEnabled},
    {"alphaToEd", P::Enabled, &ControlStates::multTopicsEnabled},
    {"alphaStepEd", P::Enabled, &ControlStates::multTopicsEnabled},
    {"betaToEd", P::Enabled, &ControlStates::multTopicsEnabled},
    {"betaStepEd", P::Enabled, &ControlStates::multTopicsEnabled},

    {"bartmMultTopicsEndEd", P::Enabled, &ControlStates::bartmMultTopicsEnabled},
    {"bartmMultTopicsStepEd", P::Enabled, &ControlStates::bartmMultTopicsEnabled},
    {"bartmMultTopicsOutFileFe", P::Enabled, &ControlStates::bartmMultTopicsEnabled},

    {"gldaParamsGb", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"gldaCalcParamsGb", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"Run_Button", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"TD_view_But", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"TW_view_But", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"DocTopicsSort_Button", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"Word_Button", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"bigartm_Run_Button", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"sSpeedButton7", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"sSpeedButton8", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"sSpeedButton10", P::Enabled, &ControlStates::idleEngineControlsEnabled},
    {"sSpeedButton11", P::Enabled, &ControlStates::idleEngineControlsEnabled},

    {"stop_Button", P::Enabled, &ControlStates::engineStopEnabled},
    {"bigartm_Stop_Button", P::Enabled, &ControlStates::engineStopEnabled},

    {"MainPageControl", P::Enabled, &ControlStates::pageControlEnabled},

    {"ISLDAFixTopicsBtn", P::Enabled, &ControlStates::fixTopicsEnabled},
    {"gldaWindowLb", P::Visible, &ControlStates::granulateWindowVisible},
    {"gldaWindowSe", P::Visible, &ControlStates::granulateWindowVisible},

    {"hdpStartBtn", P::Enabled, &ControlStates::hdpStartEnabled},
    {"hdpStopBtn", P::Enabled, &ControlStates::hdpStopEnabled},
};
}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const IdleControlRule> IdleControlRules() { return kRules; }

}  // namespace vardex
