// The walk-through's look at the topic overview of its Gibbs LDA run: the
// window opened from the tab's toolbar button, the relevance slider moved
// from one end to the other, a topic selected on the map, its suggested
// label accepted and its words ranked by FREX.
#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "gui/topic_overview/relevance_bars_view.h"
#include "gui/topic_overview/topic_map_view.h"
#include "gui/topic_overview/topic_overview_commands.h"
#include "gui/topic_overview/topic_overview_frm.h"
#include "support/main_window_fixture.h"

namespace vardex {

inline void WalkTopicOverviewOfTheRun(int topics) {
  TTopicOverviewCommands* c = TopicOverviewCommands();
  ASSERT_NE(c, nullptr);
  c->UpdateButtons();
  ASSERT_TRUE(c->GibbsButton()->isEnabled());
  QTest::mouseClick(c->GibbsButton(), Qt::LeftButton);
  TTopicOverviewFrm* w = TopicOverviewFrm();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  ASSERT_EQ(w->Model().K, topics);
  // lambda 1 ranks a topic's words by probability, 0 by lift over the corpus:
  // on real texts the two lists differ.
  auto* slider = FindChild<QSlider>(w, "LambdaSlider");
  auto* bars = FindChild<TRelevanceBarsView>(w, "BarsView");
  auto* map = FindChild<TTopicMapView>(w, "MapView");
  ASSERT_TRUE(slider && bars && map);
  slider->setValue(100);
  EXPECT_EQ(w->Lambda(), 1.0);
  const auto byProbability = bars->Data().words;
  slider->setValue(0);
  EXPECT_EQ(w->Lambda(), 0.0);
  EXPECT_NE(bars->Data().words, byProbability);
  const int k = map->TopicAt(map->CenterOf(topics - 1));
  ASSERT_GE(k, 0);
  QTest::mouseClick(map, Qt::LeftButton, {}, map->CenterOf(topics - 1));
  EXPECT_EQ(w->SelectedTopic(), k);
  // Its suggestion, in the label field until accepted.
  const std::string suggestion = w->Suggestion(k).label;
  ASSERT_FALSE(suggestion.empty());
  auto* label = FindChild<QLineEdit>(w, "LabelEd");
  EXPECT_EQ(label->placeholderText().toStdString(), "Suggested: " + suggestion);
  QTest::mouseClick(FindChild<QPushButton>(w, "AcceptLabelBtn"), Qt::LeftButton);
  EXPECT_EQ(w->Labels()[static_cast<size_t>(k)], suggestion);
  EXPECT_EQ(label->text().toStdString(), suggestion);
  // FREX: other words of the topic than its most probable ones.
  slider->setValue(100);
  const auto mostProbable = bars->Data().words;
  auto* rank = FindChild<QComboBox>(w, "RankCb");
  rank->setCurrentIndex(rank->findText(QStringLiteral("FREX")));
  EXPECT_EQ(bars->Data().scoreName, QStringLiteral("FREX"));
  EXPECT_NE(bars->Data().words, mostProbable);
  rank->setCurrentIndex(rank->findText(QStringLiteral("Relevance")));
  w->close();
}

}  // namespace vardex
