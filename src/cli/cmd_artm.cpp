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

#include "cli/cli_status.h"
#include "cli/commands/artm.h"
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

// Sets the decimal separator explicitly, so the printed numbers keep a point whatever the default
// format settings hold.
std::string Fixed(double v, int decimals) {
  FormatSettings point;
  point.decimalSeparator = '.';
  return FormatFixed(v, decimals, point);
}

class Printer final : public IArtmBatchObserver {
public:
  void Loaded(const TModelLoadResult& r, const TModelState&) override {
    std::cout << "Number of documents: " << r.read.documents << "\n";
    std::cout << "Number of words in documents: " << r.read.words << "\n";
    for (const auto& f : r.deletedFiles) std::cout << "Deleted old result file: " << f << "\n";
    std::cout.flush();
  }
  void Status(const std::string& text) override {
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
    if (!s.completed) return;
    std::cout << "Topics: " << s.K << "\n";
    const size_t K = tops.empty() ? 0 : tops.front().topics.size();
    for (size_t k = 0; k < K; ++k) {
      for (const auto& t : tops) {
        if (k >= t.topics.size()) continue;
        std::cout << (t.name.empty() ? "Topic " + std::to_string(k + 1) + ":" : "  " + Cp1251ToUtf8(t.name) + ":");
        for (const auto& [text, p] : t.topics[k]) std::cout << " " << Cp1251ToUtf8(text);
        std::cout << "\n";
      }
    }
    for (const auto& t : tops)
      if (!t.name.empty()) std::cout << "Extra Phi (" << Cp1251ToUtf8(t.name) << "): " << t.file << "\n";
    for (const auto& c : s.copies) std::cout << "Copy: " << c << "\n";
    if (s.quality)
      std::cout << "Quality: UMass " << Fixed(s.quality->umass, 4) << ", NPMI " << Fixed(s.quality->npmi, 4) << ", C_V "
                << Fixed(s.quality->cv, 4) << ", exclusivity " << Fixed(s.quality->exclusivity, 4) << ", "
                << Fixed(s.quality->seconds, 2) << " s\n";
    std::cout.flush();
  }
  bool StopRequested() override { return g_interrupted != 0; }

private:
  std::string m_last;
};

}  // namespace

void RunArtm(ArtmOptions& o) {
  if (!o.commandFile.empty()) {
    std::ifstream in(o.commandFile, std::ios::binary);
    if (!in) return Fail("Cannot read the command file " + o.commandFile);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The engine reads UTF-8 here; a Windows-1251 file is converted.
    if (!IsValidUtf8(text)) text = Cp1251ToUtf8(text);
    o.batch.command = text;
  }
  if ((o.batch.sweepStep > 0) != (o.batch.sweepTo > 0))
    return Fail("A topic sweep takes both --sweep-to and --sweep-step.");
  g_interrupted = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  Printer printer;
  const TArtmBatchResult r = RunArtmBatch(o.batch, printer);
  std::signal(SIGINT, previous);
  if (!r.ok) return Fail(r.error, r.stopped ? 130 : 1);
  if (r.ethnonyms > 0) std::cout << "Ethnonyms: " << r.ethnonymsFound << " of " << r.ethnonyms << " in the corpus\n";
  std::cout << "Phi: " << r.phiFile << "\nTheta: " << r.thetaFile << "\n";
}

}  // namespace vardex::cli
