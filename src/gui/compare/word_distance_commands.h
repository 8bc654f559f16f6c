// The word-distance commands of the "Gibbs LDA sampling" tab: AvgDistBtn
// "Matrix distance calculation" shows the window "Average distance between
// words"; sSpeedButton12 reports the share of the Phi entries above the
// uniform level. CalcAverageDist runs the word distances on the files of the
// current model (corpus, sorted Phi and Theta).
#pragma once
#include <string>

namespace vardex {

class TMainFrm;

enum class TAvgDistOutcome { Computed, NotSorted, Failed };

// CalcAverageDist(words, topics, docs, distwnd) of the main window: behind
// the wait dialog; writes "wordsdocsdist.bin" and "wordsdist.bin" into the
// work folder. NotSorted (nothing computed) unless both sorted files are
// valid; Failed with the reason in error.
TAvgDistOutcome CalcAverageDist(TMainFrm& frm, int words, int topics, int docs, int distwnd, std::string& error,
                                int* documentsRead = nullptr);

void AvgDistBtnClick(TMainFrm& frm);
void sSpeedButton12Click(TMainFrm& frm);
// Puts sSpeedButton12 "Phi share" and AvgDistBtn "Matrix distance
// calculation" on the Gibbs LDA toolbar.
void AddWordDistanceCommands(TMainFrm& frm);

}  // namespace vardex
