// The main job through the program's own controls, offscreen: the bundled
// sample folder is imported on the preparation tab (step 1), gets its
// vocabulary (step 2.2) and loses its stop words (step 3), is opened in the
// viewer and exported as LDA-C, and HDP runs on it from its tab until the
// status bar reports the end of the calculations. Then the cleaned corpus is
// loaded into the Gibbs LDA tab and a run with a save step charts its ratios
// and writes Phi and Theta beside the corpus; the result windows then show
// the sorted words and documents, the text of a document, hide a row and
// export what they show; a sentiment dictionary scores the sorted words and
// documents and a month timeline charts a topic; the documents-topics window
// puts the first topic onto the sample map; Phi of the run and of a second
// run are exported and compared on the comparison tab. Last, the metadata
// dictionaries of the cleaned corpus feed a BigARTM run (walkthrough_artm.h).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "apply_model_walk.h"
#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/lemmatization/vocab_groups.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/topic_chart_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/viewer/repair_pages.h"
#include "gui/viewer/table_exports.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/ratio_chart.h"
#include "map_export_walk.h"
#include "models/gibbs_priors.h"
#include "pipeline/pipeline.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "prep/stop_words.h"
#include "results/result_fixtures.h"
#include "results/result_sorter.h"
#include "sentiment_walkthrough.h"
#include "support/main_window_fixture.h"
#include "test_support.h"
#include "topic_overview_walk.h"
#include "walkthrough_artm.h"
#include "walkthrough_compare.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

class WalkThrough : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    UseWorkDir(dir.path());
    UseAnalyserDir(VARDEX_BIN_DIR);
    OpenMainWindow();
  }
  bool WaitPrepIdle() {
    return QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 60000);
  }
  static int CountLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

  void WalkResultWindows();

  test::TempDir dir;
};

// The model's results in the four result windows, after the Gibbs LDA run of
// the cleaned sample (10 topics): both sorted windows, the text of a focused
// document, a hidden row and two exports.
void WalkThrough::WalkResultWindows() {
  struct RestoreDialogs {
    TResultDialogs saved = ResultDialogs();
    ~RestoreDialogs() { ResultDialogs() = saved; }
  } restore;
  QString saveAnswer;
  std::vector<QString> shown;
  ResultDialogs().save = [&](QWidget*) { return saveAnswer; };
  ResultDialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    shown.push_back(title + ": " + text);
  };
  TDocTopicWindow* docsTopic = &Windows().DocTopic();
  TTopDocumentsWindow* form4 = &Windows().TopDocuments();
  TTopWordsWindow* form5 = &Windows().TopWords();
  TResultSortCommands* commands = ResultSortCommands();
  ASSERT_NE(commands, nullptr);
  commands->SetSorterProgram(VARDEX_BIN_DIR "/fastcpusort");
  const int words = static_cast<int>(frm->m_ModelWordMap.size());
  auto sorted = [commands] {
    return QTest::qWaitFor([commands] { return commands->m_ResultSorter() == nullptr; }, 60000);
  };

  // The most probable words: every word of the model in each topic column.
  // A window wide enough for the whole tool bar of the tab (narrower, the
  // result commands move into its overflow menu).
  frm->resize(1280, 860);
  QApplication::processEvents();
  for (const char* name : {"Word_Button", "DocTopicsSort_Button", "TD_view_But"})
    ASSERT_TRUE(Find<QToolButton>(name)->isVisible()) << name;
  QTest::mouseClick(Find<QToolButton>("Word_Button"), Qt::LeftButton);
  ASSERT_TRUE(commands->m_ResultSorter() != nullptr || form5->isVisible()) << "the click started no sort";
  ASSERT_TRUE(sorted());
  // The window opens once the finished sort's file is read, a moment later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form5->isVisible(); }, 10000));
  EXPECT_TRUE(frm->m_PhiSortValid);
  ASSERT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->ColCount(), 10);
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->ShownRowCount(), words);
  const std::string topWord = FindIn<TFastGrid>(form5, "fgDataGrid")->GetDataVisible(0, 0);
  EXPECT_NE(topWord.find(':'), std::string::npos) << topWord;
  // The words show as people read them ("telescope"), the cells keep the
  // stems, the words' identity ("telescop").
  {
    TFastGrid* wordsGrid = FindIn<TFastGrid>(form5, "fgDataGrid");
    QAbstractItemModel* model = wordsGrid->model();
    bool formShown = false;
    for (int r = 0; r < wordsGrid->ShownRowCount() && !formShown; ++r)
      for (int c = 0; c < wordsGrid->ColCount() && !formShown; ++c)
        formShown = wordsGrid->GetDataVisible(c, r).rfind("telescop:", 0) == 0 &&
                    model->data(model->index(r, c)).toString().startsWith(QStringLiteral("telescope:"));
    EXPECT_TRUE(formShown);
  }

  // The most probable documents, and the text of the focused one.
  QTest::mouseClick(Find<QToolButton>("DocTopicsSort_Button"), Qt::LeftButton);
  ASSERT_TRUE(sorted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form4->isVisible(); }, 10000));
  EXPECT_TRUE(frm->m_ThetaSortValid);
  ASSERT_EQ(FindIn<TFastGrid>(form4, "fgDataGrid")->ColCount(), 10);
  ASSERT_EQ(FindIn<TFastGrid>(form4, "fgDataGrid")->ShownRowCount(), 100);
  FindIn<TFastGrid>(form4, "fgDataGrid")->SetFocusedCell(2, 0);
  const std::string cell = FindIn<TFastGrid>(form4, "fgDataGrid")->GetDataVisible(2, 0);
  const int doc = std::atoi(cell.c_str());
  ASSERT_TRUE(doc >= 1 && doc <= 100) << cell;
  std::string orig, meta;
  {
    TBinaryDoc corpusDoc(frm->m_CurrLDABinFile, false);
    ASSERT_TRUE(corpusDoc.GetOrigDocument(doc - 1, orig, meta));
  }
  ASSERT_FALSE(orig.empty());
  EXPECT_EQ(FindIn<QPlainTextEdit>(form4, "OrigTextMemo")->toPlainText().toStdString(), Cp1251ToUtf8(orig));

  // The raw Theta: row 2 (document 2) hidden by its button.
  QTest::mouseClick(Find<QToolButton>("TD_view_But"), Qt::LeftButton);
  ASSERT_TRUE(docsTopic->isVisible());
  TFastGrid* grid = FindIn<TFastGrid>(docsTopic, "fgDocsTopicDist");
  ASSERT_EQ(grid->ShownRowCount(), 101);  // the heading row and the documents
  grid->SetFocusedCell(0, 2);
  const std::string hiddenId = grid->GetDataVisible(0, 2);
  EXPECT_FALSE(FindIn<QPlainTextEdit>(docsTopic, "OrigTextMemo")->toPlainText().isEmpty());
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "button_hide_row"), Qt::LeftButton);
  EXPECT_EQ(grid->ShownRowCount(), 100);
  EXPECT_NE(grid->GetDataVisible(0, 2), hiddenId);

  // Two exports: the sorted documents' numbers and probabilities, and the
  // raw Theta as shown (without the hidden document).
  saveAnswer = QString::fromStdString(dir.file("sorted_docs.csv"));
  QTest::mouseClick(FindIn<QPushButton>(form4, "button_matrix_XLS"), Qt::LeftButton);
  auto rows = test::ParseCsv(test::ReadFile(saveAnswer.toStdString()));
  ASSERT_EQ(rows.size(), 101u);  // header and 100 rows
  for (const auto& row : rows) ASSERT_EQ(row.size(), 20u);
  EXPECT_EQ(rows[1][4], std::to_string(doc));
  saveAnswer = QString::fromStdString(dir.file("documents_topics.csv"));
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "sSpeedButton5"), Qt::LeftButton);
  rows = test::ParseCsv(test::ReadFile(saveAnswer.toStdString()));
  ASSERT_GT(rows.size(), 90u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 33u);
    EXPECT_NE(row[0], hiddenId);
  }
  EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
}

TEST_F(WalkThrough, SampleFolderToHdpTopics) {
  const std::string corpus = dir.file("sample.vdlda");
  const std::string clean = dir.file("sample_clean.vdlda");
  const std::string ldac = dir.file("sample.ldac");
  const std::string hdpOut = dir.file("hdp");

  // --- the preparation tab, step 1: the sample folder with the automatic
  // language (the default): every word to the analyser of its letters.
  ShowPage(frm->LemmatizationTab());
  EXPECT_EQ(Find<QComboBox>("stem_enginecb")->currentText(), QStringLiteral("Automatic"));
  SetField("find_fils_Directory", std::string(VARDEX_TEST_DATA_DIR) + "/sample");
  SetField("Filename_HTML", corpus);
  Click("Run_html_Button");
  EXPECT_TRUE(frm->m_StemmingBusy);
  ASSERT_TRUE(WaitPrepIdle());
  frm->ApplyIdleRules();
  EXPECT_TRUE(Label("sStatusBar1Panel0").startsWith(QStringLiteral("Status: Lematization is finished (")))
      << Label("sStatusBar1Panel0").toStdString();
  EXPECT_EQ(Label("sStatusBar1Panel1"), QStringLiteral("File name: sample.vdlda"));
  {
    TBinaryDoc doc(corpus, false);
    EXPECT_EQ(doc.GetDocumentCount(), 100);
    // en_001 through porterstem, ru_001 (document 50) through mystem.
    std::string lem;
    ASSERT_TRUE(doc.GetDocument(0, lem));
    EXPECT_NE(lem.find("prepares{prepar}"), std::string::npos) << lem;
    ASSERT_TRUE(doc.GetDocument(50, lem));
    EXPECT_NE(Cp1251ToUtf8(lem).find("курицу{курица}"), std::string::npos) << Cp1251ToUtf8(lem);
  }

  // --- step 2.2: vocabulary and bag-of-words of the new corpus.
  TVocabGroups* groups = VocabGroups(*frm);
  ASSERT_NE(groups, nullptr);
  std::vector<QString> messages;
  QString nextFile;
  groups->dialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    messages.push_back(title + ": " + text);
  };
  groups->dialogs().open = [&](QWidget*, const QString&, const QStringList&, const QString&) { return nextFile; };
  // --- step 2.2 into a copy first, with word pairs joined: the grid lists
  // them with their score ("черный дыра" meets twice).
  SetField("Filename_extraction", corpus);
  SetField("Filename_extraction_out", dir.file("sample_pairs.vdlda"));
  Find<QCheckBox>("CollocationsCb")->setChecked(true);
  SetField("CollocationMinCountEd", std::string("2"));
  Click("Run_clear_Button");
  ASSERT_TRUE(WaitPrepIdle());
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  {
    TFastGrid* grid = groups->Grid();
    EXPECT_EQ(grid->GetHeaderText(3), "NPMI");
    std::set<std::string> pairs;
    for (int r = 0; r < grid->ShownRowCount(); ++r)
      if (!grid->GetDataVisible(3, r).empty()) pairs.insert(grid->GetDataVisible(0, r));
    EXPECT_TRUE(pairs.count(Utf8ToCp1251("черный_дыра")));
  }
  Find<QCheckBox>("CollocationsCb")->setChecked(false);
  SetField("Filename_extraction_out", std::string());

  // --- step 2.2 on the corpus itself, without pairs.
  SetField("Filename_extraction", corpus);
  Click("Run_clear_Button");
  ASSERT_TRUE(WaitPrepIdle());
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_TRUE(Label("sStatusBar1Panel0").startsWith(QStringLiteral("Status:  Freq calculation is finished (")))
      << Label("sStatusBar1Panel0").toStdString();
  EXPECT_TRUE(fs::exists(dir.path() / "freq_calc.bin"));
  EXPECT_TRUE(Label("unic_word_number").startsWith(QStringLiteral("Number of unic words: ")));
  EXPECT_NE(Label("unic_word_number"), QStringLiteral("Number of unic words:   0"));

  // --- the stop-word list (the bundled lists, in the 8-bit text the list
  // box reads) and step 3.
  std::vector<std::string> words, en;
  ASSERT_TRUE(LoadStopWordFile(std::string(VARDEX_TEST_DATA_DIR) + "/stopwords/ru.txt", words));
  ASSERT_TRUE(LoadStopWordFile(std::string(VARDEX_TEST_DATA_DIR) + "/stopwords/en.txt", en));
  words.insert(words.end(), en.begin(), en.end());
  ASSERT_TRUE(SaveWordList(dir.file("stopwords.txt"), words));
  nextFile = QString::fromStdString(dir.file("stopwords.txt"));
  Click("Stop_words_Load_Button");
  EXPECT_EQ(Label("sLabelFX53"), QStringLiteral("Number of stop words:") + QString::number(words.size()));
  SetField("Stage3_InFileNameEd", corpus);
  SetField("Stage3_OutFileNameEd", clean);
  Click("Stage3_RunBtn");
  ASSERT_TRUE(WaitPrepIdle());
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_TRUE(Label("sStatusBar1Panel0").startsWith(QStringLiteral("Status:  Stop words removing is finished (")))
      << Label("sStatusBar1Panel0").toStdString();
  {
    TBinaryDoc doc(clean, false);
    EXPECT_EQ(doc.GetLDADocumentsBinaryCount(), 100);
  }

  // --- the viewer: open the result and export it as LDA-C (the calls the
  // open and save dialogs make).
  TViewerController* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  ShowPage(frm->ViewVdldaTab());
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(clean)));
  EXPECT_EQ(Label("vbfStatusBarPanel0"), QStringLiteral("Status: file is loaded"));
  EXPECT_EQ(Label("vbfStatusBarPanel1"), QStringLiteral("File name: sample_clean.vdlda"));
  ASSERT_TRUE(viewer->ExportToLdaC(QString::fromStdString(ldac)));
  EXPECT_EQ(CountLines(ldac), 100);

  // --- the viewer's date repair into a corrected copy, and the original
  // documents as a table, through their buttons (the save dialogs answered).
  {
    TRepairPages* repair = RepairPages(*frm);
    TTableExports* tables = TableExports(*frm);
    ASSERT_NE(repair, nullptr);
    ASSERT_NE(tables, nullptr);
    const QString repaired = QString::fromStdString(dir.file("sample_dates.vdlda"));
    const QString table = QString::fromStdString(dir.file("sample_docs.csv"));
    repair->dialogs().save = [repaired](QWidget*, const QString&, const QStringList&, const QString&) {
      return repaired;
    };
    tables->dialogs().save = [table](QWidget*, const QString&, const QStringList&, const QString&) { return table; };
    Click("tdrRepairDTBtn");
    EXPECT_TRUE(repair->LastMessage().isEmpty()) << repair->LastMessage().toStdString();
    {
      TBinaryDoc doc(repaired.toStdString(), false);
      EXPECT_EQ(doc.GetDocumentCount(), 100);
      EXPECT_EQ(doc.GetLDADocumentsBinaryCount(), 100);
    }
    if (auto* b = Find<QAbstractButton>("buton_non_lem_csv")) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(tables->LastMessage().isEmpty()) << tables->LastMessage().toStdString();
    EXPECT_EQ(CountLines(table.toStdString()), 101);  // header + one line per document
    // The same table as a workbook, chosen in the save dialog.
    const QString book = QString::fromStdString(dir.file("sample_docs.xlsx"));
    tables->dialogs().save = [book](QWidget*, const QString&, const QStringList& filters, const QString&) {
      return filters.contains(QStringLiteral("Excel (.xlsx) (*.xlsx)")) ? book : QString();
    };
    if (auto* b = Find<QAbstractButton>("buton_non_lem_csv")) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(tables->LastMessage().isEmpty()) << tables->LastMessage().toStdString();
    EXPECT_EQ(test::ReadFile(book.toStdString()).rfind("PK\x03\x04", 0), 0u);
    // The LDA-C file for gensim: 0-based, with a UTF-8 word list.
    Find<QCheckBox>("vbfLdacGensimCb")->setChecked(true);
    const std::string gensim = dir.file("sample_gensim.ldac");
    ASSERT_TRUE(viewer->ExportToLdaC(QString::fromStdString(gensim)));
    Find<QCheckBox>("vbfLdacGensimCb")->setChecked(false);
    EXPECT_EQ(CountLines(gensim), 100);
    const std::string words = test::ReadFile(dir.file("sample_gensim.lex"));
    EXPECT_EQ(words.find('\r'), std::string::npos);
    const std::string own = test::ReadFile(dir.file("sample.lex"));  // the program's own layout: Windows-1251
    EXPECT_EQ(Utf8ToCp1251(words.substr(0, words.find('\n'))), own.substr(0, own.find('\r')));
  }

  // --- the HDP tab: run on the LDA-C file until the status bar reports the end.
  QWidget* hdpTab = frm->HdpTab();
  if (hdpTab == nullptr || hdpTab->findChild<QPushButton*>(QStringLiteral("hdpStartBtn")) == nullptr)
    GTEST_SKIP() << "the HDP tab has no start button in this build";
  ShowPage(hdpTab);
  fs::create_directories(hdpOut);
  SetField("hdpInFileFne", ldac);
  SetField("hdpOutFolderDe", hdpOut);
  SetField("hdpMaxIterEd", "20");
  SetField("hdpSaveLagEd", "10");
  Click("hdpStartBtn");
  EXPECT_TRUE(frm->m_hdpRun);
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Label("hdpSBarPanel0") == QStringLiteral("Status: Calculations completed"); }, 60000))
      << Label("hdpSBarPanel0").toStdString();
  EXPECT_TRUE(QTest::qWaitFor([this] { return !frm->m_hdpRun; }, 5000));
  EXPECT_EQ(CountLines(hdpOut + "/train.log"), 21);  // header + 20 sweeps
  for (const char* f : {"iter@00010.info", "iter@00020.topics", "final.info", "final.topics", "final.ds.csv"})
    EXPECT_TRUE(fs::exists(fs::path(hdpOut) / f)) << f;

  // --- what the tab shows of the run: the last sweep and the final topics,
  // named by the word list the LDA-C export wrote beside its file.
  {
    auto* tab = frm->HdpTab();
    EXPECT_TRUE(FindIn<QLabel>(tab, "hdpSBarPanel2")->text().startsWith(QStringLiteral("Sweep 20 of 20: ")));
    EXPECT_TRUE(FindIn<QGroupBox>(tab, "hdpTopicsGb")->isVisibleTo(tab));
    EXPECT_TRUE(fs::exists(dir.file("sample.lex")));
    EXPECT_TRUE(FindIn<QLabel>(tab, "hdpTopicsLb")->text().contains(QStringLiteral("sample.lex")));
    EXPECT_GT(FindIn<QTableWidget>(tab, "hdpTopicsGrid")->rowCount(), 0);
  }

  // --- the Gibbs LDA tab: the cleaned corpus loaded into the model data (the
  // call the open dialog makes), then a run with a save step.
  ShowPage(frm->GibbsLdaTab());
  TModelTabs* model = ModelTabs(*frm);
  TGibbsLdaPage* lda = GibbsLdaPage(*frm);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(lda, nullptr);
  model->dialogs().openCorpus = [&](QWidget*) { return QString::fromStdString(clean); };
  model->dialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
    messages.push_back(title + ": " + text);
  };
  QTest::mouseClick(Find<QToolButton>("sSpeedButton9"), Qt::LeftButton);
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_EQ(Label("Label_nuber_doc"), QStringLiteral("Number of documents: 100"));
  EXPECT_EQ(Label("Label_nuber_uniwords"),
            QStringLiteral("Number of words in documents: ") + QString::number(frm->m_ModelWordMap.size()));
  EXPECT_EQ(Label("sStatusBar2Panel0"), QStringLiteral("Status: Documents as bag of words are loaded"));
  EXPECT_EQ(Label("sStatusBar2Panel1"), QStringLiteral("File name: sample_clean.vdlda"));
  SetField("KEd", "10");
  SetField("nitersEd", "100");
  SetField("savestepEd", "25");
  QTest::mouseClick(Find<QPushButton>("gldaSuggestPriorsBtn"), Qt::LeftButton);  // K = 10: both capped
  EXPECT_EQ(Find<QLineEdit>("alphaEd")->text().toStdString(), PriorFieldText(0.5));
  EXPECT_EQ(Find<QLineEdit>("betaEd")->text().toStdString(), PriorFieldText(0.1));
  SetField("alphaEd", "0.1");
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  EXPECT_EQ(Label("sStatusBar2Panel0"), QStringLiteral("Status: Calculating in progress..."));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 60000));
  // The result commands are enabled as soon as the run has ended, not at the
  // next tick of the idle timer: a click in between would do nothing.
  for (const char* name : {"Word_Button", "DocTopicsSort_Button", "TD_view_But", "TW_view_But"})
    EXPECT_TRUE(Find<QToolButton>(name)->isEnabled()) << name;
  EXPECT_TRUE(Label("sStatusBar2Panel0").startsWith(QStringLiteral("Status: Calculation completed (")))
      << Label("sStatusBar2Panel0").toStdString();
  EXPECT_EQ(Label("sStatusBar4Panel0"), Label("sStatusBar2Panel0"));
  // Iterations 25, 50, 75 and 100: a Theta and a Phi point each.
  ASSERT_EQ(lda->Chart()->Count(1), 4);
  ASSERT_EQ(lda->Chart()->Count(2), 4);
  EXPECT_EQ(lda->Chart()->Points(1).back().x, 100.0);
  for (const auto& p : lda->Chart()->Points(1)) EXPECT_GT(p.y, 0.0);
  TFGStreamData phi, theta;
  ASSERT_TRUE(phi.OpenDataFile(dir.file("sample_clean_phi.bin"), true));
  ASSERT_TRUE(theta.OpenDataFile(dir.file("sample_clean_theta.bin"), true));
  EXPECT_EQ(phi.ColCount(), 11);
  EXPECT_EQ(phi.RowCount(), static_cast<int>(frm->m_ModelWordMap.size()));
  EXPECT_EQ(theta.ColCount(), 33);
  EXPECT_EQ(theta.RowCount(), 101);

  // --- the result windows of the main window, their sorts run by the
  // build's sorter and their save dialogs answered.
  WalkResultWindows();
  if (HasFatalFailure()) return;

  // --- the topic overview of the run.
  WalkTopicOverviewOfTheRun(10);

  // --- sentiment dictionary, both sentiment passes and a month timeline.
  test::WalkSentimentAndTimeline(*frm, dir.file("sentiment.bin"));

  // --- the first topic on the sample map from the documents-topics window.
  test::WalkMapExport(*frm, dir.path());
  if (HasFatalFailure()) return;

  // --- two runs compared on the tab "Kullback-Leibler Distance, Jaccard index".
  WalkThroughCompareTwoRuns(*frm, dir.path());
  if (HasFatalFailure()) return;

  // --- the metadata dictionaries of the cleaned corpus feed a BigARTM run.
  test::WalkThroughArtm(*frm, clean, dir.file("sample.dwdict"));
  if (HasFatalFailure()) return;

  // --- that model applied to the corpus before the stop words.
  test::WalkApplyModel(*frm, corpus, 10);
}

}  // namespace
}  // namespace vardex
