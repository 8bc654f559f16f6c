// Step 1 of the preparation: a folder of ".txt" files (with an optional
// "metadata.csv") or one CSV file becomes a new corpus file. The worker
// reads, cleans and hands every document to an analyser run; the results are
// written into the corpus by one writer, on the thread that the worker's
// Synchronize call runs them on (the GUI thread, or vardex-cli's main thread).
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/metadata.h"
#include "platform/text_encoding.h"
#include "prep/column_choice.h"
#include "prep/lemmatizer.h"

namespace vardex {

// --- helpers of the step (public for tests) ----------------------------------------

// Reads a trash list: one entry per line, each trimmed of characters with
// codes 0-32; empty entries are dropped (a UTF-8 byte-order mark is ignored).
// False when the file cannot be read.
bool LoadTrashList(const std::string& file, std::vector<std::string>& entries);

// Cleans a document of a folder import: its markup removed as
// prep/html_text.h describes (comments, tags, script and style contents; a
// lone "<" or ">" stays; a space where markup stood between two words or a
// block tag stood), CR and LF -> space, TAB -> space + TAB, NUL -> space,
// every HTML5 entity and the numeric ones decoded, "&shy;" removed, and each
// trash entry replaced by one space (ignoring letter case: Latin and
// Cyrillic, in UTF-8 when utf is true, else in Windows-1251), then the
// result trimmed of characters with codes 0-32. Other bytes stay as they are.
// With a stop flag that turns true meanwhile, the result is empty (checked
// every megabyte and between the steps, so a large document stops promptly).
std::string CleanDocument(std::string_view doc, const std::vector<std::string>& trash, bool utf,
                          const std::atomic<bool>* stop = nullptr);

// Replaces every occurrence of what (ignoring letter case as above) by repl.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view what, std::string_view repl, bool utf);

// One record of a CSV source (already in 8-bit text): the document text
// before the first ";" and up to 20 fields after it. The metadata gets
// id = counter, author = counter + 1. False (a bad record) without a ";".
bool ParseCsvSourceRecord(const std::string& record, int counter, std::string& text, TDocMetaData& md);

struct TImportStats {
  int documents = 0;                        // documents numbered (handed to an analyser or failed to start)
  int startFailed = 0;                      // analyser could not be started
  int analyserFailed = 0;                   // analyser crashed, failed, wrote too much or ran out of time
  int lemmasLost = 0;                       // delivered with "{00000}": the analyser gave no lemma for a text with words
  int analyserExitNotes = 0;                // answered, then ended with a status other than 0 (documents kept)
  int unreadableFiles = 0;                  // source ".txt" files that could not be read
  int badRecords = 0;                       // CSV records written to err_<position>.txt
  int delivered = 0;                        // results handed to the writer
  int binaryFiles = 0;                      // source files skipped as binary (prep/source_text.h: LooksBinary)
  int emptyFiles = 0;                       // source files skipped because nothing was left after cleaning
  int recodedFiles = 0;                     // sources read in the other encoding than the step's code page
  std::array<int, 6> encodings{};           // sources with non-ASCII bytes by TTextEncoding (ASCII: 0)
  long long foldedChars = 0;                // letters with diacritics written as their base letters
  long long replacedChars = 0;              // characters Windows-1251 cannot hold (a space in the analysed text)
  long long addresses = 0;                  // web and e-mail addresses left out of the analysed texts
  long long russianWords = 0;               // words of Cyrillic letters handed to an analyser
  long long englishWords = 0;               // words of Latin letters
  int mixedDocuments = 0;                   // documents of both languages, read by both analysers (automatic choice)
  std::vector<std::string> badRecordNotes;  // "line N: reason" of the first bad CSV records
  int unreadableDocuments = 0;              // .docx/.odt/.pdf/.xlsx/.ods files that could not be read, skipped
  int emptyRows = 0;                        // workbook rows without text, skipped
  std::vector<std::string> skippedNotes;    // "file: reason" of the first unreadable documents
};

// The lines of the step's summary about what it skipped, recoded or
// replaced (empty when there was nothing of the kind).
std::vector<std::string> ImportSummaryNotes(const TImportStats& st);

// What the analysers lost in a step that wrote `written` documents: the
// documents missing (their analyser failed or could not start) and those
// without lemmas, as one sentence ("3 of 10 documents are missing: ... ; 2
// lost their lemmas: ..."); empty when nothing was lost. A step with such a
// loss says so and ends with a failure status; one without a single usable
// document (written and with lemmas) fails outright.
std::string ImportLossText(const TImportStats& st, int written);
// Documents written that carry lemmas.
int ImportUsableDocuments(const TImportStats& st, int written);

// The import worker.
class TImportWorker : public std::enable_shared_from_this<TImportWorker> {
public:
  using TImportProgress = std::function<void(void* sender, int progress, bool done)>;
  using TOnRawDocReady = std::function<void(void* sender, const std::string& doc)>;

  // txtin: a folder (with or without its trailing "/") or a CSV file.
  static std::shared_ptr<TImportWorker> Create(const std::string& txtin, const std::string& mystempar,
                                               const std::string& trash_file_loc, int page, int stemid);
  ~TImportWorker();

  TImportProgress OnProgress;
  TOnRawDocReady OnRawDocReady;  // not used by the step
  TOnAnalysedDocument OnMystemAnsiReady;
  // How progress and results reach the writer's thread (none: called directly
  // on the reporting thread).
  TSyncCall Synchronize;

  // The columns of a CSV source or a workbook (.xlsx, .ods) that hold the
  // text, the date and the fields, and the workbook's sheet (0-based). Set
  // before Start.
  void SetColumnChoice(const TColumnChoice& choice, int sheet = 0) {
    m_choice = choice;
    m_sheet = sheet;
  }
  // After the done report: the captions of the additional fields (UTF-8),
  // the header names of a CSV source's or a workbook's columns.
  std::vector<std::string> FieldCaptions() const;

  // Runs Execute on a thread of its own; the worker keeps itself alive until
  // its done report has been handled.
  void Start();
  // The work, on the calling thread: ends with the done report.
  void Execute();
  // Starts no further documents and delivers no further results; the done
  // report still comes. For a program that closes while the step runs.
  void Cancel() { m_cancelled = true; }
  // After the done report: the step was stopped (some documents were not
  // started or not delivered), so its result is incomplete.
  bool Stopped() const { return m_stopped; }

  TImportStats Stats() const;
  // Set when the step could not run at all (unreadable trash list or source).
  std::string ErrorText() const;
  bool Done() const { return m_done; }
  // Waits until Execute has returned (its last log line is written).
  bool WaitFinished(std::chrono::milliseconds timeout);

private:
  TImportWorker(const std::string& txtin, const std::string& mystempar, const std::string& trash_file_loc, int page,
                int stemid);
  void FolderImport();
  void CsvImport();
  // A workbook source (import_workbook.cpp): the chosen sheet's rows.
  void WorkbookImport();
  // The rows after the header of a sheet, one document each (the text not
  // cleaned, as in a CSV source).
  void ImportSheetRows(const std::vector<std::vector<std::string>>& rows, const TColumnMap& map);
  // A document file of a folder (.docx, .odt, .pdf): its text, or false
  // when it cannot be read (counted and noted with the reason).
  bool ReadFolderDocument(const std::string& file, int format, std::string& text);
  void NoteUnreadableDocument(const std::string& file, const std::string& reason);
  // Starts the run of one document; false when the analyser did not start.
  bool StartDocumentRun(int docid, const TDocMetaData* pdata, std::string text, int reader_page,
                        const std::string& params, std::string orig);
  void ReportProgress(bool done);
  // One log line with the documents read and the files skipped, by reason.
  void LogSummary();
  // Logs and counts the encoding decided for a source.
  void CountEncoding(const std::string& source, TTextEncoding e);
  void JoinFinishedReaders(bool all);
  void SetError(const std::string& text);

  std::atomic<int> m_progress{0};
  std::atomic<bool> m_done{false};
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_stopped{false};
  std::string m_txtin;
  std::string m_mystempar;
  std::string trash_file;
  std::atomic<int> m_mystem_thrd_cnt{0};
  int m_rawdocid = 0;
  int curent_page;
  int m_stemid;
  std::vector<std::pair<std::string, int64_t>> SL;  // source files with their size in KiB
  std::vector<std::string> file_trash;
  int64_t m_fullsizekb = 0;

  std::unique_ptr<TMetadataTable> m_metadata;            // folder import
  std::vector<std::unique_ptr<TDocMetaData>> m_csvMeta;  // CSV and workbook imports
  TColumnChoice m_choice;
  int m_sheet = 0;
  std::vector<std::string> m_captions;  // guarded by m_statsMutex
  struct Reader {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Reader> m_readers;

  std::mutex m_finishMutex;
  std::condition_variable m_finishCv;
  bool m_finished = false;

  mutable std::mutex m_statsMutex;
  TImportStats m_stats;
  std::string m_error;
};

// The writer's side of the step: the corpus file being written and the
// result handler that adds each finished document to it. The corpus is
// written under a temporary name in the result's folder and gets its name
// only when Finish() has written its index, so a stopped, failed or
// interrupted step never leaves a result file that opens as valid.
class TImportCorpusWriter {
public:
  // Creates the temporary corpus file (throws when it cannot be created).
  explicit TImportCorpusWriter(const std::string& fname);
  // An unfinished file is discarded.
  ~TImportCorpusWriter();
  TImportCorpusWriter(const TImportCorpusWriter&) = delete;
  TImportCorpusWriter& operator=(const TImportCorpusWriter&) = delete;
  // Adds one document with its metadata block (none when pdata is null).
  void OnMystemAnsiReady(int docid, std::string_view orig, std::string_view lem, const TDocMetaData* pdata);
  // Writes the index, closes the file and gives it the result's name, with
  // the fields' captions beside it (corpus/field_captions). False when a
  // write or the renaming failed (nothing is left behind then).
  bool Finish(const std::vector<std::string>& captions = {});
  // Closes and removes the unfinished file; no result file is created.
  void Discard();
  int Written() const { return m_written; }
  int WriteErrors() const { return m_writeErrors; }
  const std::string& FileName() const { return m_fname; }
  const std::string& TempFileName() const { return m_tmpName; }

private:
  std::unique_ptr<TBinaryDoc> m_doc;
  std::string m_fname, m_tmpName;
  int m_written = 0;
  int m_writeErrors = 0;
};

// A queue of calls that worker threads hand to one owner thread and wait
// for: vardex-cli's and the tests' stand-in for "run on the GUI thread".
class TCallQueue {
public:
  // From any thread: runs fn on the owner's thread and returns after it ran.
  // Runs fn directly when called on the owner's thread.
  void Call(const std::function<void()>& fn);
  TSyncCall AsSyncCall() {
    return [this](const std::function<void()>& fn) { Call(fn); };
  }
  // On the owner's thread: runs queued calls until done() is true after a call.
  void RunUntil(const std::function<bool()>& done);

private:
  struct Item {
    const std::function<void()>* fn;
    bool finished = false;
  };
  std::mutex m_mutex;
  std::condition_variable m_cv;      // new items
  std::condition_variable m_doneCv;  // finished items
  std::deque<Item*> m_items;
  std::thread::id m_owner;
};

}  // namespace vardex
