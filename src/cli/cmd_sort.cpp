// vardex-cli sort --task 0|1|2 IN OUT: the sorter of the result windows
// (fastcpusort beside vardex-cli) on a Phi, Theta or word-frequency file.
#include <iostream>
#include <memory>

#include "cli/cli_status.h"
#include "cli/commands/sort.h"
#include "corpus/fg_stream_data.h"
#include "results/result_sorter.h"

namespace vardex::cli {

void RunSort(const SortArgs& a) {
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
  std::string error;
  if (!data.OpenDataFile(a.out, true, &error)) {
    Fail("the sorter reported success, but " + error);
    return;
  }
  std::cout << "Sorted " << data.ColCount() << " columns of " << data.RowCount() << " rows into " << a.out
            << " (cells of " << (data.ColCount() > 0 ? data.ColumnGetSize(0) : 0) << " bytes)\n";
}

}  // namespace vardex::cli
