// The "word-doc data" export: for every word of a word list, the nine most
// probable documents of chosen topics (from a sorted Theta file) whose
// lemmatized text holds the word as a lemma ("{word}"), each document listed
// for at most one word, documents with more than nine letters "i" never.
//
// Output (semicolon fields, CR LF, 8-bit text): the header "Word", then
// "Doc i(origin)" and "Doc i(lematized)" for i = 1 .. 9; one line per word
// line, in word-list order: the word, then for each of the nine slots the
// document's original text (';', '"', CR, LF, '«', '»' made spaces) and an
// empty field.
//
// The result is the one a single pass over the word list in list order
// gives: the documents of the topics are read and matched on several threads,
// then the words claim their documents one after the other, so the output
// never depends on thread timing.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vardex {

// A set of non-negative ids stored as bits, eight ids per 32-bit word (the
// low 8 bits of each word), sized for ids 0 .. capacity and grown when a
// larger id is added. Every operation takes the set's lock.
class TLockedIdSet {
public:
  explicit TLockedIdSet(int capacity);
  void Add(int id);
  bool IsInList(int id) const;

private:
  mutable std::mutex m_critsec;
  std::vector<uint32_t> m_list;
};

class TWordsDocsExport {
public:
  // Nine documents per word.
  static constexpr int kSlots = 9;
  // Documents whose lemmatized text holds more letters "i" / "I" than this
  // are never listed.
  static constexpr int kMaxLettersI = 9;
  // Ids the black list is sized for at the start.
  static constexpr int kBlackListCapacity = 20000000;

  TWordsDocsExport(std::string OutFileName, std::string file_theta, std::string file_name_bin_doc,
                   std::string file_topic_list, std::string file_word_list, int rowcount, double dd_prob);
  ~TWordsDocsExport();  // waits for a started worker thread
  TWordsDocsExport(const TWordsDocsExport&) = delete;
  TWordsDocsExport& operator=(const TWordsDocsExport&) = delete;

  // Threads used (default: the logical processors of the machine).
  void SetThreads(int threads) { m_thrds = threads > 0 ? threads : 1; }
  int Threads() const { return m_thrds; }

  // Percent of the word lines done, reported from the working thread.
  std::function<void(TWordsDocsExport* sender, int progress)> OnProgress;
  // Called on the worker thread when a Start()ed run has ended.
  std::function<void(TWordsDocsExport* sender)> OnTerminate;

  // Runs on the calling thread. True when the file is written.
  bool Execute();
  // Runs Execute on a thread of its own.
  void Start();
  void WaitFor();
  bool Finished() const { return m_finished.load(); }
  // From any thread: the run ends at its next document or word line, fails
  // with kStoppedText and leaves no output file.
  void Stop() { m_stop.store(true); }
  bool Stopped() const { return m_stopped; }

  bool Ok() const { return m_ok; }
  const std::string& Error() const { return m_error; }
  int Progress() const { return m_progress.load(); }
  long long LinesWritten() const { return m_lines; }
  const std::string& OutFileName() const { return m_OutFileName; }

private:
  bool Run();
  bool Fail(std::string text);
  bool StopRequested() const { return m_stop.load(std::memory_order_relaxed); }

  TLockedIdSet m_blist{kBlackListCapacity};
  std::string m_file_theta;
  std::string m_OutFileName;
  std::string m_file_name_bin_doc;
  std::string m_file_topic_list;
  std::string m_file_word_list;
  int m_thrds;
  int m_rowcount;
  std::atomic<int> m_progress{0};
  double m_dd_prob;  // kept with the other parameters; the export does not filter by it

  std::thread m_thread;
  std::atomic<bool> m_finished{false};
  std::atomic<bool> m_stop{false};
  bool m_stopped = false;
  bool m_ok = false;
  std::string m_error;
  long long m_lines = 0;
};

// Original text as the worker writes it: ';', '"', CR, LF, '«' and '»'
// (Windows-1251 0xAB, 0xBB) each become a space.
std::string WordsDocsCleanText(std::string_view text);
// Letters "i" and "I" in a text.
int CountLettersI(std::string_view text);
// The lemmas of a lemmatized text in the sense of a "{lemma}" search: every
// text between a '{' and the next '}' with no other brace in between.
void LemmaTokens(std::string_view lemtext, std::vector<std::string_view>& out);

}  // namespace vardex
