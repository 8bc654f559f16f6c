#include "prep/import.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/log.h"
#include "corpus/meta_block.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

constexpr char kLogPrefix[] = "TDelTagMystemAnsiThread";

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Lower-cases Latin and Cyrillic letters of UTF-8 text byte for byte; the
// result has the same length, so positions carry over to the original.
std::string Utf8LowerSameLength(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xD0 && i + 1 < out.size()) {
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x90 && d <= 0x9F) {         // А..П -> а..п
        out[i + 1] = static_cast<char>(d + 0x20);
      } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я -> р..я
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d - 0x20);
      } else if (d >= 0x80 && d <= 0x8F) {  // Ѐ..Џ (Ё among them) -> ѐ..џ
        out[i] = static_cast<char>(0xD1);
        out[i + 1] = static_cast<char>(d + 0x10);
      }
      ++i;
    }
  }
  return out;
}

std::string LowerFor(std::string_view s, bool utf) { return utf ? Utf8LowerSameLength(s) : Cp1251Lower(s); }

// The whole file, or false on any open or read error.
bool ReadWholeFile(const fs::path& p, std::string& out) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r > 0) { data.append(buf, static_cast<size_t>(r)); continue; }
    if (r == 0) break;
    if (errno == EINTR) continue;
    ::close(fd);
    return false;
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

bool HasTxtExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt";
}

}  // namespace

// --- helpers ------------------------------------------------------------------------

bool LoadTrashList(const std::string& file, std::vector<std::string>& entries) {
  std::string data;
  std::error_code ec;
  if (fs::is_directory(file, ec) || !ReadWholeFile(file, data)) return false;
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
  entries.clear();
  size_t pos = 0;
  while (pos <= data.size()) {
    size_t e = data.find_first_of("\r\n", pos);
    if (e == std::string::npos) e = data.size();
    std::string_view entry = TrimView(std::string_view(data).substr(pos, e - pos));
    if (!entry.empty()) entries.emplace_back(entry);
    pos = e + 1;
  }
  return true;
}

std::string ReplaceIgnoringCase(std::string_view text, std::string_view what, std::string_view repl, bool utf) {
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
  if (pos == 0) return std::string(text);
  out.append(text.substr(pos));
  return out;
}

std::string CleanDocument(std::string_view doc, const std::vector<std::string>& trash, bool utf) {
  std::string s;
  s.reserve(doc.size());
  bool inMarkup = false;
  for (char c : doc) {
    if (c == '<') { inMarkup = true; continue; }
    if (c == '>') { inMarkup = false; continue; }
    if (inMarkup) continue;
    switch (c) {
      case '\r': s += ' '; break;
      case '\t': s += " \t"; break;
      case '\n':
      case '\0': break;
      default: s += c;
    }
  }
  s = ReplaceIgnoringCase(s, "&shy;", "", utf);
  for (const auto& entry : trash) {
    std::string_view e = TrimView(entry);
    if (!e.empty()) s = ReplaceIgnoringCase(s, e, " ", utf);
  }
  return std::string(TrimView(s));
}

bool ParseCsvSourceRecord(const std::string& record, int counter, std::string& text, TDocMetaData& md) {
  size_t semi = record.find(';');
  if (semi == std::string::npos) return false;
  md = TDocMetaData{};
  md.id = counter;
  md.auth = std::to_string(counter + 1);
  text = record.substr(0, semi);
  size_t pos = semi + 1;
  for (int k = 1; k <= kMetaAddFieldCount && pos <= record.size(); ++k) {
    size_t e = record.find(';', pos);
    if (e == std::string::npos) e = record.size();
    md.AddField(k) = record.substr(pos, e - pos);
    pos = e + 1;
  }
  return true;
}

// --- TDelTagMystemAnsiThread ------------------------------------------------------------

std::shared_ptr<TDelTagMystemAnsiThread> TDelTagMystemAnsiThread::Create(const std::string& txtin,
                                                                         const std::string& mystempar,
                                                                         const std::string& trash_file_loc, int page,
                                                                         int stemid) {
  return std::shared_ptr<TDelTagMystemAnsiThread>(
      new TDelTagMystemAnsiThread(txtin, mystempar, trash_file_loc, page, stemid));
}

TDelTagMystemAnsiThread::TDelTagMystemAnsiThread(const std::string& txtin, const std::string& mystempar,
                                                 const std::string& trash_file_loc, int page, int stemid)
    : m_txtin(txtin), m_mystempar(mystempar), trash_file(trash_file_loc), curent_page(page), m_stemid(stemid) {
  WriteLog(std::string(kLogPrefix) + "::Create");
}

TDelTagMystemAnsiThread::~TDelTagMystemAnsiThread() {
  JoinFinishedReaders(true);
  WriteLog(std::string(kLogPrefix) + "::Destroy");
}

TImportStats TDelTagMystemAnsiThread::Stats() const {
  std::lock_guard lock(m_statsMutex);
  return m_stats;
}

std::string TDelTagMystemAnsiThread::ErrorText() const {
  std::lock_guard lock(m_statsMutex);
  return m_error;
}

void TDelTagMystemAnsiThread::SetError(const std::string& text) {
  std::lock_guard lock(m_statsMutex);
  m_error = text;
}

void TDelTagMystemAnsiThread::Start() {
  auto self = shared_from_this();
  std::thread([self] { self->Execute(); }).detach();
}

void TDelTagMystemAnsiThread::ReportProgress(bool done) {
  if (!OnProgress) return;
  int progress = m_progress.load();
  auto call = [this, progress, done] { OnProgress(this, progress, done); };
  if (Synchronize) Synchronize(call);
  else call();
}

void TDelTagMystemAnsiThread::JoinFinishedReaders(bool all) {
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

void TDelTagMystemAnsiThread::Execute() {
  WriteLog(std::string(kLogPrefix) + "::Execute");
  bool canRun = true;
  file_trash.clear();
  if (!TrimView(trash_file).empty()) {
    if (!LoadTrashList(trash_file, file_trash)) {
      WriteLog(std::string(kLogPrefix) + ": cannot read the trash list " + trash_file);
      SetError("Cannot read the file with trash data: " + trash_file);
      canRun = false;
    }
  }
  m_rawdocid = 0;
  if (canRun) {
    std::error_code ec;
    if (fs::is_directory(fs::path(m_txtin), ec)) FolderImport();
    else CsvImport();
  }
  // Every started document delivers its result before the done report.
  JoinFinishedReaders(true);
  SL.clear();
  m_metadata.reset();
  m_csvMeta.clear();
  m_done = true;
  ReportProgress(true);
  WriteLog(std::string(kLogPrefix) + "::Execute completed");
  {
    std::lock_guard lock(m_finishMutex);
    m_finished = true;
  }
  m_finishCv.notify_all();
}

bool TDelTagMystemAnsiThread::WaitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_finishMutex);
  return m_finishCv.wait_for(lock, timeout, [this] { return m_finished; });
}

bool TDelTagMystemAnsiThread::StartDocumentRun(int docid, const TDocMetaData* pdata, std::string text,
                                               int reader_page, const std::string& params) {
  WriteLog(std::string(kLogPrefix) + ": Try exec mystem docid=" + std::to_string(docid));
  auto mi = std::make_unique<TMystemInfo>();
  mi->docid = docid;
  mi->thrd_cnt = &m_mystem_thrd_cnt;
  mi->inst = std::move(text);
  mi->pdata = pdata;
  mi->pdatalen = static_cast<int32_t>(sizeof(TDocMetaData));
  mi->hprocess = std::make_unique<TChildProcess>();

  TAnalyserSlots::Acquire();
  mi->holdsSlot = true;
  std::string error;
  if (!StartAnalyser(*mi->hprocess, m_stemid, params, &error)) {
    WriteLog(std::string(kLogPrefix) + ": process mystem created ERROR");
    TAnalyserSlots::Release();
    mi->holdsSlot = false;
    std::lock_guard lock(m_statsMutex);
    ++m_stats.startFailed;
    return false;
  }
  WriteLog(std::string(kLogPrefix) + ": process mystem created OK");

  auto reader = std::make_unique<TMystemAnsiThread>(std::move(mi), reader_page);
  reader->fSynchronize = Synchronize;
  reader->fCancelled = &m_cancelled;
  reader->fOnMystemAnsiReady = [this](void* sender, int id, TDummyMemoryStream& orig, TDummyMemoryStream& lem,
                                      const TDocMetaData* md) {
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
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread t([r = std::move(reader), finished]() mutable {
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

void TDelTagMystemAnsiThread::FolderImport() {
  fs::path folder(m_txtin);
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (it->is_regular_file(fec) && HasTxtExtension(it->path())) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  m_fullsizekb = 0;
  for (const auto& f : files) {
    std::error_code sec;
    auto size = fs::file_size(f, sec);
    int64_t kb = sec ? 1 : static_cast<int64_t>(size / 1024 + 1);
    SL.emplace_back(f.string(), kb);
    m_fullsizekb += kb;
  }
  const bool utf = curent_page == kCodePageUtf;
  m_metadata = std::make_unique<TParseMetadata>((folder / "metadata.csv").string(), utf);
  WriteLog(std::string(kLogPrefix) + ": metadata loaded");

  int64_t sum = 0;
  for (size_t i = 0; i < SL.size(); ++i) {
    if (m_cancelled) break;
    WriteLog(std::string(kLogPrefix) + "::Execute i=" + std::to_string(i));
    sum += SL[i].second;
    m_progress = static_cast<int>(std::lround(static_cast<double>(sum) / static_cast<double>(m_fullsizekb) * 100.0));
    const fs::path file(SL[i].first);
    std::string raw;
    if (!ReadWholeFile(file, raw)) {
      WriteLog(std::string(kLogPrefix) + ": cannot read " + file.string() + ", skipped docid=" +
               std::to_string(m_rawdocid));
      {
        std::lock_guard lock(m_statsMutex);
        ++m_stats.unreadableFiles;
        ++m_stats.documents;
      }
      ++m_rawdocid;
      ReportProgress(false);
      continue;
    }
    std::string text = CleanDocument(raw, file_trash, utf);
    raw.clear();
    raw.shrink_to_fit();

    // Metadata: by the numeric name before the first "." or by the whole name.
    const std::string name = Utf8ToCp1251(file.filename().string());
    const std::string stem = name.substr(0, name.find('.'));
    const TDocMetaData* md = nullptr;
    int32_t id = 0;
    bool numeric = !stem.empty();
    for (size_t k = 0; k < stem.size() && numeric; ++k) {
      char c = stem[k];
      numeric = (c >= '0' && c <= '9') || (k == 0 && (c == '-' || c == '+') && stem.size() > 1);
    }
    if (numeric) {
      try {
        long long v = std::stoll(stem);
        numeric = v >= INT32_MIN && v <= INT32_MAX;
        id = static_cast<int32_t>(v);
      } catch (...) {
        numeric = false;
      }
    }
    md = numeric ? m_metadata->GetDocMetaDataById(id) : m_metadata->GetDocMetaDataByStrId(name);

    JoinFinishedReaders(false);
    StartDocumentRun(m_rawdocid, md, std::move(text), curent_page, m_mystempar);
    {
      std::lock_guard lock(m_statsMutex);
      ++m_stats.documents;
    }
    ++m_rawdocid;
    ReportProgress(false);
  }
}

void TDelTagMystemAnsiThread::CsvImport() {
  // The CSV path converts the text to the 8-bit code page itself, so the
  // analyser gets no encoding option and its output is 8-bit text too.
  const std::string params = "-c -wl";
  std::ifstream in(m_txtin, std::ios::binary);
  if (!in) {
    WriteLog(std::string(kLogPrefix) + ": cannot open " + m_txtin);
    SetError("Cannot open the file with texts: " + m_txtin);
    return;
  }
  std::error_code ec;
  auto size = fs::file_size(m_txtin, ec);
  m_fullsizekb = ec ? 0 : static_cast<int64_t>(size);
  const bool utf = curent_page == kCodePageUtf;

  int64_t count = 0;
  std::string header = ReadCsvLine(in, true);
  count += static_cast<int64_t>(header.size()) + 2;
  for (;;) {
    if (m_cancelled) break;
    std::string raw = ReadCsvLine(in, true);
    if (raw.empty()) break;
    const int64_t position = static_cast<int64_t>(in.tellg());
    count += static_cast<int64_t>(raw.size()) + 2;
    if (m_fullsizekb > 0)
      m_progress = std::min(100, static_cast<int>(std::lround(static_cast<double>(count) /
                                                              static_cast<double>(m_fullsizekb) * 100.0)));
    std::string record = utf ? Utf8ToCp1251(raw) : raw;
    auto md = std::make_unique<TDocMetaData>();
    std::string text;
    if (!ParseCsvSourceRecord(record, m_rawdocid, text, *md)) {
      fs::path err = TempDir() / ("err_" + std::to_string(position) + ".txt");
      std::ofstream out(err, std::ios::binary | std::ios::trunc);
      out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
      out.close();
      WriteLog(std::string(kLogPrefix) + ": bad record written to " + err.string() +
               (out ? std::string() : std::string(" (write failed)")));
      std::lock_guard lock(m_statsMutex);
      ++m_stats.badRecords;
      continue;
    }
    raw.clear();
    record.clear();
    const TDocMetaData* pmd = md.get();
    m_csvMeta.push_back(std::move(md));
    JoinFinishedReaders(false);
    StartDocumentRun(m_rawdocid, pmd, std::move(text), kCodePageAnsi, params);
    {
      std::lock_guard lock(m_statsMutex);
      ++m_stats.documents;
    }
    ++m_rawdocid;
    ReportProgress(false);
  }
}

// --- TImportCorpusWriter ---------------------------------------------------------------

TImportCorpusWriter::TImportCorpusWriter(const std::string& fname)
    : m_fname(fname), m_tmpName(TemporarySiblingName(fname)) {
  m_doc = std::make_unique<TBinaryDoc>(m_tmpName, true);
}

TImportCorpusWriter::~TImportCorpusWriter() { Discard(); }

void TImportCorpusWriter::Discard() {
  if (!m_doc) return;
  m_doc.reset();
  std::error_code ec;
  fs::remove(m_tmpName, ec);
}

void TImportCorpusWriter::OnMystemAnsiReady(int docid, std::string_view orig, std::string_view lem,
                                            const TDocMetaData* pdata) {
  if (!m_doc || lem.empty()) return;
  bool ok;
  if (pdata) {
    std::string block = BuildMetaBlock(*pdata);
    ok = m_doc->AddDocuments(docid, orig, lem, block.data(), static_cast<int>(block.size()));
  } else {
    ok = m_doc->AddDocuments(docid, orig, lem, nullptr, 0);
  }
  if (ok) ++m_written;
  else ++m_writeErrors;
}

bool TImportCorpusWriter::Finish() {
  if (!m_doc) return true;
  bool ok = m_doc->Close();
  m_doc.reset();
  std::error_code ec;
  if (ok) {
    fs::rename(m_tmpName, m_fname, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(m_tmpName, ec);
  return ok;
}

// --- TCallQueue ---------------------------------------------------------------------------

void TCallQueue::Call(const std::function<void()>& fn) {
  std::unique_lock lock(m_mutex);
  if (m_owner == std::this_thread::get_id()) {
    lock.unlock();
    fn();
    return;
  }
  Item item{&fn};
  m_items.push_back(&item);
  m_cv.notify_all();
  m_doneCv.wait(lock, [&] { return item.finished; });
}

void TCallQueue::RunUntil(const std::function<bool()>& done) {
  std::unique_lock lock(m_mutex);
  m_owner = std::this_thread::get_id();
  while (!done()) {
    m_cv.wait(lock, [&] { return !m_items.empty(); });
    Item* item = m_items.front();
    m_items.pop_front();
    lock.unlock();
    try {
      (*item->fn)();
    } catch (...) {
      // A failing handler must not leave its caller waiting.
    }
    lock.lock();
    item->finished = true;
    m_doneCv.notify_all();
  }
  m_owner = std::thread::id();
}

}  // namespace vardex
