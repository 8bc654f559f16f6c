// Sentiment and timelines through the program's controls: the dictionary
// group of the preparation tab and the "Sentiment dict:" field of the Gibbs
// LDA tab, the sentiment buttons of the two sorted windows with their
// messages, the topic sentiment summary, the column colours and the timeline
// window with its chart and its "Save chart..." button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "corpus_tools/meta_corpus_fixture.h"
#include "gui/lemmatization/lemm_status_bar.h"
#include "gui/lemmatization/sent_dict_group.h"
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
#include "prep/lemmatizer.h"
#include "results/result_fixtures.h"
#include "support/main_window_fixture.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

struct Shown {
  QMessageBox::Icon icon;
  QString title, text;
};

class SentimentGui : public TMainWindowFixture {
protected:
  void SetUp() override {
    if (!fs::exists(fs::path(VARDEX_BIN_DIR) / "porterstem")) GTEST_SKIP() << "porterstem is not built";
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    UseAnalyserDir(VARDEX_BIN_DIR);
    saved = ResultDialogs();
    ResultDialogs().save = [this](QWidget*) { return saveAnswer; };
    ResultDialogs().open = [this](QWidget*, const QString&) { return openAnswer; };
    ResultDialogs().message = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
      messages.push_back({icon, title, text});
    };
    OpenMainWindow();
    form4 = &Windows().TopDocuments();
    form5 = &Windows().TopWords();
    group = SentDictGroup(*frm);
    ASSERT_NE(group, nullptr);
    group->dialogs().message = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
      messages.push_back({icon, title, text});
    };
    ResultSortCommands()->SetSorterProgram(std::string(VARDEX_BIN_DIR) + "/fastcpusort");

    // Four documents in porterstem's forms, dated in field 1 over two months.
    test::MetaCorpusSpec spec;
    spec.docs = {{"A great victory", {"great", "victori"}, test::Meta({{1, "3/4/2024"}})},
                 {"A terrible defeat", {"terribl", "defeat"}, test::Meta({{1, "3/20/2024"}})},
                 {"A table", {"tabl"}, test::Meta({{1, "4/2/2024"}})},
                 {"Great news", {"great", "news"}, std::nullopt}};
    spec.vocabulary = {"great", "victori", "terribl", "defeat", "tabl", "news"};
    test::WriteMetaCorpus(corpus, spec);
    std::vector<test::ThetaDoc> theta = {{{0.7f, 0.3f}}, {{0.6f, 0.4f}}, {{0.2f, 0.8f}}, {{0.9f, 0.1f}}};
    ASSERT_TRUE(test::WriteTheta(dir.file("c_theta.bin"), theta));
    ASSERT_TRUE(
        test::WritePhi(dir.file("c_phi.bin"), spec.vocabulary,
                       {{0.3f, 0.15f}, {0.25f, 0.1f}, {0.15f, 0.25f}, {0.1f, 0.3f}, {0.2f, 0.2f}, {0.05f, 0.05f}}));
    frm->m_CurrLDABinFile = corpus;
    frm->m_TmpFilePhiName = dir.file("c_phi.bin");
    frm->m_TmpFileThetaName = dir.file("c_theta.bin");
    frm->m_TmpFilePhiSortName = dir.file("vd_phi_sort_3.bin");
    frm->m_TmpFileThetaSortName = dir.file("vd_theta_sort_4.bin");
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();
    ResultDialogs() = saved;
  }
  void ClickIn(QWidget* in, const char* name) {
    if (auto* b = FindIn<QAbstractButton>(in, name)) QTest::mouseClick(b, Qt::LeftButton);
  }
  bool WaitSorted() {
    return QTest::qWaitFor([] { return ResultSortCommands()->m_ResultSorter() == nullptr; }, 20000);
  }
  // Builds the dictionary through the group; true when it reported success.
  bool BuildDictionary(const std::string& list, const std::string& out) {
    FindIn<QLineEdit>(group, "csbdInpFileFe")->setText(QString::fromStdString(list));
    FindIn<QLineEdit>(group, "csbdOutFileFe")->setText(QString::fromStdString(out));
    FindIn<QComboBox>(group, "csbdInpLang")->setCurrentIndex(2);  // "English (UTF)"
    messages.clear();
    QTest::mouseClick(FindIn<QPushButton>(group, "csbdRunBtn"), Qt::LeftButton);
    if (!QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 20000)) return false;
    return !messages.empty() && messages.back().text == QStringLiteral("Process completed successfully.");
  }

  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda");
  TTopDocumentsWindow* form4 = nullptr;
  TTopWordsWindow* form5 = nullptr;
  TSentDictGroup* group = nullptr;
  TResultDialogs saved;
  QString saveAnswer, openAnswer;
  std::vector<Shown> messages;
};

TEST_F(SentimentGui, DictionaryGroupAndTheFieldOfTheGibbsLdaTab) {
  EXPECT_EQ(group->title(), QStringLiteral(" 4 Developing sentiment binary dictionary"));
  EXPECT_EQ(FindIn<QComboBox>(group, "csbdInpLang")->count(), 4);
  EXPECT_EQ(FindIn<QComboBox>(group, "csbdInpLang")->currentText(), QStringLiteral("Russian (UTF)"));
  // The field sits among the calculation parameters of the Gibbs LDA tab.
  auto* calc = FindIn<QGroupBox>(frm->GibbsLdaTab(), "gldaCalcParamsGb");
  ASSERT_NE(calc, nullptr);
  auto* field = FindIn<QLineEdit>(calc, "ldaSentDictFe");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(FindIn<QLabel>(calc, "ldaSentDictLb")->text(), QStringLiteral("Sentiment dict:"));

  // The warnings before anything starts.
  struct Case {
    std::string in, out;
    const char* text;
  } cases[] = {{"", "", "Input file is not specified."},
               {dir.file("list.csv"), "", "Output file is not specified."},
               {dir.file("missing.csv"), dir.file("d.bin"), "Input file not found."}};
  for (const Case& c : cases) {
    FindIn<QLineEdit>(group, "csbdInpFileFe")->setText(QString::fromStdString(c.in));
    FindIn<QLineEdit>(group, "csbdOutFileFe")->setText(QString::fromStdString(c.out));
    messages.clear();
    QTest::mouseClick(FindIn<QPushButton>(group, "csbdRunBtn"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u) << c.text;
    EXPECT_EQ(messages[0].text, QString::fromLatin1(c.text));
    EXPECT_EQ(messages[0].title, QStringLiteral("Warning"));
    EXPECT_FALSE(frm->m_StemmingBusy);
  }

  // A bad score: an error that names the line, the busy state cleared, no file.
  test::WriteFile(dir.file("bad.csv"), "word;CNT1\ngood;one\n");
  EXPECT_FALSE(BuildDictionary(dir.file("bad.csv"), dir.file("bad.bin")));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().title, QStringLiteral("Error"));
  EXPECT_EQ(messages.back().text, QStringLiteral("Line 2 of bad.csv: the score \"one\" is not an integer."));
  EXPECT_FALSE(frm->m_StemmingBusy);
  EXPECT_FALSE(fs::exists(dir.file("bad.bin")));

  // A good list: the file, the status and the field of the Gibbs LDA tab.
  test::WriteFile(dir.file("list.csv"), "word;CNT1;CNT2;CNT3;CNT4\ngreat;2;2;0;3\nvictory;1;1;0;1\n");
  ASSERT_TRUE(BuildDictionary(dir.file("list.csv"), dir.file("d.bin")));
  EXPECT_EQ(messages.back().title, QStringLiteral("Info"));
  EXPECT_TRUE(fs::exists(dir.file("d.bin")));
  EXPECT_EQ(field->text().toStdString(), dir.file("d.bin"));
  EXPECT_EQ(frm->SentDicFileName(), dir.file("d.bin"));
  const TLemmStatusBar sb = LemmatizationStatusBar(*frm);
  ASSERT_NE(sb.panel0, nullptr);
  EXPECT_TRUE(sb.panel0->text().startsWith(QStringLiteral("Status: Sentiment dictionary of 2 words written to d.bin")))
      << sb.panel0->text().toStdString();
}

TEST_F(SentimentGui, SortedWindowsScoreOnceColourAndChartTheirTopics) {
  test::WriteFile(dir.file("list.csv"), "word;CNT1\ngreat;2\nvictory;1\nterrible;-2\ndefeat;-1\n");

  // Without a dictionary both passes warn.
  QTest::mouseClick(FindIn<QToolButton>(frm->GibbsLdaTab(), "Word_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitSorted());
  messages.clear();
  ClickIn(form5, "sBitBtn3");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Dictionary is not specified."));
  EXPECT_EQ(messages[0].title, QStringLiteral("Warning"));

  ASSERT_TRUE(BuildDictionary(dir.file("list.csv"), dir.file("d.bin")));
  messages.clear();
  // Word sentiment: every cell gets its word's value.
  ClickIn(form5, "sBitBtn3");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(form5->SentimentDone());
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetDataVisible(0, 0), "great:0.3: 2");
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetDataVisible(0, 5), "news:0.05: 0");
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetHeaderText(0), "1");
  // "Sentiment to Excel..." (mode 6): word, probability and value of every column.
  saveAnswer = QString::fromStdString(dir.file("sent.csv"));
  ClickIn(form5, "sBitBtn2");
  const auto sent = test::ParseCsv(test::ReadFile(dir.file("sent.csv")));
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], (std::vector<std::string>{"1", "prob", "sent", "2", "prob", "sent"}));
  ASSERT_GE(sent[1].size(), 3u);
  EXPECT_EQ(sent[1][0], "great");
  EXPECT_EQ(sent[1][2], " 2");
  // The second pass is refused.
  ClickIn(form5, "sBitBtn3");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Sentiment analysis already done."));
  EXPECT_EQ(messages[0].title, QStringLiteral("Info"));

  // Column colours by a word list: topic 2 holds more listed words among its first 3 rows.
  test::WriteFile(dir.file("words.txt"), "DEFEAT\nterribl\ntabl\n");
  openAnswer = QString::fromStdString(dir.file("words.txt"));
  FindIn<QLineEdit>(form5, "words_number_export_edit")->setText(QStringLiteral("2"));
  ClickIn(form5, "sBitBtn4");
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetColumnsColors(0).FontColor, QColor(0, 128, 0));
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetColumnsColors(1).FontColor, QColor(Qt::red));
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetColumnsColors(1).BackColor, QColor(Qt::white));

  // Document sentiment and the topic summary.
  QTest::mouseClick(FindIn<QToolButton>(frm->GibbsLdaTab(), "DocTopicsSort_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitSorted());
  ASSERT_TRUE(form4->isVisible());
  messages.clear();
  ClickIn(form4, "SentAnalysisBtn");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(FindIn<TFastGrid>(form4, "fgDataGrid")->GetDataVisible(0, 0), "4:0.9: 2: 0");
  EXPECT_EQ(FindIn<TFastGrid>(form4, "fgDataGrid")->GetDataVisible(0, 2), "2:0.6: 0: -1");
  auto* summary = FindIn<QTableWidget>(form4, "TopicSentGrid");
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->isVisibleTo(form4));
  ASSERT_EQ(summary->rowCount(), 2);
  // Topic 1: (0.9 * 2 + 0.7 * 1) / 2.4 positive, 0.6 * -1 / 2.4 negative.
  EXPECT_EQ(summary->item(0, 1)->text(), QStringLiteral("1.0417"));
  EXPECT_EQ(summary->item(0, 2)->text(), QStringLiteral("-0.2500"));
  EXPECT_EQ(summary->item(0, 3)->text(), QStringLiteral("4"));
  saveAnswer = QString::fromStdString(dir.file("topics.csv"));
  ClickIn(form4, "TopicSentSaveBtn");
  EXPECT_EQ(test::ReadFile(dir.file("topics.csv")).substr(0, 51),
            "topic;positive;negative;documents\r\n1;1.0417;-0.2500");
  ClickIn(form4, "SentAnalysisBtn");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().text, QStringLiteral("Sentiment analysis already done."));

  // The timeline of topic 1 by month from field 1: March and April 2024.
  ClickIn(form4, "sBitBtn1");
  auto* graph = form4->TimelineWindow();
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->isVisible());
  EXPECT_EQ(graph->windowTitle(), QStringLiteral("Documents - group by date"));
  EXPECT_EQ(FindIn<QLabel>(graph, "DocsCntLb")->text(), QStringLiteral("Documents count:"));
  EXPECT_TRUE(FindIn<QComboBox>(graph, "DateFieldCb")->isVisibleTo(graph));
  EXPECT_EQ(FindIn<QComboBox>(graph, "TimePeriodCb")->currentText(), QStringLiteral("Week"));
  FindIn<QComboBox>(graph, "TimePeriodCb")->setCurrentIndex(1);
  FindIn<QComboBox>(graph, "DateFieldCb")->setCurrentIndex(1);
  QTest::mouseClick(FindIn<QPushButton>(graph, "sBitBtn1"), Qt::LeftButton);
  ASSERT_EQ(graph->PeriodSeries()->count(), 2);
  EXPECT_NEAR(graph->PeriodSeries()->at(0).y(), 0.7 + 0.6, 1e-6);
  EXPECT_NEAR(graph->PeriodSeries()->at(1).y(), 0.2, 1e-6);
  EXPECT_EQ(graph->StatusText(), QStringLiteral("4 documents scanned, 3 with a date, 2 periods"));
  // Years are bars.
  FindIn<QComboBox>(graph, "TimePeriodCb")->setCurrentIndex(3);
  QTest::mouseClick(FindIn<QPushButton>(graph, "sBitBtn1"), Qt::LeftButton);
  EXPECT_EQ(graph->PeriodSeries()->count(), 0);
  // "Save chart...": the picture and its points.
  FindIn<QComboBox>(graph, "TimePeriodCb")->setCurrentIndex(1);
  QTest::mouseClick(FindIn<QPushButton>(graph, "sBitBtn1"), Qt::LeftButton);
  graph->SetSaveDialog([this](QWidget*) { return QString::fromStdString(dir.file("chart")); });
  ClickIn(graph, "SaveChartBtn");
  EXPECT_GT(fs::file_size(dir.file("chart.png")), 1000u);
  EXPECT_EQ(test::ReadFile(dir.file("chart.csv")), "period;value\r\n3/1/2024;1.3\r\n4/1/2024;0.2\r\n");
  // "None" reads the author field, which holds no dates: the chart stays empty and says so.
  FindIn<QComboBox>(graph, "DateFieldCb")->setCurrentIndex(0);
  QTest::mouseClick(FindIn<QPushButton>(graph, "sBitBtn1"), Qt::LeftButton);
  EXPECT_EQ(graph->PeriodSeries()->count(), 0);
  EXPECT_EQ(graph->StatusText(),
            QStringLiteral("None of the scanned documents of topic 1 has a date in the author field."));

  // A new sort clears the flag: the pass runs again on the fresh file.
  QTest::mouseClick(FindIn<QToolButton>(frm->GibbsLdaTab(), "DocTopicsSort_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitSorted());
  EXPECT_FALSE(form4->SentimentDone());
  messages.clear();
  ClickIn(form4, "SentAnalysisBtn");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(form4->SentimentDone());
}

}  // namespace
}  // namespace vardex
