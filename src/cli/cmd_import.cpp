// vardex-cli import (--folder DIR | --csv FILE | --xlsx FILE [--sheet N]) --out FILE.vdlda
//   [--text-column NAME] [--date-column NAME] [--field-columns A,B,...] [--trash FILE]
//   [--lang auto|ru|en] [--codepage utf|ansi] [--params TEXT] [--slots N]
//   [--analyser-dir DIR] [--time-limit SEC] [--log FILE]
// Step 1: cleans and lemmatizes a folder of text files (with its
// metadata.csv) or a CSV export into a new corpus file. The worker is the
// program's own; this thread is the single writer of the corpus file.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/import.h"
#include "platform/log.h"
#include "platform/output_io.h"
#include "prep/import.h"
#include "prep/import_source.h"

namespace vardex::cli {

void RunImport(const ImportOptions& o) {
  const int page = o.codepage == "ansi" ? kCodePageAnsi : kCodePageUtf;
  const int stemid = o.lang == "en" ? kStemEnglish : o.lang == "ru" ? kStemRussian : kStemAuto;
  const std::string params = o.paramsGiven ? o.params : (page == kCodePageUtf ? "-c -wl -e  utf-8" : "-c -wl");
  if (o.slots > 0) SetAnalyserSlotLimit(o.slots);
  if (o.timeLimit > 0) SetAnalyserTimeLimit(std::chrono::milliseconds(static_cast<long long>(o.timeLimit * 1000.0)));
  if (!o.analyserDir.empty()) SetAnalyserDir(o.analyserDir);
  if (o.answerLimit > 0) SetAnalyserAnswerLimit(o.answerLimit);
  if (!o.log.empty() && !OpenLog(o.log)) {
    Fail("Cannot create the log file " + o.log);
    return;
  }
  struct LogCloser {
    bool open;
    ~LogCloser() {
      if (open) CloseLog();
    }
  } logCloser{!o.log.empty()};

  // A named trash list that cannot be read stops the step before the
  // result file is touched.
  if (!o.trash.empty()) {
    std::vector<std::string> entries;
    if (!LoadTrashList(o.trash, entries)) {
      Fail("Cannot read the file with trash data: " + o.trash);
      return;
    }
  }
  // A source that cannot give a single document is refused before the
  // result file is touched.
  const std::string tableSource = o.csv.empty() ? o.xlsx : o.csv;
  if (!o.folder.empty() && (!o.textColumn.empty() || !o.dateColumn.empty() || !o.fieldColumns.empty())) {
    Fail("--text-column, --date-column and --field-columns choose columns of a CSV file or a workbook");
    return;
  }
  {
    const std::string src = o.folder.empty() ? tableSource : o.folder;
    const ImportSourceCheck check =
        CheckImportSource(src, o.folder.empty() ? ImportSourceKind::CsvFile : ImportSourceKind::Folder);
    if (!check.ok) {
      Fail(ImportSourceRefusalText(src, check));
      return;
    }
  }
  std::error_code ec;
  for (const int id : AnalysersOf(stemid))
    if (!std::filesystem::exists(AnalyserPath(id), ec))
      std::cerr << "Warning: analyser not found: " << AnalyserPath(id).string() << "\n";

  std::unique_ptr<TImportCorpusWriter> writer;
  try {
    writer = std::make_unique<TImportCorpusWriter>(o.out);
  } catch (const std::exception& e) {
    Fail(e.what());
    return;
  }
  std::string source = o.folder.empty() ? tableSource : o.folder;
  if (!o.folder.empty() && source.back() != '/') source += '/';

  TerminalProgress progress("Lematization...");
  progress.SetMaximum(100);
  TCallQueue queue;
  bool done = false;
  bool closed = true;
  auto worker = TImportWorker::Create(source, params, o.trash, page, stemid);
  worker->Synchronize = queue.AsSyncCall();
  worker->SetColumnChoice(TColumnChoice{o.textColumn, o.dateColumn, SplitColumnList(o.fieldColumns)}, o.sheet - 1);
  worker->OnMystemAnsiReady = [&](void*, int docid, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                  const TDocMetaData* md) {
    writer->OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
  };
  worker->OnProgress = [&](void*, int percent, bool isDone) {
    if (!isDone) {
      progress.SetPosition(percent);
      return;
    }
    done = true;
    // Only a step that wrote a usable document (one with lemmas) gives the
    // corpus its name.
    // A document that could not be written (a full disk) fails the step:
    // the corpus without it never gets its name.
    if (worker->ErrorText().empty() && writer->WriteErrors() == 0 &&
        ImportUsableDocuments(worker->Stats(), writer->Written()) > 0)
      closed = writer->Finish(worker->FieldCaptions());
    else
      writer->Discard();
  };
  auto started = std::chrono::steady_clock::now();
  worker->Start();
  queue.RunUntil([&] { return done; });
  worker->WaitFinished(std::chrono::hours(1));
  // Let the worker's thread let go of it, so that its last log line is
  // written before the log closes.
  for (int i = 0; i < 1000 && worker.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  progress.Finish();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const TImportStats st = worker->Stats();
  const std::string error = worker->ErrorText();
  worker.reset();
  if (!error.empty()) {
    Fail(error);  // nothing was written
    return;
  }
  const int written = writer->Written();
  std::cout << "Documents written: " << written << "\n";
  std::cout << "Documents missing: " << (st.documents - written) << "\n";
  if (st.unreadableFiles > 0) std::cout << "Unreadable files: " << st.unreadableFiles << "\n";
  std::cout << "Bad records: " << st.badRecords << "\n";
  for (const auto& note : ImportSummaryNotes(st)) std::cout << "  " << note << "\n";
  const std::string loss = ImportLossText(st, written);
  // Named only when the corpus was written.
  const bool kept = closed && writer->WriteErrors() == 0 && ImportUsableDocuments(st, written) > 0;
  if (kept) std::cout << "Result file: " << o.out << "\n";
  std::cout << "Elapsed: " << seconds << " s\n";
  if (!closed || writer->WriteErrors() > 0) {
    Fail(WriteErrorText(o.out));
  } else if (ImportUsableDocuments(st, written) == 0) {
    Fail("No usable document was written (" + (loss.empty() ? std::string("none was read") : loss) +
         "): no result file was created");
  } else if (!loss.empty()) {
    // The corpus is kept, but a step that lost documents or lemmas does not
    // end as a success.
    Fail("The import lost documents: " + loss + "; see the log (--log) for which");
  }
}

}  // namespace vardex::cli
