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

#include "gui/shell/main_frm.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/shell/tab_status_bar.h"
#include "hdp/kestrel.h"
#include "platform/format_settings.h"
#include "platform/notify.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

std::string SmallLdac() {
  std::string s;
  for (int d = 0; d < 40; ++d)
    s += "3 " + std::to_string(1 + d % 6) + ":2 " + std::to_string(7 + d % 4) + ":1 " + std::to_string(11 + d % 3) +
         ":3 \r\n";
  return s;
}

class HdpTabTest : public ::testing::Test {
protected:
  void SetUp() override {
    frm_ = std::make_unique<TMainFrm>();
    frm_->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return frm_->FirstActivationDone(); }, 5000));
    tab_ = frm_->HdpTab();
    test::WriteFile(dir_.file("in.ldac"), SmallLdac());
    fs::create_directory(dir_.path() / "out");
    tab_->hdpInFileFne->setText(QString::fromStdString(dir_.file("in.ldac")));
    tab_->hdpOutFolderDe->setText(QString::fromStdString(dir_.file("out")));
  }
  void TearDown() override {
    if (frm_->m_hdpRun) {
      hdpStopInference();
      (void)QTest::qWaitFor([this] { return !frm_->m_hdpRun; }, 20000);
    }
    for (auto* box : frm_->findChildren<QMessageBox*>()) box->close();
    frm_.reset();
  }
  QString Status() const { return tab_->hdpSBar->PanelText(0); }
  bool WaitForEnd() {
    return QTest::qWaitFor([this] { return !frm_->m_hdpRun; }, 30000);
  }
  QMessageBox* MessageBox() const { return frm_->findChild<QMessageBox*>(QStringLiteral("hdpMessageBox")); }

  test::TempDir dir_;
  std::unique_ptr<TMainFrm> frm_;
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
      {"hdpMaxIterEd", "100", "Max number of iterations:"}, {"hdpMaxTimeEd", "-1", "Max time (sec):"},
      {"hdpSaveLagEd", "5", "Save step:"},                  {"hdpEtaEd", "0.01", "Eta:"},
      {"hdpGammaEd", "1.0", "Gamma:"},                      {"hdpAlphaEd", "1.0", "Alpha:"},
      {"hdpGammaAEd", "1.0", "Gamma A:"},                   {"hdpGammaBEd", "1.0", "Gamma B:"},
      {"hdpAlphaAEd", "1.0", "Alpha A:"},                   {"hdpAlphaBEd", "1.0", "Alpha B:"},
  };
  TMainFrm fresh;
  for (const Field& f : fields) {
    auto* e = fresh.HdpTab()->findChild<QLineEdit*>(QString::fromLatin1(f.name));
    ASSERT_NE(e, nullptr) << f.name;
    EXPECT_EQ(e->text(), QString::fromLatin1(f.text)) << f.name;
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
  const FormatSettings saved = SystemFormatSettings();
  SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
  {
    TMainFrm ru;
    EXPECT_EQ(ru.HdpTab()->hdpEtaEd->text(), "0,01");
    EXPECT_EQ(ru.HdpTab()->hdpGammaEd->text(), "1,0");
    EXPECT_EQ(ru.HdpTab()->hdpAlphaBEd->text(), "1,0");
  }
  // The comma defaults parse there: a run starts and ends.
  tab_->hdpEtaEd->setText("0,01");
  for (QLineEdit* e : {tab_->hdpGammaEd, tab_->hdpAlphaEd, tab_->hdpGammaAEd, tab_->hdpGammaBEd, tab_->hdpAlphaAEd,
                       tab_->hdpAlphaBEd})
    e->setText("1,0");
  tab_->hdpMaxIterEd->setText("2");
  tab_->hdpStartBtnClick();
  const bool started = frm_->m_hdpRun;
  const bool ended = WaitForEnd();
  SetSystemFormatSettings(saved);
  EXPECT_TRUE(started);
  EXPECT_TRUE(ended);
  EXPECT_EQ(MessageBox(), nullptr);
  EXPECT_NE(test::ReadFile(dir_.path() / "out" / "final.info").find("eta: 0.010000"), std::string::npos);
}

TEST_F(HdpTabTest, MissingInputFileOnlyTellsSoInTheStatusBar) {
  tab_->hdpInFileFne->setText(QString::fromStdString(dir_.file("missing.ldac")));
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm_->m_hdpRun);
  EXPECT_EQ(Status(), "Status: No file with input data: " + tab_->hdpInFileFne->text());
  EXPECT_EQ(MessageBox(), nullptr);
  tab_->hdpInFileFne->clear();
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm_->m_hdpRun);
  EXPECT_EQ(Status(), "Status: A file with input data in LDA-C format is needed");
  EXPECT_FALSE(fs::exists(dir_.path() / "out" / "train.log"));
}

TEST_F(HdpTabTest, InvalidNumberShowsTheConversionErrorAndDoesNotStart) {
  tab_->hdpEtaEd->setText("0,01");  // a comma on a locale with a decimal point
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm_->m_hdpRun);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_EQ(MessageBox()->text(), "'0,01' is not a valid floating point value");
  MessageBox()->close();
  QTest::qWait(10);
  tab_->hdpEtaEd->setText("0.01");
  tab_->hdpSaveLagEd->setText("five");
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm_->m_hdpRun);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_EQ(MessageBox()->text(), "'five' is not a valid integer value");
  EXPECT_FALSE(fs::exists(dir_.path() / "out" / "train.log"));
}

TEST_F(HdpTabTest, MissingOutputFolderIsReported) {
  tab_->hdpOutFolderDe->setText(QString::fromStdString(dir_.file("nowhere")));
  tab_->hdpStartBtnClick();
  EXPECT_FALSE(frm_->m_hdpRun);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_EQ(MessageBox()->text(), "The folder for result output files does not exist.");
}

TEST_F(HdpTabTest, ZeroIterationsRunEndToEnd) {
  tab_->hdpMaxIterEd->setText("0");
  tab_->hdpStartBtnClick();
  ASSERT_TRUE(frm_->m_hdpRun);
  EXPECT_EQ(Status(), "Status: Calculating in progress...");
  EXPECT_EQ(tab_->hdpSBar->PanelText(1), "File name: " + tab_->hdpInFileFne->text());
  EXPECT_EQ(tab_->hdpPBar->maximum(), 0);  // indeterminate
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Status(), "Status: Calculations completed");
  EXPECT_GT(tab_->hdpPBar->maximum(), 0);
  EXPECT_EQ(tab_->hdpPBar->value(), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / "out" / "final.ds.csv"));
  EXPECT_TRUE(fs::exists(dir_.path() / "out" / "train.log"));
  // The library was released: a second start is accepted.
  tab_->hdpStartBtnClick();
  EXPECT_TRUE(frm_->m_hdpRun);
  ASSERT_TRUE(WaitForEnd());
}

TEST_F(HdpTabTest, ProgressBarFollowsTheSnapshots) {
  tab_->hdpMaxIterEd->setText("200");
  tab_->hdpSaveLagEd->setText("5");
  double fractionAt100 = -1;
  std::vector<int> seen;
  frm_->RegisterMessageHandler(WM_HDPCALC, [&](uintptr_t w, intptr_t l) {
    const intptr_t r = tab_->OnHDPCalc(w, l);
    if (l == 0) {
      seen.push_back(static_cast<int>(w));
      if (w == 100) fractionAt100 = double(tab_->hdpPBar->value()) / tab_->hdpPBar->maximum();
    }
    return r;
  });
  tab_->hdpStartBtnClick();
  ASSERT_TRUE(frm_->m_hdpRun);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_DOUBLE_EQ(fractionAt100, 0.5);
  ASSERT_EQ(seen.size(), 40u);
  EXPECT_EQ(seen.front(), 5);
  EXPECT_EQ(Status(), "Status: Calculations completed");
  EXPECT_EQ(tab_->hdpPBar->value(), 0);
}

TEST_F(HdpTabTest, TerminateDuringARunAndTheRulesMeanwhile) {
  tab_->hdpMaxIterEd->setText("-1");  // only the stop ends it
  tab_->hdpSaveLagEd->setText("1");
  QTabWidget* pages = frm_->MainPageControl();
  pages->setCurrentWidget(tab_);
  const int hdpIndex = pages->currentIndex();
  bool checked = false;
  frm_->RegisterMessageHandler(WM_HDPCALC, [&](uintptr_t w, intptr_t l) {
    if (l == 0 && w == 3 && !checked) {
      checked = true;
      frm_->ApplyIdleRules();
      EXPECT_FALSE(tab_->hdpStartBtn->isEnabled());
      EXPECT_TRUE(tab_->hdpStopBtn->isEnabled());
      QTabBar* bar = pages->tabBar();
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
      EXPECT_EQ(pages->currentIndex(), hdpIndex);  // no other tab while the run is active
      EXPECT_EQ(Status(), "Status: Calculating in progress...");
      QTest::mouseClick(tab_->hdpStopBtn, Qt::LeftButton);
      EXPECT_EQ(Status(), "Status: Calculating in progress...");  // nothing visible until the end
    }
    return tab_->OnHDPCalc(w, l);
  });
  tab_->hdpStartBtnClick();
  ASSERT_TRUE(frm_->m_hdpRun);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(checked);
  EXPECT_EQ(Status(), "Status: Calculations terminated by user");
  EXPECT_TRUE(fs::exists(dir_.path() / "out" / "final.ds.csv"));
  frm_->ApplyIdleRules();
  EXPECT_TRUE(tab_->hdpStartBtn->isEnabled());
  EXPECT_FALSE(tab_->hdpStopBtn->isEnabled());
}

}  // namespace
}  // namespace vardex
