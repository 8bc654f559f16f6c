// vardex-cli artm IN.vdlda --topics K --iters N --savestep S [--threads T] [--dicts D.dwdict]
//                [--ethnonyms E.txt] [--command FILE] [--seed S] [--sweep-to K2 --sweep-step D]
// The BigARTM tab without its window: loads the corpus into the model data
// (deleting the old result files of that corpus), runs the ARTM engine and
// writes <corpus>_phi.bin, <corpus>_theta.bin and one extra Phi file
// <corpus>_phiN.bin per metadata dictionary beside the corpus, as the tab
// does; prints the Theta ratio of every received matrix, then each topic's
// most probable words and the most probable tokens of every dictionary
// (for an author dictionary: the authors most tied to the topic).
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "cli/command_registry.h"
#include "models/artm_batch.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"

namespace vardex::cli {
namespace {

// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler. The type volatile sig_atomic_t makes the write visible to the code it interrupted.
// Printer::StopRequested passes it on to the run.
volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

struct ArtmOptions {
  TArtmBatchOptions batch;
  std::string commandFile;
};

// Sets the decimal separator explicitly, so the printed numbers keep a point whatever the default
// format settings hold.
std::string Fixed(double v, int decimals) {
  FormatSettings point;
  point.decimalSeparator = '.';
  return FormatFixed(v, decimals, point);
}

// Turns the callbacks of RunArtmBatch into console text: results and status go to standard output,
// warnings to standard error. Most callbacks flush, so that a reader of a pipe sees the lines
// while the run goes on.
class Printer final : public IArtmBatchObserver {
public:
  void Loaded(const TModelLoadResult& r, const TModelState&) override {
    std::cout << "Number of documents: " << r.read.documents << "\n";
    std::cout << "Number of words in documents: " << r.read.words << "\n";
    for (const auto& f : r.deletedFiles) std::cout << "Deleted old result file: " << f << "\n";
    std::cout.flush();
  }
  void Status(const std::string& text) override {
    // Iteration and topic progress texts are dropped by their prefix, as is a repeat of the last
    // printed text. Dropped texts do not change m_last, so a status that returns after some
    // iteration lines is still taken as a repeat.
    if (text == m_last || text.rfind("Status: Iteration(", 0) == 0 || text.rfind("Status: Topics: ", 0) == 0) return;
    m_last = text;
    std::cout << text << "\n";
    std::cout.flush();
  }
  void Warning(const std::string& text) override { std::cerr << "Warning: " << text << "\n"; }
  void RatioPoint(int iteration, double theta) override {
    std::cout << "Iteration " << iteration << ": Theta ratio " << Fixed(theta, 4) << "\n";
    std::cout.flush();
  }
  void RunEnded(const TModelRunSummary& s, const TModelState&, const std::vector<TTopTokens>& tops) override {
    // A run that did not complete prints no summary; RunArtm reports its error from the batch
    // result instead.
    if (!s.completed) return;
    std::cout << "Topics: " << s.K << "\n";
    // The first entry sets the number of topics to print. No entries at all give 0, and the loop
    // is skipped.
    const size_t K = tops.empty() ? 0 : tops.front().topics.size();
    for (size_t k = 0; k < K; ++k) {
      // Prints by topic first and by matrix second, so the words of topic 1 are followed by its
      // tokens from each dictionary before topic 2 begins.
      for (const auto& t : tops) {
        // A matrix with fewer topics than the first one is passed over instead of being read past
        // its end.
        if (k >= t.topics.size()) continue;
        // An empty name marks the words themselves and gets the numbered topic heading, counted
        // from 1. A named entry is a dictionary and is indented below it. Names and tokens are
        // held in Windows-1251 and converted for output.
        std::cout << (t.name.empty() ? "Topic " + std::to_string(k + 1) + ":" : "  " + Cp1251ToUtf8(t.name) + ":");
        for (const auto& [text, p] : t.topics[k]) std::cout << " " << Cp1251ToUtf8(text);
        std::cout << "\n";
      }
    }
    for (const auto& t : tops)
      if (!t.name.empty()) std::cout << "Extra Phi (" << Cp1251ToUtf8(t.name) << "): " << t.file << "\n";
    for (const auto& c : s.copies) std::cout << "Copy: " << c << "\n";
    if (s.quality)
      std::cout << "Quality: UMass " << Fixed(s.quality->umass, 4) << ", NPMI " << Fixed(s.quality->npmi, 4) << ", "
                << Fixed(s.quality->seconds, 2) << " s\n";
    std::cout.flush();
  }
  bool StopRequested() override { return g_interrupted != 0; }

private:
  std::string m_last;
};

// Completes the options after parsing, runs the batch and prints the closing lines. Both checks
// come before the run, so a bad command file or half a sweep ends the command before RunArtmBatch
// is called.
void RunArtm(ArtmOptions& o) {
  if (!o.commandFile.empty()) {
    std::ifstream in(o.commandFile, std::ios::binary);
    if (!in) return Fail("Cannot read the command file " + o.commandFile);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The engine reads UTF-8 here; a Windows-1251 file is converted.
    if (!IsValidUtf8(text)) text = Cp1251ToUtf8(text);
    // Plain ASCII is valid UTF-8 too, so such a file arrives here unchanged.
    o.batch.command = text;
  }
  // Compares whether each value is positive: both or neither pass. A step of 5 with no last topic
  // count, or with one of 0, is refused.
  if ((o.batch.sweepStep > 0) != (o.batch.sweepTo > 0))
    return Fail("A topic sweep takes both --sweep-to and --sweep-step.");
  // Cleared before the handler is installed, so an interrupt arriving from then on is not wiped
  // out.
  g_interrupted = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  Printer printer;
  const TArtmBatchResult r = RunArtmBatch(o.batch, printer);
  // The earlier handler is put back before any result is reported, so Ctrl+C has its former effect
  // again once the batch has returned.
  std::signal(SIGINT, previous);
  // A stopped run gives 130, the shell's customary code for an end by SIGINT (128 + 2); other
  // failures give 1.
  if (!r.ok) return Fail(r.error, r.stopped ? 130 : 1);
  if (r.ethnonyms > 0)
    std::cout << "Ethnonyms: " << r.ethnonymsFound << " of " << r.ethnonyms << " in the corpus\n";
  std::cout << "Phi: " << r.phiFile << "\nTheta: " << r.thetaFile << "\n";
}

// The options are bound by reference to fields of the shared object, and the parser fills them
// after this lambda has returned. The callback holds a copy of the shared pointer, which keeps
// those fields alive until then.
Registrar reg([](CLI::App& root) {
  auto o = std::make_shared<ArtmOptions>();
  TArtmBatchOptions& b = o->batch;
  CLI::App* cmd = root.add_subcommand(
      "artm",
      "The ARTM engine on a corpus as the tab \"BigARTM\" runs it: Phi, Theta and one extra Phi per metadata "
      "dictionary beside the corpus");
  cmd->footer(
      "The command text (--command FILE) holds one setting per line ('#' starts a comment):\n"
      "  seed N | threads N | document_passes N | background_topics N\n"
      "  weight MODALITY W\n"
      "  smooth_phi TAU [topics=SET] [modality=LIST]    sparse_phi TAU [topics=SET] [modality=LIST]\n"
      "  smooth_theta TAU [topics=SET]                  sparse_theta TAU [topics=SET]\n"
      "  decorrelate_phi TAU [topics=SET] [modality=LIST]\n"
      "  ethnonyms smooth TAU [topics=SET] | ethnonyms sparse TAU [topics=SET] | ethnonyms off\n"
      "  ethnonyms zero ignore | ethnonyms zero word\n"
      "SET: all, subject, background or topic numbers and ranges from 1 (1-5,8).\n"
      "LIST: words, dicts, all, dict1 ... dict5 or a dictionary name in double quotes (\"Field 3\").\n"
      "Without an ethnonyms line an ethnonym list is smoothed into the subject topics and sparsed out\n"
      "of the background topics. An unknown or malformed line ends the run with its line number.\n"
      "Dictionaries come from 'vardex-cli artm-dicts'; run on its IN_bigartm.vdlda copy with --dicts.");
  cmd->add_option("IN", b.corpus, "corpus file (.vdlda); the _bigartm copy for metadata modalities")
      ->required()
      ->check(CLI::ExistingFile);
  // The range includes both ends. capture_default_str takes the value the field holds at this
  // moment for the help text, so defaults must be set before this line.
  cmd->add_option("-K,--topics", b.topics, "number of topics")->check(CLI::Range(1, 100000))->capture_default_str();
  cmd->add_option("--iters", b.iters, "number of iterations")->check(CLI::NonNegativeNumber)->capture_default_str();
  cmd->add_option("--savestep", b.savestep, "iterations between intermediate files (0: only at the end)")
      ->capture_default_str();
  cmd->add_option("--threads", b.threads, "engine threads (0: the command text's, else one per processor)")
      ->check(CLI::Range(0, 64))
      ->capture_default_str();
  cmd->add_option("--dicts", b.dicts, "metadata dictionaries (.dwdict)")->check(CLI::ExistingFile);
  cmd->add_option("--ethnonyms", b.ethnonyms, "ethnonym list: a text file, one word a line")
      ->check(CLI::ExistingFile);
  cmd->add_option("--command", o->commandFile, "command text of the engine (see below)")->check(CLI::ExistingFile);
  cmd->add_option("--seed", b.seed, "seed of the random start (default: the command text's, else 1)")
      ->check(CLI::NonNegativeNumber);
  // Has no check of its own; a zero or negative value counts as not given in the pairing test of
  // RunArtm.
  cmd->add_option("--sweep-to", b.sweepTo, "multiple topics simulation: last topic count");
  cmd->add_option("--sweep-step", b.sweepStep, "multiple topics simulation: topic step")->check(CLI::PositiveNumber);
  cmd->add_option("--template", b.templateFile, "template file name of the sweep's copies (default: IN)");
  cmd->add_option("--top", b.topWords, "top words and tokens printed per topic")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  // Runs once parsing has succeeded, so RunArtm sees values that have passed the checks above.
  cmd->callback([o] { RunArtm(*o); });
});

}  // namespace
}  // namespace vardex::cli
