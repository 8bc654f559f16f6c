// mpirun -np P vardex-lda-mpi IN.vdlda --topics K --iters N [--alpha A] [--beta B] [--seed S]
//        [--savestep S] [--optimize-alpha N] [--threads T] [--top N]
// The Gibbs LDA run of `vardex-cli lda` on P processes (on one machine or on
// several): each process reads only its documents of the corpus file and
// holds only its share of the word-topic counts; the first process writes
// <corpus>_phi.bin and <corpus>_theta.bin beside the corpus, byte-identical
// to those of `vardex-cli lda` with the same seed and parameters, whatever P
// and the number of threads.
#include <mpi.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "lda_mpi/lda_mpi_run.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

// A stop given to mpirun (SIGINT, SIGTERM) reaches the processes as SIGCONT
// at once, then SIGTERM one odls_base_sigkill_timeout (1 s) later and SIGKILL
// one more later: the processes take the first as the stop. (mpirun passes no
// other SIGCONT on unless asked to forward job control.)
void InstallStopHandlers() {
  for (int sig : {SIGINT, SIGTERM, SIGCONT}) {
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);

  vardex::ldampi::LdaMpiOptions o;
  CLI::App app{"Gibbs LDA on several processes (Open MPI): the same Phi and Theta files as 'vardex-cli lda'",
               "vardex-lda-mpi"};
  app.add_option("IN", o.corpus, "corpus file (.vdlda) with a bag-of-words section, on every machine of the run")
      ->required()
      ->check(CLI::ExistingFile);
  app.add_option("-K,--topics", o.topics, "number of topics")->check(CLI::Range(1, 65535))->capture_default_str();
  app.add_option("--iters", o.iters, "number of iterations")->check(CLI::Range(0, 100000000))->capture_default_str();
  app.add_option("--savestep", o.savestep, "iterations between intermediate Phi and Theta files (0: only at the end)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--alpha", o.alpha, "document-topic prior (default: min(20/K, 0.5), the suggested prior for K topics)")
      ->check(CLI::PositiveNumber);
  app.add_option("--beta", o.beta, "topic-word prior (default: min(5/K, 0.1), the suggested prior for K topics)")
      ->check(CLI::PositiveNumber);
  app.add_option("--threads", o.threads, "sampling threads of every process")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--seed", o.seed, "seed of the engine (0: the engine's own seed)")->capture_default_str();
  app.add_option("--optimize-alpha", o.optimizeAlpha,
                 "re-estimate an asymmetric alpha every N sweeps from sweep 10 on, starting from --alpha "
                 "(Minka's fixed point; 0 = keep the symmetric --alpha)")
      ->check(CLI::Range(0, 1000000))
      ->capture_default_str();
  app.add_option("--project", o.project,
                 "also write a project file (.vdproj) of the corpus and the run's Phi and Theta for the GUI");
  app.add_option("--top", o.topWords, "top words printed per topic")->check(CLI::Range(1, 1000))->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = rank == 0 ? app.exit(e) : (e.get_exit_code() != 0 ? e.get_exit_code() : 0);
    MPI_Finalize();
    return code;
  }
  InstallStopHandlers();
  const int code = vardex::ldampi::RunLdaMpi(o, g_stop);
  if (code == vardex::ldampi::kExitStopped) {
    // mpirun is ending the job: it would not let MPI_Finalize return.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  MPI_Finalize();
  return code;
}
