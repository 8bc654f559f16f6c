// Sentiment and timelines through the program's controls: the dictionary
// group of the preparation tab and the "Sentiment dict:" field of the Gibbs
// LDA tab, the sentiment buttons of the two sorted windows with their
// messages, the topic polarity summary, the column colours, the timeline
// window with its chart and its "Save chart..." button, and the window
// "Topics by period and field" with its table and heat map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "corpus_tools/meta_corpus_fixture.h"
#include "gui/lemmatization/lemm_status_bar.h"
#include "gui/lemmatization/sent_dict_group.h"
#include "gui/result_windows/crosstab_window.h"
#include "gui/result_windows/heat_map_view.h"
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
#include "results/sentiment_modifiers.h"
#include "support/main_window_fixture.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// One message taken from a replaced message dialog. The shared result dialogs and the dictionary
// group's own dialogs append to the same list, so a test clears that list before a step whose
// messages it counts.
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
    // Field 2 is the region.
    spec.docs = {{"A great victory", {"great", "victori"}, test::Meta({{1, "3/4/2024"}, {2, "North"}})},
                 {"A terrible defeat", {"terribl", "defeat"}, test::Meta({{1, "3/20/2024"}, {2, "South"}})},
                 {"A table", {"tabl"}, test::Meta({{1, "4/2/2024"}, {2, "North"}})},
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
    SetNegationWindowSetting(kDefaultNegationWindow);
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
  // The negation window of the polarity: the program's setting, 3 at first.
  auto* negation = FindIn<QSpinBox>(group, "csbdNegWindowSe");
  ASSERT_NE(negation, nullptr);
  EXPECT_EQ(negation->value(), 3);
  EXPECT_EQ(negation->maximum(), kMaxNegationWindow);
  negation->setValue(5);
  EXPECT_EQ(NegationWindowSetting(), 5);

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
  ASSERT_EQ(summary->columnCount(), 6);
  EXPECT_EQ(summary->horizontalHeaderItem(1)->text(), QStringLiteral("Polarity"));
  // Topic 1: documents 4 (0.9, polarity 1, coverage 1/2), 1 (0.7, 1, 1), 2
  // (0.6, -1, 1) and 3 (0.2, no dictionary word: 0, 0); polarity
  // (0.9 + 0.7 - 0.6) / 2.4, coverage (0.45 + 0.7 + 0.6) / 2.4, 2.4^2 / 1.7
  // effective documents.
  EXPECT_EQ(summary->item(0, 0)->text(), QStringLiteral("1"));
  EXPECT_EQ(summary->item(0, 1)->text(), QStringLiteral("0.4167"));
  EXPECT_EQ(summary->item(0, 4)->text(), QStringLiteral("0.7292"));
  EXPECT_EQ(summary->item(0, 5)->text(), QStringLiteral("3"));
  const double low = summary->item(0, 2)->text().toDouble(), high = summary->item(0, 3)->text().toDouble();
  EXPECT_LT(low, 0.4167);
  EXPECT_GT(high, 0.4167);
  EXPECT_GE(low, -1.0);
  EXPECT_LE(high, 1.0);
  // Topic 2: (0.3 - 0.4 + 0.1) / 1.6 = 0: sorting by polarity puts it first.
  EXPECT_EQ(summary->item(1, 1)->text(), QStringLiteral("0.0000"));
  // A click on the header sorts by the number, a second click the other way.
  QHeaderView* header = summary->horizontalHeader();
  auto clickPolarityHeader = [header] {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
  };
  Qt::SortOrder orders[2] = {};
  for (int click = 0; click < 2; ++click) {
    clickPolarityHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    orders[click] = header->sortIndicatorOrder();
    const bool ascending = orders[click] == Qt::AscendingOrder;
    EXPECT_EQ(summary->item(0, 0)->text(), ascending ? QStringLiteral("2") : QStringLiteral("1")) << click;
    EXPECT_EQ(summary->item(1, 0)->text(), ascending ? QStringLiteral("1") : QStringLiteral("2")) << click;
  }
  EXPECT_NE(orders[0], orders[1]);
  saveAnswer = QString::fromStdString(dir.file("topics.csv"));
  ClickIn(form4, "TopicSentSaveBtn");
  const std::string topics = test::ReadFile(dir.file("topics.csv"));
  EXPECT_EQ(topics.substr(0, 52), "topic;polarity;low;high;coverage;documents\r\n1;0.4167");
  EXPECT_NE(topics.find("\r\n2;0.0000;"), std::string::npos) << topics;
  // "Documents' polarity to CSV...": every document of the corpus.
  saveAnswer = QString::fromStdString(dir.file("documents.csv"));
  ClickIn(form4, "DocPolaritySaveBtn");
  EXPECT_EQ(test::ReadFile(dir.file("documents.csv")),
            "document;positive;negative;negated;tokens;polarity;coverage\r\n"
            "1;2;0;0;2;1.0000;1.0000\r\n"
            "2;0;2;0;2;-1.0000;1.0000\r\n"
            "3;0;0;0;1;0.0000;0.0000\r\n"
            "4;1;0;0;2;1.0000;0.5000\r\n");
  EXPECT_TRUE(
      form4->StatusText().startsWith(QStringLiteral("Saved the polarity of 4 documents (3 with dictionary words)")))
      << form4->StatusText().toStdString();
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

// "Topics by period..." of the sorted documents: the table by month of field
// 1 and region (field 2) with the polarity of the documents, whose masses
// add up per topic and month to the timeline's points; sorting by a column,
// the heat map along both axes in its three colours, "Save picture..." and
// "Export...".
TEST_F(SentimentGui, TopicsByPeriodAndFieldSumToTheTimelineAndDrawTheirHeatMap) {
  test::WriteFile(dir.file("list.csv"), "word;CNT1\ngreat;2\nvictory;1\nterrible;-2\ndefeat;-1\n");
  ASSERT_TRUE(BuildDictionary(dir.file("list.csv"), dir.file("d.bin")));
  QTest::mouseClick(FindIn<QToolButton>(frm->GibbsLdaTab(), "DocTopicsSort_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitSorted());
  messages.clear();

  TCrosstabWindow& table = Windows().Crosstab();
  EXPECT_FALSE(table.isVisible());
  ClickIn(form4, "CrosstabBtn");
  EXPECT_TRUE(table.isVisible());
  EXPECT_EQ(table.windowTitle(), QStringLiteral("Topics by period and field"));
  ASSERT_TRUE(table.Table().ok) << table.StatusText().toStdString();
  // Opened on the month of the first field that holds dates, no field.
  EXPECT_EQ(FindIn<QComboBox>(&table, "PeriodCb")->currentText(), QStringLiteral("Month"));
  EXPECT_EQ(table.Table().dateField, 1);
  EXPECT_EQ(table.Table().field, -1);

  FindIn<QComboBox>(&table, "FieldCb")->setCurrentText(QStringLiteral("Field 2"));
  FindIn<QComboBox>(&table, "DateFieldCb")->setCurrentText(QStringLiteral("Field 1"));
  ClickIn(&table, "UpdateBtn");
  EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
  const CrosstabResult& t = table.Table();
  ASSERT_TRUE(t.ok);
  EXPECT_TRUE(t.hasPolarity);
  EXPECT_EQ(t.values, (std::vector<std::string>{"North", "South"}));
  ASSERT_EQ(t.periods.size(), 2u);
  EXPECT_EQ(table.StatusText(), QStringLiteral("8 cells of 2 topics, 4 documents, 3 dated (field 1) in 2 periods, 2 "
                                               "values of the field; polarity with a negation window of 3"));

  // Per topic and month the cells add up to the timeline of the same rows.
  ClickIn(form4, "sBitBtn1");
  TTimelineWindow* graph = form4->TimelineWindow();
  ASSERT_NE(graph, nullptr);
  FindIn<QComboBox>(graph, "TimePeriodCb")->setCurrentIndex(1);
  FindIn<QComboBox>(graph, "DateFieldCb")->setCurrentIndex(1);
  for (int topic = 1; topic <= 2; ++topic) {
    FindIn<QLineEdit>(graph, "TopicNumEd")->setText(QString::number(topic));
    QTest::mouseClick(FindIn<QPushButton>(graph, "sBitBtn1"), Qt::LeftButton);
    ASSERT_EQ(graph->PeriodSeries()->count(), 2) << topic;
    for (int p = 0; p < 2; ++p) {
      double mass = 0;
      for (const CrosstabCell& c : t.cells)
        if (c.topic == topic && c.period == p) mass += c.mass;
      EXPECT_NEAR(mass, graph->PeriodSeries()->at(p).y(), 1e-6) << topic << " " << p;
    }
  }
  graph->close();

  // The table: topic 1 in March in the North is document 1 alone (0.7,
  // polarity 1), in the South document 2 (0.6, -1); document 4 has neither
  // a date nor a region.
  auto* view = FindIn<QTableView>(&table, "TableView");
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  ASSERT_EQ(model->rowCount(), 8);
  auto row = [model](int r) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
    return cells.join(QLatin1Char('|'));
  };
  EXPECT_EQ(row(0), QStringLiteral("1|2024-03|North|0.7000|1|1.0000|1.0000|70.0%"));
  EXPECT_EQ(row(1), QStringLiteral("1|2024-03|South|0.6000|1|-1.0000|1.0000|60.0%"));
  EXPECT_EQ(row(3), QStringLiteral("1|||0.9000|1|1.0000|0.5000|90.0%"));
  // Sorting by mass through the header: the largest or the smallest first.
  FindIn<QTabWidget>(&table, "CrosstabPages")->setCurrentIndex(1);
  QHeaderView* header = view->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2));
  EXPECT_EQ(header->sortIndicatorSection(), 3);
  const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
  for (int r = 1; r < model->rowCount(); ++r) {
    const double before = model->index(r - 1, 3).data(Qt::UserRole).toDouble();
    const double after = model->index(r, 3).data(Qt::UserRole).toDouble();
    EXPECT_TRUE(ascending ? before <= after : before >= after) << r;
  }
  EXPECT_EQ(model->index(0, 3).data().toString(), ascending ? QStringLiteral("0.1000") : QStringLiteral("0.9000"));

  // The heat map: topics by months (documents without a date have no column).
  FindIn<QTabWidget>(&table, "CrosstabPages")->setCurrentIndex(0);
  auto* axis = FindIn<QComboBox>(&table, "HeatMapAxisCb");
  auto* colour = FindIn<QComboBox>(&table, "HeatMapColourCb");
  axis->setCurrentText(QStringLiteral("Topics x periods"));
  colour->setCurrentText(QStringLiteral("Mass"));
  const HeatMap* map = &table.ShownHeatMap();
  EXPECT_EQ(map->columns, (std::vector<std::string>{"2024-03", "2024-04"}));
  ASSERT_EQ(map->values.size(), 2u);
  EXPECT_NEAR(map->values[0][0], 1.3, 1e-6);
  EXPECT_NEAR(map->values[0][1], 0.2, 1e-6);
  EXPECT_NEAR(map->values[1][0], 0.7, 1e-6);
  EXPECT_NEAR(map->values[1][1], 0.8, 1e-6);
  auto* squares = FindIn<THeatMapView>(&table, "HeatMapView");
  ASSERT_NE(squares, nullptr);
  EXPECT_TRUE(squares->isVisible());
  EXPECT_TRUE(squares->SquareText(squares->CenterOf(0, 1)).contains(QStringLiteral("2024-04")))
      << squares->SquareText(squares->CenterOf(0, 1)).toStdString();
  colour->setCurrentText(QStringLiteral("Polarity"));
  map = &table.ShownHeatMap();
  EXPECT_TRUE(map->diverging);
  EXPECT_NEAR(map->values[0][0], (0.7 - 0.6) / 1.3, 1e-6);
  EXPECT_NEAR(map->values[0][1], 0.0, 1e-6);
  // Across the regions, coloured by share.
  axis->setCurrentText(QStringLiteral("Topics x field values"));
  colour->setCurrentText(QStringLiteral("Share"));
  map = &table.ShownHeatMap();
  EXPECT_EQ(map->columns, (std::vector<std::string>{"North", "South"}));
  EXPECT_TRUE(map->percent);
  EXPECT_NEAR(map->values[0][0], (0.7 + 0.2) / 2.0, 1e-6);  // North: documents 1 and 3
  EXPECT_NEAR(map->values[0][1], 0.6, 1e-6);

  // "Save picture..." and "Export...": a PNG and the CSV, the suffix added.
  table.SetSaveDialog([this](QWidget*, const QString& title, const QString&, const QString&) {
    return QString::fromStdString(dir.file(title == QStringLiteral("Export...") ? "table" : "heat"));
  });
  ClickIn(&table, "SavePictureBtn");
  QImage png(QString::fromStdString(dir.file("heat.png")));
  EXPECT_FALSE(png.isNull());
  EXPECT_GT(png.width(), 100);
  ClickIn(&table, "ExportBtn");
  const auto csv = test::ReadFile(dir.file("table.csv"));
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), kCrosstabHeader);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 9) << csv;
  EXPECT_NE(csv.find("\r\n1,2024-03-01,\"North\",0.7"), std::string::npos) << csv;
  EXPECT_TRUE(messages.empty());

  // The negation window of the preparation tab is the one the table uses.
  FindIn<QSpinBox>(group, "csbdNegWindowSe")->setValue(0);
  ClickIn(&table, "UpdateBtn");
  EXPECT_TRUE(table.StatusText().endsWith(QStringLiteral("negation window of 0"))) << table.StatusText().toStdString();

  // Without "Mean polarity" the table has no polarity and the polarity colour says why.
  FindIn<QCheckBox>(&table, "PolarityChk")->setChecked(false);
  ClickIn(&table, "UpdateBtn");
  EXPECT_FALSE(table.Table().hasPolarity);
  EXPECT_EQ(model->index(0, 5).data().toString(), QString());
  colour->setCurrentText(QStringLiteral("Polarity"));
  EXPECT_TRUE(table.ShownHeatMap().legend.starts_with("No polarity")) << table.ShownHeatMap().legend;
  table.close();
}

}  // namespace
}  // namespace vardex
