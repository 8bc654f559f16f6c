// Page "Lematization (Russian language)": the preparation steps. Its groups, in
// order, come from the steps that own them: step 1 import with the analyser
// parameters, merging of corpora, step 2 vocabulary and bag-of-words, step 3
// frequency filtering and stop words, the sentiment dictionary builder; the
// tab's status bar (panels "Status:" / "File name:", gauge sGauge1) last.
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
