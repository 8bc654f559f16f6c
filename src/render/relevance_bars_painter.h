// The words of one topic as horizontal bars, ranked by relevance (or by
// FREX): for every
// word a dark bar of p(w|k) and below it a lighter bar of the word's overall
// probability p(w), on one scale. Painted with QPainter only (the overview
// window shows it, and exports it as PNG).
#pragma once
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "analysis/topic_overview.h"

class QPainter;

namespace vardex {

struct RelevanceBarsData {
  QString title;
  std::vector<QString> words;
  std::vector<double> pwk, pw, relevance;  // relevance: the score the words are ranked by
  QString scoreName = QStringLiteral("relevance");
  int size() const { return static_cast<int>(words.size()); }
};
// The n most relevant words of topic k at lambda, titled with the topic's
// number, label and lambda.
RelevanceBarsData MakeRelevanceBarsData(const TopicModel& m, const TopicOverview& o, int k, double lambda,
                                        const std::string& label, int n = kOverviewTopWords);

// The n words of topic k with the highest FREX at `weight` (sums from
// WordTopicSums of the model), titled likewise; the score is FREX.
RelevanceBarsData MakeFrexBarsData(const TopicModel& m, const TopicOverview& o, const std::vector<double>& sums, int k,
                                   double weight, const std::string& label, int n = kOverviewTopWords);

// The word row under a point (-1 when none).
int RelevanceBarAt(const QRectF& area, const RelevanceBarsData& data, const QPointF& p);

void PaintRelevanceBars(QPainter& p, const QRectF& area, const RelevanceBarsData& data, int hovered = -1);

bool SaveRelevanceBarsPng(const std::string& file, const RelevanceBarsData& data, QSize size, std::string& error);

}  // namespace vardex
