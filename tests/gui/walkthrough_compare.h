// The walk-through's comparison of two model runs: after a completed Gibbs
// LDA run on the tab, exports Phi through the raw topic-word window, runs
// the model again, exports its Phi too, and compares both exports on the tab
// "Kullback-Leibler Distance, Jaccard index" until the matrix is shown.
#pragma once
#include <filesystem>

namespace vardex {

class TMainFrm;

// Checks with gtest assertions; dir is the walk-through's work folder.
void WalkThroughCompareTwoRuns(TMainFrm& frm, const std::filesystem::path& dir);

}  // namespace vardex
