/*
 * Builds a semicolon table that gives each line of a word list up to nine documents. Run turns the
 * top rows of the chosen theta columns into scan entries, reads each distinct document once on
 * several threads to learn which list words it holds, then works through the words in batches.
 * Candidate lists are built in parallel, but the claims are made by one thread in list order,
 * because a word may only take documents that m_blist does not hold yet. Execute wraps Run and
 * turns exceptions and stop requests into state, and Start runs Execute on a thread that the
 * destructor joins.
 */
#include "results/words_docs_export.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <unordered_map>

#include "corpus/binary_doc.h"
#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"
#include "corpus/semicolon_export.h"
#include "platform/atomic_output.h"
#include "platform/format_settings.h"
#include "platform/progress.h"
#include "platform/text_trim.h"
#include "platform/worker_threads.h"
#include "prep/stop_words.h"
#include "results/result_export.h"
#include "results/sorted_cell.h"
#include "platform/output_io.h"

namespace vardex {

// ---------------------------------------------------------------------------
// TLockedIdSet

TLockedIdSet::TLockedIdSet(int capacity) : m_list(static_cast<size_t>(std::max(capacity, 0)) / 8 + 1, 0) {}

// Id 19 goes to word 2 as bit 3 (mask 8). Growth happens under the same lock as the lookup,
// because a resize may move the storage while another thread reads it. Negative ids are ignored
// here and reported as absent by IsInList.
void TLockedIdSet::Add(int id) {
  if (id < 0) return;
  std::lock_guard lock(m_critsec);
  const size_t word = static_cast<size_t>(id) / 8;
  if (word >= m_list.size()) m_list.resize(word + 1, 0);
  m_list[word] |= 1u << (id % 8);
}

bool TLockedIdSet::IsInList(int id) const {
  if (id < 0) return false;
  std::lock_guard lock(m_critsec);
  const size_t word = static_cast<size_t>(id) / 8;
  return word < m_list.size() && (m_list[word] & (1u << (id % 8))) != 0;
}

// ---------------------------------------------------------------------------
// Helpers

std::string WordsDocsCleanText(std::string_view text) {
  // Works byte by byte and replaces in place, so the length is kept and no field separator, quote
  // or line break from a document can split the output line.
  std::string out(text);
  for (auto& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ';' || c == '"' || c == '\r' || c == '\n' || u == 0xAB || u == 0xBB) c = ' ';
  }
  return out;
}

int CountLettersI(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c == 'i' || c == 'I'; }));
}

// An opening brace restarts the token and a closing one ends it, so "{a} {b{c}" gives "a" and "c",
// and a stray '}' gives nothing. The views point into t, so the caller must use them before that
// text changes.
void LemmaTokens(std::string_view t, std::vector<std::string_view>& out) {
  size_t open = std::string_view::npos;
  for (size_t p = 0; p < t.size(); ++p) {
    if (t[p] == '{')
      open = p;
    else if (t[p] == '}') {
      if (open != std::string_view::npos) out.push_back(t.substr(open + 1, p - open - 1));
      open = std::string_view::npos;
    }
  }
}

// ---------------------------------------------------------------------------
// TWordsDocsExport

TWordsDocsExport::TWordsDocsExport(std::string OutFileName, std::string file_theta, std::string file_name_bin_doc,
                                   std::string file_topic_list, std::string file_word_list, int rowcount,
                                   double dd_prob)
    : m_file_theta(std::move(file_theta)),
      m_OutFileName(std::move(OutFileName)),
      m_file_name_bin_doc(std::move(file_name_bin_doc)),
      m_file_topic_list(std::move(file_topic_list)),
      m_file_word_list(std::move(file_word_list)),
      m_thrds(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))),
      m_rowcount(rowcount),
      m_dd_prob(dd_prob) {}

// Joins before any member is destroyed, since the worker uses them through this. It does not
// request a stop, so it can last as long as the run.
TWordsDocsExport::~TWordsDocsExport() { WaitFor(); }

// Does nothing while a started thread has not been joined or once a started run has finished.
// m_finished is set before OnTerminate, so the callback already sees Finished() as true.
void TWordsDocsExport::Start() {
  if (m_thread.joinable() || m_finished) return;
  m_thread = std::thread([this] {
    Execute();
    m_finished = true;
    if (OnTerminate) OnTerminate(this);
  });
}

// Must not be called from a callback on the worker thread, because a thread cannot join itself.
void TWordsDocsExport::WaitFor() {
  if (m_thread.joinable()) m_thread.join();
}

bool TWordsDocsExport::Fail(std::string text) {
  m_ok = false;
  m_error = std::move(text);
  return false;
}

bool TWordsDocsExport::Execute() {
  m_stopped = false;
  try {
    m_ok = Run();
  } catch (const std::exception& e) {
    m_ok = Fail(e.what());
  }
  // Run returns false without a text when it is stopped, so the text is filled in here. A failure
  // of another kind also gets the stop text if a stop was requested by then.
  if (!m_ok && StopRequested()) {
    m_stopped = true;
    m_error = kStoppedText;
  }
  return m_ok;
}

namespace {

// One listed cell of the scanned topics: a document and its probability.
struct ScanEntry {
  int doc;  // index into the distinct documents
  double prob;
};

struct Candidate {
  double prob;
  uint32_t scan;  // position in scan order: earlier entries win ties
  int doc;
};

// Hands out the indexes 0 to count - 1 through a shared counter, so fn must cope with any order
// and with concurrent calls. The first exception is kept, the counter is pushed to count so that
// the other bodies run dry, and the exception is rethrown to the caller.
template <class Fn>
void Parallel(int threads, int count, Fn fn) {
  std::atomic<int> next{0};
  std::exception_ptr error;
  std::mutex errorLock;
  auto body = [&] {
    try {
      for (int i; (i = next.fetch_add(1)) < count;) fn(i);
    } catch (...) {
      std::lock_guard lock(errorLock);
      if (!error) error = std::current_exception();
      next = count;
    }
  };
  RunOnWorkerThreads(WorkerThreadCount(threads, count), [&](int) { body(); });
  if (error) std::rethrow_exception(error);
}

}  // namespace

bool TWordsDocsExport::Run() {
  m_progress = 0;
  m_lines = 0;
  m_error.clear();

  // Topic numbers.
  std::vector<std::string> topicLines;
  if (!LoadWordList(m_file_topic_list, topicLines))
    return Fail("Cannot read the topic list " + m_file_topic_list + ".");
  std::vector<int> topics;
  for (const auto& line : topicLines) {
    const std::string_view t = TrimBlanks(line);
    if (t.empty()) continue;
    int k = 0;
    if (!TryParseInt(t, k)) return Fail(NotAnIntegerText(t));
    topics.push_back(k);
  }
  std::vector<std::string> words;
  if (!LoadWordList(m_file_word_list, words)) return Fail("Cannot read the word list " + m_file_word_list + ".");

  TFGStreamData theta;
  std::string openError;
  if (!OpenColumnFile(theta, m_file_theta, ColumnFileKind::SortedTheta, openError)) return Fail(openError);
  for (int k : topics)
    if (k < 1 || k > theta.ColCount())
      return Fail("Topic " + std::to_string(k) + " of the topic list " + m_file_topic_list +
                  " does not exist: " + m_file_theta + " has " + std::to_string(theta.ColCount()) + " topics.");
  // Columns are 0-based and ascending whatever the order of the topic list, and repeats collapse:
  // topics 5, 2, 5 give columns 1 and 4. This order decides ties between equal probabilities
  // later.
  std::vector<int> columns;
  for (int k = 0; k < theta.ColCount(); ++k)
    if (std::find(topics.begin(), topics.end(), k + 1) != topics.end()) columns.push_back(k);
  const int rows = std::max(0, std::min(m_rowcount, theta.RowCount()));

  // The scanned cells in scan order (rows, then the chosen columns).
  std::vector<std::vector<std::string>> cells(columns.size());
  // The file is read column by column but scanned row by row below, so the cells are held in
  // memory in between.
  for (size_t k = 0; k < columns.size(); ++k) {
    if (StopRequested()) return false;
    cells[k].resize(static_cast<size_t>(rows));
    theta.GetDataVisibleRange(columns[k], 0, rows, cells[k].data());
  }
  theta.CloseDataFile();
  const FormatSettings& fs = SystemFormatSettings();
  std::vector<ScanEntry> scan;
  std::vector<int> docIds;  // distinct documents (0-based), in order of first appearance
  std::unordered_map<int, int> docIndex;
  for (int r = 0; r < rows; ++r) {
    if (r % 1024 == 0 && StopRequested()) return false;
    for (size_t k = 0; k < columns.size(); ++k) {
      const SortedCell sc = SplitSortedCell(cells[k][static_cast<size_t>(r)]);
      int d = 0;
      if (!ParseDocNumber(sc.label, d) || d < 1) continue;  // no document
      // Documents get dense indexes by first appearance, so later tables can be plain vectors.
      // Document numbers 7, 3, 7 give docIds 6, 2 and scan entries pointing to 0, 1, 0.
      auto [it, added] = docIndex.emplace(d - 1, static_cast<int>(docIds.size()));
      if (added) docIds.push_back(d - 1);
      scan.push_back({it->second, ParseProbabilityOrZero(sc.prob, fs)});
    }
  }
  cells.clear();
  const int ndocs = static_cast<int>(docIds.size());

  // The words of the list, and whether any needs a plain text search.
  std::unordered_map<std::string_view, int> wordIndex;
  bool braceWords = false;
  for (const auto& w : words) {
    // A repeated word keeps its first index and does not raise the size, so the indexes stay
    // dense: a, b, a gives a = 0 and b = 1. The keys are views into words, which must stay
    // unchanged while the map is in use.
    wordIndex.emplace(w, static_cast<int>(wordIndex.size()));
    // LemmaTokens never yields a text with a brace in it, so such a word can only be found by
    // searching the whole text. The texts are kept only when the list has one.
    braceWords = braceWords || w.find_first_of("{}") != std::string::npos;
  }

  // Read every scanned document once, on all threads: its "i" count and
  // which list words it holds as a lemma.
  std::vector<char> tooManyI(static_cast<size_t>(ndocs), 0);
  std::vector<std::vector<int>> docWords(static_cast<size_t>(ndocs));
  std::vector<std::string> lemTexts(braceWords ? static_cast<size_t>(ndocs) : 0);
  {
    const int threads = WorkerThreadCount(m_thrds, ndocs);
    std::vector<std::unique_ptr<TBinaryDoc>> readers(static_cast<size_t>(threads));
    for (auto& r : readers) r = std::make_unique<TBinaryDoc>(m_file_name_bin_doc, false);
    std::atomic<int> slot{0};
    std::atomic<int> next{0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto body = [&](int) {
      // Each body takes a reader of its own, which relies on body being called no more than
      // `threads` times.
      TBinaryDoc& reader = *readers[static_cast<size_t>(slot.fetch_add(1))];
      std::string lem;
      std::vector<std::string_view> tokens;
      try {
        for (int j; (j = next.fetch_add(1)) < ndocs;) {
          if (StopRequested()) {
            next = ndocs;
            break;
          }
          lem.clear();
          // A document that cannot be read counts as empty text, so it matches no word and does
          // not end the run.
          if (!reader.GetDocument(docIds[static_cast<size_t>(j)], lem)) lem.clear();
          if (CountLettersI(lem) > kMaxLettersI) {
            tooManyI[static_cast<size_t>(j)] = 1;
            continue;
          }
          tokens.clear();
          LemmaTokens(lem, tokens);
          auto& mine = docWords[static_cast<size_t>(j)];
          for (auto t : tokens)
            if (auto it = wordIndex.find(t); it != wordIndex.end()) mine.push_back(it->second);
          // A lemma that occurs several times must count once, or the document's scan entries
          // would be added to the word's candidates repeatedly.
          std::sort(mine.begin(), mine.end());
          mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
          if (braceWords) lemTexts[static_cast<size_t>(j)] = lem;
        }
      } catch (...) {
        std::lock_guard lock(errorLock);
        if (!error) error = std::current_exception();
        next = ndocs;
      }
    };
    RunOnWorkerThreads(threads, body);
    if (error) std::rethrow_exception(error);
  }
  if (StopRequested()) return false;
  for (int j = 0; j < ndocs; ++j)
    if (tooManyI[static_cast<size_t>(j)]) m_blist.Add(docIds[static_cast<size_t>(j)]);

  // Documents of every list word, and the scan entries of every document.
  std::vector<std::vector<int>> wordDocs(wordIndex.size());
  for (int j = 0; j < ndocs; ++j)
    for (int w : docWords[static_cast<size_t>(j)]) wordDocs[static_cast<size_t>(w)].push_back(j);
  docWords.clear();
  std::vector<std::vector<uint32_t>> docScan(static_cast<size_t>(ndocs));
  for (size_t s = 0; s < scan.size(); ++s)
    docScan[static_cast<size_t>(scan[s].doc)].push_back(static_cast<uint32_t>(s));

  // Output.
  TAtomicOutput output(m_OutFileName);
  SemicolonWriter out;
  if (!out.Create(output.TempName())) return Fail("Cannot create file " + m_OutFileName + ".");
  out.Raw("Word");
  for (int i = 1; i <= kSlots; ++i) {
    out.Raw("Doc " + std::to_string(i) + "(origin)");
    out.Raw("Doc " + std::to_string(i) + "(lematized)");
  }
  out.EndLine();

  TBinaryDoc origReader(m_file_name_bin_doc, false);
  const int nwords = static_cast<int>(words.size());
  // Limits how many candidate lists exist at once: 600 words run as 0 to 255, 256 to 511 and 512
  // to 599.
  constexpr int kBatch = 256;
  std::vector<std::vector<Candidate>> cand(kBatch);
  for (int b = 0; b < nwords; b += kBatch) {
    if (StopRequested()) return false;
    const int e = std::min(nwords, b + kBatch);
    // Each word's candidates in the order its nine slots take them: higher
    // probability first, equal ones in scan order; probability 0 never.
    Parallel(m_thrds, e - b, [&](int k) {
      if (StopRequested()) return;
      const std::string& w = words[static_cast<size_t>(b + k)];
      auto& list = cand[static_cast<size_t>(k)];
      list.clear();
      // A document adds one candidate per scan entry, so one found under two topics appears twice
      // in the list.
      auto addDoc = [&](int j) {
        for (uint32_t s : docScan[static_cast<size_t>(j)])
          if (scan[s].prob > 0) list.push_back({scan[s].prob, s, j});
      };
      if (w.find_first_of("{}") != std::string::npos) {
        const std::string needle = "{" + w + "}";
        for (int j = 0; j < ndocs; ++j)
          if (!tooManyI[static_cast<size_t>(j)] && lemTexts[static_cast<size_t>(j)].find(needle) != std::string::npos)
            addDoc(j);
      } else {
        for (int j : wordDocs[static_cast<size_t>(wordIndex.at(w))]) addDoc(j);
      }
      // Scan positions are unique within a list, so the order is total and the result does not
      // depend on the sort being stable. Entries (0.4, scan 7), (0.6, scan 9), (0.4, scan 2) come
      // out as scans 9, 2, 7.
      std::sort(list.begin(), list.end(), [](const Candidate& x, const Candidate& y) {
        return x.prob != y.prob ? x.prob > y.prob : x.scan < y.scan;
      });
    });
    // After a stop some lists may be unfilled or still hold the previous batch, so they must not
    // be used.
    if (StopRequested()) return false;
    // Claims in list order: a document goes to the first word that lists it.
    for (int k = 0; k < e - b; ++k) {
      const auto& list = cand[static_cast<size_t>(k)];
      std::vector<int> slots;
      for (const Candidate& c : list) {
        if (static_cast<int>(slots.size()) == kSlots) break;
        // A document claimed by an earlier word is passed over and the next candidate moves up.
        // Unused slots are written as empty fields, so each line has the same number of columns.
        if (!m_blist.IsInList(docIds[static_cast<size_t>(c.doc)])) slots.push_back(docIds[static_cast<size_t>(c.doc)]);
      }
      out.Raw(CsvVerbatim(words[static_cast<size_t>(b + k)]));
      std::string orig, meta;
      for (int i = 0; i < kSlots; ++i) {
        orig.clear();
        if (i < static_cast<int>(slots.size()) &&
            !origReader.GetOrigDocument(slots[static_cast<size_t>(i)], orig, meta))
          orig.clear();
        out.Raw(WordsDocsCleanText(orig));
        out.Raw("");
      }
      out.EndLine();
      // Claims are recorded only after the slots are chosen, so they bind later words, not this
      // one.
      for (int d : slots) m_blist.Add(d);
      ++m_lines;
      const int percent = static_cast<int>(std::lround(100.0 * static_cast<double>(b + k + 1) / nwords));
      // exchange returns the previous value, so the callback fires only when the rounded percent
      // changes: three words report 33, 67 and 100.
      if (percent != m_progress.exchange(percent) && OnProgress) OnProgress(this, percent);
    }
    if (!out.Ok()) return Fail(WriteErrorText(m_OutFileName));
  }
  if (!out.Close()) return Fail(WriteErrorText(m_OutFileName));
  std::string error;
  if (!output.Commit(&error)) return Fail(error);
  m_progress = 100;
  return true;
}

}  // namespace vardex
