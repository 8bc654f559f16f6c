// Run-state flags of the main window and the rules derived from them: which
// controls are enabled (or visible) while work runs, and whether the user may
// switch tabs. Pure functions, so they run without a GUI.
#pragma once
#include <cstddef>
#include <span>

namespace vardex {

// The independent run states of the main window plus the few control values
// the idle rules read.
struct RunState {
  bool engineRunning = false;     // an LDA or BigARTM engine runs (m_hLDAThread set)
  bool hdpRun = false;            // an HDP run is active (m_hdpRun)
  bool stemmingBusy = false;      // a preparation step runs (m_StemmingBusy)
  int gmtStarted = 0;             // a multi-topic sweep is in progress (m_gmtStarted)
  bool viewerCorpusOpen = false;  // a corpus is open in the viewer tab (m_vbfbindoc set)
  bool merging = false;           // a merge of step 2.5 runs

  int mergeFilesLineCount = 0;          // lines in fmFilesMemo
  bool mergeOutFileGiven = false;       // fmOutfileFe holds a file name
  bool multTopicsChecked = false;       // MultTopicsCb
  bool bartmMultTopicsChecked = false;  // bartmMultTopicsCb
  int ldaMethodIndex = 0;               // LDAMethodCb: 0 LDA, 1 ISLDA, 2 Granulate LDA
};

// Control states the idle handler applies.
struct ControlStates {
  bool mergeEnabled = false;               // fmMergeBtn
  bool multTopicsEnabled = false;          // sweep fields of the Gibbs LDA tab
  bool bartmMultTopicsEnabled = false;     // sweep fields of the BigARTM tab
  bool idleEngineControlsEnabled = false;  // controls usable only while no engine runs
  bool engineStopEnabled = false;          // stop buttons of the engines
  bool pageControlEnabled = false;         // MainPageControl, all tabs
  bool fixTopicsEnabled = false;           // ISLDAFixTopicsBtn
  bool granulateWindowVisible = false;     // gldaWindowLb, gldaWindowSe
  bool hdpStartEnabled = false;            // hdpStartBtn
  bool hdpStopEnabled = false;             // hdpStopBtn
};

ControlStates ComputeControlStates(const RunState& state);

// Number of lines a memo holds in the sense of the merge rule: 0 for an empty
// text, otherwise the count of line breaks plus one (a trailing break does not
// start a new line).
int MemoLineCount(const char* text, std::size_t length);

// The tab-change rule: a change is refused while an engine or an HDP run is
// active. Whatever the answer, a corpus open in the viewer is closed.
struct TabChangeDecision {
  bool allowed = true;
  bool closeViewerCorpus = true;
};
TabChangeDecision DecideTabChange(const RunState& state);
inline bool CanChangeTab(const RunState& state) { return DecideTabChange(state).allowed; }

// One line of the idle table: a control (by name) and the state it follows.
struct IdleControlRule {
  enum class Property { Enabled, Visible };
  const char* controlName;
  Property property;
  bool ControlStates::*state;
};
// Every control the idle handler touches, with the state it takes.
std::span<const IdleControlRule> IdleControlRules();

}  // namespace vardex
