// Step 1: import and lemmatization of the folder or CSV source. With the
// automatic language (the default) every word goes to the analyser of its
// letters: Cyrillic words to mystem, Latin words to porterstem, within one
// document too; "ru" or "en" send every word to one analyser.
#include <memory>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/message_queue.h"
#include "platform/output_io.h"
#include "prep/csv_source.h"
#include "prep/import.h"
#include "prep/lemmatizer.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

void ReportImport(PipelineRun& run) {
  const PipelineResult& r = run.r;
  run.Report("Step 1, import (" + r.analysers + "): words in Cyrillic letters " + std::to_string(r.russianWords) +
             ", in Latin letters " + std::to_string(r.englishWords) + ", documents of both languages " +
             std::to_string(r.mixedDocuments));
  run.Report("  documents: " + std::to_string(r.documents) + ", missing: " + std::to_string(r.documentsMissing) +
             ", bad records: " + std::to_string(r.badRecords));
}

// One import of a folder or CSV file with one analyser into a new corpus.
bool ImportOne(PipelineRun& run, const std::string& source, const fs::path& out, int stemid, int firstPercent,
               int lastPercent, int& written, TImportStats& st) {
  const int page = run.utf ? kCodePageUtf : kCodePageAnsi;
  const std::string params = run.utf ? "-c -wl -e  utf-8" : "-c -wl";
  std::error_code ec;
  for (const int id : AnalysersOf(stemid))
    if (!fs::exists(AnalyserPath(id), ec)) return run.Fail("the analyser " + AnalyserPath(id).string() + " is missing");
  std::unique_ptr<TImportCorpusWriter> writer;
  try {
    writer = std::make_unique<TImportCorpusWriter>(out.string());
  } catch (const std::exception& e) {
    return run.Fail(e.what());
  }
  TCallQueue queue;
  bool done = false, closed = true, writeFailed = false;
  auto worker = TImportWorker::Create(source, params, "", page, stemid);
  worker->Synchronize = queue.AsSyncCall();
  worker->SetColumnChoice(run.o.columns, run.o.sheet);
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
    // A document that could not be written, or no usable one: no corpus.
    writeFailed = writer->WriteErrors() > 0;
    if (!writeFailed && ImportUsableDocuments(worker->Stats(), writer->Written()) > 0)
      closed = writer->Finish(worker->FieldCaptions());
    else
      writer->Discard();
  };
  worker->Start();
  queue.RunUntil([&] { return done; });
  worker->WaitFinished(std::chrono::hours(1));
  st = worker->Stats();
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
  if (!closed || writeFailed) {
    fs::remove(out, ec);
    return run.Fail(WriteErrorText(out.string()));
  }
  const std::string loss = ImportLossText(st, written);
  if (ImportUsableDocuments(st, written) == 0 && written > 0) {
    fs::remove(out, ec);
    return run.Fail("no usable document of " + source + " (" + loss + ")");
  }
  if (!loss.empty()) {
    run.Note(loss);
    run.r.importLosses.push_back(source + ": " + loss);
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

}  // namespace

bool PipelineImport(PipelineRun& run) {
  if (!run.o.analyserDir.empty()) SetAnalyserDir(run.o.analyserDir);
  run.corpus = run.Out("corpus.vdlda");
  run.lang = run.o.lang;
  // Automatic: every word goes to the analyser of its letters, so a folder,
  // a CSV file and every document in them may mix both languages.
  const int stemid = run.lang == "en" ? kStemEnglish : run.lang == "ru" ? kStemRussian : kStemAuto;
  run.r.analysers = AnalyserName(stemid);
  std::string source = run.o.folder.empty() ? run.o.csv : run.o.folder;
  if (!run.o.folder.empty() && source.back() != '/') source += '/';
  int written = 0;
  TImportStats st;
  if (!ImportOne(run, source, run.corpus, stemid, 0, 100, written, st)) return false;
  run.r.documents = written;
  run.r.russianWords = st.russianWords;
  run.r.englishWords = st.englishWords;
  run.r.mixedDocuments = st.mixedDocuments;
  // The analysers that read words (automatic: those of the languages found).
  if (stemid == kStemAuto && (st.russianWords == 0 || st.englishWords == 0))
    run.r.analysers = AnalyserName(st.russianWords == 0 && st.englishWords > 0 ? kStemEnglish : kStemRussian);
  run.AddFile(run.corpus, "corpus: texts, lemmas and metadata (" + run.r.analysers + ")");
  ReportImport(run);
  return true;
}

}  // namespace vardex
