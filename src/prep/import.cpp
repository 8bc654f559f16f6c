/*
 * Turns a folder, a workbook or a CSV file into documents with lemmas. A worker runs on its own
 * thread, prepares one text after another, starts an analyser process for each and hands that
 * process to a reader thread, which reports the result to the caller's handler. Counters, captions
 * and the error text are shared with other threads under one mutex, and a cancel flag is polled
 * between steps. Metadata is lent to the running documents, so it is freed only after all readers
 * are joined. The corpus writer collects results under a temporary name until it is finished, and
 * the call queue lets worker threads run their handlers on a thread of the caller's choice.
 */
#include "prep/import.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "corpus/field_captions.h"
#include "corpus/meta_block.h"
#include "platform/codepage.h"
#include "platform/log.h"
#include "platform/output_io.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "platform/text_trim.h"
#include "prep/csv_source.h"
#include "prep/document_text.h"
#include "prep/html_text.h"
#include "prep/source_text.h"
#include "prep/workbook.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

// The log lines keep the worker's old class name: users' log readers look
// for "TDelTagMystemAnsiThread::Execute completed" and its siblings.
constexpr char kLogPrefix[] = "TDelTagMystemAnsiThread";

// Lower-cases Latin and Cyrillic letters of UTF-8 text byte for byte; the
// result has the same length, so positions carry over to the original.
std::string Utf8LowerSameLength(std::string_view s) {
  // Works on byte pairs, since the Cyrillic capitals have the lead byte D0 and their small letters
  // D0 or D1. Other multi-byte characters pass through unchanged.
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xD0 && i + 1 < out.size()) {
      // The second byte alone tells which of three ranges the capital is in; each range has its
      // own shift to the small letter.
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x90 && d <= 0x9F) {  // А..П -> а..п
        out[i + 1] = static_cast<char>(d + 0x20);
      } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я -> р..я
        // The small letters from "р" on have the lead byte D1, so both bytes change: D0 A0 becomes
        // D1 80.
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d - 0x20);
      } else if (d >= 0x80 && d <= 0x8F) {  // Ѐ..Џ (Ё among them) -> ѐ..џ
        // Here the lead byte changes and the second byte goes up: "Ё" D0 81 becomes "ё" D1 91.
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d + 0x10);
      }
      // Steps over the second byte, which has been dealt with; the loop's own increment passes
      // only the lead byte.
      ++i;
    }
  }
  return out;
}

// ReplaceIgnoringCase applies offsets found in the result to the original text, so it depends on
// lower-casing that keeps the byte length in both encodings.
std::string LowerFor(std::string_view s, bool utf) { return utf ? Utf8LowerSameLength(s) : Cp1251Lower(s); }

// The whole file, or false on any open or read error (or when the stop
// flag turns true meanwhile).
bool ReadWholeFile(const fs::path& p, std::string& out, const std::atomic<bool>* stop = nullptr) {
  // O_CLOEXEC keeps the descriptor out of the analyser processes, which other code here starts
  // while files are being read.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  struct stat st {};
  // The size is only a hint for the reservation. The loop reads until read() returns 0, so a file
  // that grows or reports size 0 is still read to its end.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (unsigned chunk = 1;; ++chunk) {
    // Looks at the flag on every 16th pass, which is about once per megabyte with the 64 KB
    // buffer.
    if (stop && chunk % 16 == 0 && stop->load()) {
      ::close(fd);
      return false;
    }
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r > 0) {
      data.append(buf, static_cast<size_t>(r));
      continue;
    }
    if (r == 0) break;
    // A read interrupted by a signal is no error and is tried again.
    if (errno == EINTR) continue;
    ::close(fd);
    return false;
  }
  ::close(fd);
  // The caller's string is replaced only here, so it keeps its old content on every failure.
  out = std::move(data);
  return true;
}

// Text files, web pages, documents and workbooks; anything else in the folder is left alone.
bool IsImportedFile(const fs::path& p) { return DocumentFormatOf(p.string()) != TDocumentFormat::Other; }

}  // namespace

// --- helpers ------------------------------------------------------------------------

bool LoadTrashList(const std::string& file, std::vector<std::string>& entries) {
  std::string data;
  std::error_code ec;
  // On failure the entries are left as they were; they are cleared only after the file has been
  // read.
  if (fs::is_directory(file, ec) || !ReadWholeFile(file, data)) return false;
  // A UTF-8 byte order mark would otherwise become part of the first entry, which would then match
  // nothing in the texts.
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
  entries.clear();
  size_t pos = 0;
  // Either line-end character closes an entry, so CR LF yields an empty piece that is dropped.
  // "a\r\nb" gives "a" at 0, an empty piece at 2 and "b" at 3; then pos is 5, past the size of 4,
  // and the loop ends.
  while (pos <= data.size()) {
    size_t e = data.find_first_of("\r\n", pos);
    if (e == std::string::npos) e = data.size();
    std::string_view entry = TrimBlanks(std::string_view(data).substr(pos, e - pos));
    if (!entry.empty()) entries.emplace_back(entry);
    pos = e + 1;
  }
  return true;
}

// Searches a lower-cased copy but cuts the pieces from the original, so the letter case of the
// kept text survives. Replacing "foo" by "-" turns "Foo bar FOO" into "- bar -". The inserted text
// is not searched again.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view what, std::string_view repl, bool utf) {
  // An empty search text would be found at the same position for ever, so it has to be turned away
  // before the loop.
  if (what.empty() || text.size() < what.size()) return std::string(text);
  const std::string lowText = LowerFor(text, utf);
  const std::string lowWhat = LowerFor(what, utf);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    size_t f = lowText.find(lowWhat, pos);
    if (f == std::string::npos) break;
    out.append(text.substr(pos, f - pos));
    out.append(repl);
    pos = f + lowWhat.size();
  }
  // A match moves pos past at least one byte, so 0 means that nothing was found.
  if (pos == 0) return std::string(text);
  out.append(text.substr(pos));
  return out;
}

// The order matters: markup goes before entities are decoded, so "&lt;b&gt;" ends up as the text
// "<b>" and is not removed as a tag. Trash entries come last and are matched against the decoded
// text. When stopped, the result is empty, which looks like a document without text; callers have
// to check the flag to tell the two apart.
std::string CleanDocument(std::string_view doc, const std::vector<std::string>& trash, bool utf,
                          const std::atomic<bool>* stop) {
  auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
  std::string s = StripMarkup(doc, stop);
  if (stopped()) return {};
  if (s.find('&') != std::string::npos) s = DecodeEntities(s, utf);
  for (const auto& entry : trash) {
    if (stopped()) return {};
    std::string_view e = TrimBlanks(entry);
    if (!e.empty()) s = ReplaceIgnoringCase(s, e, " ", utf);
  }
  // Trimmed within the string (a large document is not copied once more).
  const std::string_view kept = TrimBlanks(s);
  // The trimmed view points into s, so its offset is taken before s changes. The tail is cut
  // first, then the front: "  ab " has lead 2 and length 2, is cut to 4 bytes and then loses the
  // first 2.
  const size_t lead = static_cast<size_t>(kept.data() - s.data());
  s.resize(lead + kept.size());
  s.erase(0, lead);
  return s;
}

// Splits at every ";" and knows nothing of quotes. "text;a;;b" gives the text "text" and the
// fields "a", "" and "b". A record without ";" returns false and leaves both outputs untouched.
bool ParseCsvSourceRecord(const std::string& record, int counter, std::string& text, TDocMetaData& md) {
  size_t semi = record.find(';');
  if (semi == std::string::npos) return false;
  md = TDocMetaData{};
  md.id = counter;
  // The id counts from 0, while this number counts from 1.
  md.auth = std::to_string(counter + 1);
  text = record.substr(0, semi);
  size_t pos = semi + 1;
  // Since pos may equal the size, a ";" at the very end still sets one empty field. Fields past
  // kMetaAddFieldCount are dropped.
  for (int k = 1; k <= kMetaAddFieldCount && pos <= record.size(); ++k) {
    size_t e = record.find(';', pos);
    if (e == std::string::npos) e = record.size();
    md.AddField(k) = record.substr(pos, e - pos);
    pos = e + 1;
  }
  return true;
}

// --- TImportWorker ------------------------------------------------------------

std::shared_ptr<TImportWorker> TImportWorker::Create(const std::string& txtin, const std::string& mystempar,
                                                     const std::string& trash_file_loc, int page, int stemid) {
  // The worker has to be owned by a shared_ptr from the beginning: Start calls shared_from_this,
  // which throws when no shared_ptr holds the object.
  return std::shared_ptr<TImportWorker>(new TImportWorker(txtin, mystempar, trash_file_loc, page, stemid));
}

TImportWorker::TImportWorker(const std::string& txtin, const std::string& mystempar, const std::string& trash_file_loc,
                             int page, int stemid)
    : m_txtin(txtin), m_mystempar(mystempar), trash_file(trash_file_loc), curent_page(page), m_stemid(stemid) {
  WriteLog(std::string(kLogPrefix) + "::Create");
}

TImportWorker::~TImportWorker() {
  // The readers' callbacks hold a plain pointer to this worker, and destroying a std::thread that
  // is still joinable ends the program. After a complete Execute the list is already empty.
  JoinFinishedReaders(true);
  WriteLog(std::string(kLogPrefix) + "::Destroy");
}

std::vector<std::string> TImportWorker::FieldCaptions() const {
  std::lock_guard lock(m_statsMutex);
  return m_captions;
}

TImportStats TImportWorker::Stats() const {
  std::lock_guard lock(m_statsMutex);
  return m_stats;
}

std::string TImportWorker::ErrorText() const {
  std::lock_guard lock(m_statsMutex);
  return m_error;
}

void TImportWorker::SetError(const std::string& text) {
  std::lock_guard lock(m_statsMutex);
  m_error = text;
}

void TImportWorker::Start() {
  // The thread holds its own reference, so the worker lives until Execute returns even if the
  // caller lets go of it. The thread is detached and cannot be joined; WaitFinished is the way to
  // wait for it.
  auto self = shared_from_this();
  std::thread([self] { self->Execute(); }).detach();
}

// The progress value is read once and carried along in the call, so a later change of m_progress
// does not alter a report already under way. With Synchronize set, the handler runs wherever that
// function takes it; otherwise it runs on the calling thread.
void TImportWorker::ReportProgress(bool done) {
  if (!OnProgress) return;
  int progress = m_progress.load();
  auto call = [this, progress, done] { OnProgress(this, progress, done); };
  if (Synchronize)
    Synchronize(call);
  else
    call();
}

// With all set, waits for every reader; otherwise removes only those whose finished flag is up, so
// the join hardly waits. m_readers has no lock and therefore must be left to the worker's thread
// while Execute runs.
void TImportWorker::JoinFinishedReaders(bool all) {
  auto it = m_readers.begin();
  while (it != m_readers.end()) {
    if (all || it->finished->load()) {
      if (it->thread.joinable()) it->thread.join();
      it = m_readers.erase(it);
    } else {
      ++it;
    }
  }
}

void TImportWorker::Execute() {
  WriteLog(std::string(kLogPrefix) + "::Execute");
  // A failed trash list skips the import only. The closing steps below still run, so a waiting
  // caller gets its done report and WaitFinished returns.
  bool canRun = true;
  file_trash.clear();
  if (!TrimBlanks(trash_file).empty()) {
    if (!LoadTrashList(trash_file, file_trash)) {
      WriteLog(std::string(kLogPrefix) + ": cannot read the trash list " + trash_file);
      SetError("Cannot read the file with trash data: " + trash_file);
      canRun = false;
    }
  }
  m_rawdocid = 0;
  if (canRun) {
    std::error_code ec;
    // A folder is recognised first, then a workbook by its format; any other path is read as CSV,
    // and a path that cannot be opened is reported there.
    if (fs::is_directory(fs::path(m_txtin), ec))
      FolderImport();
    else if (DocumentFormatOf(m_txtin) == TDocumentFormat::Workbook)
      WorkbookImport();
    else
      CsvImport();
  }
  // Every started document delivers its result before the done report.
  JoinFinishedReaders(true);
  // Started documents carry plain pointers into the metadata held here, so this must stay below
  // the join of all readers.
  SL.clear();
  m_metadata.reset();
  m_csvMeta.clear();
  // Set before LogSummary, which reads it for its last words.
  m_stopped = m_cancelled.load();
  LogSummary();
  m_done = true;
  ReportProgress(true);
  WriteLog(std::string(kLogPrefix) + "::Execute completed");
  {
    // Changed under the mutex WaitFinished waits with, so the wake-up cannot be lost between its
    // test and its sleep. It follows the done report, so a true result from WaitFinished means
    // that this report has already been delivered.
    std::lock_guard lock(m_finishMutex);
    m_finished = true;
  }
  m_finishCv.notify_all();
}

void TImportWorker::CountEncoding(const std::string& source, TTextEncoding e) {
  if (e == TTextEncoding::Ascii) return;  // the same in every encoding: nothing to decide
  const bool utfStep = curent_page == kCodePageUtf;
  // Recoded means read in another encoding than the one of the current code page: a KOI8-R source
  // counts in both cases, a UTF-8 source only when the page is not UTF.
  const bool recoded = utfStep ? e != TTextEncoding::Utf8 : e != TTextEncoding::Windows1251;
  WriteLog(std::string(kLogPrefix) + ": " + source + " read as " + TextEncodingName(e));
  std::lock_guard lock(m_statsMutex);
  ++m_stats.encodings[static_cast<size_t>(e)];
  if (recoded) ++m_stats.recodedFiles;
}

void TImportWorker::LogSummary() {
  // The number of documents includes the unreadable files, which is why they are subtracted: 10
  // documents with 2 unreadable files give 8 read. Binary and empty files were not counted as
  // documents.
  const TImportStats st = Stats();
  WriteLog(std::string(kLogPrefix) + ": " + std::to_string(st.documents - st.unreadableFiles) + " documents read, " +
           std::to_string(st.binaryFiles + st.emptyFiles + st.unreadableFiles) + " files skipped (" +
           std::to_string(st.binaryFiles) + " binary, " + std::to_string(st.emptyFiles) + " without text, " +
           std::to_string(st.unreadableFiles) + " unreadable)" + (m_stopped ? ", stopped before the end" : ""));
}

bool TImportWorker::WaitFinished(std::chrono::milliseconds timeout) {
  // The condition is tested before sleeping, so a call after the end returns true at once; false
  // means the time ran out first.
  std::unique_lock lock(m_finishMutex);
  return m_finishCv.wait_for(lock, timeout, [this] { return m_finished; });
}

// Takes one document from text to running analyser: chooses the language, waits for a slot, starts
// the process and gives the run to a new reader thread. False means the document will not be
// delivered. Failures to start the process or the thread are counted in the statistics, a
// cancelled start is not. pdata is borrowed and has to outlive the reader.
bool TImportWorker::StartDocumentRun(int docid, const TDocMetaData* pdata, std::string text, int reader_page,
                                     const std::string& params, std::string orig) {
  WriteLog(std::string(kLogPrefix) + ": Try exec mystem docid=" + std::to_string(docid));
  auto mi = std::make_unique<TAnalyserRun>();
  mi->docid = docid;
  mi->thrd_cnt = &m_mystem_thrd_cnt;
  mi->inst = std::move(text);
  mi->orig = std::move(orig);
  mi->hasOrig = true;
  mi->pdata = pdata;
  mi->pdatalen = static_cast<int32_t>(sizeof(TDocMetaData));
  mi->hprocess = std::make_unique<TChildProcess>();
  // Language per word: with the automatic choice, a document of one language
  // goes to its analyser, one of both languages to the two of them.
  int stemid = m_stemid;
  {
    // Words are counted per language even when the stemmer is fixed; the counts choose the
    // analyser only with kStemAuto.
    TLanguageRoute route = RouteWords(mi->inst, reader_page == kCodePageUtf);
    std::lock_guard lock(m_statsMutex);
    m_stats.russianWords += route.russianWords;
    m_stats.englishWords += route.englishWords;
    if (m_stemid == kStemAuto) {
      if (route.Mixed()) {
        ++m_stats.mixedDocuments;
        // Both parts are cut from the complete text, so the English one has to be taken before
        // mi->inst is overwritten with the Russian one. The process started below gets the Russian
        // part; the English part, the parameters and the route travel with the run. The route is
        // moved away last because both cuts need it.
        mi->routeInput = RoutedInput(mi->inst, route, kStemEnglish);
        mi->inst = RoutedInput(mi->inst, route, kStemRussian);
        mi->routeParams = params;
        mi->route = std::make_shared<const TLanguageRoute>(std::move(route));
        stemid = kStemRussian;
      } else {
        stemid = route.SoleStem();
      }
    }
  }

  // Blocks until a slot is free, which also holds back the reading of further documents. From here
  // on each way out has to give the slot back.
  TAnalyserSlots::Acquire();
  if (m_cancelled) {  // stopped while waiting for a slot
    TAnalyserSlots::Release();
    return false;
  }
  // Tells that the run now has a slot to give back. When the start fails, the slot is released by
  // hand and the flag is cleared, so it is not returned twice.
  mi->holdsSlot = true;
  std::string error;
  if (!StartAnalyser(*mi->hprocess, stemid, params, &error)) {
    WriteLog(std::string(kLogPrefix) + ": process mystem created ERROR");
    TAnalyserSlots::Release();
    mi->holdsSlot = false;
    std::lock_guard lock(m_statsMutex);
    ++m_stats.startFailed;
    return false;
  }
  WriteLog(std::string(kLogPrefix) + ": process mystem created OK");

  // The reader owns the run from here on and mi is empty; later code has to use the docid
  // parameter.
  auto reader = std::make_unique<TAnalyserReader>(std::move(mi), reader_page);
  reader->fSynchronize = Synchronize;
  // The reader gets the address of a member, and its callbacks capture this worker. That holds
  // because the worker joins its readers before it goes.
  reader->fCancelled = &m_cancelled;
  reader->fOnMystemAnsiReady = [this](void* sender, int id, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                      const TDocMetaData* md) {
    // A result that arrives after cancelling is dropped and not counted. The handler is called
    // before the statistics are locked, so it may itself call Stats() without blocking.
    if (m_cancelled) return;
    if (OnMystemAnsiReady) OnMystemAnsiReady(sender, id, orig, lem, md);
    std::lock_guard lock(m_statsMutex);
    ++m_stats.delivered;
  };
  reader->fOnFailed = [this](int id, const std::string& why) {
    WriteLog(std::string(kLogPrefix) + ": mystem failed docid=" + std::to_string(id) + " (" + why + ")");
    std::lock_guard lock(m_statsMutex);
    ++m_stats.analyserFailed;
  };
  // Lost lemmas and a note are independent: a document with both raises both counters.
  reader->fOnNote = [this](int id, bool lemmasLost, const std::string& note) {
    if (lemmasLost)
      WriteLog(std::string(kLogPrefix) + ": mystem gave no lemma docid=" + std::to_string(id) +
               (note.empty() ? "" : " (" + note + ")"));
    else
      WriteLog(std::string(kLogPrefix) + ": mystem docid=" + std::to_string(id) + ": " + note);
    std::lock_guard lock(m_statsMutex);
    if (lemmasLost) ++m_stats.lemmasLost;
    if (!note.empty()) ++m_stats.analyserExitNotes;
  };
  // Shared by the thread and its entry in m_readers, so neither depends on the other's lifetime.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread t([r = std::move(reader), finished]() mutable {
      // The reader object is destroyed before the flag goes up, so a reader seen as finished has
      // already let go of its process and slot.
      r->Execute();
      r.reset();
      finished->store(true);
    });
    m_readers.push_back(Reader{std::move(t), finished});
  } catch (const std::exception& e) {
    // No reader thread: the run's analyser is ended and its slot given back
    // with the reader object; the document is missing.
    WriteLog(std::string(kLogPrefix) + ": mystem failed docid=" + std::to_string(docid) + " (" + e.what() + ")");
    std::lock_guard lock(m_statsMutex);
    ++m_stats.analyserFailed;
    return false;
  }
  return true;
}

void TImportWorker::FolderImport() {
  fs::path folder(m_txtin);
  std::error_code ec;
  std::vector<fs::path> files;
  // An error while listing ends the loop; the files found up to then are still imported.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (it->is_regular_file(fec) && IsImportedFile(it->path())) files.push_back(it->path());
  }
  // The order of a directory listing is unspecified; sorting makes the document numbers follow the
  // path names.
  std::sort(files.begin(), files.end());
  m_fullsizekb = 0;
  for (const auto& f : files) {
    std::error_code sec;
    auto size = fs::file_size(f, sec);
    // Adding 1 keeps each share above 0, so the total is a valid divisor as soon as there is one
    // file: 500 bytes count as 1, 2048 bytes as 3. A file of unknown size counts as 1.
    int64_t kb = sec ? 1 : static_cast<int64_t>(size / 1024 + 1);
    SL.emplace_back(f.string(), kb);
    m_fullsizekb += kb;
  }
  const bool utf = curent_page == kCodePageUtf;
  m_metadata = std::make_unique<TMetadataTable>((folder / "metadata.csv").string(), utf);
  WriteLog(std::string(kLogPrefix) + ": metadata loaded");

  int64_t sum = 0;
  for (size_t i = 0; i < SL.size(); ++i) {
    if (m_cancelled) break;
    WriteLog(std::string(kLogPrefix) + "::Execute i=" + std::to_string(i));
    sum += SL[i].second;
    // The current file is counted before it is read: files of 1 and 3 units report 25 and then
    // 100.
    m_progress = static_cast<int>(std::lround(static_cast<double>(sum) / static_cast<double>(m_fullsizekb) * 100.0));
    const fs::path file(SL[i].first);
    const TDocumentFormat format = DocumentFormatOf(file.string());
    if (format == TDocumentFormat::Workbook) {  // one document per row
      TWorkbook book;
      std::string why;
      if (book.Load(file.string(), why) && book.SheetCount() > 0) {
        TColumnMap map;
        // Only the first sheet is taken, and its first row has to name the columns.
        const auto& rows = book.Sheet(0).rows;
        if (!rows.empty() && ResolveColumns(rows.front(), TColumnChoice{}, map, why)) ImportSheetRows(rows, map);
      } else {
        NoteUnreadableDocument(file.string(), why);
      }
      ReportProgress(false);
      continue;
    }
    std::string raw;
    if (format == TDocumentFormat::Docx || format == TDocumentFormat::Odt || format == TDocumentFormat::Pdf) {
      if (!ReadFolderDocument(file.string(), static_cast<int>(format), raw)) {
        ReportProgress(false);
        continue;
      }
    } else if (!ReadWholeFile(file, raw, &m_cancelled)) {
      if (m_cancelled) break;  // stopped while the file was read
      WriteLog(std::string(kLogPrefix) + ": cannot read " + file.string() +
               ", skipped docid=" + std::to_string(m_rawdocid));
      {
        std::lock_guard lock(m_statsMutex);
        // An unreadable file uses up a document number and counts as a document, so ImportLossText
        // finds it among the missing. A binary or empty file does neither.
        ++m_stats.unreadableFiles;
        ++m_stats.documents;
      }
      ++m_rawdocid;
      ReportProgress(false);
      continue;
    }
    TSourceText text = PrepareOwnedFolderText(std::move(raw), file_trash, utf, &m_cancelled);
    // Tested before the kind of the text, so a file whose preparation was cut short is not counted
    // as binary or empty.
    if (m_cancelled) break;  // stopped while the file was prepared
    if (text.kind != TSourceKind::Text) {
      const bool binary = text.kind == TSourceKind::Binary;
      WriteLog(std::string(kLogPrefix) + ": " + file.string() + (binary ? " is binary" : " holds no text") +
               ", skipped");
      {
        std::lock_guard lock(m_statsMutex);
        ++(binary ? m_stats.binaryFiles : m_stats.emptyFiles);
      }
      ReportProgress(false);
      continue;
    }
    CountEncoding(file.string(), text.encoding);
    if (text.replaced > 0)
      WriteLog(std::string(kLogPrefix) + ": " + file.string() + ": " + std::to_string(text.replaced) +
               " characters Windows-1251 cannot hold");
    {
      std::lock_guard lock(m_statsMutex);
      m_stats.foldedChars += text.folded;
      m_stats.replacedChars += text.replaced;
      m_stats.addresses += text.addresses;
    }

    // Metadata: by the numeric name before the first "." or by the whole name.
    const std::string name = Utf8ToCp1251(file.filename().string());
    // Cut at the first dot, not the last: both "12.txt" and "12.a.txt" give "12".
    const std::string stem = name.substr(0, name.find('.'));
    const TDocMetaData* md = nullptr;
    int32_t id = 0;
    bool numeric = !stem.empty();
    for (size_t k = 0; k < stem.size() && numeric; ++k) {
      char c = stem[k];
      // A sign is accepted only in front and only with something after it, so "-5" passes and "-"
      // alone does not.
      numeric = (c >= '0' && c <= '9') || (k == 0 && (c == '-' || c == '+') && stem.size() > 1);
    }
    if (numeric) {
      // Digits alone do not make an id: "3000000000" does not fit 32 bits and falls back to the
      // whole name, and so does a number too long for stoll, which throws.
      try {
        long long v = std::stoll(stem);
        numeric = v >= INT32_MIN && v <= INT32_MAX;
        id = static_cast<int32_t>(v);
      } catch (...) {
        numeric = false;
      }
    }
    // Only one of the two lookups is made; a numeric name unknown to the table is not tried again
    // as a string.
    md = numeric ? m_metadata->GetDocMetaDataById(id) : m_metadata->GetDocMetaDataByStrId(name);

    // Clears out finished threads as the import goes on, so their list does not grow with the
    // number of files.
    JoinFinishedReaders(false);
    if (m_cancelled) break;  // stopped while the file was read
    // The result is not needed here: a failed start is in the statistics already, and the document
    // keeps its number either way.
    StartDocumentRun(m_rawdocid, md, std::move(text.analysed), curent_page, m_mystempar, std::move(text.original));
    {
      std::lock_guard lock(m_statsMutex);
      ++m_stats.documents;
    }
    ++m_rawdocid;
    ReportProgress(false);
  }
}

void TImportWorker::CsvImport() {
  // The CSV path converts the text to the 8-bit code page itself, so the
  // analyser gets no encoding option and its output is 8-bit text too.
  const std::string params = "-c -wl";
  TCsvSourceReader reader(m_txtin);
  if (!reader.IsOpen()) {
    WriteLog(std::string(kLogPrefix) + ": cannot open " + m_txtin);
    SetError("Cannot open the file with texts: " + m_txtin);
    return;
  }
  // In this path the field holds the reader's size, to be compared with reader.Position(), and not
  // a sum of kilobytes as for a folder.
  m_fullsizekb = reader.Size();
  const TTextEncoding encoding = reader.Encoding();
  CountEncoding(m_txtin, encoding);
  WriteLog(std::string(kLogPrefix) + ": " + m_txtin + ": records end at " + (reader.CrLf() ? "CR LF" : "LF") + " (" +
           std::to_string(reader.CrLfLineEnds()) + " CR LF and " + std::to_string(reader.LfLineEnds()) +
           " LF line ends outside quoted fields)");

  TCsvRecord rec;
  TColumnMap csvMap;
  bool header = true;
  while (reader.Next(rec)) {
    if (m_cancelled) break;
    if (m_fullsizekb > 0)
      m_progress = std::min(100, static_cast<int>(std::lround(static_cast<double>(reader.Position()) /
                                                              static_cast<double>(m_fullsizekb) * 100.0)));
    if (header) {  // the first record is the header: its names are the fields' captions
      header = false;
      std::vector<std::string> names;
      // The names pass through the 8-bit code page and come out as UTF-8, whatever encoding the
      // file has.
      for (const auto& f : rec.fields) names.push_back(Cp1251ToUtf8(CsvFieldTo8Bit(f, encoding)));
      std::string why;
      // Without usable columns no record can be read, so the import ends here with an error and
      // without documents.
      if (!ResolveColumns(names, m_choice, csvMap, why)) {
        SetError("Cannot import " + m_txtin + ": " + why + ".");
        return;
      }
      // The captions are published under the lock because FieldCaptions may be called from another
      // thread during the import.
      std::lock_guard lock(m_statsMutex);
      m_captions = csvMap.captions;
      continue;
    }
    // The index counts from 0, so the text column 3 needs at least 4 fields. An error the reader
    // has already set is kept.
    if (m_choice.Chosen() && rec.error.empty() && static_cast<int>(rec.fields.size()) <= csvMap.text)
      rec.error = "no text in column \"" + m_choice.textColumn + "\"";
    if (!m_choice.Chosen() && rec.error.empty() && rec.fields.size() < 2) rec.error = "no \";\" after the text";
    if (!rec.error.empty()) {
      // Named by the file position at the end of the record (at its LF).
      const int64_t position = rec.terminated ? rec.end + 1 : rec.end;
      fs::path err = TempDir() / ("err_" + std::to_string(position) + ".txt");
      TOutputStream out(err.string());
      // Writes the record as it was read, before any conversion, so that it can be examined.
      out.write(rec.raw.data(), static_cast<std::streamsize>(rec.raw.size()));
      out.Close();
      const std::string note = "line " + std::to_string(rec.line) + ": " + rec.error;
      WriteLog(std::string(kLogPrefix) + ": bad record at " + note + ", written to " + err.string() +
               (out ? std::string() : std::string(" (write failed)")));
      std::lock_guard lock(m_statsMutex);
      // A bad record takes no document number and is not counted as a document. Only the first 100
      // notes are kept, while the counter goes on.
      ++m_stats.badRecords;
      if (m_stats.badRecordNotes.size() < 100) m_stats.badRecordNotes.push_back(note);
      continue;
    }
    auto md = std::make_unique<TDocMetaData>();
    // The id equals the document number, counted from 0; the next value is one higher, so the
    // first document has 0 and "1".
    md->id = m_rawdocid;
    md->auth = std::to_string(m_rawdocid + 1);
    if (!m_choice.Chosen()) {
      // Field 0 is the text, so the fields after it keep their own index as their number. Those
      // past kMetaAddFieldCount are dropped.
      for (size_t k = 1; k < rec.fields.size() && k <= static_cast<size_t>(kMetaAddFieldCount); ++k)
        md->AddField(static_cast<int>(k)) = CsvFieldTo8Bit(rec.fields[k], encoding);
    } else {
      // Each chosen entry is a column index, and its place in the list gives the field number: {4,
      // 2} puts column 4 into field 1 and column 2 into field 2. A record too short for a column
      // leaves that field as it was created.
      for (size_t k = 0; k < csvMap.fields.size(); ++k) {
        const size_t c = static_cast<size_t>(csvMap.fields[k]);
        if (c < rec.fields.size()) md->AddField(static_cast<int>(k + 1)) = CsvFieldTo8Bit(rec.fields[c], encoding);
      }
    }
    TSourceText text = PrepareCsvText(rec.fields[static_cast<size_t>(m_choice.Chosen() ? csvMap.text : 0)], encoding);
    // Drops the raw record before StartDocumentRun, which may wait long for a slot; everything
    // needed has been taken from it.
    rec = TCsvRecord{};
    {
      std::lock_guard lock(m_statsMutex);
      m_stats.foldedChars += text.folded;
      m_stats.replacedChars += text.replaced;
      m_stats.addresses += text.addresses;
    }
    // Taken before the ownership moves to m_csvMeta. The list holds pointers, so the object stays
    // at its address while the list grows.
    const TDocMetaData* pmd = md.get();
    m_csvMeta.push_back(std::move(md));
    JoinFinishedReaders(false);
    StartDocumentRun(m_rawdocid, pmd, std::move(text.analysed), kCodePageAnsi, params, std::move(text.original));
    {
      std::lock_guard lock(m_statsMutex);
      ++m_stats.documents;
    }
    ++m_rawdocid;
    ReportProgress(false);
  }
}

// Missing documents are the started number minus the written one; the reasons need not add up to
// it, as unreadable files have none here. With 10 documents, 7 written, 2 failed analysers and 1
// failed start, the text says "3 of 10 documents are missing" and names both reasons. An empty
// result means nothing was lost.
std::string ImportLossText(const TImportStats& st, int written) {
  const int missing = std::max(0, st.documents - written);
  std::string text;
  if (missing > 0) {
    text = std::to_string(missing) + " of " + std::to_string(st.documents) + " documents are missing";
    std::vector<std::string> why;
    if (st.analyserFailed > 0)
      why.push_back(std::to_string(st.analyserFailed) +
                    " whose analyser crashed, failed, wrote without end or ran "
                    "out of time");
    if (st.startFailed > 0) why.push_back(std::to_string(st.startFailed) + " whose analyser could not be started");
    for (size_t i = 0; i < why.size(); ++i) text += (i == 0 ? " (" : ", ") + why[i];
    if (!why.empty()) text += ")";
  }
  if (st.lemmasLost > 0) {
    if (!text.empty()) text += "; ";
    text += std::to_string(st.lemmasLost) + " of " + std::to_string(written) +
            " documents written lost their lemmas (the analyser gave no lemma for them)";
  }
  return text;
}

// A document written without lemmas is in the corpus but does not count as usable.
int ImportUsableDocuments(const TImportStats& st, int written) { return std::max(0, written - st.lemmasLost); }

std::vector<std::string> ImportSummaryNotes(const TImportStats& st) {
  std::vector<std::string> notes;
  if (st.binaryFiles > 0) notes.push_back(std::to_string(st.binaryFiles) + " binary files skipped");
  if (st.analyserExitNotes > 0)
    notes.push_back(std::to_string(st.analyserExitNotes) +
                    " documents kept whose analyser ended with a status other than 0 after its answer");
  if (st.emptyFiles > 0) notes.push_back(std::to_string(st.emptyFiles) + " files without text skipped");
  if (st.unreadableFiles > 0)
    notes.push_back(std::to_string(st.unreadableFiles) + " files that cannot be read skipped");
  if (st.recodedFiles > 0)
    notes.push_back(std::to_string(st.recodedFiles) + " sources read in the other encoding than the code page");
  // The breakdown appears only when an encoding was out of the ordinary for the import, or KOI8-R
  // was met.
  if (st.recodedFiles > 0 || st.encodings[static_cast<size_t>(TTextEncoding::Koi8R)] > 0) {
    std::string line = "sources by encoding:";
    for (size_t e = 0; e < st.encodings.size(); ++e)
      if (st.encodings[e] > 0)
        line += " " + std::to_string(st.encodings[e]) + " " + TextEncodingName(static_cast<TTextEncoding>(e)) + ",";
    // Removes the comma after the last entry. There is one, because CountEncoding raises an
    // encoding's counter whenever it raises recodedFiles.
    line.pop_back();
    notes.push_back(line);
  }
  if (st.foldedChars > 0)
    notes.push_back(std::to_string(st.foldedChars) + " letters with diacritics written as their base letters");
  if (st.replacedChars > 0)
    notes.push_back(std::to_string(st.replacedChars) + " characters Windows-1251 cannot hold stored as \"?\"");
  if (st.addresses > 0)
    notes.push_back(std::to_string(st.addresses) +
                    " web and e-mail addresses left out of the analysed texts (kept in the originals)");
  if (st.mixedDocuments > 0)
    notes.push_back(std::to_string(st.mixedDocuments) +
                    " documents of both languages: Cyrillic words lemmatized by mystem, Latin words by porterstem");
  if (st.unreadableDocuments > 0)
    notes.push_back(std::to_string(st.unreadableDocuments) + " documents that cannot be read skipped");
  for (const auto& n : st.skippedNotes) notes.push_back("skipped " + n);
  if (st.emptyRows > 0) notes.push_back(std::to_string(st.emptyRows) + " rows without text skipped");
  for (const auto& n : st.badRecordNotes) notes.push_back("bad record at " + n);
  // Tells how many notes were left out by the limit of 100: 130 bad records with 100 notes give 30
  // more.
  if (st.badRecords > static_cast<int>(st.badRecordNotes.size()))
    notes.push_back(std::to_string(st.badRecords - static_cast<int>(st.badRecordNotes.size())) +
                    " more bad records (see the log)");
  return notes;
}

// --- TImportCorpusWriter ---------------------------------------------------------------

TImportCorpusWriter::TImportCorpusWriter(const std::string& fname)
    : m_fname(fname), m_tmpName(TemporarySiblingName(fname)) {
  // Everything is written to the temporary name, so an existing corpus keeps its content until
  // Finish renames the new one over it.
  try {
    m_doc = std::make_unique<TBinaryDoc>(m_tmpName, true);
  } catch (const std::exception&) {
    // Said of the result's name, not of its temporary one.
    throw std::runtime_error(WriteErrorText(m_fname));
  }
}

// A writer that was never finished leaves no temporary file; after Finish there is no open
// document and nothing is done.
TImportCorpusWriter::~TImportCorpusWriter() { Discard(); }

void TImportCorpusWriter::Discard() {
  if (!m_doc) return;
  // The document is closed before its file is removed.
  m_doc.reset();
  std::error_code ec;
  fs::remove(m_tmpName, ec);
}

void TImportCorpusWriter::OnMystemAnsiReady(int docid, std::string_view orig, std::string_view lem,
                                            const TDocMetaData* pdata) {
  // Results that come after Finish or Discard are ignored. A result without analysed text is not
  // written and raises neither counter, so it shows up as missing.
  if (!m_doc || lem.empty()) return;
  bool ok;
  if (pdata) {
    std::string block = BuildMetaBlock(*pdata);
    ok = m_doc->AddDocuments(docid, orig, lem, block.data(), static_cast<int>(block.size()));
  } else {
    ok = m_doc->AddDocuments(docid, orig, lem, nullptr, 0);
  }
  if (ok)
    ++m_written;
  else
    ++m_writeErrors;
}

// Closes the document, writes the captions and renames last, so the corpus appears under its real
// name only when the steps before have succeeded. Any failure removes the temporary file. Without
// an open document there is nothing to do and the answer is true.
bool TImportCorpusWriter::Finish(const std::vector<std::string>& captions) {
  if (!m_doc) return true;
  bool ok = m_doc->Close();
  m_doc.reset();
  std::error_code ec;
  // Captions belong to the documents: a corpus without any gets none (and
  // a caller that discards it leaves nothing behind).
  if (ok && m_written > 0) ok = WriteFieldCaptions(m_fname, captions);
  if (ok) ok = OutRename(m_tmpName, m_fname, ec);
  if (!ok) fs::remove(m_tmpName, ec);
  return ok;
}

// --- TCallQueue ---------------------------------------------------------------------------

void TCallQueue::Call(const std::function<void()>& fn) {
  // Runs fn on the thread that is in RunUntil and returns when it is done. Without such a thread a
  // call waits until one comes.
  std::unique_lock lock(m_mutex);
  // The owner runs the function itself: queued, it would wait for its own loop. The lock is
  // released first so that fn may use Call again. Here an exception reaches the caller, unlike one
  // thrown by a queued function.
  if (m_owner == std::this_thread::get_id()) {
    lock.unlock();
    fn();
    return;
  }
  // The item lives on this stack and only its address is queued; that is valid because Call does
  // not return before finished is set.
  Item item{&fn};
  m_items.push_back(&item);
  m_cv.notify_all();
  m_doneCv.wait(lock, [&] { return item.finished; });
}

// Makes the calling thread the owner and runs queued functions in order of arrival. done is
// evaluated with the mutex held, so it must not use Call itself.
void TCallQueue::RunUntil(const std::function<bool()>& done) {
  std::unique_lock lock(m_mutex);
  m_owner = std::this_thread::get_id();
  while (!done()) {
    // Wakes for new items only, and done is tested between items. The change that makes done true
    // therefore has to come with a queued call, as the done report of the import can; otherwise
    // the loop sleeps on.
    m_cv.wait(lock, [&] { return !m_items.empty(); });
    Item* item = m_items.front();
    m_items.pop_front();
    // The function runs unlocked, so other threads can queue their calls meanwhile.
    lock.unlock();
    try {
      (*item->fn)();
    } catch (...) {
      // A failing handler must not leave its caller waiting.
    }
    lock.lock();
    // Once finished is set and the lock released, the caller may return and the item is gone, so
    // it must not be touched after that. All waiters are woken because they share one condition
    // and each checks its own item.
    item->finished = true;
    m_doneCv.notify_all();
  }
  // With no owner, a later Call from this same thread is queued like any other.
  m_owner = std::thread::id();
}

}  // namespace vardex
