// The sentiment part of the walk-through, after a Gibbs LDA run on the
// sample: the Russian word list of data/sentiment becomes a dictionary
// through the group of the preparation tab (which also fills the field of
// the Gibbs LDA tab), both sorted windows run their sentiment pass, the
// timeline window of the sorted documents draws a month timeline of a topic
// from the dates of metadata field 1, and the window "Topics by period and
// field" counts the topics by month and region, adding up to that timeline.
#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "gui/lemmatization/sent_dict_group.h"
#include "gui/result_windows/crosstab_window.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/widgets/fast_grid.h"
#include "platform/format_settings.h"
#include "results/sentiment_views.h"
#include "support/main_window_fixture.h"

namespace vardex::test {

inline void WalkSentimentAndTimeline(TMainFrm& frm, const std::string& dictFile) {
  ASSERT_NE(frm.ResultWindows(), nullptr);
  TTopWordsWindow* words = &frm.ResultWindows()->TopWords();
  TTopDocumentsWindow* documents = &frm.ResultWindows()->TopDocuments();
  const TResultDialogs saved = ResultDialogs();
  std::vector<QString> shown;
  ResultDialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    shown.push_back(title + ": " + text);
  };
  struct Restore {
    const TResultDialogs& saved;
    ~Restore() { ResultDialogs() = saved; }
  } restore{saved};
  ResultSortCommands()->SetSorterProgram(std::string(VARDEX_BIN_DIR) + "/fastcpusort");

  // --- the dictionary.
  TSentDictGroup* group = SentDictGroup(frm);
  ASSERT_NE(group, nullptr);
  group->dialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    shown.push_back(title + ": " + text);
  };
  FindChild<QLineEdit>(group, "csbdInpFileFe")
      ->setText(QString::fromStdString(std::string(VARDEX_TEST_DATA_DIR) + "/sentiment/ru.csv"));
  FindChild<QLineEdit>(group, "csbdOutFileFe")->setText(QString::fromStdString(dictFile));
  FindChild<QComboBox>(group, "csbdInpLang")->setCurrentIndex(0);  // "Russian (UTF)", as the sample was lemmatized
  QTest::mouseClick(FindChild<QPushButton>(group, "csbdRunBtn"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.m_StemmingBusy; }, 60000));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], QStringLiteral("Info: Process completed successfully."));
  auto* field = frm.GibbsLdaTab()->findChild<QLineEdit*>(QStringLiteral("ldaSentDictFe"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text().toStdString(), dictFile);
  EXPECT_EQ(frm.SentDicFileName(), dictFile);
  shown.clear();

  // --- word sentiment on the sorted Phi.
  auto sortAndWait = [&](const char* button) {
    QTest::mouseClick(frm.GibbsLdaTab()->findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    return QTest::qWaitFor([] { return ResultSortCommands()->m_ResultSorter() == nullptr; }, 30000);
  };
  ASSERT_TRUE(sortAndWait("Word_Button"));
  QTest::mouseClick(FindChild<QPushButton>(words, "sBitBtn3"), Qt::LeftButton);
  EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
  EXPECT_TRUE(words->SentimentDone());
  EXPECT_TRUE(SortedFileHasScores(frm.m_TmpFilePhiSortName));
  int scoredWords = 0;
  for (int c = 0; c < FindChild<TFastGrid>(words, "fgDataGrid")->ColCount(); ++c)
    for (int r = 0; r < 50; ++r) {
      const std::string cell = FindChild<TFastGrid>(words, "fgDataGrid")->GetDataVisible(c, r);
      scoredWords += cell.size() > 3 && cell.compare(cell.size() - 3, 3, ": 0") != 0 ? 1 : 0;
    }
  EXPECT_GT(scoredWords, 0);  // words of the list among the topics' top words

  // --- document sentiment on the sorted Theta, and the topics' summary.
  ASSERT_TRUE(sortAndWait("DocTopicsSort_Button"));
  QTest::mouseClick(FindChild<QPushButton>(documents, "SentAnalysisBtn"), Qt::LeftButton);
  EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
  EXPECT_TRUE(documents->SentimentDone());
  auto* summary = documents->findChild<QTableWidget*>(QStringLiteral("TopicSentGrid"));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->rowCount(), FindChild<TFastGrid>(documents, "fgDataGrid")->ColCount());
  // Every topic's polarity within its interval; the topics do not all say the same.
  double lowest = 2, highest = -2;
  for (int t = 0; t < summary->rowCount(); ++t) {
    const double polarity = summary->item(t, 1)->text().toDouble();
    EXPECT_LE(summary->item(t, 2)->text().toDouble(), polarity) << t;
    EXPECT_GE(summary->item(t, 3)->text().toDouble(), polarity) << t;
    EXPECT_LT(summary->item(t, 2)->text().toDouble(), summary->item(t, 3)->text().toDouble()) << t;
    lowest = std::min(lowest, polarity);
    highest = std::max(highest, polarity);
  }
  EXPECT_GT(highest - lowest, 0.05) << lowest << " " << highest;

  // --- the month timeline of topic 1 over the sample's dates (day-first
  // with points, as a Russian user writes them; the numbers keep the point
  // the sorter wrote).
  FormatSettings user = SystemFormatSettings();
  const FormatSettings before = user;
  user.dateSeparator = '.';
  user.shortDateFormat = "dd.MM.yyyy";
  SetSystemFormatSettings(user);
  QTest::mouseClick(FindChild<QPushButton>(documents, "sBitBtn1"), Qt::LeftButton);
  auto* graph = documents->TimelineWindow();
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->isVisible());
  FindChild<QComboBox>(graph, "TimePeriodCb")->setCurrentIndex(1);  // "Month"
  FindChild<QComboBox>(graph, "DateFieldCb")->setCurrentIndex(1);   // "Field 1", the sample's dates
  QTest::mouseClick(FindChild<QPushButton>(graph, "sBitBtn1"), Qt::LeftButton);
  SetSystemFormatSettings(before);
  EXPECT_GT(graph->LastResult().dated, 0) << graph->StatusText().toStdString();
  EXPECT_GT(graph->PeriodSeries()->count(), 1);
  double mass = 0;
  for (int i = 0; i < graph->PeriodSeries()->count(); ++i) mass += graph->PeriodSeries()->at(i).y();
  EXPECT_GT(mass, 0);

  // --- the topics by month and region (field 2) over the same 100 rows:
  // topic 1's cells of every month add up to the timeline's point.
  QTest::mouseClick(FindChild<QPushButton>(documents, "CrosstabBtn"), Qt::LeftButton);
  TCrosstabWindow& table = frm.ResultWindows()->Crosstab();
  EXPECT_TRUE(table.isVisible());
  FindChild<QComboBox>(&table, "PeriodCb")->setCurrentText(QStringLiteral("Month"));
  FindChild<QComboBox>(&table, "FieldCb")->setCurrentText(QStringLiteral("Field 2"));
  FindChild<QSpinBox>(&table, "CountSe")->setValue(FindChild<QLineEdit>(graph, "DocsCntEd")->text().toInt());
  QTest::mouseClick(FindChild<QPushButton>(&table, "UpdateBtn"), Qt::LeftButton);
  const CrosstabResult& t = table.Table();
  ASSERT_TRUE(t.ok) << table.StatusText().toStdString();
  EXPECT_TRUE(t.hasPolarity);
  EXPECT_EQ(t.dateField, 1);
  EXPECT_GT(t.values.size(), 1u);  // the regions
  ASSERT_EQ(static_cast<int>(t.periods.size()), graph->PeriodSeries()->count());
  for (int p = 0; p < graph->PeriodSeries()->count(); ++p) {
    double cells = 0;
    for (const CrosstabCell& c : t.cells)
      if (c.topic == 1 && c.period == p) cells += c.mass;
    EXPECT_NEAR(cells, graph->PeriodSeries()->at(p).y(), 1e-4) << p;
  }
  EXPECT_EQ(table.ShownHeatMap().rows.size(), static_cast<size_t>(t.topics));
  EXPECT_EQ(table.ShownHeatMap().columns.size(), t.periods.size());
  table.close();
  graph->close();
}

}  // namespace vardex::test
