// vardex-cli crosstab: topics by period, metadata field and feeling in one table.
#pragma once

#include <string>

#include "cli/commands/sentiment.h"

namespace vardex::cli {

struct CrosstabArgs {
  std::string file, corpus, sentiment, out, png;
  std::string period = "month";  // week, month, quarter, year or none
  int field = -1;                // metadata field of the second dimension (0 author, 1..20)
  int dateField = -1;            // -1: the first field that holds dates
  int count = -1;                // rows of every topic (all when negative)
  std::string axis;              // heat map across "periods" or "values" (default: periods when dated)
  std::string colour = "share";  // mass, share or polarity
  SentimentListArgs lists;
};

void RunCrosstab(const CrosstabArgs& a);

}  // namespace vardex::cli
