// vardex-cli sort --task 0|1|2 IN OUT: the sorter of the result windows
// (fastcpusort beside vardex-cli) on a Phi, Theta or word-frequency file.
#include <iostream>
#include <memory>

#include "cli/command_registry.h"
#include "corpus/fg_stream_data.h"
#include "results/result_sorter.h"

namespace vardex::cli {
namespace {

struct SortArgs {
  int task = 0;
  std::string in, out, program;
};

void Run(const SortArgs& a) {
  int shown = -1;
  const std::string failure = RunSortAndWait(
      a.task, a.in, a.out,
      [&shown](int percent) {
        if (percent / 10 == shown) return;
        shown = percent / 10;
        std::cerr << "Sorting: " << percent << "%\n";
      },
      a.program);
  if (!failure.empty()) {
    Fail(failure);
    return;
  }
  TFGStreamData data;
  if (!data.OpenDataFile(a.out, true)) {
    Fail("the sorter reported success but " + a.out + " cannot be opened");
    return;
  }
  std::cout << "Sorted " << data.ColCount() << " columns of " << data.RowCount() << " rows into " << a.out
            << " (cells of " << (data.ColCount() > 0 ? data.ColumnGetSize(0) : 0) << " bytes)\n";
}

Registrar registrar([](CLI::App& root) {
  auto a = std::make_shared<SortArgs>();
  auto* cmd = root.add_subcommand(
      "sort", "Sort every topic column of a Phi (task 0), Theta (task 1) or word-frequency file (task 2) by "
              "decreasing probability into a sorted result file (cells \"label:probability\")");
  cmd->add_option("--task", a->task, "0 Phi, 1 Theta, 2 word frequencies")->required()->check(CLI::Range(0, 2));
  cmd->add_option("IN", a->in, "Phi, Theta or word-frequency column data file")->required();
  cmd->add_option("OUT", a->out, "Sorted file to write")->required();
  cmd->add_option("--program", a->program, "The sorter to run (default: fastcpusort beside vardex-cli)");
  cmd->callback([a] { Run(*a); });
});

}  // namespace
}  // namespace vardex::cli
