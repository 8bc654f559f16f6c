// The vocabulary groups of the lemmatization tab, driven through their
// controls: step 2.2 with its grid, search and export, the frequency filter,
// the stop-word list, step 3 and the merge group.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <map>

#include "corpus/binary_doc.h"
#include "corpus/word_id.h"
#include "gui/lemmatization/vocab_groups.h"
#include "gui/shell/main_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::TempDir;

// Writes one document per string, numbered from 0, with the text "o" and no metadata. Words are
// given as form{stem}, or {stem} alone. The function returns void because ASSERT_TRUE needs it; a
// failed assertion leaves only this function and the calling test goes on. The corpus object is
// destroyed on return, before a test uses the file.
void MakeCorpus(const std::string& fn, const std::vector<std::string>& lem) {
  TBinaryDoc doc(fn, true);
  for (size_t i = 0; i < lem.size(); ++i) ASSERT_TRUE(doc.AddDocuments(static_cast<int>(i), "o", lem[i], nullptr, 0));
}

// Runs the vocabulary groups through their real controls in a temporary work directory. File
// dialogs answer with nextFile or nextFiles, and messages are collected instead of shown, so no
// test stops at a modal window.
class VocabGroupsTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    // The dictionary export is compared as text, with a decimal point in "0.46210", so the locale
    // is fixed before the window opens.
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    UseWorkDir(dir.path());
    OpenMainWindow(false);
    groups = VocabGroups(*frm);
    ASSERT_NE(groups, nullptr);
    auto& d = groups->dialogs();
    d.message = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
      messages.push_back({icon, title, text});
    };
    d.open = [this](QWidget*, const QString& title, const QStringList&, const QString&) {
      titles << title;
      return nextFile;
    };
    // Opening and saving share one recorder, so titles.last() is the title of the latest dialog of
    // either kind, and nextFile has to be set anew for each.
    d.save = d.open;
    d.fmOpenDlg = [this](QWidget*) { return nextFiles; };
  }
  // Keeps the event loop running until the step clears its busy flag, and returns false after 20
  // seconds. It relies on the click having raised the flag already; otherwise the wait would end
  // at once. Tests assert the result before they read the outcome.
  bool WaitIdle() {
    return QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 20000);
  }
  QString Panel0() { return Find<QLabel>("sStatusBar1Panel0")->text(); }

  struct Msg {
    QMessageBox::Icon icon;
    QString title, text;
  };
  TempDir dir;
  TVocabGroups* groups = nullptr;
  std::vector<Msg> messages;
  QStringList titles;
  QString nextFile;
  QStringList nextFiles;
};

TEST_F(VocabGroupsTest, ControlsHaveTheirCaptionsAndDefaults) {
  EXPECT_EQ(Find<QLineEdit>("search_word_edit")->text(), QStringLiteral("no"));
  EXPECT_EQ(Find<QLineEdit>("low_frq_edit")->text(), QStringLiteral("0"));
  EXPECT_EQ(Find<QLineEdit>("up_frq_edit")->text(), QStringLiteral("7"));
  // These starting captions differ in spacing from the ones written later: three spaces before the
  // 0 here, one space before the 3 after step 2.2. The comparisons are exact, so the spacing
  // counts.
  EXPECT_EQ(Find<QLabel>("unic_word_number")->text(), QStringLiteral("Number of unic words:   0"));
  EXPECT_EQ(Find<QLabel>("total_word_count")->text(), QStringLiteral("Total word number:  0"));
  EXPECT_EQ(Find<QLabel>("sLabelFX53")->text(), QStringLiteral("Number of stop words: 0"));
  EXPECT_EQ(Find<QPushButton>("Run_clear_Button")->toolTip(), QStringLiteral("Run second step"));
  EXPECT_EQ(Find<QPushButton>("Stage3_RunBtn")->toolTip(), QStringLiteral("Run third step"));
  EXPECT_EQ(Find<QPushButton>("fmMergeBtn")->text(), QStringLiteral("Merge"));
  EXPECT_EQ(Find<QToolButton>("filtration_Button")->text(), QStringLiteral("Filtration"));
  EXPECT_NE(frm->findChild<QAction*>(QStringLiteral("wfpmSaveToList")), nullptr);
}

TEST_F(VocabGroupsTest, Step2FillsTheGridAndLabels) {
  const std::string fn = dir.file("c.vdlda");
  // Across both documents a and b occur twice and c once: five words in total, three of them
  // distinct. The frequency bounds below are chosen around these numbers.
  MakeCorpus(fn, {"a{a} b{b} a{a}", "b{b} c{c}"});
  Find<QLineEdit>("Filename_extraction")->setText(QString::fromStdString(fn));
  Click("Run_clear_Button");
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(messages.empty());
  TFastGrid* grid = groups->Grid();
  ASSERT_TRUE(grid->DataPresent());
  // The table is a file in the temporary directory, which is at once the work directory and the
  // place of the corpus.
  EXPECT_EQ(grid->DataFileName(), dir.file("freq_calc.bin"));
  EXPECT_EQ(grid->ShownRowCount(), 3);
  EXPECT_EQ(grid->GetHeaderText(2), "TF-IDF");
  // The column comes first and the row second: (0, 0) is the first word and (1, 1) the frequency
  // of the second.
  EXPECT_EQ(grid->GetDataVisible(0, 0), "a");
  EXPECT_EQ(grid->GetDataVisible(1, 1), "2");
  EXPECT_EQ(Find<QLabel>("total_word_count")->text(), QStringLiteral("Total word number: 5"));
  EXPECT_EQ(Find<QLabel>("unic_word_number")->text(), QStringLiteral("Number of unic words: 3"));
  EXPECT_TRUE(Panel0().startsWith(QStringLiteral("Status:  Freq calculation is finished ("))) << Panel0().toStdString();

  // Dictionary export.
  nextFile = QString::fromStdString(dir.file("dict.csv"));
  Click("button_dictionary_to_CSV");
  EXPECT_EQ(titles.last(), QStringLiteral("Save dictionary to CSV file"));
  // The 24 characters cover the whole first line and the start of the second. The value 0.46210
  // equals 2/3 times ln 2, which fits a word that makes up two of the three words of its document
  // and occurs in one document of two.
  EXPECT_EQ(test::ReadFile(dir.file("dict.csv")).substr(0, 24), "\"a\";\"2\";\"0.46210\";\r\n\"b\";");
  EXPECT_EQ(Panel0(), QStringLiteral("Status: Saving dictionary to XLS file is finished"));
  EXPECT_EQ(Find<QLabel>("sStatusBar1Panel1")->text(), QStringLiteral("File name: dict.csv"));

  // Filter into the stop-word list: bounds 1 and 2 take every word, the
  // words of frequency 1 (<= low) ... and of frequency 2 (>= up).
  EXPECT_EQ(Label("wfSelectedLb"), QStringLiteral("Selected: 0 words"));  // bounds 0 and 7
  Find<QLineEdit>("low_frq_edit")->setText(QStringLiteral("1"));
  EXPECT_EQ(Label("wfSelectedLb"), QStringLiteral("Selected: 1 word"));  // c, of frequency 1
  Find<QLineEdit>("up_frq_edit")->setText(QStringLiteral("x"));
  EXPECT_EQ(Label("wfSelectedLb"), QStringLiteral("Selected: - (a bound is no number)"));
  // The filter takes both ends of the frequency range, not the middle: c with 1 <= 1, and a and b
  // with 2 >= 2.
  Find<QLineEdit>("up_frq_edit")->setText(QStringLiteral("2"));
  EXPECT_EQ(Label("wfSelectedLb"), QStringLiteral("Selected: 3 words"));
  frm->findChild<QAction*>(QStringLiteral("wfpmSaveToList"))->trigger();
  EXPECT_EQ(Find<QPlainTextEdit>("stop_words_memo")->toPlainText(), QStringLiteral("a\nb\nc"));
  // The form keeps its own copy of the list, which has to follow the text box.
  EXPECT_EQ(frm->stop_words, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Find<QLabel>("sLabelFX53")->text(), QStringLiteral("Number of stop words:3"));  // what the list holds

  // A bound that is no number: error, list unchanged.
  Find<QLineEdit>("up_frq_edit")->setText(QStringLiteral("many"));
  frm->findChild<QAction*>(QStringLiteral("wfpmSaveToList"))->trigger();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("'many'")));
  EXPECT_EQ(Find<QPlainTextEdit>("stop_words_memo")->toPlainText(), QStringLiteral("a\nb\nc"));

  // The button's own click saves the selection to a file.
  Find<QLineEdit>("up_frq_edit")->setText(QStringLiteral("2"));
  // With bounds 0 and 2 the word c drops out, since 1 is neither <= 0 nor >= 2; a and b remain.
  // The same selection serves the three questions below.
  Find<QLineEdit>("low_frq_edit")->setText(QStringLiteral("0"));
  nextFile = QString::fromStdString(dir.file("sel.txt"));
  QTest::mouseClick(Find<QToolButton>("filtration_Button"), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(titles.last(), QStringLiteral("Save filtered words to file"));
  EXPECT_EQ(test::ReadFile(dir.file("sel.txt")), "a\r\nb\r\n");

  // The list holds words: a new selection asks whether to add or replace.
  QStringList asked;
  // The answer is arranged before the action is triggered, because the question comes up while the
  // action runs. The earlier save met an empty list, so it needed no answer.
  AnswerQuestions("stopListQuestion", QMessageBox::No, &asked);  // "Replace"
  frm->findChild<QAction*>(QStringLiteral("wfpmSaveToList"))->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0],
            QStringLiteral("The list holds 3 stop words. Add the 2 new words to it, or replace it with them?"));
  EXPECT_EQ(Find<QPlainTextEdit>("stop_words_memo")->toPlainText(), QStringLiteral("a\nb"));
  EXPECT_EQ(Find<QLabel>("sLabelFX53")->text(), QStringLiteral("Number of stop words:2"));
  // The list already holds b, so adding the selection a, b appends only a and keeps the existing
  // order. The count becomes 3, not 4.
  Find<QPlainTextEdit>("stop_words_memo")->setPlainText(QStringLiteral("x\nb"));
  AnswerQuestions("stopListQuestion", QMessageBox::Yes, &asked);  // "Add": each word once
  frm->findChild<QAction*>(QStringLiteral("wfpmSaveToList"))->trigger();
  EXPECT_EQ(Find<QPlainTextEdit>("stop_words_memo")->toPlainText(), QStringLiteral("x\nb\na"));
  EXPECT_EQ(Find<QLabel>("sLabelFX53")->text(), QStringLiteral("Number of stop words:3"));
  AnswerQuestions("stopListQuestion", QMessageBox::Cancel, &asked);  // the list stays
  Find<QPlainTextEdit>("stop_words_memo")->setPlainText(QStringLiteral("y"));
  frm->findChild<QAction*>(QStringLiteral("wfpmSaveToList"))->trigger();
  EXPECT_EQ(Find<QPlainTextEdit>("stop_words_memo")->toPlainText(), QStringLiteral("y"));
  // The same list was handed to all three answers, so it holds one question each for replace, add
  // and cancel.
  EXPECT_EQ(asked.size(), 3);
}

TEST_F(VocabGroupsTest, SearchScrollsToTheWordOrStays) {
  std::string text;
  // Each word occurs once, and the words are expected in the order of the text, so the word w150
  // stands in row 150.
  for (int i = 0; i < 400; ++i) text += "{w" + std::to_string(i) + "} ";
  const std::string fn = dir.file("c.vdlda");
  MakeCorpus(fn, {text});
  Find<QLineEdit>("Filename_extraction")->setText(QString::fromStdString(fn));
  Click("Run_clear_Button");
  ASSERT_TRUE(WaitIdle());
  TFastGrid* grid = groups->Grid();
  // The grid is made small enough that its rows do not all fit; without room to scroll, row 150
  // could not become the top row.
  grid->resize(300, 200);
  grid->show();
  // The spaces around the word are ignored by the search.
  Find<QLineEdit>("search_word_edit")->setText(QStringLiteral("  w150 "));
  Click("button_search");
  EXPECT_EQ(grid->TopRow(), 150);
  Find<QLineEdit>("search_word_edit")->setText(QStringLiteral("W20"));  // letter case counts
  Click("button_search");
  // A failed search leaves the grid where the last successful one put it and reports the word in
  // the status panel.
  EXPECT_EQ(grid->TopRow(), 150);
  EXPECT_EQ(Panel0(), QStringLiteral("Status: \"W20\" is not in the list of words"));
}

// The list shows each stem as its most frequent form, and saves it so; the
// search finds either; the filter still gives the stored words.
TEST_F(VocabGroupsTest, TheListShowsTheWordsAsWritten) {
  const std::string fn = dir.file("c.vdlda");
  std::string filler;  // rows enough for the search to scroll
  for (int i = 0; i < 100; ++i) filler += "{w" + std::to_string(i) + "} ";
  // The stem imag occurs three times: twice as "images", when letter case is ignored, and once as
  // "image". So "images" is the form shown. The stem valu occurs twice, of once, and each filler
  // word once.
  MakeCorpus(fn, {"Images{imag} image{imag} values{valu} of{of}", "images{imag} values{valu}", filler});
  Find<QLineEdit>("Filename_extraction")->setText(QString::fromStdString(fn));
  Click("Run_clear_Button");
  ASSERT_TRUE(WaitIdle());
  TFastGrid* grid = groups->Grid();
  // Three stems and 100 filler words.
  ASSERT_EQ(grid->ShownRowCount(), 103);
  QAbstractItemModel* model = grid->model();
  std::map<std::string, QString> shown;
  // Skips the filler words, which all start with w. GetDataVisible gives the stored stem while the
  // model gives the text on screen, so the map pairs the two.
  for (int r = 0; r < grid->ShownRowCount(); ++r)
    if (grid->GetDataVisible(0, r)[0] != 'w')
      shown[grid->GetDataVisible(0, r)] = model->data(model->index(r, 0)).toString();
  EXPECT_EQ(shown,
            (std::map<std::string, QString>{
                {"imag", QStringLiteral("images")}, {"valu", QStringLiteral("values")}, {"of", QStringLiteral("of")}}));

  nextFile = QString::fromStdString(dir.file("dict.csv"));
  Click("button_dictionary_to_CSV");
  const std::string csv = test::ReadFile(dir.file("dict.csv"));
  // The exported line has the shown form but the frequency of the whole stem: 3, not the 2 of
  // "images" alone.
  EXPECT_NE(csv.find("\"images\";\"3\";"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("\"imag\";"), std::string::npos) << csv;

  grid->resize(300, 200);
  grid->show();
  for (const char* word : {"values", "valu", "of", "w50"}) {
    // Back to the top each time, so that a search which finds nothing cannot pass on the position
    // left by the previous one.
    grid->SetTopRow(0);
    Find<QLineEdit>("search_word_edit")->setText(QString::fromLatin1(word));
    Click("button_search");
    // The row is checked by its stored word. Only "values" differs from what is stored, as it is
    // found through the form of valu; the other three are stored as typed.
    EXPECT_EQ(grid->GetDataVisible(0, grid->TopRow()), word == std::string("values") ? "valu" : word) << word;
  }

  // Only imag reaches the upper bound of 3 and no word has frequency 0. The stop-word list gets
  // the stem, not the form on screen.
  Find<QLineEdit>("low_frq_edit")->setText(QStringLiteral("0"));
  Find<QLineEdit>("up_frq_edit")->setText(QStringLiteral("3"));
  frm->findChild<QAction*>(QStringLiteral("wfpmSaveToList"))->trigger();
  EXPECT_EQ(Find<QPlainTextEdit>("stop_words_memo")->toPlainText(), QStringLiteral("imag"));  // frequency 3
}

TEST_F(VocabGroupsTest, FailureIsReportedAndClearsTheBusyState) {
  // The file does not exist, so the step fails after it was started. The failure must still clear
  // the busy flag, or WaitIdle would time out, and it must give exactly one message and no table.
  Find<QLineEdit>("Filename_extraction")->setText(QString::fromStdString(dir.file("missing.vdlda")));
  Click("Run_clear_Button");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Error"));
  EXPECT_FALSE(groups->Grid()->DataPresent());
}

TEST_F(VocabGroupsTest, StopWordListAndStep3) {
  const std::string in = dir.file("in.vdlda");
  MakeCorpus(in, {"{the} {cat}", "{the}"});
  Find<QLineEdit>("Filename_extraction")->setText(QString::fromStdString(in));
  Click("Run_clear_Button");
  ASSERT_TRUE(WaitIdle());

  // The two lines differ only in letter case and both are kept: loading neither folds case nor
  // drops such pairs. Saving writes them back in the same order with the same line ends.
  test::WriteFile(dir.file("sw.txt"), "the\r\nThe\r\n");
  nextFile = QString::fromStdString(dir.file("sw.txt"));
  Click("Stop_words_Load_Button");
  EXPECT_EQ(titles.last(), QStringLiteral("Load list of stop words from file"));
  EXPECT_EQ(Find<QLabel>("sLabelFX53")->text(), QStringLiteral("Number of stop words:2"));
  EXPECT_EQ(groups->StopWordLines(), (std::vector<std::string>{"the", "The"}));

  nextFile = QString::fromStdString(dir.file("saved.txt"));
  Click("Stop_words_save_Button");
  EXPECT_EQ(test::ReadFile(dir.file("saved.txt")), "the\r\nThe\r\n");

  // Step 3 does nothing with an empty field (step 2.2 filled its input, and
  // the output followed).
  Find<QLineEdit>("Stage3_InFileNameEd")->clear();
  EXPECT_TRUE(Find<QLineEdit>("Stage3_OutFileNameEd")->text().isEmpty());
  Click("Stage3_RunBtn");
  // Checked straight after the click, without WaitIdle, because the step must not have started at
  // all.
  EXPECT_FALSE(frm->m_StemmingBusy);
  const std::string out = dir.file("out.vdlda");
  Find<QLineEdit>("Stage3_InFileNameEd")->setText(QString::fromStdString(in));
  Find<QLineEdit>("Stage3_OutFileNameEd")->setText(QString::fromStdString(out));
  Click("Stage3_RunBtn");
  ASSERT_TRUE(WaitIdle());
  // No analysers beside the test program: the words match as written only,
  // and the step says so.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Warning"));
  EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("The English stop words are matched as written only")))
      << messages[0].text.toStdString();
  EXPECT_TRUE(Panel0().startsWith(QStringLiteral("Status:  Stop words removing is finished (")));
  TBinaryDoc doc(out, false);
  // The second document consists of the stop word alone. It loses its only word but stays in the
  // corpus, so the count and numbering of the documents are kept.
  ASSERT_EQ(doc.GetLDADocumentsBinaryCount(), 2);
  int id = 0, size = 0;
  ASSERT_TRUE(doc.GetLDADocumentBinaryFirst(id, size));
  // Only cat is left of "the cat". The size is asserted before reading because the buffer below
  // has room for a single word id.
  ASSERT_EQ(size, 1);
  uint32_t w = 0;
  ASSERT_TRUE(doc.GetLDADocumentBinary(&w, 1));
  EXPECT_EQ(w, WordId("cat"));
  // The removed word is gone from the word map too, which leaves cat alone.
  EXPECT_EQ(doc.GetLDAWordmapBinarySize(), 1);

  Click("Button_stop_word_clear");
  EXPECT_TRUE(groups->StopWordLines().empty());
}

TEST_F(VocabGroupsTest, MergeGroup) {
  const std::string corpus = dir.file("a.vdlda");
  MakeCorpus(corpus, {"{x}", "{y}"});
  const std::string csv = dir.file("b.csv");
  // A single line with three fields and no header line: it counts as one document, which makes 2 +
  // 1 = 3 in the merged corpus.
  test::WriteFile(csv, "\"t\";\"l\";\"author\"\r\n");
  nextFiles = {QString::fromStdString(corpus), QString::fromStdString(csv)};
  Click("fmAddFilesBtn");
  EXPECT_EQ(Find<QPlainTextEdit>("fmFilesMemo")->toPlainText(), QString::fromStdString(corpus + "\n" + csv));
  // The enabled state of the button is worked out by the idle rules, so the test runs them by hand
  // after changing a field.
  frm->ApplyIdleRules();
  EXPECT_FALSE(Find<QPushButton>("fmMergeBtn")->isEnabled());  // no result name yet
  const std::string out = dir.file("m.vdlda");
  Find<QLineEdit>("fmOutfileFe")->setText(QString::fromStdString(out));
  frm->ApplyIdleRules();
  ASSERT_TRUE(Find<QPushButton>("fmMergeBtn")->isEnabled());
  Click("fmMergeBtn");
  EXPECT_FALSE(Find<QPushButton>("fmMergeBtn")->isEnabled());
  EXPECT_TRUE(messages.empty());
  {
    TBinaryDoc doc(out, false);
    EXPECT_EQ(doc.GetDocumentCount(), 3);
  }

  // An invalid CSV source: a warning and no output.
  const std::string bad = dir.file("bad.csv");
  // Two fields where the accepted file had three.
  test::WriteFile(bad, "\"t\";\"l\"\r\n");
  const std::string out2 = dir.file("m2.vdlda");
  Find<QPlainTextEdit>("fmFilesMemo")->setPlainText(QString::fromStdString(corpus + "\n" + bad));
  Find<QLineEdit>("fmOutfileFe")->setText(QString::fromStdString(out2));
  // The handler is called directly: the button was left disabled by the first merge and the idle
  // rules have not run since, so a click would not reach it.
  groups->fmMergeBtnClick();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Warning"));
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  EXPECT_EQ(messages[0].text, QString::fromStdString("File " + bad + " has an invalid format."));
  // The valid corpus listed first does not help: one bad source stops the merge and leaves no
  // partial result.
  EXPECT_FALSE(std::filesystem::exists(out2));
}

}  // namespace
}  // namespace vardex
