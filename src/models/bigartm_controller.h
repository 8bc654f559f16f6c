// The BigARTM run controller: the start of a run from the tab's fields (with
// its multiple-topics sweep), the word dictionaries of a ".dwdict" file and
// the extra Phi menus built from them, the ethnonym list, the worker that
// calls the ARTM engine (bigartmCalc of libbigartmdll.so) and the extra Phi
// files the engine's kinds 3 .. 7 fill. Theta, Phi and the finish are the
// shared handlers of model_run.h. The GUI tab and vardex-cli artm both drive
// this class.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "models/artm_dicts.h"
#include "models/model_run.h"

namespace vardex {

// The tab's fields as the user typed them.
struct TBigArtmControls {
  std::string bartm_topics = "40";
  std::string bartm_iter = "100";
  std::string bartm_step = "10";
  std::string bartm_worddictsfne;    // ".dwdict" file
  std::string bartm_etnonimdictfne;  // ethnonym list (text, one word a line)
  bool bartmMultTopicsCb = false;
  std::string bartmMultTopicsEndEd = "200";
  std::string bartmMultTopicsStepEd = "10";
  std::string bartmMultTopicsOutFileFe;  // template for the sweep's copies
  std::string bigartm_CommandMemo;       // the command text, lines separated by LF (or CR LF)
  // Beside the tab's fields (vardex-cli): threads and seed of the engine,
  // which take precedence over the command text (0 / -1: the command text's).
  int threads = 0;
  int64_t seed = -1;
};

// The word dictionaries of the last LoadBigARTMDicts.
struct TBigArtmDicts {
  int32_t bartm_dict_cnt = 0;
  std::vector<int32_t> bartm_dict_sizes;
  std::vector<std::string> bartm_dict_names;  // 8-bit text
  std::vector<std::vector<TDWDictWordsCrc32>> bartm_dicts;
  int32_t m_datecol = 0;  // the date-field byte of the file
};

// One entry of the extra Phi menus (bartmExtraPhiPm: tag n, bartmExtraPhiSortPm:
// tag -n for dictionary n; tag 0: "(No extra Phi matrixes)", no action).
struct TExtraPhiMenuEntry {
  std::string caption;  // 8-bit text
  int tag = 0;
  bool operator==(const TExtraPhiMenuEntry&) const = default;
};
inline constexpr char kNoExtraPhiCaption[] = "(No extra Phi matrixes)";
inline constexpr char kInvalidWordDictMessage[] = "Invalid word dictioonary file.";

// Result of a run whose command text the engine refused (bigartmCalc's 4).
inline constexpr int32_t kArtmBadCommand = 4;

// The ethnonym list: for each line of `file` (8-bit text) the index of the
// first model word-map entry whose identifier is the line's CRC-32, or 0 when
// the word is not in the word map. Empty when the file cannot be read.
std::vector<int32_t> ReadEthnonymIndices(const std::string& file, const std::vector<TWordAndFreq>& wordMap);

// The command text as the worker passes it: every line followed by CR LF.
std::string ArtmCommandText(const std::string& memo);

class TBigArtmController {
public:
  TBigArtmController(TModelRunHandlers& handlers, std::function<TBigArtmControls()> readControls);
  ~TBigArtmController();

  // "Run simulation": false when nothing was started.
  bool bigartm_Run_ButtonClick();
  // "Stop simulation".
  void bigartm_Stop_ButtonClick();

  // Reads the ".dwdict" file (when it exists) and rebuilds the menus; false
  // (after the warning) for a file that is not a readable version-2 file.
  bool LoadBigARTMDicts(const std::string& file);
  // The load of model data releases the dictionaries and resets the menus.
  void ReleaseDicts();
  const TBigArtmDicts& Dicts() const { return m_dicts; }
  // The menu entries for the current dictionaries (sorted: the second menu).
  std::vector<TExtraPhiMenuEntry> MenuEntries(bool sorted) const;
  // Called whenever the dictionaries (and so the menus) changed.
  std::function<void()> onDictsChanged;

  // Additional Phi file n (1 .. 5) of the current Phi file.
  std::string ExtraPhiFile(int n) const;

  // What the last worker passed to the engine (tests, vardex-cli).
  struct TLastCall {
    int32_t K = 0, niters = 0, savestep = 0, dictCount = 0;
    std::vector<int32_t> ethnonyms;
    std::vector<int32_t> engineDictSizes;  // one more than each block's largest index
    std::u16string command;
  };
  TLastCall LastCall() const;
  // The engine's message when the last run failed (command text, arguments).
  std::string LastEngineError() const;
  // The last extra Phi files written in this run, by dictionary (1 .. 5; "" none).
  const std::string& WrittenExtraPhi(int n) const { return m_written[static_cast<size_t>(n - 1)]; }

private:
  bool Fail(const std::string& why);
  void OnExtraPhi(int n, int iteration, const double* const* rows);

  TModelRunHandlers& m_h;
  TModelState& m_st;
  std::function<TBigArtmControls()> m_read;
  TBigArtmDicts m_dicts;
  mutable std::mutex m_callMutex;
  TLastCall m_last;
  std::string m_engineError;
  std::string m_written[5];
};

}  // namespace vardex
