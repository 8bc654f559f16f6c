#include "prep/vocabulary.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/field_captions.h"
#include "corpus/semicolon_export.h"
#include "corpus/word_id.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/output_io.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "platform/worker_threads.h"
#include "prep/surface_forms.h"

namespace vardex {
namespace fs = std::filesystem;

fs::path FreqCalcFilePath() { return WorkDir() / kFreqCalcFileName; }

bool WriteFreqCalcFile(const std::string& fileName, const std::vector<TWordAndFreq>& wordMap, long long* totalFreq,
                       const TJoinedPairs* pairs) {
  long long total = 0;
  for (const auto& w : wordMap) total += w.wfFreq;
  if (totalFreq) *totalFreq = total;
  const int rows = static_cast<int>(wordMap.size());
  const bool scores = pairs && !pairs->empty();
  constexpr size_t kScoreWidth = 16;
  TAtomicOutput out(fileName);
  {
    TFGStreamData fg;
    if (!fg.CreateNewDataFile(out.TempName(), scores ? 4 : 3, rows, 0)) return false;
    if (!fg.ColumnAdd(fgcText, 64, "ColWord", "Word") || !fg.ColumnAdd(fgcInt, 4, "ColFreq", "Freq") ||
        !fg.ColumnAdd(fgcDouble, 8, "ColTFIDF", "TF-IDF"))
      return false;
    if (scores && !fg.ColumnAdd(fgcText, static_cast<int>(kScoreWidth), "ColNPMI", "NPMI")) return false;
    if (!fg.CloseDataFile()) return false;
  }
  // The cells, column by column (column-major layout): one write per column
  // instead of one per cell.
  const size_t n = static_cast<size_t>(rows);
  std::string words(n * 64, '\0');
  std::vector<int32_t> freqs(n);
  std::vector<double> weights(n);
  for (size_t p = 0; p < n; ++p) {
    const std::string w = GetWordText(wordMap[p]);
    std::memcpy(words.data() + p * 64, w.data(), std::min<size_t>(w.size(), 64));
    freqs[p] = wordMap[p].wfFreq;
    weights[p] = wordMap[p].wfTFIDF;
  }
  std::string scoreCells;
  if (scores) {
    scoreCells.assign(n * kScoreWidth, '\0');
    for (size_t p = 0; p < n; ++p)
      if (const TJoinedPairs::Pair* pair = pairs->FindById(wordMap[p].wfuID); pair && std::isfinite(pair->npmi)) {
        const std::string v = FormatFixed(pair->npmi, 4);
        std::memcpy(scoreCells.data() + p * kScoreWidth, v.data(), std::min(v.size(), kScoreWidth));
      }
  }
  const int fd = ::open(out.TempName().c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const off_t d = TFGStreamData::kHeaderSize + (scores ? 4 : 3) * TFGStreamData::kDescriptorSize;
  auto put = [&](const void* data, size_t len, off_t offs) { return OutPWrite(fd, data, len, offs); };
  bool ok = put(words.data(), words.size(), d) && put(freqs.data(), n * 4, d + static_cast<off_t>(n * 64)) &&
            put(weights.data(), n * 8, d + static_cast<off_t>(n * 68)) &&
            (!scores || put(scoreCells.data(), scoreCells.size(), d + static_cast<off_t>(n * 76)));
  ok = OutClose(fd) && ok;
  return ok && out.Commit();
}

bool WriteFreqCalcCsv(const std::string& freqCalcFile, const std::string& csvFile) {
  TFGStreamData fg;
  if (!fg.OpenDataFile(freqCalcFile, true)) return false;
  TAtomicOutput out(csvFile);
  SemicolonWriter w;
  if (!w.Create(out.TempName())) return false;
  for (int r = 0; r < fg.RowCount() && w.Ok(); ++r) {
    for (int c = 0; c < fg.ColCount(); ++c) w.Raw(fg.GetDataVisible(c, r));
    w.EndLine();
  }
  return w.Close() && out.Commit();
}

namespace {

// Per-word statistics of one counting thread. Positions are (chunk << 32 |
// token index within the chunk), so they order occurrences by document
// number whatever thread counted them. The fields touched for every token
// live in the hash slot itself (one cache line access per token); the text
// and first position, set once, are kept apart.
struct WordHot {
  uint32_t id;
  uint32_t idx;      // entry index + 1; 0 = empty slot
  uint32_t lastDoc;  // document number + 1 of the last document seen
  int32_t df;
  int64_t count;
  uint64_t lastPos;
};
static_assert(sizeof(WordHot) == 32);
struct WordCold {
  uint64_t firstPos;
  std::array<unsigned char, 57> word;
};

// Open-addressing table of word identifiers with the counters in the slots.
class WordTable {
public:
  WordTable() { m_slots.assign(1u << 12, WordHot{0, 0, 0, 0, 0, 0}); }
  size_t size() const { return m_cold.size(); }
  WordCold& cold(size_t i) { return m_cold[i]; }

  // The slot of id; inserted = true when it was created (its cold entry is
  // cold(slot.idx - 1)). The reference is valid until the next insertion.
  WordHot& FindOrInsert(uint32_t id, bool& inserted) {
    size_t mask = m_slots.size() - 1;
    size_t h = Hash(id) & mask;
    for (;;) {
      WordHot& s = m_slots[h];
      if (s.idx == 0) break;
      if (s.id == id) {
        inserted = false;
        return s;
      }
      h = (h + 1) & mask;
    }
    inserted = true;
    m_cold.push_back(WordCold{0, {}});
    if ((m_cold.size()) * 10 > m_slots.size() * 7) {
      Grow();
      mask = m_slots.size() - 1;
      h = Hash(id) & mask;
      while (m_slots[h].idx != 0) h = (h + 1) & mask;
    }
    m_slots[h] = WordHot{id, static_cast<uint32_t>(m_cold.size()), 0, 0, 0, 0};
    return m_slots[h];
  }
  bool Contains(uint32_t id) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t h = Hash(id) & mask;; h = (h + 1) & mask) {
      if (m_slots[h].idx == 0) return false;
      if (m_slots[h].id == id) return true;
    }
  }
  // Asks the processor to fetch the slot where the search for id starts.
  void Prefetch(uint32_t id) const { __builtin_prefetch(&m_slots[Hash(id) & (m_slots.size() - 1)]); }
  // Every used slot, in no particular order.
  template <typename Fn>
  void ForEach(Fn&& fn) {
    for (WordHot& s : m_slots)
      if (s.idx != 0) fn(s, m_cold[s.idx - 1]);
  }

private:
  static size_t Hash(uint32_t id) {
    uint64_t x = id;
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(x ^ (x >> 29));
  }
  void Grow() {
    std::vector<WordHot> slots(m_slots.size() * 2, WordHot{0, 0, 0, 0, 0, 0});
    const size_t mask = slots.size() - 1;
    for (const WordHot& s : m_slots) {
      if (s.idx == 0) continue;
      size_t h = Hash(s.id) & mask;
      while (slots[h].idx != 0) h = (h + 1) & mask;
      slots[h] = s;
    }
    m_slots.swap(slots);
  }
  std::vector<WordHot> m_slots;
  std::vector<WordCold> m_cold;
};

// The bags of one chunk of documents, in document-number order.
struct ChunkBags {
  std::vector<int32_t> docids;
  std::vector<int32_t> sizes;
  std::vector<uint32_t> ids;
};

constexpr int kChunkDocs = 128;

bool SameNameIgnoringCase(const std::string& a, const std::string& b) { return Utf8Lower(a) == Utf8Lower(b); }

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// Cuts a processed corpus back to its index, dropping a partial section.
void DropSection(const std::string& fname, int64_t ldaOffs) {
  if (ldaOffs > 0) {
    int r = ::truncate(fname.c_str(), static_cast<off_t>(ldaOffs));
    (void)r;
  }
}

// The word map of a corpus whose bag-of-words section a run of this version
// wrote (such a result is reused, not recomputed).
bool ExistingWordMap(TBinaryDoc& doc, std::vector<TWordAndFreq>& wordMap) {
  if (doc.GetLDADocumentsBinaryCount() <= 0 || doc.Signature() != kCorpusSignatureV3) return false;
  if (!doc.BagOfWordsProblem().empty()) return false;  // a damaged section is computed again
  const int w = doc.GetLDAWordmapBinarySize();
  if (w <= 0) return false;
  std::vector<TWordAndFreq> wm(static_cast<size_t>(w));
  if (!doc.GetLDAWordmapBinary(wm.data(), w)) return false;
  wordMap = std::move(wm);
  return true;
}

}  // namespace

TVocabularyBuilder::TVocabularyBuilder(std::string in, std::string out, int threads)
    : infname(std::move(in)), outfname(std::move(out)), thrds(threads) {
  if (thrds <= 0) thrds = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

TVocabularyBuilder::~TVocabularyBuilder() { Wait(); }

void TVocabularyBuilder::Start() {
  Wait();
  m_thread = std::thread([this] { Execute(); });
}

void TVocabularyBuilder::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

long long TVocabularyBuilder::TotalWords() const {
  long long t = 0;
  for (const auto& w : m_wordMap) t += w.wfFreq;
  return t;
}

void TVocabularyBuilder::Report(int percent, bool done) {
  if (!done) {
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
  }
  if (fOnProgress) fOnProgress(percent, done, m_exitcode);
}

bool TVocabularyBuilder::Fail(std::string text) {
  m_failed = true;
  m_error = std::move(text);
  return false;
}

bool TVocabularyBuilder::Execute() {
  m_failed = false;
  m_reused = false;
  m_error.clear();
  m_wordMap.clear();
  if (!m_fixedPairs) m_joined = TJoinedPairs();
  m_forms = TWordForms();
  m_exitcode = 0;
  m_docsWritten = 0;
  m_lastPercent = -1;

  // The input is never written: the run works on a copy under a temporary
  // name beside the result, which replaces the result (or, processing in
  // place, the input) only once it is complete.
  const bool inPlace = outfname.empty() || SameNameIgnoringCase(outfname, infname) || SameFile(outfname, infname);
  m_workName = inPlace ? infname : outfname;
  // The input is checked under its own name (so that a message names it,
  // not the copy); a result already in an input processed in place needs no
  // copy.
  try {
    TBinaryDoc doc(infname, false);
    if (inPlace && ExistingWordMap(doc, m_wordMap)) {
      m_forms.Read(doc);
      m_reused = true;
      m_docsWritten = doc.GetLDADocumentsBinaryCount();
      m_exitcode = static_cast<uint32_t>(m_wordMap.size());
      Report(0, true);
      return true;
    }
  } catch (const std::exception& e) {
    Fail(std::string("Cannot open corpus file: ") + e.what());
    Report(0, true);
    return false;
  }
  TAtomicOutput work(m_workName);
  {
    std::string error;
    if (!OutCopyFile(infname, work.TempName(), &error)) {
      Fail("Cannot copy file " + infname + " to " + m_workName + ": " + error);
      Report(0, true);
      return false;
    }
  }

  bool ok = Count(work.TempName());
  if (ok) {
    std::string error;
    if (!work.Commit(&error)) ok = Fail(error);
    if (ok && !CopyFieldCaptions(infname, m_workName))
      ok = Fail("Cannot write file " + FieldCaptionsFileName(m_workName));
  }
  if (!ok) m_wordMap.clear();
  if (ok) m_exitcode = static_cast<uint32_t>(m_wordMap.size());
  Report(0, true);
  return ok;
}

bool TVocabularyBuilder::Count(const std::string& fname) {
  std::unique_ptr<TBinaryDoc> writer;
  try {
    writer = std::make_unique<TBinaryDoc>(fname, false);
  } catch (const std::exception& e) {
    return Fail(std::string("Cannot open corpus file: ") + e.what());
  }

  // An existing result is reused, not recomputed.
  if (ExistingWordMap(*writer, m_wordMap)) {
    m_forms.Read(*writer);
    m_reused = true;
    // The documents of the result are those of the section reused.
    m_docsWritten = writer->GetLDADocumentsBinaryCount();
    return true;
  }

  const int64_t ldaOffs = writer->LDAOffset();
  {
    std::error_code ec;
    fs::remove(m_gridFile.empty() ? FreqCalcFilePath() : fs::path(m_gridFile), ec);
  }

  if (m_collocations.enabled && !m_fixedPairs) {
    std::string error;
    if (!FindCorpusCollocations(fname, m_collocations, thrds, m_joined, error, m_allowed, &m_cancel))
      return Fail(error == kStoppedText ? error : error + " (" + m_workName + ")");
  }

  // Documents by number, up to the highest one: a number without a document
  // (an import that lost one) is skipped, the ones after it are counted.
  const int alldocs = DocumentsByNumber(*writer);
  const int nchunks = (alldocs + kChunkDocs - 1) / kChunkDocs;
  const int nthreads = WorkerThreadCount(thrds, std::max(1, nchunks));
  const int window = 4 * nthreads + 4;  // chunks counted ahead of the writer

  std::unique_ptr<unsigned char[]> lower(new unsigned char[256]);
  for (int c = 0; c < 256; ++c) lower[c] = Cp1251ToLower(static_cast<unsigned char>(c));

  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::optional<ChunkBags>> ready(static_cast<size_t>(nchunks));
  int nextChunk = 0;  // next chunk to hand out
  int written = 0;    // chunks written so far
  bool abort = false;
  std::string threadError;

  std::vector<ChunkBags> pool;  // emptied chunk buffers, reused (under mu)

  std::vector<WordTable> tables(static_cast<size_t>(nthreads));
  std::vector<TSurfaceFormCounter> formCounters(static_cast<size_t>(nthreads));
  std::vector<std::thread> workers;
  auto counter = [&](int t) {
    std::unique_ptr<TBinaryDoc> reader;
    try {
      reader = std::make_unique<TBinaryDoc>(fname, false);
    } catch (const std::exception& e) {
      std::lock_guard lk(mu);
      if (!abort) threadError = std::string("Cannot open corpus file: ") + e.what();
      abort = true;
      cv.notify_all();
      return;
    }
    WordTable& table = tables[static_cast<size_t>(t)];
    TSurfaceFormCounter& forms = formCounters[static_cast<size_t>(t)];
    std::string text, lemmaBytes;
    std::vector<size_t> lemmaEnds;
    const bool joining = !m_joined.empty();
    std::vector<std::string> docForms;  // with pairs to join: the forms of a document's lemmas
    for (;;) {
      int k;
      {
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return abort || nextChunk >= nchunks || nextChunk < written + window; });
        if (abort || nextChunk >= nchunks) return;
        k = nextChunk++;
      }
      ChunkBags bags;
      {
        std::lock_guard lk(mu);
        if (!pool.empty()) {
          bags = std::move(pool.back());
          pool.pop_back();
        }
      }
      uint64_t pos = static_cast<uint64_t>(k) << 32;
      const int dEnd = std::min(alldocs, (k + 1) * kChunkDocs);
      for (int d = k * kChunkDocs; d < dEnd; ++d) {
        if (!reader->GetDocument(d, text)) continue;  // no document with this number
        const size_t before = bags.ids.size();
        const uint32_t docStamp = static_cast<uint32_t>(d) + 1;
        // Lower-casing changes no brace, terminator or blank and makes
        // none, so the lemmas are lower-cased after they are cut out.
        // First the lemmas and their identifiers, then the counting, with
        // the hash slot of a later word fetched ahead of its use.
        lemmaBytes.clear();
        lemmaEnds.clear();
        ForEachFormAndLemma(text, [&](std::string_view form, std::string_view raw) {
          const size_t start = lemmaBytes.size();
          lemmaBytes.resize(start + raw.size());
          for (size_t i = 0; i < raw.size(); ++i)
            lemmaBytes[start + i] = static_cast<char>(lower[static_cast<unsigned char>(raw[i])]);
          lemmaEnds.push_back(lemmaBytes.size());
          const std::string_view lemma(lemmaBytes.data() + start, raw.size());
          const uint32_t id = WordId(lemma);
          bags.ids.push_back(id);
          if (joining)
            docForms.emplace_back(form);
          else
            forms.Add(id, lemma, form);
        });
        if (joining) {
          // A joined pair is written as its two words are ("государственной думы").
          m_joined.Join(bags.ids, before, lemmaBytes, lemmaEnds, &docForms);
          for (size_t i = 0; i < docForms.size(); ++i) {
            const size_t b = i == 0 ? 0 : lemmaEnds[i - 1];
            forms.Add(bags.ids[before + i], std::string_view(lemmaBytes).substr(b, lemmaEnds[i] - b), docForms[i]);
          }
          docForms.clear();
        }
        const uint32_t* ids = bags.ids.data() + before;
        const size_t n = bags.ids.size() - before;
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < std::min(n, kAhead); ++i) table.Prefetch(ids[i]);
        for (size_t i = 0; i < n; ++i) {
          if (i + kAhead < n) table.Prefetch(ids[i + kAhead]);
          bool inserted;
          WordHot& ws = table.FindOrInsert(ids[i], inserted);
          if (inserted) {
            const size_t b = i == 0 ? 0 : lemmaEnds[i - 1];
            WordCold& wc = table.cold(ws.idx - 1);
            size_t len = std::min<size_t>(lemmaEnds[i] - b, kWordAndFreqMaxWord);
            wc.word[0] = static_cast<unsigned char>(len);
            std::memcpy(wc.word.data() + 1, lemmaBytes.data() + b, len);
            wc.firstPos = pos;
          }
          ++ws.count;
          ws.lastPos = pos;
          if (ws.lastDoc != docStamp) {
            ws.lastDoc = docStamp;
            ++ws.df;
          }
          ++pos;
        }
        bags.docids.push_back(d);
        bags.sizes.push_back(static_cast<int32_t>(bags.ids.size() - before));
      }
      std::lock_guard lk(mu);
      ready[static_cast<size_t>(k)] = std::move(bags);
      cv.notify_all();
    }
  };
  // Counters the system refuses to start are left out: the others take
  // their chunks.
  try {
    for (int t = 0; t < nthreads; ++t) workers.emplace_back(counter, t);
  } catch (const std::system_error&) {
  }
  if (workers.empty()) return Fail("Cannot start a counting thread.");

  // Writer: appends the bags in document-number order.
  bool writeOk = true;
  int donedocs = 0;
  std::string writeError;
  bool stopped = false;
  for (int k = 0; k < nchunks; ++k) {
    if (m_cancel.load()) {
      std::lock_guard lk(mu);
      stopped = true;
      abort = true;
      cv.notify_all();
      break;
    }
    ChunkBags bags;
    {
      std::unique_lock lk(mu);
      cv.wait(lk, [&] { return abort || ready[static_cast<size_t>(k)].has_value(); });
      if (abort) break;
      bags = std::move(*ready[static_cast<size_t>(k)]);
      ready[static_cast<size_t>(k)].reset();
    }
    size_t off = 0;
    for (size_t i = 0; i < bags.docids.size(); ++i) {
      if (!writer->AddLDADocumentBinary(bags.ids.data() + off, bags.sizes[i], bags.docids[i])) {
        writeOk = false;
        writeError = "Cannot write the bag-of-words records to " + m_workName;
        break;
      }
      off += static_cast<size_t>(bags.sizes[i]);
      ++donedocs;
      ++m_docsWritten;
      Report(static_cast<int>(std::lround(50.0 * donedocs / std::max(1, alldocs))), false);
    }
    std::lock_guard lk(mu);
    bags.docids.clear();
    bags.sizes.clear();
    bags.ids.clear();
    pool.push_back(std::move(bags));
    if (!writeOk) {
      abort = true;
      cv.notify_all();
      break;
    }
    written = k + 1;
    cv.notify_all();
  }
  for (auto& th : workers) th.join();
  if (stopped) {
    writer.reset();
    DropSection(fname, ldaOffs);
    return Fail(kStoppedText);
  }
  if (!threadError.empty() || !writeOk) {
    writer.reset();
    DropSection(fname, ldaOffs);
    return Fail(!threadError.empty() ? threadError : writeError);
  }
  if (m_docsWritten == 0) {
    // No document to count: the file keeps no bag-of-words section.
    writer.reset();
    DropSection(fname, ldaOffs);
    return true;
  }

  // Merge the thread tables: counts and document frequencies add up, the
  // last occurrence decides the order among equal frequencies, the first one
  // the stored text.
  WordTable merged;
  for (auto& table : tables) {
    table.ForEach([&](const WordHot& s, const WordCold& sc) {
      bool inserted;
      WordHot& m = merged.FindOrInsert(s.id, inserted);
      WordCold& mc = merged.cold(m.idx - 1);
      if (inserted) {
        const uint32_t idx = m.idx;
        m = s;
        m.idx = idx;
        mc = sc;
        return;
      }
      m.count += s.count;
      m.df += s.df;
      if (s.lastPos > m.lastPos) m.lastPos = s.lastPos;
      if (sc.firstPos < mc.firstPos) mc = sc;
    });
    table = WordTable();
  }
  // The merged entries in insertion order, then sorted.
  std::vector<WordHot> entries(merged.size());
  merged.ForEach([&](const WordHot& s, const WordCold&) { entries[s.idx - 1] = s; });
  std::vector<uint32_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const WordHot& x = entries[a];
    const WordHot& y = entries[b];
    if (x.count != y.count) return x.count > y.count;
    return x.lastPos < y.lastPos;
  });

  // Weighting: (freq / V) * ln(N / df), N = number of bags written.
  const size_t V = merged.size();
  const double N = static_cast<double>(m_docsWritten);
  m_wordMap.resize(V);
  for (size_t p = 0; p < V; ++p) {
    const WordHot& s = entries[order[p]];
    TWordAndFreq& w = m_wordMap[p];
    std::memset(&w, 0, sizeof w);
    w.wfuID = s.id;
    w.wfFreq = static_cast<int32_t>(s.count);
    std::memcpy(w.wfWord, merged.cold(order[p]).word.data(), sizeof w.wfWord);
    w.wfTFIDF = (static_cast<double>(s.count) / static_cast<double>(V)) * std::log(N / static_cast<double>(s.df));
    if ((p & 4095) == 0) Report(static_cast<int>(std::lround(50.0 * static_cast<double>(p) / V + 50.0)), false);
  }
  if (V > 0) Report(100, false);
  // A chosen pair that never stood in a document once the pairs before it
  // were joined ("a b c" with a_b and b_c: b_c) is no word of the vocabulary.
  if (!m_fixedPairs && !m_joined.empty()) m_joined.KeepOnly([&merged](uint32_t id) { return merged.Contains(id); });
  if (m_cancel.load()) {
    writer.reset();
    DropSection(fname, ldaOffs);
    m_wordMap.clear();
    return Fail(kStoppedText);
  }

  if (!writer->AddLDAWordmapBinary(m_wordMap.data(), static_cast<int>(V))) {
    writer.reset();
    DropSection(fname, ldaOffs);
    m_wordMap.clear();
    return Fail("Cannot write the word map to " + m_workName);
  }
  // The forms people see, after the word map.
  for (size_t t = 1; t < formCounters.size(); ++t) {
    formCounters[0].Merge(formCounters[t]);
    formCounters[t] = TSurfaceFormCounter();
  }
  m_forms = formCounters[0].Result();
  if (!m_forms.Write(*writer, m_wordMap)) {
    writer.reset();
    DropSection(fname, ldaOffs);
    m_wordMap.clear();
    m_forms = TWordForms();
    return Fail("Cannot write the word forms to " + m_workName);
  }
  return true;
}

}  // namespace vardex
