#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <map>

#include "corpus/binary_doc.h"
#include "corpus/field_captions.h"
#include "corpus/meta_block.h"
#include "gui/lemmatization/columns_dialog.h"
#include "gui/lemmatization/step1_group.h"
#include "gui/shell/main_frm.h"
#include "platform/codepage.h"
#include "prep/lemmatizer.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The stand-in analyser built with the preparation tests.
const fs::path kStandin = fs::path(VARDEX_BIN_DIR) / ".." / "tests" / "standin_analyser";

class Step1GroupTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    // A skip leaves SetUp at once and the test body does not run, but TearDown still does. The
    // check also has to come before fs::canonical below, which throws when the file is missing.
    if (!fs::exists(kStandin)) GTEST_SKIP() << "stand-in analyser not built: " << kStandin;
    fs::create_directories(dir_.path() / "bin");
    fs::create_directories(dir_.path() / "docs");
    // canonical turns the path with its ".." into an absolute one; a relative link target would be
    // looked up from the bin folder instead.
    for (const char* name : {"mystem", "porterstem"})
      fs::create_symlink(fs::canonical(kStandin), dir_.path() / "bin" / name);
    UseAnalyserDir(dir_.path() / "bin");
    // Read before a test can shorten it, so that TearDown has the value to put back.
    savedLimit_ = AnalyserTimeLimit();
    OpenMainWindow(false);
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();
    // Zero means the skip left SetUp before the limit was read, so there is nothing to restore.
    // Otherwise the one-second limit of the hanging-analyser test would carry over to later tests
    // in the same process.
    if (savedLimit_.count() > 0) SetAnalyserTimeLimit(savedLimit_);
  }
  QString Panel(int i) { return Label(i == 0 ? "sStatusBar1Panel0" : "sStatusBar1Panel1"); }
  void Doc(const std::string& name, const std::string& text) { test::WriteFile(dir_.path() / "docs" / name, text); }
  // Runs the event loop instead of sleeping, so events for this thread are still delivered while
  // the step works. It gives false after 30 seconds; callers assert on it because the corpus must
  // not be opened while it is still being written.
  bool WaitIdle() {
    return QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 30000);
  }
  // Looks for the box by object name among the top-level widgets and returns nullptr when none is
  // on screen. A closed box can stay in that list, hence the visibility test. This relies on the
  // box not blocking: the click that raises it returns while it is still open.
  QMessageBox* MessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("st1MessageBox") && w->isVisible()) return qobject_cast<QMessageBox*>(w);
    return nullptr;
  }

  test::TempDir dir_;
  std::chrono::milliseconds savedLimit_{0};
};

TEST_F(Step1GroupTest, ControlsCaptionsAndDefaults) {
  EXPECT_EQ(Find<TStep1Group>("st1Gb")->title(),
            QStringLiteral("STEP 1. Assembling, deleting HTML tags and Lemmatisation"));
  auto* params = Find<QLineEdit>("stem_param_Edit");
  auto* cp = Find<QComboBox>("code_page");
  auto* engine = Find<QComboBox>("stem_enginecb");
  EXPECT_EQ(params->text(), QStringLiteral("-c -wl -e  utf-8"));
  ASSERT_EQ(cp->count(), 2);
  EXPECT_EQ(cp->itemText(0), QStringLiteral("UTF"));
  EXPECT_EQ(cp->itemText(1), QStringLiteral("ANSI"));
  EXPECT_EQ(cp->currentIndex(), 0);
  ASSERT_EQ(engine->count(), 3);
  EXPECT_EQ(engine->itemText(0), QStringLiteral("Russian"));
  EXPECT_EQ(engine->itemText(1), QStringLiteral("English"));
  EXPECT_EQ(engine->itemText(2), QStringLiteral("Automatic"));
  EXPECT_EQ(engine->currentIndex(), 2);  // every word to the analyser of its letters
  // The parameter line follows the code page: ANSI drops the encoding switch and UTF brings it
  // back, with the same two spaces before the encoding name as in the default.
  cp->setCurrentIndex(1);
  EXPECT_EQ(params->text(), QStringLiteral("-c -wl"));
  cp->setCurrentIndex(0);
  EXPECT_EQ(params->text(), QStringLiteral("-c -wl -e  utf-8"));
  EXPECT_EQ(Find<QLineEdit>("find_fils_Directory")->maxLength(), 255);
  EXPECT_EQ(Find<QLineEdit>("Filename_HTML")->property("defaultExt").toString(), QStringLiteral("vdlda"));
  EXPECT_EQ(Find<QLineEdit>("Filename_HTML")->property("filter").toString(),
            QStringLiteral("Vardex LDA files (*.vdlda)"));
  EXPECT_EQ(Find<QLineEdit>("st1FileWithTextsFe")->property("filter").toString(),
            QStringLiteral("MS Excel files (CSV) (*.csv)"));
  EXPECT_EQ(Find<QLineEdit>("Filename_trash")->property("filter").toString(),
            QStringLiteral("Vardex LDA files (*.txt)"));
  EXPECT_EQ(Find<QPushButton>("Run_html_Button")->toolTip(), QStringLiteral("Run first step"));
  EXPECT_EQ(Panel(0), QStringLiteral("Status:"));
  EXPECT_EQ(Panel(1), QStringLiteral("File name:  "));
  EXPECT_NE(Find<QProgressBar>("sGauge1"), nullptr);
}

TEST_F(Step1GroupTest, BothSourcesOrNoResultDoNothing) {
  Doc("1.txt", "x");
  const std::string out = dir_.file("out.vdlda");
  // The result name follows the folder field, so the test writes its own result path after the
  // folder.
  Find<QLineEdit>("find_fils_Directory")->setText(QString::fromStdString((dir_.path() / "docs").string()));
  Find<QLineEdit>("st1FileWithTextsFe")->setText(QString::fromStdString(dir_.file("x.csv")));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  // No wait is needed: a run that starts raises the flag during the click itself, as the folder
  // import test shows.
  EXPECT_FALSE(frm->m_StemmingBusy);
  EXPECT_FALSE(fs::exists(out));
  // With the CSV name gone the folder is a valid single source, so the empty result name is the
  // one reason left to refuse.
  Find<QLineEdit>("st1FileWithTextsFe")->clear();
  Find<QLineEdit>("Filename_HTML")->clear();
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  EXPECT_FALSE(frm->m_StemmingBusy);
}

TEST_F(Step1GroupTest, ImportsAFolderThroughTheControls) {
  Doc("1.txt", "<p>Привет, <b>мир</b></p>\r\nHello");
  Doc("2.txt", "Второй документ");
  Doc("3.txt", "Без метаданных");
  // The first column is the file name without its extension, and the rows use different
  // separators, a comma and a semicolon. Field 0 is the column after the key, so "Москва" is field
  // 2 of document 1. There is no row for 3.txt.
  test::WriteFile(dir_.path() / "docs" / "metadata.csv", "1,Автор,2015-03-01,Москва\n2;author2;x\n");
  const std::string out = dir_.file("corpus.vdlda");
  Find<QLineEdit>("find_fils_Directory")->setText(QString::fromStdString((dir_.path() / "docs").string()));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  // Has to be checked before WaitIdle, which lets the step finish.
  EXPECT_TRUE(frm->m_StemmingBusy);
  EXPECT_FALSE(frm->MainPageControl()->isEnabled());  // the whole page control while the step runs
  ASSERT_TRUE(WaitIdle());
  // Refreshes the enabled state by an explicit call, so the next check does not depend on event
  // timing.
  frm->ApplyIdleRules();
  EXPECT_TRUE(frm->MainPageControl()->isEnabled());
  // The elapsed time between the brackets varies, so the test compares just the start and the end
  // of the text.
  EXPECT_TRUE(Panel(0).startsWith(QStringLiteral("Status: Lematization is finished ("))) << Panel(0).toStdString();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(")")));
  EXPECT_EQ(Panel(1), QStringLiteral("File name: corpus.vdlda"));
  EXPECT_EQ(Find<QProgressBar>("sGauge1")->value(), 0);
  EXPECT_EQ(MessageBox(), nullptr);

  TBinaryDoc doc(out, false);
  // Three, not four: metadata.csv lies in the same folder but is not taken as a document.
  ASSERT_EQ(doc.GetDocumentCount(), 3);
  std::string orig, lem, meta;
  ASSERT_TRUE(doc.GetOrigDocument(0, orig, meta));
  EXPECT_EQ(orig, Utf8ToCp1251("Привет, мир   Hello"));  // the closing paragraph tag and CR LF are spaces
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0), Utf8ToCp1251("Автор"));
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 2), Utf8ToCp1251("Москва"));
  ASSERT_TRUE(doc.GetLemDocument(0, lem, meta));
  // Each word is followed by its lemma in braces, and what stands between the words is kept, down
  // to the three spaces. The English word comes out in lower case while the Russian one keeps its
  // capital.
  EXPECT_EQ(lem, Utf8ToCp1251("Привет{Привет}, мир{мир}   hello{hello}"));
  ASSERT_TRUE(doc.GetOrigDocument(1, orig, meta));
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0), "author2");
  ASSERT_TRUE(doc.GetOrigDocument(2, orig, meta));
  // A file without a metadata row is still imported, with an empty metadata string.
  EXPECT_TRUE(meta.empty());
}

TEST_F(Step1GroupTest, HangingAndCrashingAnalysersNeverLeaveTheStepBusy) {
  // Far below the 30 seconds of WaitIdle, so a hanging analyser is given up well before the wait
  // itself would fail.
  SetAnalyserTimeLimit(1000ms);
  Doc("0.txt", "hangs @hang@");
  Doc("1.txt", "crashes @crash@");
  Doc("2.txt", "fine");
  const std::string out = dir_.file("c.vdlda");
  Find<QLineEdit>("find_fils_Directory")->setText(QString::fromStdString((dir_.path() / "docs").string()));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  Find<QComboBox>("code_page")->setCurrentIndex(1);
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  TBinaryDoc doc(out, false);
  ASSERT_EQ(doc.GetDocumentCount(), 1);
  // The surviving document is first in the index but keeps number 2 from its place in the folder;
  // numbers are not closed up over lost documents.
  EXPECT_EQ(doc.Index()[0].docid, 2);
}

// An import that lost documents, or their lemmas, writes what it could and
// says what it lost in a warning with the counts; one without a usable
// document writes nothing.
TEST_F(Step1GroupTest, LostDocumentsAndLemmasAreShownInAWarning) {
  // One document per outcome: the crash loses 0.txt, the silent analyser leaves 1.txt without
  // lemmas, and 2.txt is complete. So 1 of 3 is missing, and of the 2 written 1 has no lemmas.
  Doc("0.txt", "crashes @crash@");
  Doc("1.txt", "nothing @silent@");
  Doc("2.txt", "fine");
  const std::string out = dir_.file("c.vdlda");
  Find<QLineEdit>("find_fils_Directory")->setText(QString::fromStdString((dir_.path() / "docs").string()));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  // The busy flag may fall before the warning is on screen, so the box gets a wait of its own.
  ASSERT_TRUE(QTest::qWaitFor([this] { return MessageBox() != nullptr; }, 5000));
  QMessageBox* box = MessageBox();
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Warning"));
  EXPECT_TRUE(box->text().contains(QStringLiteral("1 of 3 documents are missing"))) << box->text().toStdString();
  EXPECT_TRUE(box->text().contains(QStringLiteral("1 of 2 documents written lost their lemmas")))
      << box->text().toStdString();
  // Closed before the second run, or MessageBox() could find this old warning instead of the new
  // one.
  box->close();
  TBinaryDoc doc(out, false);
  EXPECT_EQ(doc.GetDocumentCount(), 2);

  // Only documents without lemmas: no corpus at all.
  for (const char* name : {"0.txt", "2.txt"}) fs::remove(dir_.path() / "docs" / name);
  const std::string none = dir_.file("none.vdlda");
  // Only the silent 1.txt is left in the folder now, so the run ends with no lemmatized document
  // at all.
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(none));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(QTest::qWaitFor([this] { return MessageBox() != nullptr; }, 5000));
  EXPECT_TRUE(MessageBox()->text().startsWith(QStringLiteral("No document was lemmatized")))
      << MessageBox()->text().toStdString();
  MessageBox()->close();
  EXPECT_FALSE(fs::exists(none));
}

TEST_F(Step1GroupTest, UnreadableTrashListShowsAnErrorAndWritesNothing) {
  Doc("1.txt", "x");
  const std::string out = dir_.file("t.vdlda");
  Find<QLineEdit>("find_fils_Directory")->setText(QString::fromStdString((dir_.path() / "docs").string()));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  Find<QLineEdit>("Filename_trash")->setText(QString::fromStdString(dir_.file("missing-trash.txt")));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  EXPECT_FALSE(frm->m_StemmingBusy);
  EXPECT_FALSE(fs::exists(out));
  // Looked up without a wait: the list is refused inside the click, before any background work
  // begins.
  QMessageBox* box = MessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
  EXPECT_TRUE(box->text().contains(QStringLiteral("missing-trash.txt")));
}

TEST_F(Step1GroupTest, CsvSourceThroughTheControls) {
  // The header line is not imported, so three lines give two documents. The second row has empty
  // fields and is still a document.
  test::WriteFile(dir_.path() / "src.csv", "text;f1;f2\r\nпервый текст;ник;Москва\r\nsecond;;\r\n");
  const std::string out = dir_.file("csv.vdlda");
  Find<QLineEdit>("st1FileWithTextsFe")->setText(QString::fromStdString(dir_.file("src.csv")));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  TBinaryDoc doc(out, false);
  ASSERT_EQ(doc.GetDocumentCount(), 2);
  std::string orig, meta;
  ASSERT_TRUE(doc.GetOrigDocument(0, orig, meta));
  EXPECT_EQ(orig, Utf8ToCp1251("первый текст"));
  // Field 0 holds the row number counted from 1, while document ids count from 0; the file's own
  // columns f1 and f2 follow from field 1.
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0), "1");
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 1), Utf8ToCp1251("ник"));
  ASSERT_TRUE(doc.GetOrigDocument(1, orig, meta));
  EXPECT_EQ(orig, "second");
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0), "2");
}

// A workbook chosen as the file with texts: the column dialog lists its
// columns with their first values, the user picks the text, the date and the
// fields, and the header's names become the fields' captions.
TEST_F(Step1GroupTest, WorkbookColumnsChosenInTheDialog) {
  const std::string book = std::string(VARDEX_SOURCE_DIR) + "/tests/prep/documents/posts.xlsx";
  const TAskColumns saved = AskColumnsHook();
  bool asked = false;
  // Takes the place of the code that would show the dialog to a user: it builds the real dialog,
  // works its controls without opening it, and hands the result back through the reference
  // parameters.
  AskColumnsHook() = [&](QWidget* parent, const std::string& file, TColumnChoice& choice, int& sheet) {
    asked = true;
    TColumnsDialog dlg(file, sheet, parent);
    EXPECT_TRUE(dlg.Loaded()) << dlg.Error();
    auto* grid = dlg.findChild<QTableWidget*>(QStringLiteral("st1ColumnsGrid"));
    // The grid is turned on its side: one row for each workbook column, with its name and check
    // box in column 0 and its first value in column 1.
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Дата"));
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("Новый мост в Казани открыли, the bridge is great"));
    EXPECT_EQ(grid->item(4, 1)->text(), QStringLiteral("1500"));
    // The first guess: the longest values are the text, the dates the date.
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("st1TextColumnCb"))->currentText(), QStringLiteral("Текст"));
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("st1DateColumnCb"))->currentText(), QStringLiteral("Дата"));
    // The column guessed as the date starts unticked as a field, while an ordinary one starts
    // ticked.
    EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Checked);
    // Repeats the guess on purpose, so the import below rests on an explicit choice.
    dlg.findChild<QComboBox*>(QStringLiteral("st1TextColumnCb"))->setCurrentText(QStringLiteral("Текст"));
    dlg.findChild<QComboBox*>(QStringLiteral("st1DateColumnCb"))->setCurrentText(QStringLiteral("Дата"));
    grid->item(4, 0)->setCheckState(Qt::Unchecked);  // "Охват" is no field
    choice = dlg.Choice();
    sheet = dlg.SheetIndex();
    return true;
  };
  Find<QLineEdit>("st1FileWithTextsFe")->setText(QString::fromStdString(book));
  Find<TStep1Group>("st1Gb")->ChooseColumns();
  // Restored before the assertion, which may leave the test early: the lambda refers to the local
  // variable asked and must not outlive it.
  AskColumnsHook() = saved;
  ASSERT_TRUE(asked);
  const std::string out = dir_.file("posts.vdlda");
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  TBinaryDoc doc(out, false);
  ASSERT_EQ(doc.GetDocumentCount(), 3);
  std::string orig, meta;
  ASSERT_TRUE(doc.GetOrigDocument(0, orig, meta));
  EXPECT_EQ(Cp1251ToUtf8(orig), "Новый мост в Казани открыли, the bridge is great");
  const int n = static_cast<int>(meta.size());
  // The date is field 1 and the ticked columns follow in workbook order. Field 4 is empty because
  // "Охват" was unticked, and the three captions read below match fields 1 to 3.
  EXPECT_EQ(GetMetaField(meta.data(), n, 1), "2024-05-01");
  EXPECT_EQ(GetMetaField(meta.data(), n, 2), "ivan_k");
  EXPECT_EQ(Cp1251ToUtf8(GetMetaField(meta.data(), n, 3)), "Казань");
  EXPECT_EQ(GetMetaField(meta.data(), n, 4), "");
  EXPECT_EQ(ReadFieldCaptions(out), (std::vector<std::string>{"Дата", "Автор", "Город"}));
}

// A page of both languages through the real analysers: word by word.
TEST_F(Step1GroupTest, AutomaticLanguageLemmatizesAMixedPageWordByWord) {
  const fs::path realBin = fs::path(VARDEX_BIN_DIR);
  if (!fs::exists(realBin / "mystem") || !fs::exists(realBin / "porterstem")) GTEST_SKIP() << "analysers not built";
  SetAnalyserDir(realBin);
  Doc("1.txt", "<p>Нажмите кнопку <b>Settings</b>, выберите images</p>");
  const std::string out = dir_.file("mixed.vdlda");
  Find<QLineEdit>("find_fils_Directory")->setText(QString::fromStdString((dir_.path() / "docs").string()));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  // The test does not choose the engine itself, so it first makes sure that the default still
  // picks the analyser for each word.
  ASSERT_EQ(Find<QComboBox>("stem_enginecb")->currentText(), QStringLiteral("Automatic"));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  TBinaryDoc doc(out, false);
  std::string lem;
  ASSERT_TRUE(doc.GetDocument(0, lem));
  // Several possible lemmas are separated by a bar. English words get stems, which need not be
  // words: "images" becomes "imag". The tags around "Settings" leave no extra space.
  EXPECT_EQ(Cp1251ToUtf8(lem),
            "Нажмите{нажать|нажми} кнопку{кнопка} settings{set}, выберите{выбрать|выбери} images{imag}");
}

// The sample collection through the real analysers of the build, as a user runs it.
TEST_F(Step1GroupTest, SampleFolderWithTheRealAnalyser) {
  const fs::path realBin = fs::path(VARDEX_BIN_DIR);
  if (!fs::exists(realBin / "mystem") || !fs::exists(realBin / "porterstem")) GTEST_SKIP() << "analysers not built";
  SetAnalyserDir(realBin);
  const std::string out = dir_.file("sample.vdlda");
  Find<QLineEdit>("find_fils_Directory")->setText(QStringLiteral(VARDEX_TEST_DATA_DIR "/sample"));
  Find<QLineEdit>("Filename_HTML")->setText(QString::fromStdString(out));
  QTest::mouseClick(Find<QPushButton>("Run_html_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  TBinaryDoc doc(out, false);
  ASSERT_EQ(doc.GetDocumentCount(), 100);
  // Files are numbered in name order: en_001 .. en_050, then ru_001 .. ru_050.
  std::string orig, lem, meta;
  // Ids 0 to 49 are the English files, so 50 is ru_001, the first Russian one.
  ASSERT_TRUE(doc.GetLemDocument(50, lem, meta));
  // An opening brace shows that lemmas were written, not just the plain text.
  EXPECT_NE(lem.find('{'), std::string::npos);
  EXPECT_EQ(lem.find("&shy;"), std::string::npos);
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 1).size(), 10u);  // dd.MM.yyyy
  for (int id = 0; id < 100; ++id) {
    ASSERT_TRUE(doc.GetOrigDocument(id, orig, meta)) << id;
    EXPECT_FALSE(meta.empty()) << id;  // every file has its metadata row
    EXPECT_EQ(orig.find('<'), std::string::npos) << id;
  }
}

}  // namespace
}  // namespace vardex
