// The four topic result windows and the result commands of the model tabs:
// captions and controls, sorting behind the wait dialog with one sorter at a
// time, the original text of the focused document, hiding rows and the
// export buttons.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "analysis/topic_labels.h"
#include "corpus/binary_doc.h"
#include "corpus/word_forms.h"
#include "corpus/word_id.h"
#include "corpus_tools/corpus_fixture.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/file_name_edit.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/topic_chart_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/format_settings.h"
#include "results/result_fixtures.h"
#include "results/result_sorter.h"
#include "support/main_window_fixture.h"

namespace vardex {
namespace {

// Opens the result windows through the buttons and commands of a main window and checks their
// grids, texts and the CSV files they write. The fixture names a small corpus and hand-made phi
// and theta files in frm. The raw windows form3 and docsTopic show those files, while a separate
// sorter program turns them into the sorted files shown by form5 and form4. Sorting goes on after
// the click returns, so tests call WaitSorted before they read a sorted grid. Save and message
// dialogs are hooks: saveAnswer plays the chosen file, and each message is kept as a Shown.
struct Shown {
  QMessageBox::Icon icon;
  QString title, text;
};

class ResultWindows : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    saved = ResultDialogs();
    // An empty saveAnswer is what a cancelled dialog returns. The counter shows whether a command
    // got as far as asking.
    ResultDialogs().save = [this](QWidget*) {
      ++saveAsked;
      return saveAnswer;
    };
    ResultDialogs().message = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
      messages.push_back({icon, title, text});
    };
    OpenMainWindow();
    docsTopic = &Windows().DocTopic();
    form3 = &Windows().WordTopic();
    form4 = &Windows().TopDocuments();
    form5 = &Windows().TopWords();
    form1 = &Windows().TopicChart();
    commands = ResultSortCommands();
    ASSERT_NE(commands, nullptr);
    // The sort runs in a separate program, taken from the build's binary directory; one test
    // points this at a missing file instead.
    commands->SetSorterProgram(std::string(VARDEX_BIN_DIR) + "/fastcpusort");

    // A corpus of 12 documents and its model results beside it.
    std::vector<test::FixtureDoc> docs;
    for (int i = 0; i < 12; ++i)
      docs.push_back({"original text " + std::to_string(i), {"alpha"}, "nick" + std::to_string(i)});
    test::WriteCorpus(corpus, docs, {"alpha"});
    std::vector<test::ThetaDoc> theta;
    for (int i = 0; i < 12; ++i) {
      // Document i gets i/12 in topic 1 and the rest in topic 2, so the first topic ranks the
      // documents from last to first and the second the other way round. Document 11 has 11/12 =
      // 0.9166667 in topic 1, document 0 has 1 in topic 2.
      const float a = static_cast<float>(i) / 12.0f;
      theta.push_back({{a, 1.0f - a}, "original text " + std::to_string(i), "nick" + std::to_string(i)});
    }
    // By the formula above document 5 would have 7/12 in topic 2. Every other document has at
    // least 0.5 somewhere, number 6 of this loop exactly 0.5 in both topics, so this is the only
    // one a threshold of 0.5 removes.
    theta[5].theta = {0.1f, 0.1f};  // below 0.5 in every topic
    ASSERT_TRUE(test::WriteTheta(dir.file("c_theta.bin"), theta));
    std::vector<std::string> words;
    std::vector<std::vector<float>> phi;
    for (int w = 0; w < 30; ++w) {
      words.push_back("word" + std::to_string(w));
      // Word w gets w/30 in topic 1 and (30 - w)/30 in topic 2: word29 leads the first with 29/30,
      // word0 the second with 1.
      phi.push_back({static_cast<float>(w) / 30.0f, static_cast<float>(30 - w) / 30.0f});
    }
    ASSERT_TRUE(test::WritePhi(dir.file("c_phi.bin"), words, phi));
    // Sets the fields directly in place of a training run. The corpus and the two probability
    // files exist, while the two sort files are only names until a sorter writes them.
    frm->m_CurrLDABinFile = corpus;
    frm->m_TmpFilePhiName = dir.file("c_phi.bin");
    frm->m_TmpFileThetaName = dir.file("c_theta.bin");
    frm->m_TmpFilePhiSortName = dir.file("vd_phi_sort_3.bin");
    frm->m_TmpFileThetaSortName = dir.file("vd_theta_sort_4.bin");
  }
  void TearDown() override {
    // The base goes first, so a dialog raised meanwhile still reaches the hooks. They are restored
    // afterwards, because their lambdas point into this fixture.
    TMainWindowFixture::TearDown();
    ResultDialogs() = saved;
  }
  // Runs the event loop until no sorter is left, for at most 20 seconds. True says only that
  // sorting has ended, not that it worked: a sorter program that cannot run gives true as well.
  bool WaitSorted() {
    return QTest::qWaitFor([this] { return commands->m_ResultSorter() == nullptr; }, 20000);
  }

  // Has to stand before corpus, whose initialiser calls it: members are initialised in declaration
  // order.
  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda");
  TDocTopicWindow* docsTopic = nullptr;
  TWordTopicWindow* form3 = nullptr;
  TTopDocumentsWindow* form4 = nullptr;
  TTopWordsWindow* form5 = nullptr;
  TTopicChartWindow* form1 = nullptr;
  TResultSortCommands* commands = nullptr;
  TResultDialogs saved;
  QString saveAnswer;
  int saveAsked = 0;
  std::vector<Shown> messages;
};

TEST_F(ResultWindows, CaptionsControlsAndCommandsOnBothTabs) {
  EXPECT_EQ(docsTopic->windowTitle(), QStringLiteral(" Documents - Topics Distribution"));
  EXPECT_EQ(form3->windowTitle(), QStringLiteral("Words - Topics Distributions"));
  EXPECT_EQ(form5->windowTitle(), QStringLiteral("Words with high probability"));
  EXPECT_EQ(form4->windowTitle(), QStringLiteral("Documents with high probability"));
  EXPECT_EQ(FindIn<QLineEdit>(form3, "bound_prob_edit")->text(), QStringLiteral("0.0000"));
  EXPECT_EQ(FindIn<QLineEdit>(docsTopic, "thresholdEd")->text(), QStringLiteral("0.5"));
  EXPECT_EQ(FindIn<QLineEdit>(form5, "bound_prob_edit")->text(), QStringLiteral("0.001"));
  EXPECT_EQ(FindIn<QLineEdit>(form4, "document_number_export_edit_sorted")->text(), QStringLiteral("100"));
  EXPECT_EQ(FindIn<QToolButton>(docsTopic, "buttom_exel1")->text(), QStringLiteral("Doc - metada -  prob"));
  EXPECT_EQ(FindIn<QToolButton>(docsTopic, "button_reset_rows")->text(), QStringLiteral("Reset hidden row"));
  EXPECT_EQ(FindIn<QPushButton>(form4, "CSV_text_prob")->text(), QStringLiteral("Text - prob"));
  // isHidden asks for the widget's own state; isVisible would be false even for a button that is
  // not hidden while its window is closed.
  EXPECT_TRUE(FindIn<QPushButton>(form4, "AvgDistBtn")->isHidden());
  EXPECT_TRUE(FindIn<QPushButton>(form5, "SaveToExcelBtnOff")->isHidden());
  EXPECT_EQ(FindIn<QPushButton>(form5, "sBitBtn2")->property("tag").toInt(), 1);
  for (const char* name : {"TD_view_But", "sSpeedButton7"})
    EXPECT_EQ(Find<QToolButton>(name)->toolTip(), QStringLiteral("Topic - Document distribution"));
  for (const char* name : {"DocTopicsSort_Button", "sSpeedButton10"})
    EXPECT_EQ(Find<QToolButton>(name)->toolTip(), QStringLiteral("Sorted document - topic  distribution"));
  for (const char* name : {"TW_view_But", "sSpeedButton8", "Word_Button", "sSpeedButton11"})
    EXPECT_NE(Find<QToolButton>(name), nullptr);
}

TEST_F(ResultWindows, TwoQuickSortRequestsStartOneSorterAndFillTheWordsWindow) {
  commands->Word_ButtonClick();
  // Kept to compare after the second request: the same pointer means that the running sorter was
  // not replaced.
  TResultSorter* first = commands->m_ResultSorter();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(WaitFrm(), nullptr);
  EXPECT_TRUE(FindIn<QLabel>(WaitFrm(), "Label1")->text().contains(QStringLiteral("Sorting...")));
  EXPECT_TRUE(FindIn<QPushButton>(WaitFrm(), "StopBtn")->isHidden());
  std::vector<int> gauge;  // the wait dialog's gauge follows the sorter
  // The lambda holds a reference to gauge, so the vector has to live until the wait dialog is
  // gone, which is checked after the sort.
  QObject::connect(FindIn<QProgressBar>(WaitFrm(), "PBar"), &QProgressBar::valueChanged,
                   [&gauge](int v) { gauge.push_back(v); });
  commands->Word_ButtonClick();  // ignored while the first runs
  EXPECT_EQ(commands->m_ResultSorter(), first);
  ASSERT_TRUE(WaitSorted());
  EXPECT_EQ(WaitFrm(), nullptr);
  ASSERT_FALSE(gauge.empty());
  EXPECT_EQ(gauge.back(), 100);
  EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()));
  EXPECT_TRUE(form5->isVisible());
  EXPECT_TRUE(frm->m_PhiSortValid);
  EXPECT_EQ(form5->SortedFile(), frm->m_TmpFilePhiSortName);
  EXPECT_FALSE(FindIn<QPushButton>(form5, "ShowGraphFrmBtn")->isEnabled());
  ASSERT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->ColCount(), 2);
  // Topic headings count from 1, so column 1 is topic 2.
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetHeaderText(1), "2");
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->ShownRowCount(), 30);
  // A cell joins word and probability with a colon, and the largest probability comes first. 29/30
  // as a float prints as 0.96666664.
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetDataVisible(0, 0), "word29:0.96666664");
  EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->GetDataVisible(1, 0), "word0:1");

  // Exports of the sorted words wait for the sentiment pass.
  QTest::mouseClick(FindIn<QPushButton>(form5, "sBitBtn2"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Warning"));
  EXPECT_EQ(messages[0].text, QStringLiteral("Sentiment analysis was not completed."));
  // The sentiment check comes before the save dialog, so no file name was asked for.
  EXPECT_EQ(saveAsked, 0);
}

TEST_F(ResultWindows, SortedColumnsAreHeadedByTheirTopicLabelsAndWideEnoughForTheirWords) {
  std::string error;
  // One label per topic, in a file whose name follows from that of the phi file. The first is
  // empty, so only topic 2 gets a caption. The file is in place before the sort starts.
  ASSERT_TRUE(WriteTopicLabels(TopicLabelsFileFor(frm->m_TmpFilePhiName), {"", "домашние животные"}, error)) << error;
  commands->Word_ButtonClick();
  ASSERT_TRUE(WaitSorted());
  auto* grid = FindIn<TFastGrid>(form5, "fgDataGrid");
  ASSERT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->HeaderCaption(0), QString());
  EXPECT_EQ(grid->HeaderCaption(1), QStringLiteral("2: домашние животные"));
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2: домашние животные"));
  EXPECT_EQ(grid->GetHeaderText(1), "2");  // what the exports write
  const QFontMetrics cells(grid->font());
  // Each column is checked against a long text it has to hold, the first cell in column 0 and the
  // heading in column 1, measured in the font that draws it.
  EXPECT_GE(grid->columnWidth(0), cells.horizontalAdvance(QStringLiteral("word29:0.96666664")));
  EXPECT_GE(grid->columnWidth(1),
            QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(grid->HeaderCaption(1)));
}

TEST_F(ResultWindows, SortedDocumentsShowTheFocusedDocumentAndExportWhatIsShown) {
  QTest::mouseClick(Find<QToolButton>("sSpeedButton10"), Qt::LeftButton);
  ASSERT_TRUE(WaitSorted());
  EXPECT_TRUE(form4->isVisible());
  EXPECT_TRUE(frm->m_ThetaSortValid);
  ASSERT_EQ(FindIn<TFastGrid>(form4, "fgDataGrid")->ShownRowCount(), 12);
  // Row 0 of topic 1 is the last document, with 11/12. Cells number documents from 1, hence 12
  // here and "original text 11" in the memo.
  EXPECT_EQ(FindIn<TFastGrid>(form4, "fgDataGrid")->GetDataVisible(0, 0), "12:0.9166667");
  FindIn<TFastGrid>(form4, "fgDataGrid")->SetFocusedCell(0, 0);
  EXPECT_EQ(FindIn<QPlainTextEdit>(form4, "OrigTextMemo")->toPlainText(), QStringLiteral("original text 11"));
  // The column comes first in this call. Row 0 of topic 2 is the first document, which has
  // probability 1 there.
  FindIn<TFastGrid>(form4, "fgDataGrid")->SetFocusedCell(1, 0);
  EXPECT_EQ(FindIn<QPlainTextEdit>(form4, "OrigTextMemo")->toPlainText(), QStringLiteral("original text 0"));

  // "Doc ID - prob" with 12 rows shown and the count 100: 11 rows.
  saveAnswer = QString::fromStdString(dir.file("ids.csv"));
  QTest::mouseClick(FindIn<QPushButton>(form4, "button_matrix_XLS"), Qt::LeftButton);
  EXPECT_EQ(FindIn<QLineEdit>(form4, "document_number_export_edit_sorted")->text(), QStringLiteral("11"));
  auto rows = test::ParseCsv(test::ReadFile(dir.file("ids.csv")));
  ASSERT_EQ(rows.size(), 12u);
  // Each topic gives a pair of cells, number and probability: document 12 leads topic 1 and
  // document 1 leads topic 2.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"12", "0.9166667", "1", "1"}));
  EXPECT_EQ(FindIn<QLabel>(form4, "StatusLbl")->text(), QStringLiteral("Saved 11 rows to ") + saveAnswer);
  // "Text - prob" joins the texts.
  saveAnswer = QString::fromStdString(dir.file("texts.csv"));
  // A count of 2 is below the number of rows shown, so it stands: the file gets a header and two
  // rows.
  FindIn<QLineEdit>(form4, "document_number_export_edit_sorted")->setText(QStringLiteral("2"));
  QTest::mouseClick(FindIn<QPushButton>(form4, "CSV_text_prob"), Qt::LeftButton);
  rows = test::ParseCsv(test::ReadFile(dir.file("texts.csv")));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][1], "original text 11");
  EXPECT_EQ(rows[1][2], "nick11");
  // A cancelled dialog writes nothing; a count that is no number stops the command.
  saveAnswer.clear();
  QTest::mouseClick(FindIn<QPushButton>(form4, "CSV_text_prob"), Qt::LeftButton);
  FindIn<QLineEdit>(form4, "document_number_export_edit_sorted")->setText(QStringLiteral("ten"));
  // Taken after the cancelled export. The count text is parsed before the dialog opens, so the
  // next click must not raise this number.
  const int asked = saveAsked;
  QTest::mouseClick(FindIn<QPushButton>(form4, "CSV_text_prob"), Qt::LeftButton);
  EXPECT_EQ(saveAsked, asked);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().text, QStringLiteral("'ten' is not a valid integer value"));
}

TEST_F(ResultWindows, CountRuleAndCellsWithoutDocumentNumber) {
  // 50 rows shown and the default count 100: "Doc ID - prob" rewrites the
  // count to 49 and exports 49 rows.
  std::vector<std::string> column;
  for (int r = 0; r < 50; ++r) column.push_back(std::to_string(r + 1) + ":0.5");
  column[3] = ":0.25";
  const std::string sorted = dir.file("fifty.bin");
  // The sorted file is written by hand and bound straight to the window, so no sorter takes part.
  ASSERT_TRUE(test::WriteSorted(sorted, {column}));
  ASSERT_TRUE(form4->BindFile(sorted));
  saveAnswer = QString::fromStdString(dir.file("fifty.csv"));
  QTest::mouseClick(FindIn<QPushButton>(form4, "button_matrix_XLS"), Qt::LeftButton);
  EXPECT_EQ(FindIn<QLineEdit>(form4, "document_number_export_edit_sorted")->text(), QStringLiteral("49"));
  EXPECT_EQ(test::ParseCsv(test::ReadFile(dir.file("fifty.csv"))).size(), 50u);  // header and 49 rows
  // A cell that starts with a colon names no document.
  FindIn<TFastGrid>(form4, "fgDataGrid")->SetFocusedCell(0, 2);
  // Row 2 holds 3:0.5, and document number 3 is the text with index 2.
  EXPECT_EQ(FindIn<QPlainTextEdit>(form4, "OrigTextMemo")->toPlainText(), QStringLiteral("original text 2"));
  FindIn<TFastGrid>(form4, "fgDataGrid")->SetFocusedCell(0, 3);
  EXPECT_EQ(FindIn<QPlainTextEdit>(form4, "OrigTextMemo")->toPlainText(),
            QStringLiteral("(No original text available)"));
}

TEST_F(ResultWindows, HiddenWordDocumentExportAndTopicDistribution) {
  QTest::mouseClick(Find<QToolButton>("DocTopicsSort_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitSorted());
  {
    // Lemmatized texts in the analyser's form, "word{lemma}".
    TBinaryDoc lem(dir.file("lem.vdlda"), true);
    // The block around this loop ends the life of lem before a command reads the file.
    for (int i = 0; i < 12; ++i) lem.AddDocuments(i, "original text " + std::to_string(i), "alpha{alpha} ", nullptr, 0);
  }
  // Only the corpus changes: form4 keeps the sorted documents of the earlier click, and the new
  // texts carry the same numbers as the old.
  frm->m_CurrLDABinFile = dir.file("lem.vdlda");
  test::WriteFile(dir.file("words.txt"), "alpha\n");
  test::WriteFile(dir.file("topics.txt"), "2\n");
  // Without the two lists the command says what it needs.
  form4->AvgDistBtnClick();
  ASSERT_EQ(messages.size(), 1u);
  // The missing lists are noticed before a file name is asked for.
  EXPECT_EQ(saveAsked, 0);
  FindIn<TFileNameEdit>(form4, "words_sFilenameEdit1")->setText(QString::fromStdString(dir.file("words.txt")));
  FindIn<TFileNameEdit>(form4, "document_FilenameEdit1")->setText(QString::fromStdString(dir.file("topics.txt")));
  saveAnswer = QString::fromStdString(dir.file("wd.csv"));
  // Called as a method because its button is hidden. It returns while a worker still exports, with
  // the wait dialog open.
  form4->AvgDistBtnClick();
  ASSERT_NE(WaitFrm(), nullptr);
  EXPECT_TRUE(FindIn<QPushButton>(WaitFrm(), "StopBtn")->isEnabled());  // the worker can be stopped
  form4->AvgDistBtnClick();                                             // one export at a time
  // Still 1: the second call left before it reached the save dialog.
  EXPECT_EQ(saveAsked, 1);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form4->WordsDocsExportRunning(); }, 20000));
  EXPECT_EQ(WaitFrm(), nullptr);
  auto rows = test::ParseCsv(test::ReadFile(dir.file("wd.csv")));
  ASSERT_EQ(rows.size(), 2u);
  // Topic 2 lists document 1 (text 0) first; every document holds "alpha".
  EXPECT_EQ(rows[1][0], "alpha");
  EXPECT_EQ(rows[1][1], "original text 0");
  EXPECT_TRUE(FindIn<QLabel>(form4, "StatusLbl")->text().startsWith(QStringLiteral("Saved 1 word lines")));

  form4->doc_topic_distrClick();  // a hidden button
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().text, QStringLiteral("ERROR: You should never see this message!"));
  EXPECT_EQ(form1->windowTitle(), QStringLiteral("Topic distribution according to documents"));
  // The error message does not keep the window from opening.
  EXPECT_TRUE(form1->isVisible());
}

TEST_F(ResultWindows, DocumentsTopicsWindowTextsHidingAndThreshold) {
  QTest::mouseClick(Find<QToolButton>("TD_view_But"), Qt::LeftButton);
  ASSERT_TRUE(docsTopic->isVisible());
  TFastGrid* grid = FindIn<TFastGrid>(docsTopic, "fgDocsTopicDist");
  EXPECT_EQ(grid->GetHeaderText(0), "ID");
  EXPECT_EQ(grid->GetHeaderText(1), "Orig text");
  // Field 20 sits in column 22 and the topics follow from column 23, so column 24 is topic 2.
  EXPECT_EQ(grid->GetHeaderText(22), "Field 20");
  EXPECT_EQ(grid->GetHeaderText(24), "2");
  // Twelve documents and the heading line, which is row 0 of the grid. As long as nothing is
  // hidden, row r therefore shows the text with index r - 1.
  ASSERT_EQ(grid->ShownRowCount(), 13);
  grid->SetFocusedCell(0, 3);
  EXPECT_EQ(FindIn<QPlainTextEdit>(docsTopic, "OrigTextMemo")->toPlainText(), QStringLiteral("original text 2"));
  grid->SetFocusedCell(0, 0);  // the heading row holds no document
  EXPECT_EQ(FindIn<QPlainTextEdit>(docsTopic, "OrigTextMemo")->toPlainText(),
            QStringLiteral("(No original text available)"));
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "button_hide_row"), Qt::LeftButton);
  EXPECT_EQ(grid->ShownRowCount(), 13);  // row 0 is never hidden
  // Row 2 is document number 2. Once it is hidden, number 3 moves up into the same row, and the
  // memo must follow although the focused position has not changed.
  grid->SetFocusedCell(0, 2);
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "button_hide_row"), Qt::LeftButton);
  EXPECT_EQ(grid->ShownRowCount(), 12);
  EXPECT_EQ(grid->GetDataVisible(0, 2), "3");
  EXPECT_EQ(FindIn<QPlainTextEdit>(docsTopic, "OrigTextMemo")->toPlainText(),
            QStringLiteral("original text 2"));  // refreshed
  // A row goes when every topic is below the threshold (0.5): only document 5.
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "button_threshold"), Qt::LeftButton);
  // Of the 12 rows left, the one with number 6 (index 5) goes. The document with 0.5 in both
  // topics stays, as only values strictly below the threshold count against it.
  EXPECT_EQ(grid->ShownRowCount(), 11);
  for (int r = 0; r < grid->ShownRowCount(); ++r) EXPECT_NE(grid->GetDataVisible(0, r), "6");
  // The last document reaches only 0.9167 and goes; the first is the only one with a topic at 0.95
  // or more.
  FindIn<QLineEdit>(docsTopic, "thresholdEd")->setText(QStringLiteral("0.95"));
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "button_threshold"), Qt::LeftButton);
  EXPECT_EQ(grid->ShownRowCount(), 2);  // the heading row and document 0 (topic 2: 1)
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "button_reset_rows"), Qt::LeftButton);
  // The reset brings back the row hidden by hand together with those the two thresholds removed.
  EXPECT_EQ(grid->ShownRowCount(), 13);

  // "Doc ID - prob" (layout -1) and "Doc - metada -  prob" (layout 5).
  FindIn<QLineEdit>(docsTopic, "document_number_export_edit_no_sort")->setText(QStringLiteral("3"));
  saveAnswer = QString::fromStdString(dir.file("docs.csv"));
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "sSpeedButton5"), Qt::LeftButton);
  auto rows = test::ParseCsv(test::ReadFile(dir.file("docs.csv")));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[1][2], "nick0");
  EXPECT_EQ(rows[1].size(), 25u);
  saveAnswer = QString::fromStdString(dir.file("full.csv"));
  QTest::mouseClick(FindIn<QToolButton>(docsTopic, "buttom_exel1"), Qt::LeftButton);
  rows = test::ParseCsv(test::ReadFile(dir.file("full.csv")));
  ASSERT_EQ(rows.size(), 4u);  // the heading row of the grid is no document: left out
  EXPECT_EQ(rows[1][0], "1");
  EXPECT_EQ(rows[1][1], "original text 0");
}

TEST_F(ResultWindows, RawWordsWindowAndMissingFiles) {
  QTest::mouseClick(Find<QToolButton>("TW_view_But"), Qt::LeftButton);
  ASSERT_TRUE(form3->isVisible());
  // The word takes column 0, so topic n stands in column n.
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->GetHeaderText(0), "Word");
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->GetHeaderText(2), "2");
  FindIn<TFastGrid>(form3, "fgDataGrid")->SetFocusedCell(0, 0);
  QTest::mouseClick(FindIn<QPushButton>(form3, "HideBtn"), Qt::LeftButton);
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->ShownRowCount(), 29);
  QTest::mouseClick(FindIn<QPushButton>(form3, "ResetBtn"), Qt::LeftButton);
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->ShownRowCount(), 30);
  saveAnswer = QString::fromStdString(dir.file("phi.csv"));
  // Either topic may reach the boundary, and 0.9 itself is enough: word3 has 27/30 in topic 2 and
  // word27 the same in topic 1. word29 would pass too, but it is the last row shown.
  FindIn<QLineEdit>(form3, "bound_prob_edit")->setText(QStringLiteral("0.9"));
  QTest::mouseClick(FindIn<QPushButton>(form3, "SaveToExcelBtn"), Qt::LeftButton);
  // Boundary above 0: the shown rows but the last, filtered: words 0-3, 27, 28.
  EXPECT_EQ(test::ParseCsv(test::ReadFile(dir.file("phi.csv"))).size(), 7u);

  // Closed first, so that the visibility check below tells whether the click opened it again.
  form3->hide();
  std::filesystem::remove(frm->m_TmpFilePhiName);
  QTest::mouseClick(Find<QToolButton>("sSpeedButton8"), Qt::LeftButton);
  EXPECT_FALSE(form3->isVisible());
  // A sorter that cannot run: the window opens empty, nothing is marked valid.
  commands->SetSorterProgram(dir.file("no-sorter"));
  // The theta file is still in place, so it is the missing program alone that leaves the window
  // empty.
  commands->DocTopicsSort_ButtonClick();
  ASSERT_TRUE(WaitSorted());
  EXPECT_TRUE(form4->isVisible());
  EXPECT_FALSE(FindIn<TFastGrid>(form4, "fgDataGrid")->DataPresent());
  EXPECT_FALSE(frm->m_ThetaSortValid);
}

// A corpus whose words have forms: the words windows show them and export
// them, the cells keep the stored words (the sort, hiding and the document
// exports go by them).
TEST_F(ResultWindows, WordsShowAndExportInTheFormsOfTheCorpus) {
  const std::string formsCorpus = dir.file("forms.vdlda");
  std::vector<std::string> words;
  for (int w = 0; w < 30; ++w) words.push_back("word" + std::to_string(w));
  test::WriteCorpus(formsCorpus, {{"original text", {"word0", "word29"}, "nick"}}, words);
  {
    TBinaryDoc doc(formsCorpus, false);
    const int n = doc.GetLDAWordmapBinarySize();
    std::vector<TWordAndFreq> wm(static_cast<size_t>(n));
    // The forms are written together with the word list the corpus stores, so that list is read
    // back first. The block then closes doc before a window uses the file.
    ASSERT_TRUE(doc.GetLDAWordmapBinary(wm.data(), n));
    TWordForms forms;
    // These two words lead topic 1 and topic 2, so their forms appear in row 0 of the sorted grid.
    forms.Set(WordId("word29"), "wordier");
    forms.Set(WordId("word0"), "wordless");
    ASSERT_TRUE(forms.Write(doc, wm));
  }
  frm->m_CurrLDABinFile = formsCorpus;

  commands->Word_ButtonClick();
  ASSERT_TRUE(WaitSorted());
  TFastGrid* sorted = FindIn<TFastGrid>(form5, "fgDataGrid");
  QAbstractItemModel* model = sorted->model();
  // GetDataVisible returns the stored word and the model's data the displayed one. Their arguments
  // also run in opposite order: column first here, row first in index.
  EXPECT_EQ(sorted->GetDataVisible(0, 0), "word29:0.96666664");
  EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("wordier:0.96666664"));
  EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("wordless:1"));
  EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), sorted->GetDataVisible(0, 1));  // no form

  QTest::mouseClick(Find<QToolButton>("TW_view_But"), Qt::LeftButton);
  ASSERT_TRUE(form3->isVisible());
  TFastGrid* raw = FindIn<TFastGrid>(form3, "fgDataGrid");
  QAbstractItemModel* rawModel = raw->model();
  int row29 = -1;
  // Searched by the stored word, because GetDataVisible does not return forms; -1 means not found.
  for (int r = 0; r < raw->ShownRowCount(); ++r)
    if (raw->GetDataVisible(0, r) == "word29") row29 = r;
  ASSERT_GE(row29, 0);
  EXPECT_EQ(rawModel->data(rawModel->index(row29, 0)).toString(), QStringLiteral("wordier"));
  // Only the word column shows forms: the probabilities stay as they are.
  EXPECT_EQ(rawModel->data(rawModel->index(row29, 1)).toString().toStdString(), raw->GetDataVisible(1, row29));
  saveAnswer = QString::fromStdString(dir.file("phi.csv"));
  QTest::mouseClick(FindIn<QPushButton>(form3, "SaveToExcelBtn"), Qt::LeftButton);
  const std::string csv = test::ReadFile(dir.file("phi.csv"));
  // The first rows of the window: word0 as its form, word1 as stored.
  EXPECT_NE(csv.find("\"wordless\";"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("\"word0\";"), std::string::npos) << csv;
  // The quotes and the semicolon enclose a whole cell, so word10 to word19 cannot satisfy this
  // search.
  EXPECT_NE(csv.find("\"word1\";"), std::string::npos) << csv;

  // A corpus without forms: the words as stored.
  frm->m_CurrLDABinFile = corpus;
  form3->hide();
  QTest::mouseClick(Find<QToolButton>("TW_view_But"), Qt::LeftButton);
  // The same grid and row as before: reopening the window with another corpus drops the earlier
  // forms.
  EXPECT_EQ(rawModel->data(rawModel->index(row29, 0)).toString(), QStringLiteral("word29"));
}

}  // namespace
}  // namespace vardex
