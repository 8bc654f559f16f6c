// What the preparation tab tells a user: an input that cannot be read is
// refused before anything is written, a missing field is named in the status
// bar, a step that produced nothing never reads as finished, elapsed times
// are durations, dialogs start where the user works and the next step's field
// holds what a step wrote.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "corpus/binary_doc.h"
#include "gui/lemmatization/vocab_groups.h"
#include "gui/shell/main_frm.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "shell/last_folder.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

const fs::path kStandin = fs::path(VARDEX_BIN_DIR) / ".." / "tests" / "standin_analyser";

// Collects the messages of the vocabulary steps in a list instead of showing them, so no dialog
// can hold up a test. Step 1 is not redirected: its box really appears and is read from the screen
// by Step1Message.
class StepStatus : public TMainWindowFixture {
protected:
  void SetUp() override {
    // This locale writes clock times with AM and PM, which would show up in an elapsed time
    // formatted as a time of day. It is set before the window opens.
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    UseWorkDir(dir.path());
    OpenMainWindow();
    groups = VocabGroups(*frm);
    ASSERT_NE(groups, nullptr);
    groups->dialogs().message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      messages << title + ": " + text;
    };
  }
  void Set(const char* name, const std::string& text) { Find<QLineEdit>(name)->setText(QString::fromStdString(text)); }
  QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
  QString Status() { return Find<QLabel>("sStatusBar1Panel0")->text(); }
  // Gives an empty string when no box is visible, so comparing it with an expected text also
  // proves that the box is there.
  QString Step1Message() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("st1MessageBox") && w->isVisible())
        return static_cast<QMessageBox*>(w)->text();
    return {};
  }
  void UseStandin() {
    fs::create_directories(dir.path() / "bin");
    for (const char* name : {"mystem", "porterstem"})
      fs::create_symlink(fs::canonical(kStandin), dir.path() / "bin" / name);
    UseAnalyserDir(dir.path() / "bin");
  }
  // Counts what lies directly in the work folder, leaving out the bin and docs folders that the
  // tests create themselves. Zero therefore means that no result and no temporary file was left
  // behind.
  int Entries() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
      n += e.path().filename() != "bin" && e.path().filename() != "docs";
    return n;
  }

  test::TempDir dir;
  TVocabGroups* groups = nullptr;
  QStringList messages;
};

TEST_F(StepStatus, Step1RefusesAMissingFolderBeforeWritingAnything) {
  Set("find_fils_Directory", dir.file("no-such-folder"));
  Set("Filename_HTML", dir.file("out.vdlda"));
  // click() runs the handler before it returns, so the refusal can be checked without waiting.
  Find<QPushButton>("Run_html_Button")->click();
  EXPECT_FALSE(frm->m_StemmingBusy);
  EXPECT_EQ(Entries(), 0);  // no result file, no temporary file
  EXPECT_EQ(Step1Message(),
            QString::fromStdString("Cannot import " + dir.file("no-such-folder") + ": the folder does not exist."));
  EXPECT_EQ(Status(), QStringLiteral("Status: Lematization was not started"));
}

TEST_F(StepStatus, MissingFieldsAreNamedInTheStatusBar) {
  struct Case {
    const char* button;
    const char* status;
  };
  // Every field empty: each step says what it needs and starts nothing.
  for (const Case& c : {Case{"Run_html_Button", "Status: Step 1 needs a file with texts or a folder with text files"},
                        Case{"Run_clear_Button", "Status: Step 2.2 needs a file for clearing"},
                        Case{"Stage3_RunBtn", "Status: Step 3 needs a file for clearing"}}) {
    Find<QPushButton>(c.button)->click();
    EXPECT_EQ(Status(), QString::fromLatin1(c.status)) << c.button;
    EXPECT_FALSE(frm->m_StemmingBusy);
  }
  // The result name follows the folder; emptied, the step says it needs one.
  Set("find_fils_Directory", dir.path().string());
  EXPECT_FALSE(Find<QLineEdit>("Filename_HTML")->text().isEmpty());
  // Emptied after the folder was set, because setting the folder fills this field in. The folder
  // stays, so the result is all that is missing.
  Set("Filename_HTML", "");
  Find<QPushButton>("Run_html_Button")->click();
  EXPECT_EQ(Status(), QStringLiteral("Status: Step 1 needs a result file"));
  // The CSV file does not exist, yet the complaint is about two sources being filled in: that
  // check comes before the file is looked at.
  Set("st1FileWithTextsFe", dir.file("x.csv"));
  Find<QPushButton>("Run_html_Button")->click();
  EXPECT_EQ(Status(), QStringLiteral("Status: Step 1 needs either a file with texts or a folder, not both"));
  Set("Stage3_InFileNameEd", dir.file("in.vdlda"));
  // The output name is derived from the input by putting "_nostop" before the extension: in.vdlda
  // gives in_nostop.vdlda.
  EXPECT_EQ(Find<QLineEdit>("Stage3_OutFileNameEd")->text().toStdString(), dir.file("in_nostop.vdlda"));
  Set("Stage3_OutFileNameEd", "");
  Find<QPushButton>("Stage3_RunBtn")->click();
  EXPECT_EQ(Status(), QStringLiteral("Status: Step 3 needs an output file"));
  // A missing field is reported in the status bar alone, without a message from the vocabulary
  // steps.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Entries(), 0);
}

TEST_F(StepStatus, AnImportThatGaveNoDocumentIsNotFinishedAndNamesTheLog) {
  if (!fs::exists(kStandin)) GTEST_SKIP() << "stand-in analyser not built";
  UseStandin();
  fs::create_directories(dir.path() / "docs");
  test::WriteFile(dir.path() / "docs" / "1.txt", "@fail@ x");
  Set("find_fils_Directory", dir.file("docs"));
  Set("Filename_HTML", dir.file("none.vdlda"));
  Find<QPushButton>("Run_html_Button")->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 20000));
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Status: Lematization gave no document ("))) << Status().toStdString();
  EXPECT_FALSE(fs::exists(dir.file("none.vdlda")));
  const QString text = Step1Message();
  EXPECT_TRUE(text.contains(QStringLiteral("See ") + QString::fromStdString((dir.path() / "log.txt").string()) +
                            QStringLiteral(" for the analyser errors.")))
      << text.toStdString();
  EXPECT_EQ(Entries(), 0);
}

TEST_F(StepStatus, ElapsedTimesAreDurationsAndTheNextStepGetsTheFile) {
  if (!fs::exists(kStandin)) GTEST_SKIP() << "stand-in analyser not built";
  UseStandin();
  fs::create_directories(dir.path() / "docs");
  test::WriteFile(dir.path() / "docs" / "1.txt", "one two");
  test::WriteFile(dir.path() / "docs" / "2.txt", "three");
  const std::string corpus = dir.file("c.vdlda");
  Set("find_fils_Directory", dir.file("docs"));
  // Set after the folder, which would otherwise leave its own derived result name in the field.
  Set("Filename_HTML", corpus);
  Find<QPushButton>("Run_html_Button")->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 20000));
  // An English locale: "00:00:01", never "12:00:01 AM".
  const QRegularExpression duration(QStringLiteral("\\((\\d\\d):(\\d\\d):(\\d\\d)\\)$"));
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Status: Lematization is finished ("))) << Status().toStdString();
  // The pattern wants the closing bracket right after the seconds: "(00:00:01)" matches,
  // "(12:00:01 AM)" does not.
  EXPECT_TRUE(duration.match(Status()).hasMatch()) << Status().toStdString();
  // Catches both AM and PM before the bracket.
  EXPECT_FALSE(Status().contains(QStringLiteral("M)")));
  // Step 2.2 reads what step 1 wrote; step 3 what step 2.2 wrote.
  EXPECT_EQ(Text("Filename_extraction"), QString::fromStdString(corpus));
  Find<QPushButton>("Run_clear_Button")->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 20000));
  EXPECT_TRUE(duration.match(Status()).hasMatch()) << Status().toStdString();
  // Step 2.2 was given no output name of its own, and it passes on the same path it read.
  EXPECT_EQ(Text("Stage3_InFileNameEd"), QString::fromStdString(corpus));
  EXPECT_TRUE(messages.empty()) << messages.join(QStringLiteral("; ")).toStdString();
}

TEST_F(StepStatus, AMissingMergeSourceIsReportedAsMissing) {
  const std::string gone = dir.file("gone.vdlda");
  Find<QPlainTextEdit>("fmFilesMemo")->setPlainText(QString::fromStdString(gone));
  Set("fmOutfileFe", dir.file("m.vdlda"));
  // Calls the handler directly; its warning lands in the messages list through the redirected
  // callback.
  groups->fmMergeBtnClick();
  // Stops the test here if the list is empty, since the next line reads its first entry.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QString::fromStdString("Warning: File " + gone + " does not exist."));
  EXPECT_EQ(Status(), QStringLiteral("Status: Nothing was merged"));
  EXPECT_EQ(Entries(), 0);
}

TEST_F(StepStatus, DialogsStartInTheLastFolderOrHome) {
  // The remembered folder is shared beyond this test, so it is cleared here for a known start and
  // again at the end for the tests that follow.
  SetLastFolder("");
  const QString home = QString::fromStdString(HomeFolder());
  // The dialog of an empty field opens in the home folder, not the program's.
  QString seen;
  // Must be called before the click that opens a dialog. The click does not return while the modal
  // dialog is open, so the zero timer fires inside the dialog's own event loop, notes its folder
  // and then cancels it or picks the given file.
  auto answer = [&seen](const QString& choose) {
    QTimer::singleShot(0, [&seen, choose] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // Without a dialog the variable seen keeps its old value, and the comparison after the click
      // decides.
      if (!dlg) return;
      seen = dlg->directory().absolutePath();
      if (choose.isEmpty()) {
        dlg->reject();
      } else {
        dlg->selectFile(choose);
        // Invoked by name because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(dlg, "accept");
      }
    });
  };
  answer({});
  QTest::mouseClick(Find<QToolButton>("Filename_HTMLBtn"), Qt::LeftButton);
  EXPECT_EQ(seen, home);
  // A file chosen in one dialog makes its folder the start of the next one.
  fs::create_directories(dir.path() / "work");
  // The file itself is not created; its folder has to exist for the dialog to go there.
  const QString chosen = QString::fromStdString((dir.path() / "work" / "r.vdlda").string());
  answer(chosen);
  QTest::mouseClick(Find<QToolButton>("Filename_HTMLBtn"), Qt::LeftButton);
  EXPECT_EQ(Text("Filename_HTML"), chosen);
  answer({});
  // A different field's dialog, which shows that the last folder is shared between the fields and
  // not kept for each one.
  QTest::mouseClick(Find<QToolButton>("Filename_trashBtn"), Qt::LeftButton);
  EXPECT_EQ(seen, QString::fromStdString((dir.path() / "work").string()));
  SetLastFolder("");
}

}  // namespace
}  // namespace vardex
