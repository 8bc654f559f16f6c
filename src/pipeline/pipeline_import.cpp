// Step 1: import and lemmatization of the folder or CSV source. A folder that
// holds both languages is split by the letters of each file: the Russian
// files go to mystem, the English ones to porterstem, and the two corpora are
// merged into one.
#include <unistd.h>

#include <memory>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/message_queue.h"
#include "prep/csv_source.h"
#include "prep/import.h"
#include "prep/lemmatizer.h"
#include "prep/merge.h"
#include "prep/source_text.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

void ReportImport(PipelineRun& run) {
  const PipelineResult& r = run.r;
  std::string head = "Step 1, import (" + r.analysers + ")";
  if (r.russianFiles > 0 && r.englishFiles > 0)
    head += ": " + std::to_string(r.russianFiles) + " Russian, " + std::to_string(r.englishFiles) + " English files";
  run.Report(head);
  run.Report("  documents: " + std::to_string(r.documents) + ", missing: " + std::to_string(r.documentsMissing) +
             ", bad records: " + std::to_string(r.badRecords));
}

// One import of a folder or CSV file with one analyser into a new corpus.
bool ImportOne(PipelineRun& run, const std::string& source, const fs::path& out, int stemid, int firstPercent,
               int lastPercent, int& written) {
  const int page = run.utf ? kCodePageUtf : kCodePageAnsi;
  const std::string params = run.utf ? "-c -wl -e  utf-8" : "-c -wl";
  std::error_code ec;
  if (!fs::exists(AnalyserPath(stemid), ec))
    return run.Fail("the analyser " + AnalyserPath(stemid).string() + " is missing");
  std::unique_ptr<TImportCorpusWriter> writer;
  try {
    writer = std::make_unique<TImportCorpusWriter>(out.string());
  } catch (const std::exception& e) {
    return run.Fail(e.what());
  }
  TCallQueue queue;
  bool done = false, closed = true;
  auto worker = TImportWorker::Create(source, params, "", page, stemid);
  worker->Synchronize = queue.AsSyncCall();
  worker->OnMystemAnsiReady = [&](void*, int docid, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                  const TDocMetaData* md) {
    writer->OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
  };
  worker->OnProgress = [&](void*, int percent, bool isDone) {
    if (!isDone) {
      run.Progress(firstPercent + (lastPercent - firstPercent) * percent / 100);
      return;
    }
    done = true;
    closed = writer->Finish(worker->FieldCaptions());
  };
  worker->Start();
  queue.RunUntil([&] { return done; });
  worker->WaitFinished(std::chrono::hours(1));
  const TImportStats st = worker->Stats();
  const std::string error = worker->ErrorText();
  written = writer->Written();
  writer.reset();
  if (!error.empty()) {
    fs::remove(out, ec);
    return run.Fail(error);
  }
  run.r.documentsMissing += st.documents - written;
  run.r.badRecords += st.badRecords;
  if (st.startFailed > 0) run.Note(std::to_string(st.startFailed) + " documents: the analyser could not be started");
  if (st.analyserFailed > 0) run.Note(std::to_string(st.analyserFailed) + " documents: the analyser failed");
  if (st.unreadableFiles > 0) run.Note(std::to_string(st.unreadableFiles) + " source files could not be read");
  for (const auto& note : ImportSummaryNotes(st)) run.Report("  " + note);
  if (!closed) {
    fs::remove(out, ec);
    return run.Fail("cannot write the corpus file " + out.string());
  }
  if (written == 0) {
    fs::remove(out, ec);
    if (!run.o.csv.empty())
      return run.Fail("the CSV file " + run.o.csv + " holds no records that could be imported" +
                      (st.badRecords > 0 ? " (" + std::to_string(st.badRecords) + " bad records)" : ""));
    return run.Fail("no document of " + source + " could be imported (" + std::to_string(st.documents) + " tried)");
  }
  return true;
}

// A folder holding links (or copies) to some files of the source folder and
// its metadata table, for an import with one analyser.
bool Stage(PipelineRun& run, const fs::path& dir, const std::vector<fs::path>& files) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return false;
  std::vector<fs::path> all = files;
  const fs::path meta = fs::path(run.o.folder) / "metadata.csv";
  if (fs::exists(meta, ec)) all.push_back(meta);
  for (const auto& f : all) {
    const fs::path target = dir / f.filename();
    fs::create_symlink(fs::absolute(f), target, ec);
    if (ec) {
      ec.clear();
      fs::copy_file(f, target, fs::copy_options::overwrite_existing, ec);
      if (ec) return false;
    }
  }
  return true;
}

}  // namespace

bool PipelineImport(PipelineRun& run) {
  if (!run.o.analyserDir.empty()) SetAnalyserDir(run.o.analyserDir);
  run.corpus = run.Out("corpus.vdlda");
  std::vector<fs::path> ru, en, other;
  std::string lang = run.o.lang;
  if (!run.o.folder.empty()) {
    // Each file by the letters of its cleaned text (the markup of an HTML
    // page is not its language).
    for (const auto& f : run.txtFiles) {
      std::string bytes;
      if (!PipelineReadWholeFile(f.string(), bytes)) {
        other.push_back(f);  // the import reports it as unreadable
        continue;
      }
      const TSourceText text = PrepareFolderText(bytes, {}, run.utf);
      if (text.kind != TSourceKind::Text) {
        other.push_back(f);  // the import reports it as skipped
        continue;
      }
      auto [cyr, lat] = CountCyrillicLatin(text.original, false);
      (cyr >= lat && cyr > 0 ? ru : en).push_back(f);
    }
    run.r.russianFiles = static_cast<int>(ru.size());
    run.r.englishFiles = static_cast<int>(en.size());
    run.bothLanguages = !ru.empty() && !en.empty();
    (ru.empty() && !en.empty() ? en : ru)
        .insert((ru.empty() && !en.empty() ? en : ru).end(), other.begin(), other.end());
    if (lang == "auto") lang = ru.empty() ? "en" : en.empty() ? "ru" : "mixed";
  } else {
    // The records of a CSV source, each by the letters of its text.
    TCsvSourceReader reader(run.o.csv);
    const bool utf8 = run.utf ? reader.ValidUtf8() : reader.NonAscii() && reader.ValidUtf8();
    TCsvRecord rec;
    long long russian = 0, english = 0;
    for (bool header = true; reader.Next(rec); header = false) {
      if (header || !rec.error.empty() || rec.fields.size() < 2) continue;
      auto [cyr, lat] = CountCyrillicLatin(PrepareCsvText(rec.fields[0], utf8).original, false);
      if (cyr >= lat && cyr > 0)
        ++russian;
      else if (lat > 0)
        ++english;
    }
    run.bothLanguages = russian > 0 && english > 0;
    if (lang == "auto") lang = russian >= english && russian > 0 ? "ru" : "en";
  }
  run.lang = lang;
  if (lang != "mixed") {
    const int stemid = lang == "en" ? kStemEnglish : kStemRussian;
    run.r.analysers = AnalyserName(stemid);
    std::string source = run.o.folder.empty() ? run.o.csv : run.o.folder;
    if (!run.o.folder.empty() && source.back() != '/') source += '/';
    int written = 0;
    if (!ImportOne(run, source, run.corpus, stemid, 0, 100, written)) return false;
    run.r.documents = written;
    run.AddFile(run.corpus, "corpus: texts, lemmas and metadata (" + run.r.analysers + ")");
    ReportImport(run);
    return true;
  }

  // Both languages: one import per analyser, then one merged corpus.
  run.r.analysers = AnalyserName(kStemRussian) + " + " + AnalyserName(kStemEnglish);
  std::error_code ec;
  const fs::path tmpBase = fs::temp_directory_path(ec);
  std::string pattern = (tmpBase.empty() ? fs::path("/tmp") : tmpBase).string() + "/vardex-pipeline-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = ::mkdtemp(buf.data());
  if (made == nullptr) return run.Fail("cannot create a temporary folder for the language split");
  const fs::path staging(made);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } cleanup{staging};
  if (!Stage(run, staging / "ru", ru) || !Stage(run, staging / "en", en))
    return run.Fail("cannot prepare the temporary folders of the language split in " + staging.string());
  const fs::path ruCorpus = run.Out("corpus_ru.vdlda"), enCorpus = run.Out("corpus_en.vdlda");
  int ruWritten = 0, enWritten = 0;
  if (!ImportOne(run, (staging / "ru").string() + "/", ruCorpus, kStemRussian, 0, 45, ruWritten)) return false;
  run.AddFile(ruCorpus, "Russian documents (mystem)");
  if (!ImportOne(run, (staging / "en").string() + "/", enCorpus, kStemEnglish, 45, 90, enWritten)) return false;
  run.AddFile(enCorpus, "English documents (porterstem)");
  const std::vector<std::string> sources{ruCorpus.string(), enCorpus.string()};
  TMergeCheck check = CheckMergeSources(sources);
  if (!check.missing.empty()) return run.Fail(MergeMissingFileText(check.missing.front()));
  if (!check.invalid.empty()) return run.Fail(MergeInvalidFormatText(check.invalid.front()));
  NullProgress quiet;
  TMergeReport report;
  std::string error;
  if (!MergeCorpora(sources, run.corpus.string(), check.total, quiet, report, error))
    return run.Fail("cannot merge the two corpora: " + error);
  run.Progress(100);
  run.r.documents = report.documents;
  run.AddFile(run.corpus, "corpus: both languages merged (Russian documents first)");
  ReportImport(run);
  return true;
}

}  // namespace vardex
