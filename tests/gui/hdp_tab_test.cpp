// The page "Hierarchical Dirichlet Process": its controls, the start with its
// checks, the notices of the library and the rules while a run is active.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "gui/hdp/hdp_tab.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "hdp/kestrel.h"
#include "platform/format_settings.h"
#include "platform/notify.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Builds 40 one-line documents of three distinct words each. The word ranges 1-6, 7-10 and 11-13
// don't overlap, so no line names a word twice. For d = 7 the line is "3 2:2 10:1 12:3 ", which
// makes 6 tokens.
std::string SmallLdac() {
  std::string s;
  for (int d = 0; d < 40; ++d)
    s += "3 " + std::to_string(1 + d % 6) + ":2 " + std::to_string(7 + d % 4) + ":1 " + std::to_string(11 + d % 3) +
         ":3 \r\n";
  return s;
}

// Gives each test a main window whose HDP page already has a usable input file and an existing
// output folder, so a test changes just the field it is about.
class HdpTabTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    OpenMainWindow();
    tab_ = frm->HdpTab();
    test::WriteFile(dir_.file("in.ldac"), SmallLdac());
    // The folder has to exist beforehand, since a start with a missing one is refused.
    fs::create_directory(dir_.path() / "out");
    FindIn<QLineEdit>(tab_, "hdpInFileFne")->setText(QString::fromStdString(dir_.file("in.ldac")));
    FindIn<QLineEdit>(tab_, "hdpOutFolderDe")->setText(QString::fromStdString(dir_.file("out")));
  }
  // A test that fails halfway can leave a run going. It is stopped and waited for here, because
  // the window is torn down next and dir_, where the run writes, is destroyed after that.
  void TearDown() override {
    if (frm->m_hdpRun) {
      hdpStopInference();
      (void)QTest::qWaitFor([this] { return !frm->m_hdpRun; }, 20000);
    }
    // Message boxes don't block the start call, so one may still be open when a test ends.
    for (auto* box : frm->findChildren<QMessageBox*>()) box->close();
    TMainWindowFixture::TearDown();
  }
  QString Status() const { return FindIn<TTabStatusBar>(tab_, "hdpSBar")->PanelText(0); }
  // Keeps the event loop turning while it polls m_hdpRun, so the notices of the run get handled
  // meanwhile. Returns false if the run is still active after 30 seconds.
  bool WaitForEnd() {
    return QTest::qWaitFor([this] { return !frm->m_hdpRun; }, 30000);
  }
  // Finds the box by its object name and gives null when there is none, which the tests use to
  // show that no error was reported.
  QMessageBox* MessageBox() const { return frm->findChild<QMessageBox*>(QStringLiteral("hdpMessageBox")); }

  test::TempDir dir_;
  THdpTab* tab_ = nullptr;
};

TEST_F(HdpTabTest, ControlsCaptionsAndDefaults) {
  struct Field {
    const char* name;
    const char* text;
    const char* label;
  };
  // Tests run with VARDEX_LOCALE=en_US: the real defaults carry a point.
  const Field fields[] = {
      {"hdpMaxIterEd", "100", "Max number of iterations:"},
      {"hdpMaxTimeEd", "-1", "Max time (sec):"},
      {"hdpSaveLagEd", "5", "Save step:"},
      {"hdpEtaEd", "0.01", "Eta:"},
      {"hdpGammaEd", "1.0", "Gamma:"},
      {"hdpAlphaEd", "1.0", "Alpha:"},
      {"hdpGammaAEd", "1.0", "Gamma A:"},
      {"hdpGammaBEd", "1.0", "Gamma B:"},
      {"hdpAlphaAEd", "1.0", "Alpha A:"},
      {"hdpAlphaBEd", "1.0", "Alpha B:"},
  };
  // A second window is needed for the defaults, because SetUp has already filled the path fields
  // of the fixture's window.
  TMainFrm fresh;
  for (const Field& f : fields) {
    auto* e = fresh.HdpTab()->findChild<QLineEdit*>(QString::fromLatin1(f.name));
    ASSERT_NE(e, nullptr) << f.name;
    EXPECT_EQ(e->text(), QString::fromLatin1(f.text)) << f.name;
    // One single label must have both the exact caption and this edit as its buddy; a right
    // caption tied to another field doesn't count.
    bool labelled = false;
    for (auto* l : fresh.HdpTab()->findChildren<QLabel*>())
      labelled |= l->text() == QString::fromLatin1(f.label) && l->buddy() == e;
    EXPECT_TRUE(labelled) << f.label;
  }
  QStringList labels;
  for (auto* l : fresh.HdpTab()->findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("File with input data in LCA-C format:"));
  EXPECT_TRUE(labels.contains("Folder for result output files:"));
  EXPECT_EQ(fresh.HdpTab()->findChild<QLineEdit*>("hdpInFileFne")->text(), "");
  EXPECT_EQ(fresh.HdpTab()->findChild<QLineEdit*>("hdpOutFolderDe")->text(), "");
  auto* cb = fresh.HdpTab()->findChild<QCheckBox*>("hdpSampleHyperCb");
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->text(), "Sample hyper");
  EXPECT_FALSE(cb->isChecked());
  EXPECT_EQ(fresh.HdpTab()->findChild<QPushButton*>("hdpStartBtn")->text(), "Start calculations");
  EXPECT_EQ(fresh.HdpTab()->findChild<QPushButton*>("hdpStopBtn")->text(), "Terminate calculations");
  EXPECT_EQ(fresh.HdpTab()->findChild<QLabel*>("hdpSBarPanel0")->text(), "Status:");
  EXPECT_EQ(fresh.HdpTab()->findChild<QLabel*>("hdpSBarPanel1")->text(), "File name:  ");
  EXPECT_NE(fresh.HdpTab()->findChild<QProgressBar*>("hdpPBar"), nullptr);
}

TEST_F(HdpTabTest, DecimalCommaDefaultsOnARussianLocale) {
  // The format settings are shared by the whole process, so the old ones are kept and put back
  // before the test ends.
  const FormatSettings saved = SystemFormatSettings();
  SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
  {
    // The window is built after the switch, so that its default texts are made with the decimal
    // comma.
    TMainFrm ru;
    EXPECT_EQ(FindIn<QLineEdit>(ru.HdpTab(), "hdpEtaEd")->text(), "0,01");
    EXPECT_EQ(FindIn<QLineEdit>(ru.HdpTab(), "hdpGammaEd")->text(), "1,0");
    EXPECT_EQ(FindIn<QLineEdit>(ru.HdpTab(), "hdpAlphaBEd")->text(), "1,0");
  }
  // The comma defaults parse there: a run starts and ends.
  FindIn<QLineEdit>(tab_, "hdpEtaEd")->setText("0,01");
  for (const char* name : {"hdpGammaEd", "hdpAlphaEd", "hdpGammaAEd", "hdpGammaBEd", "hdpAlphaAEd", "hdpAlphaBEd"})
    FindIn<QLineEdit>(tab_, name)->setText("1,0");
  FindIn<QLineEdit>(tab_, "hdpMaxIterEd")->setText("2");
  tab_->hdpStartBtnClick();
  // Both results are stored and checked after the settings are restored. A failing ASSERT here
  // would leave the function early and hand the Russian settings to the following tests.
  const bool started = frm->m_hdpRun;
  const bool ended = WaitForEnd();
  SetSystemFormatSettings(saved);
  EXPECT_TRUE(started);
  EXPECT_TRUE(ended);
  EXPECT_EQ(MessageBox(), nullptr);
  // The comma belongs to the input field only: "0,01" is written to the file with a point.
  EXPECT_NE(test::ReadFile(dir_.path() / "out" / "final.info").find("eta: 0.010000"), std::string::npos);
}

TEST_F(HdpTabTest, MissingInputFileOnlyTellsSoInTheStatusBar) {
  FindIn<QLineEdit>(tab_, "hdpInFileFne")->setText(QString::fromStdString(dir_.file("missing.ldac")));
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm->m_hdpRun);
  EXPECT_EQ(Status(), "Status: No file with input data: " + FindIn<QLineEdit>(tab_, "hdpInFileFne")->text());
  EXPECT_EQ(MessageBox(), nullptr);
  // An empty name gets its own status text instead of the "No file" one, again without a message
  // box.
  FindIn<QLineEdit>(tab_, "hdpInFileFne")->clear();
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm->m_hdpRun);
  EXPECT_EQ(Status(), "Status: A file with input data in LDA-C format is needed");
  EXPECT_FALSE(fs::exists(dir_.path() / "out" / "train.log"));
}

TEST_F(HdpTabTest, InvalidNumberShowsTheConversionErrorAndDoesNotStart) {
  FindIn<QLineEdit>(tab_, "hdpEtaEd")->setText("0,01");  // a comma on a locale with a decimal point
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm->m_hdpRun);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_EQ(MessageBox()->text(), "'0,01' is not a valid floating point value");
  MessageBox()->close();
  // Lets the event loop run, so that a closed box awaiting deletion can go. Otherwise the next
  // search by name could find the old one.
  QTest::qWait(10);
  // Eta is made valid again so that the save step is the one wrong value left.
  FindIn<QLineEdit>(tab_, "hdpEtaEd")->setText("0.01");
  FindIn<QLineEdit>(tab_, "hdpSaveLagEd")->setText("five");
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm->m_hdpRun);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_EQ(MessageBox()->text(), "'five' is not a valid integer value");
  EXPECT_FALSE(fs::exists(dir_.path() / "out" / "train.log"));
}

TEST_F(HdpTabTest, MissingOutputFolderIsReported) {
  FindIn<QLineEdit>(tab_, "hdpOutFolderDe")->setText(QString::fromStdString(dir_.file("nowhere")));
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm->m_hdpRun);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_EQ(MessageBox()->text(), "The folder for result output files does not exist.");
}

TEST_F(HdpTabTest, ZeroIterationsRunEndToEnd) {
  FindIn<QLineEdit>(tab_, "hdpMaxIterEd")->setText("0");
  tab_->hdpStartBtnClick();
  ASSERT_TRUE(frm->m_hdpRun);
  // No events are processed between the start and these checks, so they see the page as the start
  // left it.
  EXPECT_EQ(Status(), "Status: Calculating in progress...");
  EXPECT_EQ(FindIn<TTabStatusBar>(tab_, "hdpSBar")->PanelText(1),
            "File name: " + FindIn<QLineEdit>(tab_, "hdpInFileFne")->text());
  EXPECT_EQ(FindIn<QProgressBar>(tab_, "hdpPBar")->maximum(), 0);  // indeterminate
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Status(), "Status: Calculations completed");
  // The bar has a real range again after the run, and stands at its beginning.
  EXPECT_GT(FindIn<QProgressBar>(tab_, "hdpPBar")->maximum(), 0);
  EXPECT_EQ(FindIn<QProgressBar>(tab_, "hdpPBar")->value(), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / "out" / "final.ds.csv"));
  EXPECT_TRUE(fs::exists(dir_.path() / "out" / "train.log"));
  // The library was released: a second start is accepted.
  tab_->hdpStartBtnClick();
  EXPECT_TRUE(frm->m_hdpRun);
  ASSERT_TRUE(WaitForEnd());
}

TEST_F(HdpTabTest, ProgressBarFollowsTheSnapshots) {
  FindIn<QLineEdit>(tab_, "hdpMaxIterEd")->setText("200");
  FindIn<QLineEdit>(tab_, "hdpSaveLagEd")->setText("5");
  // No real fraction is negative, so -1 remains if the notice for sweep 100 never comes.
  double fractionAt100 = -1;
  std::vector<int> seen;
  // Stands between the run and the page: with l == 0, w is the sweep of a snapshot. Other notices
  // are passed on without being recorded.
  frm->RegisterMessageHandler(WM_HDPCALC, [&](uintptr_t w, intptr_t l) {
    // The page handles the notice first, so the bar read below already includes this sweep.
    const intptr_t r = tab_->OnHDPCalc(w, l);
    if (l == 0) {
      seen.push_back(static_cast<int>(w));
      if (w == 100)
        fractionAt100 =
            double(FindIn<QProgressBar>(tab_, "hdpPBar")->value()) / FindIn<QProgressBar>(tab_, "hdpPBar")->maximum();
    }
    return r;
  });
  tab_->hdpStartBtnClick();
  ASSERT_TRUE(frm->m_hdpRun);
  ASSERT_TRUE(WaitForEnd());
  // Sweep 100 of 200 is half, whatever scale the bar uses.
  EXPECT_DOUBLE_EQ(fractionAt100, 0.5);
  // 200 sweeps with a save step of 5 give 200 / 5 = 40 notices, the first at sweep 5.
  ASSERT_EQ(seen.size(), 40u);
  EXPECT_EQ(seen.front(), 5);
  EXPECT_EQ(Status(), "Status: Calculations completed");
  EXPECT_EQ(FindIn<QProgressBar>(tab_, "hdpPBar")->value(), 0);
}

TEST_F(HdpTabTest, TerminateDuringARunAndTheRulesMeanwhile) {
  FindIn<QLineEdit>(tab_, "hdpMaxIterEd")->setText("-1");  // only the stop ends it
  // A notice after every sweep makes sure that the handler below sees sweep 3.
  FindIn<QLineEdit>(tab_, "hdpSaveLagEd")->setText("1");
  QTabWidget* pages = frm->MainPageControl();
  pages->setCurrentWidget(tab_);
  const int hdpIndex = pages->currentIndex();
  bool checked = false;
  frm->RegisterMessageHandler(WM_HDPCALC, [&](uintptr_t w, intptr_t l) {
    // The checks run inside a notice, when the run is certain to be active. The flag also proves
    // at the end that they ran at all.
    if (l == 0 && w == 3 && !checked) {
      checked = true;
      // The rules are applied by hand, as no idle time comes inside a handler. The stop button
      // must be enabled for the click below to work.
      frm->ApplyIdleRules();
      EXPECT_FALSE(FindIn<QPushButton>(tab_, "hdpStartBtn")->isEnabled());
      EXPECT_TRUE(FindIn<QPushButton>(tab_, "hdpStopBtn")->isEnabled());
      QTabBar* bar = pages->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
      EXPECT_EQ(pages->currentIndex(), hdpIndex);  // no other tab while the run is active
      EXPECT_EQ(Status(), "Status: Calculating in progress...");
      QTest::mouseClick(FindIn<QPushButton>(tab_, "hdpStopBtn"), Qt::LeftButton);
      EXPECT_EQ(Status(), "Status: Calculating in progress...");  // nothing visible until the end
    }
    // The page still gets the notice, here after the checks.
    return tab_->OnHDPCalc(w, l);
  });
  tab_->hdpStartBtnClick();
  ASSERT_TRUE(frm->m_hdpRun);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(checked);
  EXPECT_EQ(Status(), "Status: Calculations terminated by user");
  // A stopped run writes its final files too.
  EXPECT_TRUE(fs::exists(dir_.path() / "out" / "final.ds.csv"));
  // The buttons follow the ended run once the rules are applied again.
  frm->ApplyIdleRules();
  EXPECT_TRUE(FindIn<QPushButton>(tab_, "hdpStartBtn")->isEnabled());
  EXPECT_FALSE(FindIn<QPushButton>(tab_, "hdpStopBtn")->isEnabled());
}

}  // namespace
}  // namespace vardex
