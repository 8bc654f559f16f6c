// Loading a topic model for the overview from the files a model run leaves:
//
//  - Gibbs LDA and BigARTM runs: the Phi file (column "Col_Word" and one
//    single-float column "Col_Topic<k>" per topic, one row per word), the
//    Theta file (row 0 a heading row, row d + 1 document d, columns
//    "Col_Topic<k>") and the corpus file whose bag-of-words section gives
//    every document's length (its number of word identifiers), so that a
//    topic's share is the part of all tokens it holds, and the forms its
//    words are shown in (corpus/word_forms.h);
//  - an HDP run: the final snapshot (topic-word token counts smoothed by its
//    eta, topic shares from the topics' token counts) with the word list
//    that the LDA-C export wrote beside the run's input.
#pragma once
#include <string>

#include "analysis/topic_overview.h"
#include "corpus/word_forms.h"

namespace vardex {

// False, with one sentence in error, when a file is missing, is not the
// expected kind, or the three do not belong together (topic counts of Phi
// and Theta, documents of Theta and the corpus).
bool LoadLdaTopicModel(const std::string& phiFile, const std::string& thetaFile, const std::string& corpusFile,
                       TopicModel& model, std::string& error);

// Only the Phi file: words and topics, every topic an equal share (for
// listings that need no shares).
bool LoadPhiTopicModel(const std::string& phiFile, TopicModel& model, std::string& error);

// The final snapshot in `folder`; words named by `wordListFile` (line w - 1
// for LDA-C word w; without a readable list words are shown as numbers).
// LDA-C word 0 (identifiers outside the word map) is left out of the words.
// The labels file sits beside "final.topics".
bool LoadHdpTopicModel(const std::string& folder, const std::string& wordListFile, TopicModel& model,
                       std::string& error);

// The words of a model shown in the forms a corpus keeps for them (words
// the forms do not name stay as they are).
void ShowWordForms(TopicModel& model, const TWordForms& forms);

// The Phi and Theta columns of topic k (from 1).
std::string TopicColumnName(int k);

}  // namespace vardex
