// The run parameters of the model tabs through their controls: the seed
// field repeats a run exactly, the parameters come back after a restart, and
// the default thread count leaves one processor free.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "models/lda_corpus_fixture.h"
#include "platform/format_settings.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Drives the model tabs through their widgets and judges the outcome by the files a run writes and
// by what a second window shows. SetUp points XDG_CONFIG_HOME at a temporary folder before a test
// opens its window, so neither test depends on the user's own settings. One test compares output
// bytes across runs; the other opens two windows in turn over the same folder.
class RunParametersTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    // A settings folder of this test's own: nothing remembered at first.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // getenv returns null for an unset variable, which std::string cannot take, so that case is
    // kept as an empty string. The copy is made before setenv, which may invalidate the old
    // pointer.
    m_oldConfig = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  }
  void TearDown() override {
    // The window goes first, while the variable still names the temporary folder.
    TMainWindowFixture::TearDown();
    setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
  }
  // Processes events while it polls, and gives false if the engine is still running after 30
  // seconds.
  bool WaitIdle() {
    return QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 30000);
  }

  test::TempDir dir;
  std::string m_oldConfig;
};

TEST_F(RunParametersTest, TheSameSeedGivesTheSameFiles) {
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  OpenMainWindow();
  // Must be in place before the click below, which then gets this path instead of waiting on a
  // file dialog.
  ModelTabs(*frm)->dialogs().openCorpus = [&](QWidget*) { return QString::fromStdString(corpus); };
  frm->MainPageControl()->setCurrentWidget(frm->GibbsLdaTab());
  QTest::mouseClick(Find<QToolButton>("sSpeedButton9"), Qt::LeftButton);
  EXPECT_TRUE(Find<QLineEdit>("gldaSeedEd")->text().isEmpty());  // from the clock unless given
  EXPECT_EQ(Find<QLineEdit>("gldaSeedEd")->placeholderText(), "from the clock");
  SetField("KEd", "3");
  SetField("nitersEd", "30");
  // With one thread, scheduling cannot change the order of the work between runs.
  Find<QSpinBox>("OMPThreadsSe")->setValue(1);
  // Returns the file contents, not paths, because each run writes to the same two names.
  auto run = [&](const char* seed) {
    auto* e = Find<QLineEdit>("gldaSeedEd");
    e->clear();
    QTest::keyClicks(e, QString::fromLatin1(seed));
    QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
    EXPECT_TRUE(WaitIdle());
    return std::make_pair(test::ReadFile(dir.file("c_phi.bin")), test::ReadFile(dir.file("c_theta.bin")));
  };
  const auto first = run("7");
  const auto again = run("7");
  const auto other = run("8");
  // Two empty results would also compare equal.
  ASSERT_FALSE(first.first.empty());
  EXPECT_TRUE(first == again);
  EXPECT_FALSE(first.first == other.first);
  // The field takes digits only.
  auto* e = Find<QLineEdit>("gldaSeedEd");
  e->clear();
  // Typed key by key, so the rejected "a" and "-" drop out singly and the digits around them stay.
  QTest::keyClicks(e, QStringLiteral("12a-3"));
  EXPECT_EQ(e->text(), "123");
  EXPECT_EQ(Find<QLineEdit>("bartmSeedEd")->placeholderText(), "from the clock");
}

TEST_F(RunParametersTest, ParametersComeBackAfterARestartAndThreadsLeaveOneProcessorFree) {
  OpenMainWindow();
  // hardware_concurrency may return 0 when the count is unknown. Eight processors give a default
  // of 7, and one still gives 1.
  const int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(Find<QSpinBox>("OMPThreadsSe")->value(), std::max(1, cpus - 1));
  EXPECT_EQ(Find<QSpinBox>("OMPThreadsSe")->maximum(), cpus);

  struct Field {
    const char* name;
    const char* value;
  };
  const Field fields[] = {{"KEd", "17"},        {"nitersEd", "333"},       {"savestepEd", "0"},    {"alphaEd", "0.25"},
                          {"gldaSeedEd", "42"}, {"MultTopicsEndEd", "30"}, {"bartm_topics", "12"}, {"bartm_iter", "55"},
                          {"bartmSeedEd", "9"}, {"hdpMaxIterEd", "77"}};
  for (const Field& f : fields) SetField(f.name, f.value);
  Find<QCheckBox>("gldaHoldOutCb")->setChecked(true);
  Find<QComboBox>("LDAMethodCb")->setCurrentIndex(2);
  Find<QSpinBox>("OMPThreadsSe")->setValue(1);
  frm->close();
  CloseMainWindow();

  OpenMainWindow();
  for (const Field& f : fields) EXPECT_EQ(Find<QLineEdit>(f.name)->text(), QString::fromLatin1(f.value)) << f.name;
  EXPECT_TRUE(Find<QCheckBox>("gldaHoldOutCb")->isChecked());
  EXPECT_EQ(Find<QComboBox>("LDAMethodCb")->currentIndex(), 2);
  EXPECT_EQ(Find<QSpinBox>("OMPThreadsSe")->value(), 1);
  const std::string conf = test::ReadFile(dir.file("config") + "/Vardex/local.conf");
  EXPECT_NE(conf.find("[RunParameters]"), std::string::npos) << conf;
  EXPECT_NE(conf.find("[FileHistory]"), std::string::npos) << conf;
}

}  // namespace
}  // namespace vardex
