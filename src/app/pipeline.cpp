/*
 * Runs a text analysis from a folder of .txt files or one CSV file to LDA and HDP topic models,
 * and formats a text report of the outcome. Run carries out the steps in a fixed order on the
 * calling thread: each one writes files into the output folder and leaves their paths, the
 * language and the word map in members that later steps read, so the order cannot be changed
 * freely. The first failing step stops the run and records its title and message; counts and files
 * gathered before it stay in the result. Long jobs run elsewhere while this thread waits and
 * passes their progress to the observer.
 */
#include "app/pipeline.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <thread>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus_tools/bow_export.h"
#include "corpus_tools/word_map_index.h"
#include "hdp/kestrel.h"
#include "models/gibbs_engine_binding.h"
#include "models/hdp_results.h"
#include "platform/codepage.h"
#include "platform/message_queue.h"
#include "platform/notify.h"
#include "prep/import.h"
#include "prep/lemmatizer.h"
#include "prep/merge.h"
#include "prep/stop_words.h"
#include "prep/vocabulary.h"
#include "results/fg_stream_data.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// Must equal the number of Step calls in Execute, since observers receive it as the total.
constexpr int kSteps = 6;

// The extension is compared in lower case, so "A.TXT" counts too. An entry whose type cannot be
// read is treated as no text file instead of throwing.
bool IsTxtFile(const fs::directory_entry& e) {
  std::error_code ec;
  if (!e.is_regular_file(ec)) return false;
  std::string ext = e.path().extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt";
}

// An empty file succeeds with an empty text: inserting no characters sets the fail bit of ss, not
// of in, and the result depends on in alone.
bool ReadWholeFile(const fs::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return !in.bad();
}

// Strips spaces and control characters, that is bytes up to 32, from both ends. The bytes are
// compared as unsigned; as negative chars, 8-bit Cyrillic letters would count as blanks and be cut
// off.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

// The analysis of one run: what it needs and what it has written so far.
class Run {
public:
  // Keeps references, so the options, the observer and the result must outlive the Run.
  // RunPipeline holds all three for the whole call.
  Run(const PipelineOptions& o, const PipelineObserver& obs, PipelineResult& r) : o_(o), obs_(obs), r_(r) {}

  bool Execute() {
    step_ = 0;
    // Runs before the first Step call, so bad input is reported without the observer seeing a step
    // begin.
    if (!CheckInput()) return false;
    Step("Import and lemmatization");
    if (!Import()) return false;
    Step("Vocabulary and bag-of-words");
    if (!Vocabulary()) return false;
    Step("Stop words");
    if (!StopWords()) return false;
    Step("Gibbs LDA");
    if (!Lda()) return false;
    Step("LDA-C export");
    if (!ExportLdac()) return false;
    Step("HDP");
    if (!Hdp()) return false;
    return true;
  }

private:
  // The title is kept because Fail reports it as the failed step.
  void Step(const std::string& title) {
    title_ = title;
    ++step_;
    if (obs_.onStep) obs_.onStep(step_, kSteps, title);
  }
  // The percentage belongs to the current step and starts again with the next one. Clamping lets
  // callers pass rough estimates.
  void Progress(int percent) {
    if (obs_.onProgress) obs_.onProgress(std::clamp(percent, 0, 100));
  }
  void Note(const std::string& text) {
    if (obs_.onNote) obs_.onNote(text);
  }
  // Returns false so that a step can record its error and leave in one statement, "return
  // Fail(...)".
  bool Fail(const std::string& text) {
    r_.failedStep = title_;
    r_.error = text;
    return false;
  }
  // Called once a file has been written, so after a failure the list still names the output of the
  // work done before.
  void AddFile(const fs::path& p, const std::string& what) { r_.files.emplace_back(p.string(), what); }
  fs::path Out(const std::string& name) const { return fs::path(o_.outDir) / name; }

  // --- the source and the output folder ---------------------------------------
  bool CheckInput() {
    // Set directly and not through Step, which would raise step_ and make the import step 2 of 6.
    title_ = "Checking the source and the output folder";
    // The two empty() results are equal when both sources are given and when neither is, so one
    // comparison rejects both cases.
    if (o_.folder.empty() == o_.csv.empty()) return Fail("give exactly one source: a folder or a CSV file");
    if (o_.lang != "ru" && o_.lang != "en" && o_.lang != "auto")
      return Fail("unknown language \"" + o_.lang + "\" (ru, en or auto)");
    if (o_.codepage != "utf" && o_.codepage != "ansi")
      return Fail("unknown code page \"" + o_.codepage + "\" (utf or ansi)");
    if (o_.topics < 1) return Fail("the number of topics must be at least 1");
    if (o_.iters < 1) return Fail("the number of iterations must be at least 1");
    if (o_.hdpIters < 0) return Fail("the number of HDP iterations must not be negative");
    // Set after the code page was checked; the language count and the import both depend on it.
    utf_ = o_.codepage == "utf";
    std::error_code ec;
    if (!o_.folder.empty()) {
      if (!fs::exists(o_.folder, ec)) return Fail("the source folder " + o_.folder + " does not exist");
      if (!fs::is_directory(o_.folder, ec)) return Fail(o_.folder + " is not a folder");
      // Looks at the folder itself, not at its subfolders. The error code overloads keep a read
      // error from throwing; it ends the loop and is reported right after.
      for (fs::directory_iterator it(o_.folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsTxtFile(*it)) txtFiles_.push_back(it->path());
      if (ec) return Fail("cannot read the source folder " + o_.folder + ": " + ec.message());
      // A directory iterator gives the entries in no specified order. Sorting makes the list, and
      // the language split built from it, the same from run to run.
      std::sort(txtFiles_.begin(), txtFiles_.end());
      r_.sourceFiles = static_cast<int>(txtFiles_.size());
      if (txtFiles_.empty()) return Fail("the source folder " + o_.folder + " holds no .txt files");
    } else {
      if (!fs::exists(o_.csv, ec)) return Fail("the CSV file " + o_.csv + " does not exist");
      if (fs::is_directory(o_.csv, ec)) return Fail(o_.csv + " is a folder, not a CSV file");
      // Opened just to find out now, not in the middle of the import, that the file cannot be
      // read.
      std::ifstream in(o_.csv, std::ios::binary);
      if (!in) return Fail("cannot read the CSV file " + o_.csv);
    }
    if (o_.outDir.empty()) return Fail("no output folder given");
    fs::create_directories(o_.outDir, ec);
    if (ec || !fs::is_directory(o_.outDir))
      return Fail("cannot create the output folder " + o_.outDir + (ec ? ": " + ec.message() : ""));
    // Creating a folder that already exists succeeds even when it is write-protected, so a real
    // write has to prove that output is possible.
    const fs::path probe = Out(".vardex-write-test");
    {
      // The flush pushes the byte out of the stream buffer, where a failed write would otherwise
      // go unnoticed. The block closes the file before it is removed.
      std::ofstream p(probe, std::ios::binary);
      if (!p || !(p << "x") || !p.flush()) {
        p.close();
        fs::remove(probe, ec);
        return Fail("cannot write into the output folder " + o_.outDir);
      }
    }
    fs::remove(probe, ec);
    return true;
  }

  // --- step 1 ----------------------------------------------------------------------
  // One import of a folder or CSV file with one analyser into a new corpus.
  bool ImportOne(const std::string& source, const fs::path& out, int stemid, int firstPercent, int lastPercent,
                 int& written) {
    // The page number and the analyser parameters come from the same flag and must stay in step,
    // or the texts would be read in one encoding and analysed in another.
    const int page = utf_ ? kCodePageUtf : kCodePageAnsi;
    const std::string params = utf_ ? "-c -wl -e  utf-8" : "-c -wl";
    std::error_code ec;
    if (!fs::exists(AnalyserPath(stemid), ec))
      return Fail("the analyser " + AnalyserPath(stemid).string() + " is missing");
    // Held by pointer so that it can be destroyed before the function ends: the corpus file may
    // have to be deleted further down.
    std::unique_ptr<TImportCorpusWriter> writer;
    try {
      writer = std::make_unique<TImportCorpusWriter>(out.string());
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    // The worker's synchronized calls go into this queue, and RunUntil below serves it until done
    // is set. The queue and the two flags must therefore live as long as the worker uses them.
    TCallQueue queue;
    bool done = false, closed = true;
    auto worker = TDelTagMystemAnsiThread::Create(source, params, "", page, stemid);
    worker->Synchronize = queue.AsSyncCall();
    worker->OnMystemAnsiReady = [&](void*, int docid, TDummyMemoryStream& orig, TDummyMemoryStream& lem,
                                    const TDocMetaData* md) {
      writer->OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
    };
    worker->OnProgress = [&](void*, int percent, bool isDone) {
      if (!isDone) {
        // Maps the worker's 0..100 onto the part of the step given to this import. With the range
        // 45..90, 50 percent gives 45 + 45 * 50 / 100 = 67 in whole numbers.
        Progress(firstPercent + (lastPercent - firstPercent) * percent / 100);
        return;
      }
      // The last progress call ends the wait. The corpus is finished here whether or not the
      // worker met an error; the result is kept in closed and judged after the worker's own error.
      done = true;
      closed = writer->Finish();
    };
    worker->Start();
    queue.RunUntil([&] { return done; });
    worker->WaitFinished(std::chrono::hours(1));
    // Taken after the wait, when the worker no longer changes its counts.
    const TImportStats st = worker->Stats();
    const std::string error = worker->ErrorText();
    written = writer->Written();
    // Written() has to be read before this. Destroying the writer first means it no longer holds
    // the file when a branch below removes it.
    writer.reset();
    if (!error.empty()) {
      fs::remove(out, ec);
      return Fail(error);
    }
    // Added up, not assigned, because a mixed corpus comes here twice. If 10 documents yield 9 and
    // then 5 yield 5, one is missing in total.
    r_.documentsMissing += st.documents - written;
    r_.badRecords += st.badRecords;
    // Single documents that fail are notes and do not stop the run; it fails further down if
    // nothing at all was written.
    if (st.startFailed > 0) Note(std::to_string(st.startFailed) + " documents: the analyser could not be started");
    if (st.analyserFailed > 0) Note(std::to_string(st.analyserFailed) + " documents: the analyser failed");
    if (st.unreadableFiles > 0) Note(std::to_string(st.unreadableFiles) + " source files could not be read");
    if (!closed) {
      fs::remove(out, ec);
      return Fail("cannot write the corpus file " + out.string());
    }
    // An import without documents is a failure, and its empty corpus is deleted so that it is not
    // taken for a result.
    if (written == 0) {
      fs::remove(out, ec);
      if (!o_.csv.empty())
        return Fail("the CSV file " + o_.csv + " holds no records that could be imported" +
                    (st.badRecords > 0 ? " (" + std::to_string(st.badRecords) + " bad records)" : ""));
      return Fail("no document of " + source + " could be imported (" + std::to_string(st.documents) +
                  " tried)");
    }
    return true;
  }

  // A folder holding links (or copies) to some files of the source folder and
  // its metadata table, for an import with one analyser.
  bool Stage(const fs::path& dir, const std::vector<fs::path>& files) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return false;
    std::vector<fs::path> all = files;
    // Goes into both language folders, so each import can find the metadata of its own files.
    const fs::path meta = fs::path(o_.folder) / "metadata.csv";
    if (fs::exists(meta, ec)) all.push_back(meta);
    for (const auto& f : all) {
      const fs::path target = dir / f.filename();
      // The link needs an absolute target: a relative one would be resolved from the staging
      // folder and not from the working folder.
      fs::create_symlink(fs::absolute(f), target, ec);
      if (ec) {
        ec.clear();
        // Used where links cannot be created, for instance on a file system without them.
        fs::copy_file(f, target, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
      }
    }
    return true;
  }

  // Sets corpus_ and lang_ for the later steps. One language means one import straight into the
  // corpus; files of both languages under "auto" are split, imported with one analyser each and
  // merged.
  bool Import() {
    // Has to come before ImportOne asks for the analyser's path.
    if (!o_.analyserDir.empty()) SetAnalyserDir(o_.analyserDir);
    corpus_ = Out("corpus.vdlda");
    std::vector<fs::path> ru, en;
    std::string lang = o_.lang;
    if (!o_.folder.empty()) {
      for (const auto& f : txtFiles_) {
        std::string text;
        if (!ReadWholeFile(f, text)) {
          ru.push_back(f);  // the import reports it as unreadable
          continue;
        }
        // A tie goes to Russian, but a file without any letters goes to English: 5 and 5 is
        // Russian, 0 and 0 is English.
        auto [cyr, lat] = CountCyrillicLatin(text, utf_);
        (cyr >= lat && cyr > 0 ? ru : en).push_back(f);
      }
      // Counted for a folder even when the language was given; the split itself has an effect
      // under "auto" alone.
      r_.russianFiles = static_cast<int>(ru.size());
      r_.englishFiles = static_cast<int>(en.size());
      if (lang == "auto") lang = ru.empty() ? "en" : en.empty() ? "ru" : "mixed";
    } else if (lang == "auto") {
      // The first megabytes tell the language of the texts.
      std::string text(4 << 20, '\0');
      std::ifstream in(o_.csv, std::ios::binary);
      // A file shorter than the 4 MiB buffer ends the read early and sets the fail bit, so
      // gcount() and not the stream state tells how much of the buffer is text.
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      text.resize(static_cast<size_t>(in.gcount()));
      auto [cyr, lat] = CountCyrillicLatin(text, utf_);
      lang = cyr >= lat && cyr > 0 ? "ru" : "en";
    }
    // From here on "ru", "en" or "mixed", no longer "auto". StopWords picks its default lists by
    // it.
    lang_ = lang;
    if (lang != "mixed") {
      const int stemid = lang == "en" ? kStemEnglish : kStemRussian;
      r_.analysers = AnalyserName(stemid);
      std::string source = o_.folder.empty() ? o_.csv : o_.folder;
      // A folder is handed to the import with a closing slash, as the staging folders are below; a
      // CSV path is passed as given.
      if (!o_.folder.empty() && source.back() != '/') source += '/';
      int written = 0;
      if (!ImportOne(source, corpus_, stemid, 0, 100, written)) return false;
      r_.documents = written;
      AddFile(corpus_, "corpus: texts, lemmas and metadata (" + r_.analysers + ")");
      return true;
    }

    // Both languages: one import per analyser, then one merged corpus.
    r_.analysers = AnalyserName(kStemRussian) + " + " + AnalyserName(kStemEnglish);
    std::error_code ec;
    // On an error the returned path is empty, and /tmp is used instead.
    const fs::path tmpBase = fs::temp_directory_path(ec);
    std::string pattern = (tmpBase.empty() ? fs::path("/tmp") : tmpBase).string() + "/vardex-pipeline-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
    // a null byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    if (made == nullptr) return Fail("cannot create a temporary folder for the language split");
    const fs::path staging(made);
    // Deletes the staging folder on every way out of the function. remove_all removes links
    // without following them, so the user's source files stay.
    struct Cleanup {
      fs::path dir;
      ~Cleanup() {
        std::error_code e;
        fs::remove_all(dir, e);
      }
    } cleanup{staging};
    if (!Stage(staging / "ru", ru) || !Stage(staging / "en", en))
      return Fail("cannot prepare the temporary folders of the language split in " + staging.string());
    const fs::path ruCorpus = Out("corpus_ru.vdlda"), enCorpus = Out("corpus_en.vdlda");
    int ruWritten = 0, enWritten = 0;
    // The two imports take 0..45 and 45..90 of the step. The merge reports nothing and the bar
    // jumps to 100 after it.
    if (!ImportOne((staging / "ru").string() + "/", ruCorpus, kStemRussian, 0, 45, ruWritten)) return false;
    AddFile(ruCorpus, "Russian documents (mystem)");
    if (!ImportOne((staging / "en").string() + "/", enCorpus, kStemEnglish, 45, 90, enWritten)) return false;
    AddFile(enCorpus, "English documents (porterstem)");
    // The order of this list decides the order in the merged corpus, which the file description
    // below promises.
    const std::vector<std::string> sources{ruCorpus.string(), enCorpus.string()};
    TMergeCheck check = CheckMergeSources(sources);
    if (!check.missing.empty()) return Fail(MergeMissingFileText(check.missing.front()));
    if (!check.invalid.empty()) return Fail(MergeInvalidFormatText(check.invalid.front()));
    NullProgress quiet;
    TMergeReport report;
    std::string error;
    if (!MergeCorpora(sources, corpus_.string(), check.total, quiet, report, error))
      return Fail("cannot merge the two corpora: " + error);
    Progress(100);
    r_.documents = report.documents;
    AddFile(corpus_, "corpus: both languages merged (Russian documents first)");
    return true;
  }

  // --- step 2.2 --------------------------------------------------------------------
  bool Vocabulary() {
    // Adds the word map to a copy of the corpus; StopWords reads that copy, and corpus_ itself
    // stays as imported.
    vocab_ = Out("corpus_vocab.vdlda");
    TStage2 stage(corpus_.string(), vocab_.string(), o_.threads);
    stage.SetOnProgress([&](int percent, bool done, uint32_t) {
      if (!done) Progress(percent);
    });
    if (!stage.Execute()) return Fail(stage.ErrorText());
    AddFile(vocab_, "corpus with word map and bag-of-words");
    const fs::path freq = Out(kFreqCalcFileName);
    long long total = 0;
    if (!WriteFreqCalcFile(freq.string(), stage.WordMap(), &total))
      return Fail("cannot write the word grid file " + freq.string());
    AddFile(freq, "word grid: words, frequencies, TF-IDF");
    r_.totalWords = total;
    r_.uniqueWords = stage.WordAndFreqCount();
    return true;
  }

  // --- step 3 ----------------------------------------------------------------------
  bool StopWords() {
    // Lists given by the user replace the default ones altogether; they are not combined.
    std::vector<std::string> files = o_.stopWordFiles;
    if (files.empty()) {
      std::vector<std::string> langs;
      if (lang_ == "ru" || lang_ == "mixed") langs.push_back("ru");
      if (lang_ == "en" || lang_ == "mixed") langs.push_back("en");
      for (const auto& l : langs) {
        // A missing default list leads to a note, while a list that exists or was named by the
        // user but cannot be read fails the step below.
        const fs::path f = fs::path(o_.stopWordDir) / (l + ".txt");
        std::error_code ec;
        if (!o_.stopWordDir.empty() && fs::exists(f, ec))
          files.push_back(f.string());
        else
          Note("no default stop-word list " + l + ".txt found; its stop words stay in the corpus");
      }
    }
    std::vector<std::string> words;
    for (const auto& f : files) {
      std::vector<std::string> list;
      if (!LoadStopWordFile(f, list)) return Fail("cannot read the stop-word list " + f);
      words.insert(words.end(), list.begin(), list.end());
    }
    // unique removes equal neighbours only, so the words must be sorted first. A word found in
    // both language lists is then counted and saved once.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    r_.stopWords = static_cast<int>(words.size());
    const fs::path listFile = Out("stopwords.txt");
    if (!SaveWordList(listFile.string(), words)) return Fail("cannot write " + listFile.string());
    AddFile(listFile, "the stop words removed (8-bit text, one per line)");

    clean_ = Out("corpus_clean.vdlda");
    // Runs even with an empty word list, because the LDA and the export read clean_ and need it to
    // exist.
    TStage3 stage(vocab_.string(), clean_.string(), words, o_.threads);
    stage.SetOnProgress([&](int percent, bool done, uint32_t) {
      if (!done) Progress(percent);
    });
    if (!stage.Execute()) return Fail(stage.ErrorText());
    AddFile(clean_, "corpus without the stop words");
    r_.wordsRemoved = stage.WordsRemoved();
    r_.vocabularyKept = stage.WordMapKept();
    return true;
  }

  // --- Gibbs LDA -------------------------------------------------------------------
  bool Lda() {
    // The model data: every document's words as word-map positions.
    std::vector<std::vector<int32_t>> docs;
    // Needed much later, for the Theta file, but read here while the corpus is open.
    std::vector<std::string> origTexts;
    std::vector<std::string> metaBlocks;
    try {
      TBinaryDoc doc(clean_.string(), false);
      const int B = doc.GetLDADocumentsBinaryCount();
      if (B == 0) return Fail("the corpus " + clean_.string() + " has no bag-of-words section");
      docs.resize(static_cast<size_t>(B));
      std::vector<uint32_t> ids;
      // The records hold word ids. They are collected first and turned into word-map positions
      // once the map has been read.
      std::vector<std::pair<int, std::vector<uint32_t>>> raw;
      for (int i = 0; i < B; ++i) {
        int docid = 0, size = 0;
        // The records are read in sequence: First opens the series and Next moves on, so none may
        // be skipped.
        const bool ok = i == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size);
        if (!ok || size < 0) return Fail("cannot read bag-of-words record " + std::to_string(i));
        ids.resize(static_cast<size_t>(size));
        if (size > 0 && !doc.GetLDADocumentBinary(ids.data(), size))
          return Fail("cannot read bag-of-words record " + std::to_string(i));
        // The number is used as an index into docs, which has B entries. A document without a
        // record keeps an empty word list.
        if (docid < 0 || docid >= B) return Fail("bag-of-words record " + std::to_string(i) + " has a bad document number");
        raw.emplace_back(docid, ids);
      }
      if (!ReadWordMap(doc, wordMap_)) return Fail("cannot read the word map of " + clean_.string());
      WordMapIndex index(wordMap_);
      for (auto& [docid, list] : raw) {
        auto& words = docs[static_cast<size_t>(docid)];
        words.reserve(list.size());
        for (uint32_t id : list) {
          // Ids that the word map does not hold are dropped, so a document can end up shorter than
          // its record.
          const int32_t p = index.Find(id);
          if (p >= 0) words.push_back(p);
        }
      }
      origTexts.resize(docs.size());
      metaBlocks.resize(docs.size());
      for (size_t d = 0; d < docs.size(); ++d) doc.GetOrigDocument(static_cast<int>(d), origTexts[d], metaBlocks[d]);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    const int M = static_cast<int>(docs.size());
    const int V = static_cast<int>(wordMap_.size());
    const int K = o_.topics;
    // Documents may be empty, but without words there is no model to compute.
    if (V == 0) return Fail("the vocabulary is empty after the stop words were removed");
    r_.ldaDocuments = M;
    r_.ldaVocabulary = V;

    TGibbsEngineBinding engine;
    const int status = o_.engineFile.empty() ? engine.Load() : engine.Load(o_.engineFile);
    if (status != kGibbsEngineBound)
      return Fail("the Gibbs LDA engine could not be loaded: " + TGibbsEngineBinding::LoadWarningText(status) +
                  (engine.LoadError().empty() ? "" : " (" + engine.LoadError() + ")"));
    // A refused seed costs repeatability, not the run, so it is just noted.
    if (!engine.SetSeed(o_.seed)) Note("the engine takes no seed; the topics will differ from run to run");

    std::vector<int32_t> lengths(docs.size());
    std::vector<const int32_t*> rows(docs.size());
    // data() of an empty vector may be null. An empty document points here instead, and its length
    // of 0 says that there is nothing to read.
    static const int32_t kNoWord = 0;
    for (size_t d = 0; d < docs.size(); ++d) {
      lengths[d] = static_cast<int32_t>(docs[d].size());
      rows[d] = docs[d].empty() ? &kNoWord : docs[d].data();
    }
    // Both are stored row by row: phi[k * V + w] and theta[d * K + k]. The cast comes before the
    // product, as 1000 topics by 3,000,000 words would overflow an int.
    std::vector<double> phi(static_cast<size_t>(K) * V), theta(static_cast<size_t>(M) * K);
    std::atomic<int> lastIter{0};
    bool gotPhi = false, gotTheta = false;
    // Receives the engine's matrices. The low byte of wParam tells which matrix it is and the rest
    // is the iteration: 0x6402 is kind 2 at iteration 100.
    MessageQueue queue([&](const Message& m) -> intptr_t {
      if (m.msg != WM_LDADATAREADY) return 0;
      const int kind = static_cast<int>(m.wParam & 0xFF);
      const int iter = static_cast<int>(m.wParam >> 8);
      auto* const* data = reinterpret_cast<const double* const*>(m.lParam);
      if (kind == 1) {
        // The message carries a table of row pointers, here M rows of K values. They are copied at
        // once, and a later message overwrites the earlier values, so the last one received
        // remains.
        for (int d = 0; d < M; ++d) std::copy(data[d], data[d] + K, theta.begin() + static_cast<ptrdiff_t>(d) * K);
        gotTheta = true;
      } else if (kind == 2) {
        for (int k = 0; k < K; ++k) std::copy(data[k], data[k] + V, phi.begin() + static_cast<ptrdiff_t>(k) * V);
        gotPhi = true;
      }
      lastIter = iter;
      return 0;
    });
    // hardware_concurrency() may return 0 when the number is unknown, hence the lower bound of 1.
    const int threads = o_.threads > 0 ? o_.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Gives about 20 intervals: 1000 iterations give 50. Below 20 iterations the division yields
    // 0, which is raised to 1.
    const int savestep = std::max(1, o_.iters / 20);
    std::atomic<bool> finished{false};
    int32_t rc = 0;
    // Calc blocks until the model is done, so it gets its own thread and this one can report
    // progress. rc needs no atomic, as it is read after the join.
    std::thread worker([&] {
      rc = engine.Calc(queue.Target(), nullptr, threads, o_.alpha, o_.beta, K, o_.iters, savestep, o_.topWords, M, V,
                       lengths.data(), rows.data(), 0, nullptr, 0, 1);
      finished = true;
    });
    while (!finished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Moves when a matrix message has arrived, since lastIter is set there: iteration 250 of
      // 1000 shows 25.
      Progress(100 * lastIter / o_.iters);
    }
    worker.join();
    // A return code of 0 is not enough. Without both matrices the zeros they were filled with
    // would be written as a model.
    if (rc != 0 || !gotPhi || !gotTheta)
      return Fail("the Gibbs LDA engine ended with code " + std::to_string(rc) +
                  (rc == 2 ? " (arguments rejected)" : rc == 3 ? " (out of memory)" : ""));
    r_.ldaIterations = lastIter;

    // Top words of every topic.
    r_.topics.assign(static_cast<size_t>(K), {});
    std::vector<int> order(static_cast<size_t>(V));
    for (int k = 0; k < K; ++k) {
      std::iota(order.begin(), order.end(), 0);
      const double* row = phi.data() + static_cast<ptrdiff_t>(k) * V;
      // partial_sort takes n as a position inside order, so it must not exceed the vocabulary.
      const int n = std::min(o_.topWords, V);
      // Sorts just the first n places. Equal probabilities are ordered by word-map position, which
      // keeps the topic words the same for the same model.
      std::partial_sort(order.begin(), order.begin() + n, order.end(), [&](int a, int b) {
        return row[a] != row[b] ? row[a] > row[b] : a < b;
      });
      // The words are converted to UTF-8 for the report and topics.txt; the Phi file below gets
      // the 8-bit text.
      for (int i = 0; i < n; ++i)
        r_.topics[static_cast<size_t>(k)].push_back(
            {Cp1251ToUtf8(GetWordText(wordMap_[static_cast<size_t>(order[static_cast<size_t>(i)])])),
             row[order[static_cast<size_t>(i)]]});
    }

    // Phi and Theta as the model tabs store them.
    const fs::path phiFile = fs::path(clean_).replace_extension("").string() + "_phi.bin";
    // Both names come from the clean corpus: corpus_clean.vdlda gives corpus_clean_phi.bin and
    // corpus_clean_theta.bin.
    const fs::path thetaFile = fs::path(clean_).replace_extension("").string() + "_theta.bin";
    {
      TFGStreamData fg;
      // Column 0 holds the word and column k topic k, with one row per word. From here ok links
      // all calls, so the first failure skips the rest.
      bool ok = fg.CreateNewDataFile(phiFile.string(), K + 1, V) && fg.ColumnAdd(fgcText, 64, "Col_Word", "Word");
      for (int k = 1; ok && k <= K; ++k)
        ok = fg.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(k), "Topic " + std::to_string(k));
      for (int w = 0; ok && w < V; ++w) ok = fg.WriteText(0, w, GetWordText(wordMap_[static_cast<size_t>(w)]));
      std::vector<float> col(static_cast<size_t>(V));
      for (int k = 0; ok && k < K; ++k) {
        // A topic is a row in phi but a column in the file, so it is written in one go, narrowed
        // from double to float.
        for (int w = 0; w < V; ++w) col[static_cast<size_t>(w)] = static_cast<float>(phi[static_cast<size_t>(k) * V + w]);
        ok = fg.WriteColumnFloat(k + 1, 0, col.data(), col.size());
      }
      if (!ok) return Fail("cannot write the Phi file " + phiFile.string());
    }
    AddFile(phiFile, "Phi: topic-word probabilities (column data file)");
    {
      TFGStreamData fg;
      // 23 columns come before the topics: the ID, the text, the nick and 20 fields. Row 0 belongs
      // to no document, so document d, counted from 0, is in row d + 1.
      bool ok = fg.CreateNewDataFile(thetaFile.string(), K + 23, M + 1) && fg.ColumnAdd(fgcText, 16, "Col_DocID", "ID") &&
                fg.ColumnAdd(fgcText, 64, "Col_OrigText", "Orig Text") && fg.ColumnAdd(fgcText, 64, "Col_Nick", "Nick");
      for (int n = 1; ok && n <= 20; ++n)
        ok = fg.ColumnAdd(fgcText, 64, "Col_Field" + std::to_string(n), "Field " + std::to_string(n));
      for (int k = 1; ok && k <= K; ++k)
        ok = fg.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(k), "Topic " + std::to_string(k));
      for (int d = 0; ok && d < M; ++d) {
        const auto& orig = origTexts[static_cast<size_t>(d)];
        const auto& meta = metaBlocks[static_cast<size_t>(d)];
        ok = fg.WriteText(0, d + 1, std::to_string(d + 1)) && fg.WriteText(1, d + 1, orig.substr(0, 50));
        // Field 0 goes to the nick column 2 and fields 1 to 20 to columns 3 to 22. A document
        // without metadata leaves them unwritten.
        for (int f = 0; ok && f <= 20 && !meta.empty(); ++f)
          ok = fg.WriteText(2 + f, d + 1, GetMetaField(meta.data(), static_cast<int>(meta.size()), f));
      }
      std::vector<float> col(static_cast<size_t>(M) + 1);
      for (int k = 0; ok && k < K; ++k) {
        // Here the file's column runs across the rows of theta, so the values are picked K apart.
        for (int d = 0; d < M; ++d) col[static_cast<size_t>(d) + 1] = static_cast<float>(theta[static_cast<size_t>(d) * K + k]);
        // Row 0 repeats the last document's value. With three documents the column reads d3, d1,
        // d2, d3, so a reader must skip row 0 when it sums or counts.
        col[0] = M > 0 ? col[static_cast<size_t>(M)] : 0.0f;
        ok = fg.WriteColumnFloat(23 + k, 0, col.data(), col.size());
      }
      if (!ok) return Fail("cannot write the Theta file " + thetaFile.string());
    }
    AddFile(thetaFile, "Theta: document-topic probabilities (column data file)");

    const fs::path topicsFile = Out("topics.txt");
    std::ofstream t(topicsFile, std::ios::binary);
    for (size_t k = 0; k < r_.topics.size() && t; ++k) {
      t << "Topic " << (k + 1) << ":";
      for (const auto& w : r_.topics[k]) t << " " << w.word;
      t << "\n";
    }
    // Closing writes out what is still buffered; testing the stream afterwards also catches an
    // error in that last write.
    t.close();
    if (!t) return Fail("cannot write " + topicsFile.string());
    AddFile(topicsFile, "top words of every LDA topic (UTF-8)");
    return true;
  }

  // --- LDA-C -----------------------------------------------------------------------
  bool ExportLdac() {
    ldac_ = fs::path(clean_).replace_extension(".ldac");
    // Turns the export's position and maximum into a percentage. The maximum is kept at 1 or more,
    // so an empty export does not divide by zero.
    struct P final : IProgress {
      std::function<void(int)> report;
      long long max = 1;
      void SetMaximum(long long m) override { max = std::max(1LL, m); }
      void SetPosition(long long p) override { report(static_cast<int>(100 * p / max)); }
    } progress;
    progress.report = [&](int p) { Progress(p); };
    // Uses the word map that Lda read from the same clean corpus, so this step cannot run before
    // it.
    BowExportResult r = ExportBagOfWords(clean_.string(), wordMap_, ldac_.string(), BowExportFormat::LdaC, 0, progress);
    if (!r.ok) return Fail("cannot write the LDA-C file " + ldac_.string() + ": " + r.error);
    r_.ldacLines = r.lines;
    AddFile(ldac_, "LDA-C bag-of-words (input of the HDP run)");
    AddFile(r.lexFile, "word list of the LDA-C term indices");
    return true;
  }

  // --- HDP -------------------------------------------------------------------------
  bool Hdp() {
    const fs::path dir = Out("hdp");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Fail("cannot create the HDP output folder " + dir.string() + ": " + ec.message());
    // Declared before the start, because the library posts its messages here until the end message
    // has been taken.
    MessageQueue queue;
    // Applies to the next run started, so it has to come before hdpStartInference.
    hdpSetNextSeed(o_.hdpSeed);
    if (hdpStartInference(ldac_.string().c_str(), dir.string().c_str(), o_.hdpIters, -1, 0, 0.01, 1.0, 1.0, 1.0,
                          1.0, 1.0, 1.0, 0, queue.Target()) != 0)
      return Fail("the HDP library refused to start (input " + ldac_.string() + ", output " + dir.string() + ")");
    const fs::path log = dir / "train.log";
    Message end;
    for (;;) {
      auto m = queue.Wait(std::chrono::milliseconds(200));
      // A message with lParam 0 does not end the wait. The one that does is kept, because its
      // wParam holds the number of sweeps.
      if (m && m->msg == WM_HDPCALC && m->lParam != 0) {
        end = *m;
        break;
      }
      // Between messages the progress is read from the log, leaving out one line: 51 lines of 200
      // iterations give 100 * 50 / 200 = 25. A log that does not exist yet counts as 0 lines, and
      // 0 iterations skip the division.
      if (o_.hdpIters > 0) {
        std::ifstream in(log, std::ios::binary);
        const long long lines = std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
        Progress(static_cast<int>(100 * std::max(0LL, lines - 1) / o_.hdpIters));
      }
    }
    hdpFreeInference();
    r_.hdpSweeps = static_cast<int>(end.wParam);
    AddFile(log, "HDP training log, one line per sweep");

    // The final snapshot: topic count and the largest topics' words.
    std::ifstream info(dir / "final.info");
    std::string line;
    int size_vocab = 0;
    while (std::getline(info, line)) {
      // rfind with position 0 tests for a prefix. The 11 is the length of "num_topics:", and atoi
      // skips blanks before the number.
      if (line.rfind("num_topics:", 0) == 0) r_.hdpTopics = std::atoi(line.c_str() + 11);
      if (line.rfind("size_vocab:", 0) == 0) size_vocab = std::atoi(line.c_str() + 11);
    }
    // A file that could not be opened never reaches its end, which tells it apart from one that
    // was read through.
    if (!info.eof() && r_.hdpTopics == 0) return Fail("cannot read " + (dir / "final.info").string());
    AddFile(dir / "final.info", "HDP final snapshot (.info .counts .topics .beta .pi .ds.csv)");
    const HdpTopicSummary summary = LoadHdpFinalTopics(dir.string(), HdpWordListFor(ldac_.string()), std::min(o_.topWords, 8));
    if (!summary.ok) return Fail(summary.error);
    std::vector<std::pair<long long, std::vector<std::string>>> list;
    for (const HdpTopic& t : summary.topics) {
      std::vector<std::string> words;
      for (const auto& w : t.words) words.push_back(Cp1251ToUtf8(w));
      list.emplace_back(t.tokens, std::move(words));
    }
    (void)size_vocab;
    // The largest topics come first, as the report prints the top of this list. Topics with equal
    // token counts keep the order of the summary.
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [n, words] : list) r_.hdpTopTopics.emplace_back(static_cast<int>(n), std::move(words));
    Progress(100);
    return true;
  }

  const PipelineOptions& o_;
  const PipelineObserver& obs_;
  PipelineResult& r_;
  int step_ = 0;
  std::string title_;
  bool utf_ = true;
  std::string lang_;
  std::vector<fs::path> txtFiles_;
  // Each is set by the step that writes the file and stays empty until then.
  fs::path corpus_, vocab_, clean_, ldac_;
  // Filled by Lda and reused by ExportLdac. A word's position here is its number in the model and
  // its row in the Phi file.
  std::vector<TWordAndFreq> wordMap_;
};

}  // namespace

// Counts letters, not bytes. In UTF-8 the bytes D0 94 D0 B0 20 6F 6B are two Cyrillic letters, a
// space and two Latin ones, so the result is {2, 2}. Other characters count for neither side.
std::pair<long long, long long> CountCyrillicLatin(std::string_view text, bool utf) {
  long long cyr = 0, lat = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      ++lat;
    } else if (utf) {
      // U+0400..U+04FF: lead bytes 0xD0..0xD3.
      if (c >= 0xD0 && c <= 0xD3 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
        ++cyr;
        // Steps over the second byte of the letter. A lead byte at the very end, as left by a cut
        // text, is not counted.
        ++i;
      }
    } else if (c >= 0xC0 || c == 0xA8 || c == 0xB8) {
      // In the Windows Cyrillic code page the letters fill 0xC0 to 0xFF, and 0xA8 and 0xB8 are the
      // two forms of Ё outside that block.
      ++cyr;
    }
  }
  return {cyr, lat};
}

// On a read failure words is left as it was; otherwise its old content is replaced. Duplicates
// stay in, and StopWords removes them.
bool LoadStopWordFile(const std::string& file, std::vector<std::string>& words) {
  std::string text;
  if (!ReadWholeFile(file, text)) return false;
  text = TextFileTo8Bit(text);
  words.clear();
  size_t start = 0;
  while (start <= text.size()) {
    // CR and LF each end a line, so any line ending works: "and\r\nthe" splits into "and", an
    // empty piece and "the", and the empty one is dropped.
    size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string::npos) nl = text.size();
    std::string w = Trim(std::string_view(text).substr(start, nl - start));
    if (!w.empty()) words.push_back(std::move(w));
    // After the last line this becomes size + 1 and ends the loop. A start equal to the size is
    // still valid for substr and gives an empty piece.
    start = nl + 1;
  }
  return true;
}

// The result is returned after a failure too, with ok false and whatever the finished steps had
// filled in.
PipelineResult RunPipeline(const PipelineOptions& options, const PipelineObserver& observer) {
  PipelineResult result;
  Run run(options, observer, result);
  result.ok = run.Execute();
  return result;
}

// Prints a section when its counts show that the step got that far, so a failed run still reports
// the earlier steps and ends with the error.
std::string FormatPipelineReport(const PipelineResult& r, const PipelineOptions& o) {
  std::ostringstream s;
  char buf[64];
  s << "Source: " << (o.folder.empty() ? o.csv : o.folder) << "\n";
  if (r.sourceFiles > 0) {
    s << "  text files: " << r.sourceFiles;
    // The split is shown just when both languages occur; otherwise it would repeat the total.
    if (r.russianFiles > 0 && r.englishFiles > 0)
      s << " (" << r.russianFiles << " Russian, " << r.englishFiles << " English)";
    s << "\n";
  }
  if (!r.analysers.empty()) s << "Step 1, import (" << r.analysers << "):\n";
  if (r.documents > 0 || r.ok) {
    s << "  documents: " << r.documents << ", missing: " << r.documentsMissing << ", bad records: " << r.badRecords << "\n";
  }
  if (r.uniqueWords > 0) {
    s << "Step 2.2, vocabulary:\n  words in documents: " << r.totalWords << ", distinct words: " << r.uniqueWords << "\n";
  }
  if (r.vocabularyKept > 0) {
    s << "Step 3, stop words:\n  stop words listed: " << r.stopWords << ", words removed: " << r.wordsRemoved
      << ", distinct words kept: " << r.vocabularyKept << "\n";
  }
  if (!r.topics.empty()) {
    s << "Gibbs LDA: " << r.topics.size() << " topics, " << r.ldaIterations << " iterations, seed " << o.seed
      << ", alpha " << o.alpha << ", beta " << o.beta << ", " << r.ldaDocuments << " documents, "
      << r.ldaVocabulary << " words\n";
    for (size_t k = 0; k < r.topics.size(); ++k) {
      std::snprintf(buf, sizeof buf, "  Topic %2zu:", k + 1);
      s << buf;
      for (const auto& w : r.topics[k]) s << " " << w.word;
      s << "\n";
    }
  }
  if (r.ldacLines > 0) s << "LDA-C export: " << r.ldacLines << " documents\n";
  if (r.hdpTopics > 0) {
    s << "HDP: " << r.hdpTopics << " topics after " << r.hdpSweeps << " sweeps (seed " << o.hdpSeed << ")\n";
    // The list is sorted by size, so these are the ten largest; with 14 topics the line below
    // reports 4 more.
    for (size_t i = 0; i < r.hdpTopTopics.size() && i < 10; ++i) {
      std::snprintf(buf, sizeof buf, "  %5d tokens:", r.hdpTopTopics[i].first);
      s << buf;
      for (const auto& w : r.hdpTopTopics[i].second) s << " " << w;
      s << "\n";
    }
    if (r.hdpTopTopics.size() > 10) s << "  (" << r.hdpTopTopics.size() - 10 << " smaller topics not shown)\n";
  }
  if (!r.files.empty()) {
    s << "Files in " << o.outDir << ":\n";
    // Paths are shown relative to the output folder: with "out" as the folder, "out/hdp/train.log"
    // becomes "hdp/train.log".
    for (const auto& [file, what] : r.files) s << "  " << fs::path(file).lexically_relative(o.outDir).string() << "  - " << what << "\n";
  }
  if (!r.ok) s << "FAILED at \"" << r.failedStep << "\": " << r.error << "\n";
  return s.str();
}

}  // namespace vardex
