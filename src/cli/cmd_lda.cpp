// vardex-cli lda IN.vdlda --topics K --iters N --savestep S --alpha A --beta B --threads T --seed S
//                [--method lda|islda|granulate] [--window W] [--fixed-table FILE | --fixed-csv FILE]
//                [--sweep-topics FROM:TO:STEP] [--sweep-alpha FROM:TO:STEP] [--sweep-beta FROM:TO:STEP]
//                [--template FILE.vdlda] [--report FILE.csv] [--optimize-alpha N]
// The Gibbs LDA tab without its window: loads the corpus into the model data
// (deleting the old result files of that corpus), runs the run controller and
// writes <corpus>_phi.bin and <corpus>_theta.bin beside the corpus, a sweep's
// copies named after the template, the ratio points to standard output and
// the top words of every topic at the end of every run. With --report (and in
// every sweep) 10 % of the documents are held out and every run adds a line
// of quality figures to the report.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <tuple>

#include "cli/cli_status.h"
#include "cli/commands/lda.h"
#include "models/lda_batch.h"
#include "models/model_files.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"

namespace vardex::cli {
namespace {

// Registers the lda subcommand, which turns command-line options into TLdaBatchOptions and hands
// the run to RunLdaBatch. Parsing fills one shared LdaOptions; the callback then calls RunLda,
// which settles the method, parses the sweep ranges, installs a SIGINT handler and passes a
// Printer as the batch's observer. Loading, status, ratio points and finished runs come back
// through the Printer. This flag joins the handler to the run: OnInterrupt sets it, RunLda clears
// it before starting and StopRequested reads it.
volatile std::sig_atomic_t g_interrupted = 0;
// A signal handler may do very little, so this one only stores to a volatile sig_atomic_t, which
// the C++ standard permits there. The run itself ends through StopRequested.
void OnInterrupt(int) { g_interrupted = 1; }

// Sets the decimal point explicitly, so the printed figures do not depend on regional settings.
// NaN and infinity become "n/a".
std::string Fixed(double v, int decimals) {
  FormatSettings point;
  point.decimalSeparator = '.';
  return std::isfinite(v) ? FormatFixed(v, decimals, point) : std::string("n/a");
}

class Printer final : public ILdaBatchObserver {
public:
  explicit Printer(const LdaOptions& o) : m_o(o) {}
  void Loaded(const TModelLoadResult& r, const TModelState& st) override {
    std::cout << "Number of documents: " << r.read.documents << "\n";
    std::cout << "Number of words in documents: " << r.read.words << "\n";
    std::cout << "Tokens: " << r.read.tokens << "\n";
    if (r.read.unknownIds > 0)
      std::cout << "Word identifiers not in the word map (left unconverted): " << r.read.unknownIds << "\n";
    for (const auto& f : r.deletedFiles) std::cout << "Deleted old result file: " << f << "\n";
    std::cout << "Status: Documents as bag of words are loaded\n";
    std::cout << "File name: " << st.m_CurrLDABinFile.substr(FolderOf(st.m_CurrLDABinFile).size()) << "\n";
    std::cout.flush();
  }
  void Status(const std::string& text) override {
    if (text == m_last) return;
    m_last = text;
    std::cout << text << "\n";
    std::cout.flush();
  }
  void Warning(const std::string& text) override { std::cerr << "Warning: " << text << "\n"; }
  void RatioPoint(int iteration, double theta, double phi) override {
    std::cout << "Iteration " << iteration << ": Theta ratio " << Fixed(theta, 4) << ", Phi ratio " << Fixed(phi, 4)
              << "\n";
    std::cout.flush();
  }
  void RunEnded(const TModelRunSummary& s, const TModelState& st, const std::vector<TTopicQualityRow>& rows) override {
    if (!s.completed) return;
    std::cout << "Topics: " << s.K << ", alpha " << Fixed(s.alpha, 3) << ", beta " << Fixed(s.beta, 3) << "\n";
    for (size_t k = 0; k < s.topWords.size(); ++k) {
      std::cout << "Topic " << (k + 1) << ":";
      const size_t n = std::min(s.topWords[k].size(), static_cast<size_t>(m_o.batch.topWords));
      for (size_t i = 0; i < n; ++i)
        std::cout << " "
                  << Cp1251ToUtf8(st.m_ModelWordForms.Shown(st.m_ModelWordMap[static_cast<size_t>(s.topWords[k][i])]));
      std::cout << "\n";
    }
    if (s.quality) {
      const auto& q = *s.quality;
      std::cout << "Quality: UMass " << Fixed(q.umass, 4) << ", NPMI " << Fixed(q.npmi, 4);
      if (std::isfinite(q.perplexity)) std::cout << ", held-out perplexity " << Fixed(q.perplexity, 2);
      std::cout << ", " << Fixed(q.seconds, 2) << " s\n";
    }
    for (const auto& c : s.copies) std::cout << "Copy: " << c << "\n";
    if (!m_o.report.empty()) {
      if (WriteQualityReport(m_o.report, rows))
        std::cout << "Report: " << m_o.report << " (" << rows.size() << (rows.size() == 1 ? " run)\n" : " runs)\n");
      else
        std::cerr << "Error: Cannot write file " << m_o.report << "\n";
    }
    std::cout.flush();
  }
  bool StopRequested() override { return g_interrupted != 0; }

private:
  const LdaOptions& m_o;
  std::string m_last;
};

}  // namespace

void RunLda(LdaOptions& o) {
  TLdaBatchOptions& b = o.batch;
  // The engine method is a number: 0 for lda, 1 for islda, 2 for granulate. The step below raises
  // only 0 to 1 when a fixing table is given, so granulate stays 2 even with a table.
  b.method = o.method == "islda" ? 1 : o.method == "granulate" ? 2 : 0;
  // A topic fixing table means ISLDA.
  if (b.method == 0 && (!b.fixedTable.empty() || !b.fixedCsv.empty())) b.method = 1;
  // The tuples hold pointers, so although each one is copied into the loop variables, the
  // assignment at the end still reaches the batch options.
  for (auto [text, slot, name] : {std::tuple{&o.sweepTopics, &b.sweepTopics, "--sweep-topics"},
                                  std::tuple{&o.sweepAlpha, &b.sweepAlpha, "--sweep-alpha"},
                                  std::tuple{&o.sweepBeta, &b.sweepBeta, "--sweep-beta"}}) {
    // A range that was not given leaves its slot untouched, which tells the batch not to vary that
    // parameter.
    if (text->empty()) continue;
    TSweepRange r;
    if (!ParseSweepRange(*text, r)) {
      Fail(std::string(name) + " takes FROM:TO:STEP, not \"" + *text + "\".");
      return;
    }
    *slot = r;
  }
  b.holdOut = !o.report.empty();
  // Cleared before the handler is installed; the other way round, a Ctrl+C arriving between the
  // two lines would be wiped out.
  g_interrupted = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  Printer printer(o);
  const TLdaBatchResult r = RunLdaBatch(b, printer);
  // The earlier handler returns as soon as the batch is over, so Ctrl+C is caught only while
  // something can react to it.
  std::signal(SIGINT, previous);
  if (!r.ok) {
    // A stopped run exits with 130, the shell convention of 128 plus signal number 2 (SIGINT);
    // other errors exit with 1.
    Fail(r.error, r.stopped ? 130 : 1);
    return;
  }
  std::cout << "Phi: " << r.phiFile << "\nTheta: " << r.thetaFile << "\n";
}

}  // namespace vardex::cli
