// Output fields of the lemmatization tab, driven through their controls: an
// output follows its input until the user names one, and a step never
// replaces an existing file unasked unless the user has just chosen that file
// in a save dialog.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <filesystem>

#include "corpus/binary_doc.h"
#include "gui/lemmatization/vocab_groups.h"
#include "gui/widgets/output_field.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::TempDir;

// Fills line edits and clicks buttons of a main window to run the clearing, stop-word, merge and
// lemmatization steps, then judges them by the field texts, the status line and the file left on
// disk. The fixture swaps the save and message dialogs for lambdas: nextFile plays the user's
// choice and messages collects what would pop up. Steps may still run after the click, hence
// WaitIdle before their files are read. MakeCorpus supplies the input, one document per string;
// its ASSERT_TRUE leaves the helper only, not the calling test.
void MakeCorpus(const std::string& fn, const std::vector<std::string>& lem) {
  TBinaryDoc doc(fn, true);
  for (size_t i = 0; i < lem.size(); ++i) ASSERT_TRUE(doc.AddDocuments(static_cast<int>(i), "o", lem[i], nullptr, 0));
}

class OutputFieldTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    UseWorkDir(dir.path());
    OpenMainWindow(false);
    // Looked up from the open window, so this has to come after OpenMainWindow. A null result
    // fails SetUp, and gtest then skips the test body.
    groups = VocabGroups(*frm);
    ASSERT_NE(groups, nullptr);
    // Reads nextFile at the moment of the call, so a test can set it any time before it clicks a
    // browse button.
    groups->dialogs().save = [this](QWidget*, const QString&, const QStringList&, const QString&) { return nextFile; };
    groups->dialogs().message = [this](QWidget*, QMessageBox::Icon, const QString&, const QString& text) {
      messages << text;
    };
  }
  QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
  // Runs the event loop until the busy flag drops and gives up with false after 20 seconds. With
  // no step running it returns true at once, so it also serves after a refused one.
  bool WaitIdle() {
    return QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 20000);
  }
  // A corpus with bags of words, ready for step 3.
  std::string Step2Corpus(const std::string& name) {
    const std::string in = dir.file(name);
    MakeCorpus(in, {"{the} {cat}", "{the} {dog}"});
    SetField("Filename_extraction", in);
    Click("Run_clear_Button");
    // EXPECT rather than ASSERT, because gtest's fatal asserts do not compile in a function that
    // returns a value.
    EXPECT_TRUE(WaitIdle());
    return in;
  }

  TempDir dir;
  TVocabGroups* groups = nullptr;
  QString nextFile;
  QStringList messages;
};

TEST_F(OutputFieldTest, OutputFollowsItsInputUntilTheUserNamesOne) {
  struct Case {
    const char* input;
    const char* output;
    std::string in;
    QString expected;
  };
  // The test never creates a.vdlda, b.vdlda or news.csv, so the output names come from the path
  // text alone.
  const std::string a = dir.file("a.vdlda"), b = dir.file("b.vdlda");
  const QString aOut = QString::fromStdString(dir.file("a_nostop.vdlda"));
  const QString bOut = QString::fromStdString(dir.file("b_nostop.vdlda"));
  std::filesystem::create_directories(dir.file("texts"));
  // The second row reuses the fields of the first, which shows that a derived name gives way when
  // the input changes. A trailing slash on the directory makes no difference to the name.
  const std::vector<Case> cases = {
      {"Stage3_InFileNameEd", "Stage3_OutFileNameEd", a, aOut},
      {"Stage3_InFileNameEd", "Stage3_OutFileNameEd", b, bOut},
      {"find_fils_Directory", "Filename_HTML", dir.file("texts"), QString::fromStdString(dir.file("texts.vdlda"))},
      {"find_fils_Directory", "Filename_HTML", dir.file("texts") + "/",
       QString::fromStdString(dir.file("texts.vdlda"))},
      {"st1FileWithTextsFe", "Filename_HTML", dir.file("news.csv"), QString::fromStdString(dir.file("news.vdlda"))},
  };
  for (const Case& c : cases) {
    SetField(c.input, c.in);
    EXPECT_EQ(Text(c.output), c.expected) << c.input << " = " << c.in;
  }

  // A name the user types stays when the input changes; clearing it makes
  // the field follow again.
  auto* out = Find<QLineEdit>("Stage3_OutFileNameEd");
  out->clear();
  // Typed with key events, because QLineEdit emits textEdited for those and not for setText or
  // clear.
  QTest::keyClicks(out, QStringLiteral("mine.vdlda"));
  SetField("Stage3_InFileNameEd", a);
  EXPECT_EQ(out->text(), QStringLiteral("mine.vdlda"));
  out->selectAll();
  QTest::keyClick(out, Qt::Key_Delete);
  SetField("Stage3_InFileNameEd", b);
  EXPECT_EQ(out->text(), bOut);
}

TEST_F(OutputFieldTest, Step3AsksBeforeReplacingAnExistingFile) {
  const std::string in = Step2Corpus("in.vdlda");
  const std::string other = dir.file("other.vdlda");
  MakeCorpus(other, {"{x}"});
  const uintmax_t otherSize = std::filesystem::file_size(other);

  // Both answers append to this list, so its size counts the questions of the whole test: 1 after
  // No, 2 after Yes.
  QStringList asked;
  AnswerQuestions("replaceFileBox", QMessageBox::No, &asked);
  SetField("Stage3_InFileNameEd", in);
  SetField("Stage3_OutFileNameEd", other);
  Click("Stage3_RunBtn");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], ReplaceQuestionText(QString::fromStdString(other)));
  EXPECT_EQ(std::filesystem::file_size(other), otherSize);
  EXPECT_EQ(Label("sStatusBar1Panel0"), QStringLiteral("Status: Stop words removing was not started"));

  AnswerQuestions("replaceFileBox", QMessageBox::Yes, &asked);
  Click("Stage3_RunBtn");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(Label("sStatusBar1Panel0").startsWith(QStringLiteral("Status:  Stop words removing is finished")));
  // The old file held one document and in.vdlda holds two, so a count of 2 shows that the file was
  // replaced.
  EXPECT_EQ(TBinaryDoc(other, false).GetLDADocumentsBinaryCount(), 2);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OutputFieldTest, ANameJustChosenInTheSaveDialogIsNotAskedAgainOnce) {
  const std::string in = Step2Corpus("in.vdlda");
  const std::string out = dir.file("chosen.vdlda");
  MakeCorpus(out, {"{x}"});
  QStringList asked;
  AnswerQuestions("replaceFileBox", QMessageBox::Yes, &asked);
  SetField("Stage3_InFileNameEd", in);
  nextFile = QString::fromStdString(out);
  Click("Stage3_OutFileNameEdBtn");
  ASSERT_EQ(Text("Stage3_OutFileNameEd"), nextFile);
  Click("Stage3_RunBtn");
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(TBinaryDoc(out, false).GetLDADocumentsBinaryCount(), 2);
  // A second run over the file the first one wrote asks.
  Click("Stage3_RunBtn");
  ASSERT_TRUE(WaitIdle());
  // One question in all: the choice in the dialog covered the first run and was used up by it.
  EXPECT_EQ(asked.size(), 1);
}

TEST_F(OutputFieldTest, MergeAndStep1AskToo) {
  const std::string src = dir.file("src.vdlda"), out = dir.file("merged.vdlda");
  MakeCorpus(src, {"{a}"});
  MakeCorpus(out, {"{b}", "{c}", "{d}"});
  const uintmax_t size = std::filesystem::file_size(out);
  QStringList asked;
  AnswerQuestions("replaceFileBox", QMessageBox::No, &asked);
  SetField("fmFilesMemo", src);
  SetField("fmOutfileFe", out);
  // A disabled button ignores clicks, so the test enables it itself.
  Find<QWidget>("fmMergeBtn")->setEnabled(true);
  Click("fmMergeBtn");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(std::filesystem::file_size(out), size);
  EXPECT_EQ(Label("sStatusBar1Panel0"), QStringLiteral("Status: Nothing was merged"));

  std::filesystem::create_directories(dir.file("texts"));
  test::WriteFile(dir.file("texts/one.txt"), "cats and dogs");
  SetField("find_fils_Directory", dir.file("texts"));
  // Set after the directory, since entering a directory fills this field with a derived name, here
  // texts.vdlda.
  SetField("Filename_HTML", out);
  Click("Run_html_Button");
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(Label("sStatusBar1Panel0"), QStringLiteral("Status: Lematization was not started"));
  EXPECT_EQ(std::filesystem::file_size(out), size);
}

}  // namespace
}  // namespace vardex
