/*
 * Carries one training run from the corpus file to the printed summary, with the same function
 * running on each process. It reads the share, samples with the matrices going through
 * ResultWriter on the first process, optionally writes a project file, and gathers the figures.
 * Printing and writing files are left to the first process, but the collective calls are made by
 * all. Outcomes are therefore agreed before a process returns, or the rest would wait for it.
 */
#include "lda_mpi/lda_mpi_run.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "lda_mpi/distributed_sampler.h"
#include "lda_mpi/local_corpus.h"
#include "lda_mpi/rank_comm.h"
#include "models/gibbs_priors.h"
#include "models/model_files.h"
#include "models/model_result_files.h"
#include "models/model_state.h"
#include "models/topic_quality.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "shell/project_file.h"

namespace vardex::ldampi {

namespace {

constexpr uint64_t kEngineDefaultSeed = 20240601;  // the engine's seed when none is set

std::string Fixed(double v, int decimals) {
  // The decimal separator is set explicitly, so the output has a point whatever the default format
  // settings say. Infinite and NaN values become "n/a".
  FormatSettings point;
  point.decimalSeparator = '.';
  return std::isfinite(v) ? FormatFixed(v, decimals, point) : std::string("n/a");
}

std::string Megabytes(double bytes) { return Fixed(bytes / 1048576.0, 1) + " MB"; }

int64_t PeakResidentBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux reports ru_maxrss in kibibytes, hence the factor.
  return static_cast<int64_t>(u.ru_maxrss) * 1024;
}

// The first process's printing and writing of the matrices.
class ResultWriter {
public:
  // Keeps references to the options and the corpus, so both must outlive the writer.
  ResultWriter(const LdaMpiOptions& o, const LocalCorpus& c) : m_o(o), m_c(c), m_names(ModelFileNamesFor(o.corpus)) {}
  const TModelFileNames& Names() const { return m_names; }

  // Expects Theta (kind 1) before Phi of the same iteration: the Theta ratio is kept in m_theta
  // and printed together with Phi's. On failure the text stays in m_error, and the false result
  // makes the sampler's Run return 2.
  bool Write(int kind, int iteration, const double* const* rows) {
    std::string error;
    const int K = m_o.topics, M = m_c.M, V = m_c.V;
    if (kind == 1) {
      if (!m_writer.WriteTheta(m_names.theta, m_o.corpus, rows, M, K, error)) return Failed(error);
      m_theta = ThetaRatio(rows, M, K);
      return true;
    }
    const auto& wm = m_c.wordMap;
    // Phi's columns follow the word map, so the column number serves directly as the index of the
    // word's text.
    if (!m_writer.WriteTopicWords(
            m_names.phi, [&wm](int i) { return GetWordText(wm[static_cast<size_t>(i)]); }, rows, K, V, error))
      return Failed(error);
    std::cout << "Iteration " << iteration << ": Theta ratio " << Fixed(m_theta, 4) << ", Phi ratio "
              << Fixed(TopicWordRatio(rows, K, V, V), 4) << "\n";
    std::cout.flush();
    // Replaced at each save, so PrintTopics shows the words of the last Phi written.
    m_top = TopWordsOfTopics(rows, K, V, m_o.topWords);
    return true;
  }
  void PrintTopics() const {
    for (size_t k = 0; k < m_top.size(); ++k) {
      std::cout << "Topic " << (k + 1) << ":";
      for (int32_t w : m_top[k]) std::cout << " " << Cp1251ToUtf8(GetWordText(m_c.wordMap[static_cast<size_t>(w)]));
      std::cout << "\n";
    }
  }
  const std::string& Error() const { return m_error; }

private:
  bool Failed(const std::string& error) {
    m_error = error;
    return false;
  }
  const LdaMpiOptions& m_o;
  const LocalCorpus& m_c;
  TModelFileNames m_names;
  TMatrixFileWriter m_writer;
  double m_theta = 0;
  std::vector<std::vector<int32_t>> m_top;
  std::string m_error;
};

}  // namespace

int RunLdaMpi(const LdaMpiOptions& o, const volatile int& stop) {
  RankComm comm;
  const bool first = comm.Rank() == 0;
  const auto t0 = gibbslda::Clock::now();
  LocalCorpus corpus;
  // The result is agreed among the processes, so all of them take the same branch below and nobody
  // goes on to sample alone.
  const LocalCorpusResult read = ReadLocalCorpus(o.corpus, comm, stop, corpus);
  if (read.stopped) {
    if (first) std::cerr << "Error: " << kStoppedText << "\n";
    return kExitStopped;
  }
  if (!read.ok) {
    if (first) std::cerr << "Error: " << read.error << "\n";
    return 1;
  }
  // Only the first process writes the word texts.
  if (!first) std::vector<TWordAndFreq>().swap(corpus.wordMap);
  ResultWriter writer(o, corpus);
  if (first) {
    std::cout << "Number of documents: " << corpus.M << "\n";
    std::cout << "Number of words in documents: " << corpus.V << "\n";
    std::cout << "Sampled tokens: " << corpus.tokens << "\n";
    std::cout << "Processes: " << comm.Size() << ", blocks: " << corpus.B << "\n";
    // The old results of the corpus, as a new run in the program deletes them.
    const TModelFileNames& n = writer.Names();
    std::vector<std::string> stale = {n.phi, n.theta, n.phiSort, n.thetaSort};
    for (int e = 1; e <= kExtraPhiCount; ++e) stale.push_back(ExtraPhiName(n.phi, e));
    for (const auto& f : DeleteExistingFiles(stale)) std::cout << "Deleted old result file: " << f << "\n";
    std::cout.flush();
  }
  const double loadSeconds = gibbslda::Seconds(t0, gibbslda::Clock::now());

  SamplerSetup s;
  s.K = o.topics;
  s.niters = o.iters;
  s.savestep = o.savestep;
  s.threads = o.threads;
  s.optimizeAlpha = o.optimizeAlpha;
  // Alpha and beta are chosen separately: an option of zero or less takes the suggested value for
  // this number of topics, while a positive one is used as given.
  const TGibbsPriors suggested = SuggestedGibbsPriors(o.topics);
  s.alpha = o.alpha > 0 ? o.alpha : suggested.alpha;
  s.beta = o.beta > 0 ? o.beta : suggested.beta;
  s.seed = o.seed != 0 ? o.seed : kEngineDefaultSeed;
  DistributedSampler sampler(s, corpus, comm, stop);
  // The sink is passed on each process but called only on the first, where the word texts are
  // still held.
  const int rc = sampler.Run(
      [&writer](int kind, int iteration, const double* const* rows) { return writer.Write(kind, iteration, rows); });
  if (rc == 1) {
    if (first) std::cerr << "Error: " << kStoppedText << "\n";
    return kExitStopped;
  }
  if (rc != 0) {
    if (first) std::cerr << "Error: " << writer.Error() << "\n";
    return 1;
  }
  // Stays 0 on processes that write nothing. The broadcast below replaces it with the first
  // process's outcome, so that all return the same status and none enters the sums of the figures
  // alone.
  int rcProject = 0;

  if (first && !o.project.empty()) {
    TProject project;
    project.corpus = std::filesystem::absolute(o.corpus).string();
    project.phi = std::filesystem::absolute(writer.Names().phi).string();
    project.theta = std::filesystem::absolute(writer.Names().theta).string();
    std::string error;
    if (!SaveProjectFile(o.project, project, false, &error)) {
      std::cerr << "Error: " << (error.empty() ? std::string(kProjectSaveError) : error) << "\n";
      rcProject = 1;
    }
  }
  comm.Broadcast(&rcProject, sizeof rcProject, 0);
  if (rcProject != 0) return 1;

  // The figures of every process.
  const SamplerFigures& f = sampler.Figures();
  const int R = comm.Size();
  // A sum serves as a gather: each process fills its own four slots and leaves the rest zero. With
  // two processes, process 1 fills slots 4 to 7, and afterwards both hold all eight values.
  std::vector<int64_t> perRank(static_cast<size_t>(R) * 4, 0);
  int64_t* mine = &perRank[static_cast<size_t>(comm.Rank()) * 4];
  mine[0] = corpus.docHi - corpus.docLo;
  // docStart holds corpus-wide positions, so the difference of its ends is the local token count.
  // The words themselves have been released by the last save.
  mine[1] = static_cast<int64_t>(corpus.docStart.back() - corpus.docStart.front());
  mine[2] = f.stateBytes;
  mine[3] = PeakResidentBytes();
  comm.Sum(perRank.data(), static_cast<int64_t>(perRank.size()));
  int64_t bytes = f.fullSweepBytes;
  comm.Sum(&bytes, 1);
  if (first) {
    writer.PrintTopics();
    // A run with no full sweeps would otherwise divide by zero in the averages below.
    const int n = std::max(f.fullSweeps, 1);
    std::cout << "Load: " << Fixed(loadSeconds, 2) << " s; sweeps: " << f.fullSweeps << ", "
              << Fixed(f.fullSweepSeconds / n, 4) << " s per sweep (exchanges " << Fixed(f.exchangeSeconds / n, 4)
              << " s), " << bytes / n << " bytes sent per sweep by all processes\n";
    for (int q = 0; q < R; ++q) {
      const int64_t* v = &perRank[static_cast<size_t>(q) * 4];
      std::cout << "Process " << q << ": " << v[0] << " documents, " << v[1] << " tokens, sampler state "
                << Megabytes(static_cast<double>(v[2])) << ", peak memory " << Megabytes(static_cast<double>(v[3]))
                << "\n";
    }
    std::cout << "Phi: " << writer.Names().phi << "\nTheta: " << writer.Names().theta << "\n";
    if (!o.project.empty()) std::cout << "Project: " << o.project << "\n";
    std::cout.flush();
  }
  return 0;
}

}  // namespace vardex::ldampi
