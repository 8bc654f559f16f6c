/*
 * Checks how a RunState turns into the enabled or visible state of named controls and into the
 * answer to a tab change, and how the lines of a memo text are counted. The tests are built around
 * tables: With makes a state from the default one, and the row gives the answer expected for it.
 * Apply joins the computed ControlStates with the rule table, so that rows can speak of controls
 * by name. The first test pins that set of names, because a control without a rule could not be
 * looked up by the others.
 */
#include "shell/run_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace vardex {
namespace {

// Enabled/visible state of every named control for a run state.
std::map<std::string, bool> Apply(const RunState& s) {
  // The states are computed once for the whole RunState; each rule's pointer to member then picks
  // its own field out of this one result.
  const ControlStates c = ComputeControlStates(s);
  std::map<std::string, bool> out;
  // A second rule with the same name would silently overwrite the first here, which is why the
  // next test looks for duplicates in the table itself.
  for (const IdleControlRule& r : IdleControlRules()) out[r.controlName] = c.*(r.state);
  return out;
}

TEST(RunStateRules, EveryControlOfTheIdleTableHasOneRule) {
  // The set is compared as a whole below, so a rule added to or removed from the table needs the
  // same change here.
  const std::set<std::string> expected = {"fmMergeBtn",
                                          "MultTopicsEndEd",
                                          "MultTopicsStepEd",
                                          "MultTopicsOutFileFe",
                                          "alphaToEd",
                                          "alphaStepEd",
                                          "betaToEd",
                                          "betaStepEd",
                                          "bartmMultTopicsEndEd",
                                          "bartmMultTopicsStepEd",
                                          "bartmMultTopicsOutFileFe",
                                          "gldaParamsGb",
                                          "gldaCalcParamsGb",
                                          "Run_Button",
                                          "TD_view_But",
                                          "TW_view_But",
                                          "DocTopicsSort_Button",
                                          "Word_Button",
                                          "bigartm_Run_Button",
                                          "sSpeedButton7",
                                          "sSpeedButton8",
                                          "sSpeedButton10",
                                          "sSpeedButton11",
                                          "stop_Button",
                                          "bigartm_Stop_Button",
                                          "MainPageControl",
                                          "ISLDAFixTopicsBtn",
                                          "gldaWindowLb",
                                          "gldaWindowSe",
                                          "hdpStartBtn",
                                          "hdpStopBtn"};
  std::set<std::string> seen;
  for (const IdleControlRule& r : IdleControlRules()) {
    // The second member of insert's result is false when the name was already there. The
    // comparison of the sets at the end could not show this, because a set keeps a repeated name
    // once.
    EXPECT_TRUE(seen.insert(r.controlName).second) << "duplicate rule for " << r.controlName;
    // The names are C strings, so strcmp compares their text where == would compare addresses.
    // Just the two gldaWindow controls may be shown and hidden; a rule for another control must
    // not use Visible.
    const bool visibility =
        std::strcmp(r.controlName, "gldaWindowLb") == 0 || std::strcmp(r.controlName, "gldaWindowSe") == 0;
    EXPECT_EQ(r.property == IdleControlRule::Property::Visible, visibility) << r.controlName;
  }
  // Fails in both directions: for an expected control without a rule and for a rule whose control
  // is not listed.
  EXPECT_EQ(seen, expected);
}

// One row of the table: what names it in failure messages, and controls left out of expect are not
// checked for that row.
struct Case {
  const char* what;
  RunState state;
  std::map<std::string, bool> expect;  // a subset of the controls
};

// Takes a plain function pointer, so a lambda passed here must capture nothing. As the start is a
// default RunState, a row shows just the fields that matter to it.
RunState With(void (*set)(RunState&)) {
  RunState s;
  set(s);
  return s;
}

TEST(RunStateRules, ControlStatesFollowTheFlags) {
  const Case cases[] = {
      {"idle program",
       RunState{},
       {{"fmMergeBtn", false},
        {"MultTopicsEndEd", false},
        {"bartmMultTopicsEndEd", false},
        {"Run_Button", true},
        {"bigartm_Run_Button", true},
        {"gldaParamsGb", true},
        {"stop_Button", false},
        {"bigartm_Stop_Button", false},
        {"MainPageControl", true},
        {"ISLDAFixTopicsBtn", false},
        {"gldaWindowLb", false},
        {"hdpStartBtn", true},
        {"hdpStopBtn", false}}},
      {"engine runs",
       With([](RunState& s) { s.engineRunning = true; }),
       {{"gldaParamsGb", false},
        {"gldaCalcParamsGb", false},
        {"Run_Button", false},
        {"TD_view_But", false},
        {"TW_view_But", false},
        {"DocTopicsSort_Button", false},
        {"Word_Button", false},
        {"bigartm_Run_Button", false},
        {"sSpeedButton7", false},
        {"sSpeedButton8", false},
        {"sSpeedButton10", false},
        {"sSpeedButton11", false},
        {"stop_Button", true},
        {"bigartm_Stop_Button", true},
        {"MainPageControl", true},
        {"hdpStartBtn", true}}},
      {"HDP runs",
       With([](RunState& s) { s.hdpRun = true; }),
       {{"hdpStartBtn", false}, {"hdpStopBtn", true}, {"Run_Button", true}, {"MainPageControl", true}}},
      {"preparation step runs",
       With([](RunState& s) { s.stemmingBusy = true; }),
       {{"MainPageControl", false}, {"Run_Button", true}, {"hdpStartBtn", true}}},
      {"merge: files and output",
       With([](RunState& s) {
         // One line in the file list is enough, provided an output is given; the next two rows
         // take away one of the two conditions each.
         s.mergeFilesLineCount = 1;
         s.mergeOutFileGiven = true;
       }),
       {{"fmMergeBtn", true}}},
      {"merge: files without output", With([](RunState& s) { s.mergeFilesLineCount = 3; }), {{"fmMergeBtn", false}}},
      {"merge: output without files", With([](RunState& s) { s.mergeOutFileGiven = true; }), {{"fmMergeBtn", false}}},
      {"merge: running",
       With([](RunState& s) {
         // The same inputs as in the row that enables the button, so the merging flag alone must
         // switch it off.
         s.mergeFilesLineCount = 1;
         s.mergeOutFileGiven = true;
         s.merging = true;
       }),
       {{"fmMergeBtn", false}}},
      {"Gibbs sweep checked",
       With([](RunState& s) { s.multTopicsChecked = true; }),
       {{"MultTopicsEndEd", true},
        {"MultTopicsStepEd", true},
        {"MultTopicsOutFileFe", true},
        {"alphaToEd", true},
        {"alphaStepEd", true},
        {"betaToEd", true},
        {"betaStepEd", true},
        {"bartmMultTopicsEndEd", false}}},
      {"BigARTM sweep checked",
       With([](RunState& s) { s.bartmMultTopicsChecked = true; }),
       {{"bartmMultTopicsEndEd", true},
        {"bartmMultTopicsStepEd", true},
        {"bartmMultTopicsOutFileFe", true},
        {"MultTopicsEndEd", false}}},
      {"method ISLDA",
       With([](RunState& s) { s.ldaMethodIndex = 1; }),
       {{"ISLDAFixTopicsBtn", true}, {"gldaWindowLb", false}, {"gldaWindowSe", false}}},
      {"method Granulate LDA",
       With([](RunState& s) { s.ldaMethodIndex = 2; }),
       {{"ISLDAFixTopicsBtn", false}, {"gldaWindowLb", true}, {"gldaWindowSe", true}}},
      {"everything at once",
       With([](RunState& s) {
         // The flags must not cancel each other: the engine still blocks Run_Button, HDP still
         // swaps its start and stop buttons, and the preparation step still disables
         // MainPageControl, as in the rows with one flag.
         s.engineRunning = s.hdpRun = s.stemmingBusy = true;
         s.gmtStarted = 1;
       }),
       {{"Run_Button", false},
        {"stop_Button", true},
        {"hdpStartBtn", false},
        {"hdpStopBtn", true},
        {"MainPageControl", false}}},
  };
  for (const Case& c : cases) {
    const auto got = Apply(c.state);
    for (const auto& [name, on] : c.expect) {
      // A name without a rule must stop the test here, because at() below would throw for it.
      ASSERT_TRUE(got.count(name)) << name;
      // The row's text goes into the message because all rows fail on this same line; the check
      // does not stop the loop, so one run shows every wrong control of a row.
      EXPECT_EQ(got.at(name), on) << c.what << ": " << name;
    }
  }
}

TEST(RunStateRules, TabChangeRefusedOnlyWhileAnEngineOrHdpRuns) {
  struct TabCase {
    const char* what;
    RunState state;
    bool allowed;
  };
  // A preparation step disables MainPageControl in the test above, yet the decision itself still
  // allows the change; here only engineRunning and hdpRun refuse it.
  const TabCase cases[] = {
      {"idle", RunState{}, true},
      {"engine", With([](RunState& s) { s.engineRunning = true; }), false},
      {"hdp", With([](RunState& s) { s.hdpRun = true; }), false},
      {"preparation only", With([](RunState& s) { s.stemmingBusy = true; }), true},
      {"sweep flag only", With([](RunState& s) { s.gmtStarted = 3; }), true},
      {"viewer open", With([](RunState& s) { s.viewerCorpusOpen = true; }), true},
      {"engine and hdp", With([](RunState& s) { s.engineRunning = s.hdpRun = true; }), false},
  };
  for (const TabCase& c : cases) {
    const TabChangeDecision d = DecideTabChange(c.state);
    EXPECT_EQ(d.allowed, c.allowed) << c.what;
    // The short form must give the same answer as the full decision for each state.
    EXPECT_EQ(CanChangeTab(c.state), c.allowed) << c.what;
    // Refused or not, the viewer's corpus is closed.
    EXPECT_TRUE(d.closeViewerCorpus) << c.what;
  }
}

TEST(RunStateRules, MemoLineCount) {
  struct LineCase {
    const char* text;
    int lines;
  };
  // A line break ends a line and does not open a new one: "a\nb\n" has 2 lines, not 3, and "\n"
  // has 1. An empty line in the middle counts, so "a\n\nb" has 3, while empty text has none.
  const LineCase cases[] = {
      {"", 0}, {"a.vdlda", 1}, {"a.vdlda\n", 1}, {"a\nb", 2}, {"a\nb\n", 2}, {"\n", 1}, {"a\n\nb", 3},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(MemoLineCount(c.text, std::strlen(c.text)), c.lines) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vardex
