// vardex-cli repair bad-ids|metadata|cities|dates: the viewer's repair
// commands, each writing a corrected copy of a corpus.
#pragma once

#include <string>

namespace vardex::cli {

struct RepairFiles {
  std::string in, out;
};

struct RepairBadIdsOptions {
  RepairFiles files;
  std::string list, field;
};

struct RepairCitiesOptions {
  RepairFiles files;
  int cityField = 6, regionField = 7;
};

struct RepairDatesOptions {
  RepairFiles files;
  int field = 3;
};

void RunRepairBadIds(const RepairBadIdsOptions& o);
void RunRepairMetadata(const RepairFiles& files);
void RunRepairCities(const RepairCitiesOptions& o);
void RunRepairDates(const RepairDatesOptions& o);

}  // namespace vardex::cli
