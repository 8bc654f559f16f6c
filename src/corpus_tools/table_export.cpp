/*
 * Writes a corpus as a text table in one of five kinds, through a temporary file that is renamed
 * on success. ExportTable checks the options, opens the shared Source and picks a writer.
 * Originals and matrices follow the bag-of-words records in file order, while the two lemmatized
 * kinds go by document number and fetch records through an index. The semicolon-separated kind is
 * formatted by several threads but written by the calling thread alone. Errors and stop requests
 * travel as exceptions to ExportTable, which turns them into the result.
 */
#include "corpus_tools/table_export.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_map_index.h"
#include "corpus_tools/bag_record_index.h"
#include "corpus_tools/corpus_filters.h"
#include "corpus_tools/docid_set.h"
#include "corpus_tools/output_file.h"
#include "corpus_tools/table_text.h"
#include "platform/output_io.h"
#include "platform/text_trim.h"

namespace vardex {
namespace {

using Fields = std::array<std::string, kMetaFieldCount>;

// Owns the output stream and turns write errors into exceptions. The destructor closes without
// reporting, which serves unwinding after an error; a finished table has to go through Close,
// where a failed flush is noticed.
class TableFile {
public:
  explicit TableFile(const std::string& name) : m_name(name), m_f(OpenOutputStream(name)) {
    if (!m_f) throw std::runtime_error(WriteErrorText(name));
  }
  ~TableFile() {
    if (m_f) std::fclose(m_f);
  }
  void Write(std::string_view s) {
    if (!s.empty() && std::fwrite(s.data(), 1, s.size(), m_f) != s.size())
      throw std::runtime_error(WriteErrorText(m_name));
  }
  void Close() {
    std::FILE* f = m_f;
    // Cleared before fclose so that the destructor does not close the stream a second time when
    // this throws. Nothing may be written afterwards.
    m_f = nullptr;
    if (std::fclose(f) != 0) throw std::runtime_error(WriteErrorText(m_name));
  }

private:
  std::string m_name;
  std::FILE* m_f;
};

void AppendInt(std::string& out, long long v) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room and its error code is not looked at.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// What every export shares: the corpus, its layout flag, its records, the
// existing documents and the word texts.
struct Source {
  Source(const std::string& file, const std::vector<TWordAndFreq>& wm) : doc(file, false), wordMap(wm), index(wm) {
    const std::string& sig = doc.Signature();
    fileVerOk = sig.rfind(kCorpusSignatureV3, 0) == 0 || sig.rfind(kCorpusSignatureV2, 0) == 0;
    records = doc.GetLDADocumentsBinaryCount();
    // Bag-of-words records and index entries are separate lists; this set tells whether a record's
    // docid has a document to read.
    for (const auto& rec : doc.Index()) existing.Insert(rec.docid);
  }
  void ReadFields(const std::string& meta, Fields& fields) const {
    if (fileVerOk && !meta.empty())
      fields = SplitMetaBlock(meta.data(), static_cast<int>(meta.size()));
    else
      fields = Fields{};
  }
  // The word text of an identifier (8-bit), or nullptr.
  const TWordAndFreq* Word(uint32_t id) const {
    const int32_t p = index.Find(id);
    return p < 0 ? nullptr : &wordMap[static_cast<size_t>(p)];
  }

  TBinaryDoc doc;
  // A reference to the caller's vector, which must outlive this object and stay unchanged, as the
  // index holds positions in it.
  const std::vector<TWordAndFreq>& wordMap;
  WordMapIndex index;
  bool fileVerOk = false;
  int records = 0;
  DocidSet existing;
};

std::string_view WordBytes(const TWordAndFreq& w) {
  // Byte 0 holds the length and the text follows. The length is capped so that a damaged entry
  // cannot lead past the word buffer. The view points into the word map and is valid as long as
  // the map is.
  return std::string_view(reinterpret_cast<const char*>(w.wfWord + 1), std::min<int>(w.wfWord[0], kWordAndFreqMaxWord));
}

void StopCheck(IProgress& progress) {
  if (progress.StopRequested()) throw std::runtime_error("stopped by the user");
}

// Walks the bag-of-words records in file order and calls `line` for every
// record with at least one word whose document exists, with its original
// text and fields. Gauge every 100 records.
template <class LineFn>
void WalkDocuments(Source& src, IProgress& progress, LineFn&& line) {
  // These buffers are refilled for each record, so the callback has to use its arguments at once
  // and not keep references to them.
  std::vector<uint32_t> words;
  std::string orig, meta;
  Fields fields;
  for (int k = 0; k < src.records; ++k) {
    int docid = 0, size = 0;
    bool ok = k == 0 ? src.doc.GetLDADocumentBinaryFirst(docid, size) : src.doc.GetLDADocumentBinaryNext(docid, size);
    if (!ok || size < 0) throw std::runtime_error("cannot read bag-of-words record " + std::to_string(k));
    words.resize(static_cast<size_t>(size));
    if (size > 0 && !src.doc.GetLDADocumentBinary(words.data(), size))
      throw std::runtime_error("cannot read the words of document " + std::to_string(docid));
    if (size > 0 && src.existing.Contains(docid)) {
      if (!src.doc.GetOrigDocument(docid, orig, meta))
        throw std::runtime_error("cannot read document " + std::to_string(docid));
      src.ReadFields(meta, fields);
      line(words, orig, fields);
    }
    // The gauge moves at k = 0, 100, 200 and so on; for 250 records the last step in the loop
    // shows 201, and the call after the loop completes it. A stop request is likewise noticed only
    // at these steps.
    if (k % 100 == 0) {
      progress.SetPosition(k + 1);
      progress.Pump();
      StopCheck(progress);
    }
  }
  progress.SetPosition(src.records);
}

void ExportOriginals(Source& src, TableFile& out, const TableExportOptions& opt, IProgress& progress,
                     TableExportResult& result) {
  std::string line = "myclass\toriginal data";
  for (int k = 1; k <= 20; ++k) line += "\tMeta" + std::to_string(k);
  line += kTableLineEnd;
  out.Write(line);
  WalkDocuments(src, progress, [&](const std::vector<uint32_t>&, const std::string& orig, const Fields& f) {
    line.clear();
    // The index needs no check here because ExportTable has refused values outside the field
    // range. The author appears in this table only when field 0 is chosen as the class.
    AppendTabField(line, f[static_cast<size_t>(opt.classField)]);
    line += '\t';
    AppendTabField(line, orig);
    for (int k = 1; k <= 20; ++k) {
      line += '\t';
      AppendTabField(line, f[static_cast<size_t>(k)]);
    }
    line += kTableLineEnd;
    out.Write(line);
    ++result.lines;
  });
}

// The word-count columns of the matrices. Identifier 0 (a line without a
// match) never counts, so such a line gives a column of zeros.
class WordColumns {
public:
  // Several lines may name the same word, so the columns of one word form a linked list held in
  // two arrays. For "dog", "cat", "dog" the head for dog is column 0, its next is column 2, and
  // the list ends with -1. The object refers to the index inside src and must not outlive it.
  WordColumns(const Source& src, const std::vector<std::string>& lines)
      : m_headOf(src.wordMap.size(), -1), m_next(lines.size(), -1), m_counts(lines.size(), 0), m_index(src.index) {
    const std::vector<uint32_t> ids = WordListIdentifiers(lines, src.wordMap);
    // Each column is put in front of its list, so going backwards leaves the lists in ascending
    // column order.
    for (int c = static_cast<int>(ids.size()) - 1; c >= 0; --c) {
      const int32_t p = ids[static_cast<size_t>(c)] == 0 ? -1 : m_index.Find(ids[static_cast<size_t>(c)]);
      if (p < 0) continue;
      m_next[static_cast<size_t>(c)] = m_headOf[static_cast<size_t>(p)];
      m_headOf[static_cast<size_t>(p)] = c;
    }
  }
  void AppendCounts(std::string& line, const std::vector<uint32_t>& words) {
    // The counts belong to one document and start from zero for each line.
    std::fill(m_counts.begin(), m_counts.end(), 0);
    for (uint32_t id : words) {
      if (id == 0) continue;
      const int32_t p = m_index.Find(id);
      if (p < 0) continue;
      // Every occurrence of a word raises all columns in its list, so repeated lines get equal
      // counts.
      for (int c = m_headOf[static_cast<size_t>(p)]; c >= 0; c = m_next[static_cast<size_t>(c)])
        ++m_counts[static_cast<size_t>(c)];
    }
    for (int v : m_counts) {
      line += '\t';
      AppendInt(line, v);
    }
  }

private:
  std::vector<int> m_headOf;  // word-map position -> first column counting it
  std::vector<int> m_next;    // column -> next column with the same identifier
  std::vector<int> m_counts;
  const WordMapIndex& m_index;
};

void ExportMatrix(Source& src, TableFile& out, const TableExportOptions& opt, bool orange, IProgress& progress,
                  TableExportResult& result) {
  // Both matrix kinds are separated by tabs. They differ in the two extra heading rows of the
  // Orange form and in the Author column of the other.
  const size_t w = opt.wordLines.size();
  std::string line = "myclass\toriginal data";
  for (const auto& word : opt.wordLines) {
    line += '\t';
    AppendTabField(line, TrimBlanks(word));
  }
  if (!orange) line += "\tAuthor";
  for (int k = 1; k <= 20; ++k) line += "\tMeta" + std::to_string(k);
  line += kTableLineEnd;
  if (orange) {
    // The second row gives column types in Orange's notation: d discrete, s string, c continuous.
    line += "d\ts";
    for (size_t i = 0; i < w; ++i) line += "\tc";
    for (int k = 1; k <= 20; ++k) line += "\ts";
    line += kTableLineEnd;
    line += "class\t";  // flags: the class column, the others none
    // All rows need the same number of tabs. With 3 words there are 2 + 3 + 20 = 25 columns and so
    // 24 tabs: one after "class" and 23 from this call.
    line.append(w + 20, '\t');
    line += kTableLineEnd;
  }
  out.Write(line);

  WordColumns columns(src, opt.wordLines);
  // Has to agree with the heading: the author, field 0, is written only where the Author column
  // was announced.
  const int firstField = orange ? 1 : 0;
  WalkDocuments(src, progress, [&](const std::vector<uint32_t>& words, const std::string& orig, const Fields& f) {
    line.clear();
    AppendTabField(line, f[static_cast<size_t>(opt.classField)]);
    line += '\t';
    AppendTabField(line, orig);
    columns.AppendCounts(line, words);
    for (int k = firstField; k <= 20; ++k) {
      line += '\t';
      AppendTabField(line, f[static_cast<size_t>(k)]);
    }
    line += kTableLineEnd;
    out.Write(line);
    ++result.lines;
  });
}

void ExportOrangeDocs(Source& src, TableFile& out, IProgress& progress, TableExportResult& result) {
  out.Write("Lematized documents\r\ns\r\nmeta\r\n");
  // The loop below asks for documents by number, which need not be the order of the records in the
  // file, so the records are indexed first.
  BagRecordIndex bags(src.doc, src.records);
  std::vector<uint32_t> words;
  std::string text, line;
  for (int d = 0; d < src.records; ++d) {
    progress.SetPosition(d);
    progress.Pump();
    StopCheck(progress);
    if (src.existing.Contains(d)) {
      if (!bags.Read(d, words)) throw std::runtime_error("cannot read the words of document " + std::to_string(d));
      // Two words a and b give two spaces, "a b " and one more space. An existing document without
      // known words becomes three spaces, while a number without a document becomes a single one,
      // so the line is never left out.
      text.assign(2, ' ');
      for (uint32_t id : words)
        if (const TWordAndFreq* wf = src.Word(id)) {
          text += WordBytes(*wf);
          text += ' ';
        }
      text += ' ';
    } else {
      text.assign(1, ' ');
    }
    line.clear();
    AppendTabField(line, text);
    line += kTableLineEnd;
    out.Write(line);
    ++result.lines;
  }
  progress.SetPosition(src.records);
}

// The lemmatized documents, formatted by `threads` threads in blocks of
// document numbers and written in number order by the calling thread, which
// also keeps the gauge going (waits of at most one second).
void ExportLemmatized(Source& src, TableFile& out, const TableExportOptions& opt, IProgress& progress,
                      TableExportResult& result) {
  const int n = src.records;
  // No records means no blocks to format; the table is then an empty file, as this kind has no
  // heading.
  if (n == 0) return;
  BagRecordIndex bags(src.doc, n);
  // Each word's UTF-8 text, escaped for a quoted field, with its space.
  std::vector<std::string> wordText(src.wordMap.size());
  // Converted once per word instead of once per occurrence. The table is finished before the
  // threads start and only read afterwards, so it needs no lock.
  for (size_t p = 0; p < src.wordMap.size(); ++p) {
    AppendSemicolonFieldText(wordText[p], WordBytes(src.wordMap[p]));
    wordText[p] += ' ';
  }

  constexpr int kBlock = 2048;
  // Rounds up: 5000 documents give 7047 / 2048 = 3 blocks, the last one holding numbers 4096 to
  // 4999.
  const int blocks = (n + kBlock - 1) / kBlock;
  const int threads = std::clamp(opt.threads, 1, 64);
  // Limits the memory held by finished text when writing is slower than formatting; 4 threads may
  // be at most 16 blocks ahead.
  const int ahead = 4 * threads;  // blocks formatted but not yet written, at most

  // Guards ready, nextBlock, written, failed and error. Workers and the writer wait on the same
  // condition variable for different things, so changes are announced with notify_all.
  std::mutex mu;
  std::condition_variable cv;
  std::map<int, std::pair<std::string, int>> ready;  // block -> (text, lines)
  int nextBlock = 0, written = 0;
  bool failed = false;
  std::string error;
  // Atomic because workers add to it and the calling thread reads it without the mutex.
  std::atomic<long long> done{0};

  auto worker = [&] {
    std::vector<uint32_t> words;
    std::string meta;
    Fields fields;
    for (;;) {
      int b;
      {
        std::unique_lock lock(mu);
        // With a limit of 16, block 20 can be taken once 5 blocks are written, since 20 - 5 = 15.
        // A failure or the end of the blocks also wakes the worker, so that it can leave.
        cv.wait(lock, [&] { return failed || nextBlock >= blocks || nextBlock - written < ahead; });
        if (failed || nextBlock >= blocks) return;
        // Taken and advanced under the lock, so no two workers format the same block.
        b = nextBlock++;
      }
      std::string text;
      int lines = 0;
      try {
        const int first = b * kBlock, last = std::min(n, first + kBlock);
        for (int d = first; d < last; ++d) {
          if (!src.existing.Contains(d)) continue;
          // This call and bags.Read run in several workers at once without the mutex, so a change
          // to either has to keep that possible.
          if (!src.doc.GetMetaData(d, meta)) throw std::runtime_error("cannot read document " + std::to_string(d));
          if (!bags.Read(d, words)) throw std::runtime_error("cannot read the words of document " + std::to_string(d));
          src.ReadFields(meta, fields);
          // The quotes are added by hand because the word texts were already escaped; identifiers
          // missing from the word map are left out.
          text += '"';
          for (uint32_t id : words) {
            const int32_t p = src.index.Find(id);
            if (p >= 0) text += wordText[static_cast<size_t>(p)];
          }
          text += "\";";
          for (const auto& f : fields) AppendSemicolonField(text, f);
          text += kTableLineEnd;
          ++lines;
        }
        // Counts document numbers, including those without a document, so that the gauge can reach
        // n.
        done += last - first;
      } catch (const std::exception& e) {
        // An exception leaving a thread function would end the program, so it is stored here for
        // the calling thread. The first error is kept, and later ones do not replace it.
        std::lock_guard lock(mu);
        if (!failed) error = e.what();
        failed = true;
        cv.notify_all();
        return;
      }
      std::lock_guard lock(mu);
      // A block is stored even when it has no lines, because the writer waits for each block
      // number in turn.
      ready.emplace(b, std::make_pair(std::move(text), lines));
      cv.notify_all();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  // Takes the mutex itself, so the caller must not hold it; the writer loop therefore unlocks
  // before it looks at the stop request.
  auto stopAll = [&](const std::string& why) {
    std::lock_guard lock(mu);
    if (!failed) error = why;
    failed = true;
    cv.notify_all();
  };
  try {
    std::unique_lock lock(mu);
    while (written < blocks && !failed) {
      // The timeout keeps the gauge and the stop request served while no block is ready.
      cv.wait_for(lock, std::chrono::seconds(1), [&] { return failed || ready.count(written) != 0; });
      // Writes as many consecutive blocks as are there. If block 3 is finished before block 2, it
      // stays in the map until 2 has been written, which keeps the output in number order.
      while (!failed && ready.count(written) != 0) {
        auto node = ready.extract(written);
        // The extracted node belongs to this thread, so the slow file write can run unlocked while
        // the workers go on.
        lock.unlock();
        out.Write(node.mapped().first);
        result.lines += node.mapped().second;
        lock.lock();
        // Advanced only after the write, which makes room for one more block; the notification
        // wakes workers held back by the limit.
        ++written;
        cv.notify_all();
      }
      lock.unlock();
      progress.SetPosition(done.load());
      progress.Pump();
      if (progress.StopRequested()) stopAll("stopped by the user");
      lock.lock();
    }
  } catch (const std::exception& e) {
    // The lock declared inside the try block is released before this handler runs, so stopAll can
    // take the mutex.
    stopAll(e.what());
  }
  // The workers use locals of this function by reference, and destroying a thread that is still
  // joinable would end the program, so they are joined on failure too. Afterwards failed and error
  // can be read without the lock.
  for (auto& t : pool) t.join();
  if (failed) throw std::runtime_error(error);
  progress.SetPosition(n);
}

}  // namespace

std::string_view TableExportKindName(TableExportKind kind) {
  switch (kind) {
    case TableExportKind::Originals:
      return "originals";
    case TableExportKind::Lemmatized:
      return "lemmatized";
    case TableExportKind::OrangeDocs:
      return "orange-docs";
    case TableExportKind::MatrixTab:
      return "matrix-tab";
    case TableExportKind::MatrixCsv:
      return "matrix-csv";
  }
  // Reached only for a value outside the enumeration, and gives an empty name.
  return {};
}

bool ParseTableExportKind(std::string_view name, TableExportKind& kind) {
  for (auto k : {TableExportKind::Originals, TableExportKind::Lemmatized, TableExportKind::OrangeDocs,
                 TableExportKind::MatrixTab, TableExportKind::MatrixCsv})
    if (TableExportKindName(k) == name) {
      kind = k;
      return true;
    }
  return false;
}

std::string TableExportFileName(const std::string& chosen, TableExportKind kind) {
  // The ending is added to the chosen name and does not replace one: "report" becomes
  // "report.csv". The remaining kinds use the name as chosen.
  if (kind == TableExportKind::Lemmatized) return chosen + ".csv";
  if (kind == TableExportKind::OrangeDocs) return chosen + ".tab";
  return chosen;
}

TableExportResult ExportTable(const std::string& corpusFile, const std::vector<TWordAndFreq>& wordMap,
                              const std::string& outFile, const TableExportOptions& options, IProgress& progress) {
  TableExportResult result;
  try {
    // Checked before any file is created, since the writers use this number as an array index
    // directly.
    if (options.classField < 0 || options.classField >= kMetaFieldCount)
      throw std::runtime_error("no metadata column " + std::to_string(options.classField));
    if (corpusFile.empty()) throw std::runtime_error("no corpus has been opened");
    OutputFile output(outFile, corpusFile);
    Source src(corpusFile, wordMap);
    result.records = src.records;
    progress.SetMaximum(src.records);
    {
      // The inner block closes the stream before the rename. On an exception the stream is closed
      // first as well, and then the outer object removes the temporary file.
      TableFile out(output.TempName());
      switch (options.kind) {
        case TableExportKind::Originals:
          ExportOriginals(src, out, options, progress, result);
          break;
        case TableExportKind::Lemmatized:
          ExportLemmatized(src, out, options, progress, result);
          break;
        case TableExportKind::OrangeDocs:
          ExportOrangeDocs(src, out, progress, result);
          break;
        case TableExportKind::MatrixTab:
          ExportMatrix(src, out, options, true, progress, result);
          break;
        case TableExportKind::MatrixCsv:
          ExportMatrix(src, out, options, false, progress, result);
          break;
      }
      out.Close();
    }
    output.Commit();
    result.ok = true;
  } catch (const std::exception& e) {
    // result.lines may already hold a partial count here, although no table was left.
    result.ok = false;
    result.error = e.what();
  }
  return result;
}

}  // namespace vardex
