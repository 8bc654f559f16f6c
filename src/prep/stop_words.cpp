/*
 * Picks words by frequency, reads and writes word lists, and removes listed words from a copy of a
 * corpus. The remover turns the list into a set of word identifiers, adds those of the lemmas, and
 * filters both the documents and the word map by that one set. Execute resets the results, lets
 * Run fill a temporary copy, then renames it and copies the field captions; Start does the same on
 * a thread of its own. Apart from the cancel flag the shared fields are neither atomic nor locked,
 * so results are to be read after Wait.
 */
#include "prep/stop_words.h"

#include "corpus/field_captions.h"
#include "platform/codepage.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <unordered_set>

#include "corpus/binary_doc.h"
#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_forms.h"
#include "corpus/word_id.h"
#include "platform/atomic_output.h"
#include "platform/format_settings.h"
#include "platform/output_io.h"
#include "platform/paths.h"
#include "platform/worker_threads.h"
#include "prep/language_route.h"
#include "prep/lemmatize_batch.h"
#include "prep/lemmatizer.h"

namespace vardex {
namespace fs = std::filesystem;

bool ParseFrequencyBound(std::string_view text, double& value, std::string& error) {
  if (TryParseDouble(text, value)) return true;
  error = "'" + std::string(text) + "' is not a valid floating point value";
  return false;
}

std::vector<std::string> SelectWordsByFrequency(const std::vector<TWordFreqRow>& rows, double low, double up) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    // With low 2 and up 100, frequencies 100, 50 and 2 give the first and the third word. A word
    // listed twice makes no difference to the remover, which gathers identifiers in a set.
    if (r.freq >= up) out.push_back(r.word);
    if (r.freq <= low) out.push_back(r.word);
  }
  return out;
}

bool ReadFreqCalcRows(const std::string& fileName, std::vector<TWordFreqRow>& rows, std::string* error) {
  rows.clear();
  TFGStreamData fg;
  std::string why;
  if (!OpenColumnFile(fg, fileName, ColumnFileKind::WordGrid, why)) {
    if (error) *error = why;
    return false;
  }
  std::vector<int32_t> freqs(static_cast<size_t>(fg.RowCount()));
  // A grid without rows is a success with an empty result, so the column is read only when there
  // is something in it.
  if (fg.RowCount() > 0 && !fg.GetColumnAsInt(1, freqs)) return false;
  rows.reserve(freqs.size());
  for (int r = 0; r < fg.RowCount(); ++r)
    rows.push_back(TWordFreqRow{fg.GetDataAsText(0, r), freqs[static_cast<size_t>(r)]});
  return true;
}

bool ReadWordMapRows(const std::string& corpusFile, std::vector<TWordFreqRow>& rows, std::string& error) {
  rows.clear();
  try {
    TBinaryDoc doc(corpusFile, false);
    int w = doc.GetLDAWordmapBinarySize();
    // An empty word map is no error: the caller gets true and no rows.
    if (w <= 0) return true;
    std::vector<TWordAndFreq> wm(static_cast<size_t>(w));
    if (!doc.GetLDAWordmapBinary(wm.data(), w)) {
      error = "Cannot read the word map of " + corpusFile;
      return false;
    }
    rows.reserve(wm.size());
    for (const auto& e : wm) rows.push_back(TWordFreqRow{GetWordText(e), e.wfFreq});
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool SaveWordList(const std::string& fileName, const std::vector<std::string>& words) {
  TAtomicOutput out(fileName);
  std::FILE* f = OpenOutputStream(out.TempName());
  if (!f) return false;
  bool ok = true;
  for (const auto& w : words) {
    // After a failed write the loop goes on and only ok remembers it, so the stream is closed in
    // one place.
    if (!w.empty() && std::fwrite(w.data(), 1, w.size(), f) != w.size()) ok = false;
    if (std::fwrite("\r\n", 1, 2, f) != 2) ok = false;
  }
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here first. The
  // commit must wait for this result.
  if (std::fclose(f) != 0) ok = false;
  return ok && out.Commit();
}

bool LoadWordList(const std::string& fileName, std::vector<std::string>& lines) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) return false;
  data = TextFileTo8Bit(data);  // lists saved as UTF-8 hold the same words
  // Cleared only after the file has been read, so a failed read leaves the caller's lines as they
  // were.
  lines.clear();
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    // Blank lines are kept: "a", CR LF, LF, "b" gives "a", "" and "b". The LF of a CR LF pair is
    // skipped, or it would add an empty line of its own.
    if (data[i] == '\r' || data[i] == '\n') {
      lines.emplace_back(data, start, i - start);
      if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < data.size()) lines.emplace_back(data, start, data.size() - start);
  return true;
}

// ---------------------------------------------------------------------------

TStopWordsRemover::TStopWordsRemover(std::string in, std::string out, std::vector<std::string> sw, int thrds)
    : infname(std::move(in)), outfname(std::move(out)), stopwords(std::move(sw)), m_thrds(thrds) {
  // The standard library may report 0 processors when it cannot tell, hence at least one thread.
  if (m_thrds <= 0) m_thrds = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Waits for a running job but does not cancel it; call Cancel first to shorten the wait.
// Destroying a std::thread that has not been joined would end the program.
TStopWordsRemover::~TStopWordsRemover() { Wait(); }

void TStopWordsRemover::Start() {
  // An earlier run must be joined first, since assigning to a std::thread that is still joinable
  // ends the program.
  Wait();
  m_thread = std::thread([this] { Execute(); });
}

void TStopWordsRemover::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

bool TStopWordsRemover::Fail(std::string text) {
  // Always gives false, so a caller can record the error and leave in one statement.
  m_failed = true;
  m_error = std::move(text);
  return false;
}

void TStopWordsRemover::Report(int percent, bool done) {
  if (!done) {
    // Many small batches round to the same percentage, and the handler hears of each value once in
    // a row. The closing report bypasses this test.
    if (percent == m_progress) return;
    m_progress = percent;
  }
  // The handler runs on the thread of Execute. After Start that is the worker, so the handler must
  // not call Wait, which would have the thread join itself.
  if (fOnProgress) fOnProgress(percent, done, 0);
}

bool TStopWordsRemover::Execute() {
  // The cancel flag is not among the fields reset here: an object once cancelled also stops every
  // later run.
  m_failed = false;
  m_Done = false;
  m_error.clear();
  // Minus one differs from every percentage, so the first report of 0 gets through.
  m_progress = -1;
  m_docs = 0;
  m_removed = 0;
  m_wmKept = m_wmRemoved = 0;
  m_lemmaForms = 0;
  m_notes.clear();

  const std::string tmpName = TemporarySiblingName(outfname);
  bool ok = Run(tmpName);
  std::error_code ec;
  if (ok && !OutRename(tmpName, outfname, ec)) ok = Fail(RenameErrorText(outfname, ec));
  if (ok && !CopyFieldCaptions(infname, outfname)) ok = Fail(WriteErrorText(FieldCaptionsFileName(outfname)));
  // With ec given, a temporary file that was never created, as after an early cancel, raises no
  // exception.
  if (!ok) fs::remove(tmpName, ec);
  m_progress = 0;
  m_Done = true;
  Report(0, true);
  return ok;
}

void TStopWordsRemover::AddLemmaIds(std::unordered_set<uint32_t>& ids) {
  // One word in small letters, by the analyser of its letters.
  std::vector<std::string> words[2];
  for (const auto& w : stopwords) {
    // A word with a capital, or below with any character that is not a letter, such as a phrase or
    // a number, gets no lemma and matches only as written.
    if (w.empty() || Cp1251Lower(w) != w) continue;
    bool word = true;
    for (unsigned char c : w) word = word && IsCp1251WordLetter(c);
    if (!word) continue;
    words[RouteWords(w, false).SoleStem() == kStemEnglish ? 1 : 0].push_back(w);
  }
  for (int lang = 0; lang < 2; ++lang) {
    if (words[lang].empty()) continue;
    const int stemid = lang == 1 ? kStemEnglish : kStemRussian;
    std::vector<std::string> outputs;
    std::string error;
    // A failure here is only noted: the run continues with the other language and with the words
    // as written.
    if (!LemmatizeTexts(stemid, words[lang], outputs, &error)) {
      m_notes.push_back("The " + std::string(lang == 1 ? "English" : "Russian") +
                        " stop words are matched as written only: " + error);
      continue;
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
      const std::vector<std::string> lemmas = ExtractLemmas(outputs[i]);
      // With no lemma or more than one there is no single form to add, so the word stays matched
      // as written.
      if (lemmas.size() != 1 || lemmas[0] == kNoLemmasMarker) continue;
      const std::string lemma = Cp1251Lower(lemmas[0]);
      // Depends on the listed words being in ids already. If "this" and "thi" are both listed, the
      // lemma "thi" is not new and is not counted; two words sharing one lemma count once.
      if (lemma != words[lang][i] && ids.insert(WordId(lemma)).second) ++m_lemmaForms;
    }
  }
}

bool TStopWordsRemover::Run(const std::string& tmpName) {
  // Identifier phase: the stop words' identifiers, as they are.
  std::unordered_set<uint32_t> swint;
  // Room for each word and one lemma, so that the set need not grow while it is filled.
  swint.reserve(stopwords.size() * 2 + 1);
  for (const auto& w : stopwords) swint.insert(WordId(w));
  if (m_matchLemmas) AddLemmaIds(swint);
  Report(0, false);

  std::error_code ec;
  if (m_cancel.load()) return Fail(kStoppedText);
  if (!fs::exists(infname, ec)) return Fail("Cannot open corpus file " + infname + ": file not found");
  std::string copyError;
  // The output starts as a full copy, so whatever this run does not rewrite is carried over.
  // Reading from one file and writing to another also lets input and output have the same name.
  if (!OutCopyFile(infname, tmpName, &copyError)) return Fail("Cannot copy file " + infname + ": " + copyError);

  std::unique_ptr<TBinaryDoc> bindoc, outbindoc;
  // Opening a corpus throws on failure; here that becomes the error text of the run.
  try {
    bindoc = std::make_unique<TBinaryDoc>(infname, false);
    outbindoc = std::make_unique<TBinaryDoc>(tmpName, false);
  } catch (const std::exception& e) {
    return Fail(std::string("Cannot open corpus file: ") + e.what());
  }
  if (const std::string problem = bindoc->BagOfWordsProblem(); !problem.empty())
    return Fail("The corpus file " + infname + " is damaged: " + problem + ".");

  // Removal phase: records are read in file order, filtered in parallel in
  // batches and written in the same order.
  const int N = bindoc->GetLDADocumentsBinaryCount();
  struct Rec {
    int docid = 0;
    std::vector<uint32_t> words;
  };
  constexpr int kBatchDocs = 2048;
  std::vector<Rec> batch;
  int done = 0;
  // Kept outside the batches: only the very first record is fetched with the First call, and each
  // later batch continues where the last one ended.
  bool first = true;
  while (done < N) {
    if (m_cancel.load()) return Fail(kStoppedText);
    batch.clear();
    size_t batchWords = 0;
    // A batch ends at 2048 records or 4194304 words. The words are tested before each read, so the
    // last record may go over the limit, and a single huge one still fits.
    while (done + static_cast<int>(batch.size()) < N && static_cast<int>(batch.size()) < kBatchDocs &&
           batchWords < (1u << 22)) {
      Rec r;
      int size = 0;
      bool got =
          first ? bindoc->GetLDADocumentBinaryFirst(r.docid, size) : bindoc->GetLDADocumentBinaryNext(r.docid, size);
      first = false;
      if (!got || size < 0) return Fail("Cannot read a bag-of-words record of " + infname);
      r.words.resize(static_cast<size_t>(size));
      if (size > 0 && !bindoc->GetLDADocumentBinary(r.words.data(), size))
        return Fail("Cannot read a bag-of-words record of " + infname);
      batchWords += r.words.size();
      batch.push_back(std::move(r));
    }
    // Each call changes only its own records and its own counter and merely reads the set, so
    // threads need no lock. A document that loses all its words stays as an empty record.
    auto filter = [&](size_t b, size_t e, long long& removed) {
      for (size_t i = b; i < e; ++i) {
        auto& w = batch[i].words;
        size_t before = w.size();
        w.erase(std::remove_if(w.begin(), w.end(), [&](uint32_t id) { return swint.count(id) != 0; }), w.end());
        removed += static_cast<long long>(before - w.size());
      }
    };
    const size_t nt = static_cast<size_t>(WorkerThreadCount(m_thrds, static_cast<long long>(batch.size())));
    if (swint.empty()) {
      // nothing to remove
    } else if (nt <= 1 || batchWords < 65536) {
      filter(0, batch.size(), m_removed);
    } else {
      std::vector<long long> removed(nt, 0);
      // The last thread also takes the remainder: 2048 records on 6 threads make five shares of
      // 341 and one of 343.
      const size_t per = batch.size() / nt;
      RunOnWorkerThreads(static_cast<int>(nt), [&](int i) {
        const size_t t = static_cast<size_t>(i);
        const size_t b = t * per, e = (t + 1 == nt) ? batch.size() : b + per;
        filter(b, e, removed[t]);
      });
      for (long long r : removed) m_removed += r;
    }
    // Written by one thread in batch order with the original docid, emptied records included, so
    // the number of documents does not change.
    for (const auto& r : batch) {
      if (!outbindoc->AddLDADocumentBinary(r.words.data(), static_cast<int>(r.words.size()), r.docid))
        return Fail(WriteErrorText(outfname));
      ++m_docs;
    }
    done += static_cast<int>(batch.size());
    Report(static_cast<int>(std::lround(100.0 * done / N)), false);
  }

  // Word map: the input's entries without the stop words, unchanged otherwise.
  // (Without records the output stays an unchanged copy of the input.)
  if (m_cancel.load()) return Fail(kStoppedText);
  const int W = N > 0 ? bindoc->GetLDAWordmapBinarySize() : 0;
  if (W > 0) {
    std::vector<TWordAndFreq> wm(static_cast<size_t>(W));
    if (!bindoc->GetLDAWordmapBinary(wm.data(), W)) return Fail("Cannot read the word map of " + infname);
    std::vector<TWordAndFreq> kept;
    kept.reserve(wm.size());
    // The same set as for the documents is used, so no entry is dropped for an identifier that
    // still occurs in them. Kept entries retain their order and frequency.
    for (const auto& e : wm) {
      if (swint.count(e.wfuID))
        ++m_wmRemoved;
      else
        kept.push_back(e);
    }
    m_wmKept = static_cast<int>(kept.size());
    if (!outbindoc->AddLDAWordmapBinary(kept.data(), m_wmKept)) return Fail(WriteErrorText(outfname));
    // The forms people see travel with the word map.
    TWordForms forms;
    std::string formsError;
    // The forms are read from the input and written for the kept entries, so this has to follow
    // the filtering of the map.
    if (!forms.Read(*bindoc, &formsError)) return Fail("Cannot read the word forms of " + infname + ": " + formsError);
    if (!forms.Write(*outbindoc, kept)) return Fail(WriteErrorText(outfname));
    Report(100, false);
  }
  return true;
}

}  // namespace vardex
