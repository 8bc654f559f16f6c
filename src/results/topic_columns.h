// The documents of every topic with their probabilities, read from a sorted
// Theta file (one text column per topic, cells "d:probability", perhaps with
// the sentiment pass's scores after them) or from a raw Theta file of a run
// (results of models/model_result_files.h: column 0 the document number,
// the topics from column 23 on, row d + 1 document d). The probabilities of a
// sorted file are read with the user's decimal separator or the other one, as
// both come from this program.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/format_settings.h"
#include "platform/progress.h"

namespace vardex {

struct TopicColumns {
  bool ok = false;
  std::string error;
  bool sorted = false;  // a sorted Theta file (false: a raw Theta file)
  int rows = 0;         // rows read of every topic
  int skipped = 0;      // cells without a document number or a probability
  // columns[k]: (document number, 1-based; probability) of topic k + 1, the
  // most probable first for a sorted file, in document order for a raw one.
  std::vector<std::vector<std::pair<int, double>>> columns;
};

// count: rows of every topic, all when negative; of a raw file the `count`
// most probable documents of every topic. progress: one step per topic.
TopicColumns ReadTopicColumns(const std::string& file, int count, IProgress* progress = nullptr,
                              const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
