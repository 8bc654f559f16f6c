/*
 * Runs the topic engine for the tab: checks the fields, fills the model state, loads the
 * dictionaries and starts a worker that hands documents, command text and ethnonyms to the engine.
 * The handlers object is given two callbacks, one through which OnExtraPhi writes an extra Phi
 * array to its file, and one that calls the run method again for a sweep. The worker records the
 * engine's dictionary sizes before the engine starts, because OnExtraPhi needs them to stay within
 * the rows. m_last and m_engineError are guarded by m_callMutex, and m_gmtStarted carries a sweep
 * from run to run.
 */
#include "models/bigartm_controller.h"

#include <bigartmdll.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "corpus/word_id.h"
#include "corpus/word_map_index.h"
#include "models/gibbs_lda_controller.h"
#include "models/model_files.h"
#include "platform/codepage.h"
#include "platform/event.h"
#include "platform/format_settings.h"
#include "platform/log.h"

namespace vardex {

namespace {

// Each byte becomes one UTF-16 unit, as every CP1251 character lies in the basic plane.
std::u16string Utf16Of8Bit(const std::string& text8) {
  std::u16string out;
  out.reserve(text8.size());
  for (unsigned char c : text8) out.push_back(static_cast<char16_t>(Cp1251ToCodePoint(c)));
  return out;
}

bool FileExists(const std::string& f) {
  std::error_code ec;
  return !f.empty() && std::filesystem::is_regular_file(f, ec);
}

}  // namespace

// Gives one index per line, in file order and with duplicates kept. A file that cannot be opened
// gives an empty list.
std::vector<int32_t> ReadEthnonymIndices(const std::string& file, const std::vector<TWordAndFreq>& wordMap) {
  std::vector<int32_t> out;
  std::ifstream in(file, std::ios::binary);
  if (!in) return out;
  const std::string text = TextFileTo8Bit(std::string(std::istreambuf_iterator<char>(in), {}));
  const WordMapIndex index(wordMap);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a line feed; one that ends the text adds no further empty line, as
    // start then equals the size.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int32_t at = index.Find(WordId(line));
    // A word that is not found still takes its place in the list, as 0.
    out.push_back(at >= 0 ? at : 0);
    start = end + 1;
  }
  return out;
}

// Brings every line ending to CR LF: "a\nb" becomes "a\r\nb\r\n". Empty lines stay, an empty memo
// stays empty, and text already in this form comes out unchanged.
std::string ArtmCommandText(const std::string& memo) {
  std::string out;
  size_t start = 0;
  while (start < memo.size()) {
    size_t end = memo.find('\n', start);
    if (end == std::string::npos) end = memo.size();
    std::string line = memo.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line;
    out += "\r\n";
    start = end + 1;
  }
  return out;
}

TBigArtmController::TBigArtmController(TModelRunHandlers& handlers, std::function<TBigArtmControls()> readControls)
    : m_h(handlers), m_st(handlers.State()), m_read(std::move(readControls)) {
  // Both callbacks hold this object's address, so it must still exist whenever the handlers call
  // them.
  m_h.SetExtraPhiHandler([this](int n, int iteration, const double* const* rows) { OnExtraPhi(n, iteration, rows); });
  // The 2 is the value that the run method puts into m_gmtStarted for its sweeps.
  m_h.SetSweepRestart(2, [this] { return bigartm_Run_ButtonClick(); });
}

// The handlers may be gone already (the main window releases them before its
// children), so the destructor leaves them alone; they call nothing once
// their owner has stopped the engine.
TBigArtmController::~TBigArtmController() = default;

// Refuses a run before the worker starts. Clearing m_gmtStarted also ends a sweep under way, so
// the next click begins a new one from its first topic count.
bool TBigArtmController::Fail() {
  m_h.View().SetStatus("Status: Invalid parameters");
  m_st.m_gmtStarted = 0;
  return false;
}

void TBigArtmController::ReleaseDicts() {
  m_dicts = TBigArtmDicts{};
  if (onDictsChanged) onDictsChanged();
}

// Returns false only for a file that exists but cannot be used. The earlier dictionaries are
// dropped first, so a failed load leaves none, and the menus are told in either case.
bool TBigArtmController::LoadBigARTMDicts(const std::string& file) {
  // 1.
  m_dicts = TBigArtmDicts{};
  bool ok = true;
  // 2. A named file that does not exist is no error: the run gets no dictionaries.
  if (FileExists(file)) {
    DwDictFile d;
    std::string error;
    const DwDictReadStatus rs = ReadDwDictFile(file, d, &error);
    if (rs == DwDictReadStatus::BadVersion) {
      m_h.View().ShowWarning(kInvalidWordDictMessage);
      ok = false;
    } else if (rs != DwDictReadStatus::Ok) {
      // A file cut short or unreadable would hand the run fewer words than
      // its header promises.
      m_h.View().ShowWarning("Cannot read the word dictionary file " + file + ": " + error);
      ok = false;
    } else {
      m_dicts.m_datecol = d.dateField;
      m_dicts.bartm_dict_cnt = static_cast<int32_t>(d.dicts.size());
      for (auto& dict : d.dicts) {
        m_dicts.bartm_dict_names.push_back(dict.name);
        // Taken before the move in the next statement, which empties the vector. Names, sizes and
        // records share one index.
        m_dicts.bartm_dict_sizes.push_back(static_cast<int32_t>(dict.words.size()));
        m_dicts.bartm_dicts.push_back(std::move(dict.words));
      }
    }
  }
  // 3. The menus.
  if (onDictsChanged) onDictsChanged();
  return ok;
}

std::vector<TExtraPhiMenuEntry> TBigArtmController::MenuEntries(bool sorted) const {
  std::vector<TExtraPhiMenuEntry> out;
  if (m_dicts.bartm_dict_cnt <= 0) {
    out.push_back({kNoExtraPhiCaption, 0});
    return out;
  }
  // The sign tells the sorted menu from the plain one: two dictionaries give 1 and 2, or -1 and
  // -2. Counting starts at 1 because 0 has no sign and marks the empty menu.
  for (int i = 0; i < m_dicts.bartm_dict_cnt; ++i)
    out.push_back({m_dicts.bartm_dict_names[static_cast<size_t>(i)], sorted ? -(i + 1) : i + 1});
  return out;
}

std::string TBigArtmController::ExtraPhiFile(int n) const { return ExtraPhiName(m_st.m_TmpFilePhiName, n); }

// Returns a copy made under the lock, since the worker fills m_last.
TBigArtmController::TLastCall TBigArtmController::LastCall() const {
  std::lock_guard lock(m_callMutex);
  return m_last;
}

std::string TBigArtmController::LastEngineError() const {
  std::lock_guard lock(m_callMutex);
  return m_engineError;
}

// Starts one run and returns without waiting for it; true means that the worker was started. The
// sweep restart comes through here as well, so each run of a sweep reads the fields and loads the
// dictionaries afresh.
bool TBigArtmController::bigartm_Run_ButtonClick() {
  if (!m_st.HasModelData() || m_st.EngineRunning()) return false;
  IModelRunView& view = m_h.View();
  const TBigArtmControls c = m_read ? m_read() : TBigArtmControls{};

  // 1.
  view.ReleaseRawTheta();
  view.ClearRatioChart(kBigArtmChart);
  m_st.m_CurrIteration = 0;
  m_st.m_PhiSortValid = false;
  m_st.m_ThetaSortValid = false;
  if (m_st.m_ModelWordMap.empty() || m_st.dataset.docs.empty()) return Fail();

  int K = 0;
  if (c.bartmMultTopicsCb) {
    // 2. A sweep: the template must name a file in an existing folder.
    if (!IsValidSweepTemplate(c.bartmMultTopicsOutFileFe)) {
      view.ShowWarning(kInvalidTemplateMessage);
      return Fail();
    }
    // Only the first run of a sweep reads its limits; later ones find m_gmtStarted set and keep
    // them.
    if (m_st.m_gmtStarted == 0) {
      int from = 0, to = 0, step = 0;
      if (!TryParseInt(c.bartm_topics, from) || !TryParseInt(c.bartmMultTopicsEndEd, to) ||
          !TryParseInt(c.bartmMultTopicsStepEd, step))
        return Fail();
      m_st.m_gmtTopicsFrom = from;
      m_st.m_gmtTopicsTo = to;
      m_st.m_gmtTopicsStep = step;
      // One step below the start, because the step is added before every run: from 10 with step 5
      // this is 5, and the runs get 10, 15 and so on.
      m_st.m_gmtTopics = from - step;
      m_st.m_gmtFileTemp = c.bartmMultTopicsOutFileFe;
      m_st.m_gmtStarted = 2;
      m_st.m_gmtStart_lda = TModelState::Clock::now();
    }
    m_st.m_gmtTopics += m_st.m_gmtTopicsStep;
    K = m_st.m_gmtTopics;
  } else {
    // 3.
    if (!TryParseInt(c.bartm_topics, K)) return Fail();
  }

  // 4.
  int niters = 0, savestep = 0;
  if (!TryParseInt(c.bartm_iter, niters) || !TryParseInt(c.bartm_step, savestep)) return Fail();
  // The engine refuses these; refuse them before anything runs.
  if (K < 1 || niters < 0) return Fail();
  // Every value of the run is set here, so nothing stays from an earlier one. OnExtraPhi later
  // takes K from this record.
  TLdaParams& l = m_st.my_lda;
  l.islda.clear();
  l.granlda = 0;
  l.M = static_cast<int>(m_st.dataset.docs.size());
  l.V = static_cast<int>(m_st.m_ModelWordMap.size());
  l.K = K;
  l.niters = niters;
  l.savestep = savestep;
  l.worddict = c.bartm_worddictsfne;
  l.etnonimdict = c.bartm_etnonimdictfne;
  l.twords = 100;
  l.alpha = 0;
  l.beta = 0;

  // 5 - 6.
  if (!LoadBigARTMDicts(l.worddict)) return Fail();

  // 7.
  TModelRunSetup setup;
  setup.K = K;
  setup.niters = niters;
  setup.quality = true;
  m_st.m_RunStartTime = TModelState::Clock::now();
  // Shared by the model state and the worker, so the event lives as long as either needs it.
  auto stop = std::make_shared<Event>(Event::Reset::Auto, false);
  m_st.m_hStopEvent = stop;
  view.SetStatus("Status: Calculating in progress...");
  m_h.BeginRun(setup);
  for (auto& w : m_written) w.clear();

  // The worker gets copies of the parameters, command and names, so later edits in the tab do not
  // reach a run under way.
  const TLdaParams run = l;
  const std::string command = ArtmCommandText(c.bigartm_CommandMemo);
  const int threads = c.threads;
  const int64_t seed = c.seed;
  std::vector<std::string> names = m_dicts.bartm_dict_names;
  TModelState* st = &m_st;
  VdNotifyTarget* target = view.Target();
  m_h.StartWorker([this, st, target, stop, run, command, threads, seed, names]() -> int32_t {
    // 1. Document lengths and references to the documents' word arrays; the
    // sizes the engine gives each dictionary (one more than the block's
    // largest index), so that the extra Phi rows are read within bounds.
    const auto& docs = st->dataset.docs;
    // A valid address for documents without words; static, so that it outlasts the loop.
    static const int32_t kNoWord = 0;
    std::vector<int32_t> lengths(docs.size());
    std::vector<const int32_t*> refs(docs.size());
    std::vector<int32_t> sizes(static_cast<size_t>(kExtraPhiCount), 0);
    for (size_t d = 0; d < docs.size(); ++d) {
      const auto& words = docs[d].words;
      lengths[d] = docs[d].wlen;
      refs[d] = words.empty() ? &kNoWord : words.data();
      // Block 0 is the document's own words, and each -1 opens the next dictionary's block. For 5,
      // 9, -1, -1, 3 the second dictionary gets size 3 + 1 = 4 and the first stays at 0.
      int block = 0;
      // Bounded by the stated length and by the array itself; a negative length counts as 0.
      const size_t n = std::min(words.size(), static_cast<size_t>(std::max(0, docs[d].wlen)));
      for (size_t i = 0; i < n; ++i) {
        const int32_t v = words[i];
        if (v == -1) {
          ++block;
        } else if (block >= 1 && block <= kExtraPhiCount && v >= 0) {
          sizes[static_cast<size_t>(block - 1)] = std::max(sizes[static_cast<size_t>(block - 1)], v + 1);
        }
      }
    }
    // 2. The command text, every line followed by CR LF.
    const std::u16string command16 = Utf16Of8Bit(Utf8ToCp1251(command));
    // 3. The ethnonyms.
    std::vector<int32_t> ethnonyms;
    if (FileExists(run.etnonimdict)) ethnonyms = ReadEthnonymIndices(run.etnonimdict, st->m_ModelWordMap);
    std::vector<std::u16string> names16;
    for (const auto& n : names) names16.push_back(Utf16Of8Bit(n));
    // The pointers are taken in a second loop, after names16 has stopped growing, since growth
    // could move the strings.
    std::vector<const char16_t*> nameRefs;
    for (const auto& n : names16) nameRefs.push_back(n.c_str());
    const int32_t dictCount = static_cast<int32_t>(names.size());
    {
      // The block ends the lock before the engine runs, so that LastCall and OnExtraPhi need not
      // wait for the whole calculation.
      std::lock_guard lock(m_callMutex);
      m_last.K = run.K;
      m_last.niters = run.niters;
      m_last.savestep = run.savestep;
      m_last.dictCount = dictCount;
      m_last.ethnonyms = ethnonyms;
      m_last.engineDictSizes.assign(sizes.begin(), sizes.begin() + std::min<size_t>(sizes.size(), names.size()));
      m_last.command = command16;
      m_engineError.clear();
    }
    // 4. The engine.
    int32_t rc = 0;
    std::string error;
    // The plain entry is used only if neither value was given; a thread count alone goes the other
    // way, with the seed passed on as -1.
    if (threads <= 0 && seed < 0) {
      rc = bigartmCalc(target, stop.get(), command16.c_str(), run.M, run.V, run.K, run.niters, run.savestep,
                       lengths.data(), refs.data(), dictCount, nameRefs.empty() ? nullptr : nameRefs.data(),
                       static_cast<int32_t>(ethnonyms.size()), ethnonyms.empty() ? nullptr : ethnonyms.data());
      if (rc != BIGARTM_OK && rc != BIGARTM_STOPPED) {
        char buf[1024] = {0};
        bigartmGetLastError(buf, sizeof buf);
        error = buf;
      }
    } else {
      // vardex-cli's thread count and seed: the same engine through its C++
      // entry, which takes them beside the command text.
      bigartm::RunInput in;
      in.M = run.M;
      in.V = run.V;
      in.lengths = lengths.data();
      in.docs = refs.data();
      // This entry takes the names and the command as UTF-8, where the one above takes UTF-16.
      for (const auto& n : names) in.dictNames.push_back(Cp1251ToUtf8(n));
      // A listed word not in the corpus (index 0 here) is no ethnonym.
      for (int32_t e : ethnonyms) in.ethnonyms.push_back(e == 0 ? -1 : e);
      in.threads = threads;
      in.seed = seed;
      rc = bigartm::Run(target, stop.get(), command, run.K, run.niters, run.savestep, in, &error);
    }
    // A stopped run is a regular end, so it leaves no engine error.
    if (rc != BIGARTM_OK && rc != BIGARTM_STOPPED) {
      {
        std::lock_guard lock(m_callMutex);
        m_engineError = error;
      }
      WriteLog("BigARTM engine: " + (error.empty() ? "result " + std::to_string(rc) : error));
      m_h.SetEngineError(error);
    }
    return rc;
  });
  return true;
}

void TBigArtmController::bigartm_Stop_ButtonClick() {
  // Only signals the worker and returns at once; the event is null until a first run has made one.
  if (m_st.m_hStopEvent) m_st.m_hStopEvent->Set();
  m_h.View().SetStatus("Status: Terminating calculation...", kBigArtmBar);
}

// Writes the array of dictionary n, counted from 1, to its own file. The rows must hold K lines of
// the engine's size for that dictionary.
void TBigArtmController::OnExtraPhi(int n, int /*iteration*/, const double* const* rows) {
  // Only for a dictionary that exists and has words.
  if (n < 1 || n > m_dicts.bartm_dict_cnt || n > kExtraPhiCount) return;
  const int S = m_dicts.bartm_dict_sizes[static_cast<size_t>(n - 1)];
  if (S <= 0) return;
  WriteLog("Receiving additional PHI array " + std::to_string(n));
  const int K = m_st.my_lda.K;
  const int V = static_cast<int>(m_st.m_ModelWordMap.size());
  int engineSize = S;
  {
    std::lock_guard lock(m_callMutex);
    if (static_cast<size_t>(n - 1) < m_last.engineDictSizes.size())
      engineSize = m_last.engineDictSizes[static_cast<size_t>(n - 1)];
  }
  // The engine's rows hold one value per index it met; a dictionary word that
  // no document carries gets 0.
  std::vector<std::vector<double>> padded;
  std::vector<const double*> refs;
  const double* const* use = rows;
  // With 5 dictionary words and an engine size of 3, values 3 and 4 of every topic are filled with
  // 0; reading 5 from the engine's rows would run past their end.
  if (engineSize < S) {
    padded.assign(static_cast<size_t>(K), std::vector<double>(static_cast<size_t>(S), 0.0));
    for (int k = 0; k < K; ++k) {
      std::copy(rows[k], rows[k] + engineSize, padded[static_cast<size_t>(k)].begin());
      refs.push_back(padded[static_cast<size_t>(k)].data());
    }
    use = refs.data();
  }
  const auto& words = m_dicts.bartm_dicts[static_cast<size_t>(n - 1)];
  const std::string file = ExtraPhiFile(n);
  std::string error;
  if (m_h.Writer().WriteTopicWords(
          m_h.WorkingFile(file), [&words](int i) { return DwDictWordText(words[static_cast<size_t>(i)]); }, use, K, S,
          error)) {
    // Noted only after a successful write, and under the final name, although the data went to the
    // working file.
    m_written[n - 1] = file;
  } else {
    m_h.SetExtraWriteError(error);
    WriteLog("Receiving additional PHI array " + std::to_string(n) + " failed: " + error);
    return;
  }
  // Reached only when the file was written; after a failed write the previous ratio stays.
  m_st.m_LastRatio = TopicWordRatio(use, K, S, V);
  WriteLog("Receiving additional PHI array OK");
}

}  // namespace vardex
