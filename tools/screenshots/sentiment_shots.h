// The sentiment windows of the screenshot walk (sentiment_shots.cpp).
#pragma once
#include <QString>
#include <filesystem>
#include <functional>

class QWidget;

namespace vardex {

class TMainFrm;

// Builds a dictionary from the word list through the program's group, runs
// both sentiment passes on the sorted results of the model tabs' last run,
// colours the sorted words, draws a month timeline and the topics by month
// and region (heat map and table), saving each window
// through `shoot`. False when a part did not work.
bool ShootSentimentWindows(TMainFrm& frm, const std::filesystem::path& sentimentList, const std::filesystem::path& work,
                           const std::function<bool(QWidget*, const QString&)>& shoot);

}  // namespace vardex
