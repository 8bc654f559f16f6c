// Closing the main window while a step runs: the user is asked; on yes the
// steps are stopped, their unfinished outputs removed and the window closes;
// on no everything goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "corpus/binary_doc.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/running_jobs.h"
#include "prep/lemmatizer.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

const fs::path kStandin = fs::path(VARDEX_BIN_DIR) / ".." / "tests" / "standin_analyser";

class CloseWhileRunning : public TMainWindowFixture {
protected:
  void SetUp() override {
    OpenMainWindow();
    frm->RunningJobs().SetCloseQuestion([this](QWidget*, const QStringList& names) {
      asked << names;
      return answer;
    });
  }
  // An import of `docs` documents that each keep the analyser busy for `ms`.
  void StartSlowImport(int docs, int ms) {
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "docs");
    for (const char* name : {"mystem", "porterstem"})
      fs::create_symlink(fs::canonical(kStandin), dir.path() / "bin" / name);
    UseAnalyserDir(dir.path() / "bin");
    for (int i = 0; i < docs; ++i)
      test::WriteFile(dir.path() / "docs" / (std::to_string(i) + ".txt"),
                      "@sleep=" + std::to_string(ms) + "@ word" + std::to_string(i));
    SetField("find_fils_Directory", dir.file("docs"));
    SetField("Filename_HTML", out);
    Find<QPushButton>("Run_html_Button")->click();
  }
  // Files next to the result (the corpus itself or its temporary name).
  int ResultFiles() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find("corpus.vdlda") != std::string::npos) ++n;
    return n;
  }

  test::TempDir dir;
  const std::string out = dir.file("corpus.vdlda");
  QStringList asked;
  bool answer = true;
};

TEST_F(CloseWhileRunning, CloseDuringAnImportStopsItAndLeavesNoCorpus) {
  if (!fs::exists(kStandin)) GTEST_SKIP() << "stand-in analyser not built";
  StartSlowImport(80, 40);
  ASSERT_TRUE(frm->m_StemmingBusy);
  QTest::qWait(400);  // some documents are written by now
  ASSERT_TRUE(frm->m_StemmingBusy);
  EXPECT_EQ(ResultFiles(), 1);  // the unfinished corpus, under its temporary name
  EXPECT_FALSE(fs::exists(out));

  frm->close();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked.front().startsWith(QStringLiteral("Step 1: lemmatization into corpus.vdlda")));
  // The window waits for the step to stop, then closes by itself.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->isVisible(); }, 15000));
  EXPECT_FALSE(frm->m_StemmingBusy);
  EXPECT_FALSE(frm->RunningJobs().Any());
  EXPECT_EQ(ResultFiles(), 0);  // no corpus that opens with part of the documents
}

TEST_F(CloseWhileRunning, AnsweringNoLetsTheStepFinish) {
  if (!fs::exists(kStandin)) GTEST_SKIP() << "stand-in analyser not built";
  StartSlowImport(6, 100);
  answer = false;
  frm->close();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(frm->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->m_StemmingBusy; }, 15000));
  TBinaryDoc doc(out, false);
  EXPECT_EQ(doc.GetDocumentCount(), 6);
  // Nothing runs any more: the window closes without a question.
  frm->close();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_FALSE(frm->isVisible());
}

TEST_F(CloseWhileRunning, AStepThatDoesNotEndInTimeHasItsOutputCleanedUp) {
  bool stopped = false, cleaned = false;
  frm->RunningJobs().SetStopTimeoutMs(200);
  const int job = frm->RegisterRunningJob(
      QStringLiteral("Stubborn step"), [&] { stopped = true; }, [&] { cleaned = true; });
  frm->close();
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(frm->isVisible());  // still waiting for the step
  EXPECT_TRUE(frm->RunningJobs().Stopping());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->isVisible(); }, 5000));
  EXPECT_TRUE(cleaned);
  frm->RunningJobEnded(job);  // a late report is harmless

  // A step that ends when asked is not cleaned up: its own end left nothing.
  auto second = std::make_unique<TMainFrm>();
  second->show();
  int id = 0;
  bool cleaned2 = false;
  second->RunningJobs().SetCloseQuestion([](QWidget*, const QStringList&) { return true; });
  id = second->RegisterRunningJob(
      QStringLiteral("Polite step"), [&] { second->RunningJobEnded(id); }, [&] { cleaned2 = true; });
  second->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isVisible(); }, 5000));
  EXPECT_FALSE(cleaned2);
}

}  // namespace
}  // namespace vardex
