// The topic overview window in the screenshots: opened from the Gibbs LDA
// tab's toolbar button once a run has written Phi and Theta, and saved once
// per map placement (classical and metric MDS) as
// <n>_topic_overview_<placement>.png.
#pragma once
#include <QComboBox>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "gui/topic_overview/topic_overview_commands.h"
#include "gui/topic_overview/topic_overview_frm.h"

namespace vardex {

inline void ShootTopicOverview(const std::filesystem::path& outDir, int& shot, const std::function<void()>& settle) {
  TTopicOverviewCommands* c = TopicOverviewCommands();
  if (c == nullptr) return;
  c->UpdateButtons();
  if (!c->GibbsButton()->isEnabled()) {
    std::fprintf(stderr, "Topic overview: no Phi and Theta of a finished run\n");
    return;
  }
  c->GibbsButton()->click();
  TTopicOverviewFrm* w = TopicOverviewFrm();
  if (w == nullptr) return;
  w->resize(1280, 860);
  for (TopicMapLayout layout : {TopicMapLayout::Classical, TopicMapLayout::Metric}) {
    w->SetLayout(layout);
    settle();
    const auto file = outDir / (std::to_string(++shot) + "_topic_overview_" + TopicMapLayoutName(layout) + ".png");
    const bool ok = w->grab().save(QString::fromStdString(file.string()));
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "cannot save", file.string().c_str());
  }
  w->close();
}

}  // namespace vardex
