/*
 * Loads a corpus file into the model state and derives from its name where the result files of its
 * runs go. Loading first empties the old model, and deletes result files that no longer fit only
 * after the new one was read.
 */
#include "models/model_state.h"

#include "models/model_files.h"
#include "models/topic_model_info.h"

namespace vardex {

// Swaps with empty vectors to give the memory back, and zeroes the counts so that they match.
void ClearModelData(TModelState& st) {
  std::vector<TWordAndFreq>().swap(st.m_ModelWordMap);
  st.m_ModelWordForms = TWordForms();
  std::vector<TldaDocument>().swap(st.dataset.docs);
  st.dataset.M = 0;
  st.dataset.V = 0;
}

TModelLoadResult LoadModelData(TModelState& st, const std::string& file, bool fresh, int threads, IProgress& progress) {
  TModelLoadResult r;
  ClearModelData(st);
  r.read = ReadModelData(file, threads, st.dataset.docs, st.m_ModelWordMap, progress);
  // A failed read leaves the file names and the files on disk as they were, but the old model is
  // already gone.
  if (!r.read.ok()) return r;
  // Only shown forms: a damaged block leaves the words shown as stored.
  st.m_ModelWordForms.ReadFile(file);
  st.dataset.M = r.read.documents;
  st.dataset.V = r.read.words;
  st.m_CurrLDABinFile = file;
  const TModelFileNames names = ModelFileNamesFor(file);
  std::vector<std::string> stale;
  // Only a fresh load renames and deletes the matrices; otherwise just the sorted files go.
  if (fresh) {
    st.m_TmpFilePhiName = names.phi;
    st.m_TmpFileThetaName = names.theta;
    stale.push_back(st.m_TmpFilePhiName);
    stale.push_back(st.m_TmpFileThetaName);
    for (int n = 1; n <= kExtraPhiCount; ++n) stale.push_back(ExtraPhiName(st.m_TmpFilePhiName, n));
    stale.push_back(TopicModelInfoFileFor(st.m_TmpFilePhiName));
    // What a run killed before it completed left under its working names.
    for (size_t i = 0, n = stale.size(); i < n; ++i) stale.push_back(RunWorkingName(stale[i]));
  }
  st.m_TmpFilePhiSortName = names.phiSort;
  st.m_TmpFileThetaSortName = names.thetaSort;
  stale.push_back(st.m_TmpFilePhiSortName);
  stale.push_back(st.m_TmpFileThetaSortName);
  st.m_PhiSortValid = false;
  st.m_ThetaSortValid = false;
  r.deletedFiles = DeleteExistingFiles(stale);
  return r;
}

}  // namespace vardex
