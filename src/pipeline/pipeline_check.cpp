// The checks before the first step: the options, the source and a writable
// output folder.
#include <algorithm>
#include <cctype>
#include <fstream>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "prep/document_text.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

// Texts, web pages, documents and workbooks: what the import reads.
bool IsTxtFile(const fs::directory_entry& e) {
  // With an error code the test returns false instead of throwing, so an entry that cannot be
  // examined is skipped.
  std::error_code ec;
  return e.is_regular_file(ec) && DocumentFormatOf(e.path().string()) != TDocumentFormat::Other;
}

}  // namespace

bool PipelineCheckInput(PipelineRun& run) {
  // The two flags are equal when both sources are given or neither is. Past this line an empty
  // folder means that the CSV file is the source.
  if (run.o.folder.empty() == run.o.csv.empty()) return run.Fail("give exactly one source: a folder or a CSV file");
  if (run.o.lang != "ru" && run.o.lang != "en" && run.o.lang != "auto")
    return run.Fail("unknown language \"" + run.o.lang + "\" (ru, en or auto)");
  if (run.o.codepage != "utf" && run.o.codepage != "ansi")
    return run.Fail("unknown code page \"" + run.o.codepage + "\" (utf or ansi)");
  if (run.o.topics < 1) return run.Fail("the number of topics must be at least 1");
  if (run.o.iters < 1) return run.Fail("the number of iterations must be at least 1");
  // Zero HDP iterations pass, unlike zero topics or iterations above.
  if (run.o.hdpIters < 0) return run.Fail("the number of HDP iterations must not be negative");
  // The import later picks its code page and analyser parameters by this flag.
  run.utf = run.o.codepage == "utf";
  std::error_code ec;
  if (!run.o.folder.empty()) {
    if (!fs::exists(run.o.folder, ec)) return run.Fail("the source folder " + run.o.folder + " does not exist");
    if (!fs::is_directory(run.o.folder, ec)) return run.Fail(run.o.folder + " is not a folder");
    // Only the folder's own entries are visited, not subfolders. Stepping with increment(ec) keeps
    // a read error from throwing; it ends the loop and is reported just after, so a partial list
    // is never used.
    for (fs::directory_iterator it(run.o.folder, ec), end; !ec && it != end; it.increment(ec))
      if (IsTxtFile(*it)) run.txtFiles.push_back(it->path());
    if (ec) return run.Fail("cannot read the source folder " + run.o.folder + ": " + ec.message());
    // Directory order is unspecified; sorting makes the file order repeatable.
    std::sort(run.txtFiles.begin(), run.txtFiles.end());
    run.r.sourceFiles = static_cast<int>(run.txtFiles.size());
    if (run.txtFiles.empty())
      return run.Fail("the source folder " + run.o.folder +
                      " holds no .txt, .html, .docx, .odt, .pdf, .xlsx or .ods files");
  } else {
    if (!fs::exists(run.o.csv, ec)) return run.Fail("the CSV file " + run.o.csv + " does not exist");
    if (fs::is_directory(run.o.csv, ec)) return run.Fail(run.o.csv + " is a folder, not a CSV file");
    // Opening the file is the readability test; its records are not looked at here.
    std::ifstream in(run.o.csv, std::ios::binary);
    if (!in) return run.Fail("cannot read the CSV file " + run.o.csv);
  }
  if (!run.o.applyTo.empty()) {
    if (!fs::exists(run.o.applyTo, ec)) return run.Fail("the new texts " + run.o.applyTo + " do not exist");
    // Compares the file system objects rather than the spelling, so a relative path or a link to
    // the source is caught too.
    if (fs::equivalent(run.o.applyTo, run.o.folder.empty() ? run.o.csv : run.o.folder, ec))
      return run.Fail("the new texts " + run.o.applyTo + " are the source itself");
  }
  if (run.o.outDir.empty()) return run.Fail("no output folder given");
  fs::create_directories(run.o.outDir, ec);
  // An existing folder is no error for create_directories, so the result is judged by the error
  // code and by what is now at the path.
  if (ec || !fs::is_directory(run.o.outDir))
    return run.Fail("cannot create the output folder " + run.o.outDir + (ec ? ": " + ec.message() : ""));
  // Really writing a byte tests the folder more directly than reading its permissions.
  const fs::path probe = run.Out(".vardex-write-test");
  {
    std::ofstream p(probe, std::ios::binary);
    // The flush pushes the byte out of the stream's buffer, so a failing write shows here. The
    // file is closed before it is removed.
    if (!p || !(p << "x") || !p.flush()) {
      p.close();
      fs::remove(probe, ec);
      return run.Fail("cannot write into the output folder " + run.o.outDir);
    }
  }
  fs::remove(probe, ec);
  run.Report("Source: " + (run.o.folder.empty() ? run.o.csv : run.o.folder));
  if (run.r.sourceFiles > 0) run.Report("  text files: " + std::to_string(run.r.sourceFiles));
  return true;
}

}  // namespace vardex
