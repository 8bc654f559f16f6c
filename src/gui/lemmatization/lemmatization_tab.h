// Page "Lematization (Russian language)": the preparation steps, top to
// bottom (main_window_parts.cpp puts them here): step 1 import with the
// analyser parameters (step1_group.h), merging of corpora, step 2 vocabulary
// and bag-of-words, step 3 frequency filtering and stop words
// (vocab_groups.h), the sentiment dictionary builder (sent_dict_group.h). The
// page builds its status bar sStatusBar1 (panels "Status:" / "File name:",
// gauge sGauge1; lemm_status_bar.h) itself.
#pragma once
#include "gui/shell/tab_page.h"

namespace vardex {

class TLemmatizationTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Lematization (Russian language)";
  explicit TLemmatizationTab(QWidget* parent = nullptr);
};

}  // namespace vardex
