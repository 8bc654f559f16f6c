/*
 * Checks the main window as a whole: its tabs and their order, the state it starts with, the parts
 * it builds, the rules that enable controls while it is idle, and the path of messages from worker
 * threads. Runs are imitated by setting the window's public flags (m_hLDAThread, m_hdpRun,
 * m_StemmingBusy), so no engine has to work. Tests that need a visible window call ShowAndActivate
 * themselves, because the fixture leaves it unactivated. What the idle rules do is read after a
 * direct ApplyIdleRules call, or by letting the event loop turn until the idle hook has acted.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "gui/hdp/hdp_tab.h"
#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/lemmatization/sent_dict_group.h"
#include "gui/lemmatization/step1_group.h"
#include "gui/lemmatization/vocab_groups.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/main_menu_bar.h"
#include "gui/shell/notify_bridge.h"
#include "gui/shell/settings_commands.h"
#include "gui/topic_models/bigartm_page.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/topic_overview/topic_overview_commands.h"
#include "gui/viewer/artm_dicts_page.h"
#include "gui/viewer/repair_pages.h"
#include "gui/viewer/table_exports.h"
#include "gui/viewer/viewer_controller.h"
#include "platform/paths.h"
#include "support/main_window_fixture.h"

namespace vardex {
namespace {

class MainFrmTest : public TMainWindowFixture {
protected:
  // With false the window is not activated yet, which the test of the first activation depends on.
  void SetUp() override { OpenMainWindow(false); }
  // Clicks the tab with the mouse, as a user does.
  void ClickTab(int index) {
    QTabBar* bar = frm->MainPageControl()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
  }
  // Puts a named widget on a page. The window is never handed the pointer, so the idle rules have
  // to find the widget through the page it was added to.
  template <class W>
  W* Add(const char* name, TTabPage* page) {
    auto* w = new W();
    w->setObjectName(QString::fromLatin1(name));
    page->AddGroup(w);
    return w;
  }
};

// The order matters beyond looks: other tests here address tabs by number, such as 2 for Gibbs LDA
// and 4 for HDP.
TEST_F(MainFrmTest, SixTabsCaptionedInOrder) {
  QTabWidget* pages = frm->MainPageControl();
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->objectName(), "MainPageControl");
  EXPECT_EQ(frm->findChild<QTabWidget*>("MainPageControl"), pages);
  const char* captions[] = {"Lematization (Russian language)",
                            "View of VDLDA file",
                            "Gibbs LDA sampling",
                            "BigARTM",
                            "Hierarchical Dirichlet Process",
                            "Kullback-Leibler Distance, Jaccard index"};
  ASSERT_EQ(pages->count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pages->tabText(i), QString::fromUtf8(captions[i])) << i;
}

TEST_F(MainFrmTest, FirstActivationSetsCaptionAndFirstTabAndFreesSplash) {
  // A QPointer turns null when its object is deleted, which is how the test sees the splash freed
  // and not merely hidden.
  QPointer<QWidget> splash = new QWidget();
  splash->show();
  frm->SetSplash(splash);
  // Moves away from tab 0 first; otherwise finding tab 0 after the activation would prove nothing.
  frm->MainPageControl()->setCurrentIndex(3);
  EXPECT_NE(frm->windowTitle(), "Vardex Sentiment analysis 85 (64 bit)");
  ShowAndActivate();
  EXPECT_EQ(frm->windowTitle(), "Vardex Sentiment analysis 85 (64 bit)");
  EXPECT_EQ(frm->MainPageControl()->currentIndex(), 0);
  // The splash goes away shortly after the activation, without blocking.
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
}

TEST_F(MainFrmTest, DefaultsOfTheSharedState) {
  const TLdaParams& l = frm->my_lda;
  EXPECT_EQ(l.M, 1);
  EXPECT_EQ(l.V, 1);
  EXPECT_EQ(l.K, 1);
  EXPECT_EQ(l.niters, 10);
  EXPECT_EQ(l.savestep, 1);
  EXPECT_EQ(l.twords, 20);
  EXPECT_DOUBLE_EQ(l.alpha, 50.0);
  EXPECT_DOUBLE_EQ(l.beta, 0.1);
  EXPECT_EQ(frm->m_FileHistoryMax, 10);
  EXPECT_FALSE(frm->m_hLDAThread);
  EXPECT_FALSE(frm->m_hdpRun);
  EXPECT_FALSE(frm->m_StemmingBusy);

  // The settings folder exists and the two files are named in it.
  const std::filesystem::path conf = SettingsDir();
  EXPECT_TRUE(std::filesystem::is_directory(conf));
  EXPECT_EQ(frm->m_ConfDir, conf.string());
  EXPECT_EQ(frm->m_ConfFile, (conf / "local.conf").string());
  EXPECT_EQ(frm->m_TmpFixTopicsFile, (conf / "islda.bin").string());

  auto* threads = frm->findChild<QSpinBox*>("OMPThreadsSe");
  ASSERT_NE(threads, nullptr);
  // The lookup by name and the tab's accessor must lead to the same spin box.
  EXPECT_EQ(threads, frm->GibbsLdaTab()->OMPThreadsSe());
  // hardware_concurrency may return 0 when the count is unknown, so at least one processor is
  // assumed. With 8 processors the default is 7 threads; with one it is max(1, 0) = 1.
  const int cpus = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(threads->minimum(), 1);
  EXPECT_EQ(threads->maximum(), cpus);
  EXPECT_EQ(threads->value(), std::max(1, cpus - 1));  // one processor left free
}

// A second window is built beside the fixture's own to show that parts belong to one window and
// are not shared.
TEST_F(MainFrmTest, EveryPartIsBuiltOnceForItsOwnWindow) {
  TMainFrm other;
  // The loop variable hides the fixture's frm, so the body checks each window in turn.
  for (TMainFrm* frm : {frm.get(), &other}) {
    const TMainWindowParts& p = frm->Parts();
    const QObject* parts[] = {p.step1,         p.vocab,        p.sentDict,  p.viewer,   p.artmDicts,
                              p.repair,        p.tableExports, p.modelTabs, p.gibbsLda, p.resultSort,
                              p.topicOverview, p.bigArtm,      p.settings,  p.menuBar};
    for (const QObject* part : parts) {
      ASSERT_NE(part, nullptr);
      // Each part once: no other object of its class in the window.
      int same = 0;
      // findChildren covers the whole subtree, and comparing meta-objects matches the exact class.
      // A derived class does not count, but a class without Q_OBJECT shares its base's meta-object
      // and would be counted with it.
      for (const QObject* o : frm->findChildren<QObject*>())
        if (o->metaObject() == part->metaObject()) ++same;
      EXPECT_EQ(same, 1) << part->metaObject()->className();
    }
  }
  EXPECT_NE(frm->Parts().vocab, other.Parts().vocab);
  EXPECT_EQ(other.Parts().step1->window(), &other);
}

TEST_F(MainFrmTest, LemmatizationStepsStackInTheirOrder) {
  TTabPage* prep = frm->LemmatizationTab();
  QLayout* groups = prep->GroupsLayout();
  std::vector<QString> names;
  // Spacers and nested layouts have no widget and are skipped, so only the groups are compared.
  for (int i = 0; i < groups->count(); ++i)
    if (QWidget* w = groups->itemAt(i)->widget()) names.push_back(w->objectName());
  EXPECT_EQ(names, (std::vector<QString>{"st1Gb", "fmMergeGb", "Step2Gb", "Step3Gb", "csbdGb"}));
  // Only the word grid's group takes the spare height; the status bar is below the steps.
  for (int i = 0; i < groups->count(); ++i) {
    if (QWidget* w = groups->itemAt(i)->widget()) {
      // Equality checks both directions: Step2Gb must have a stretch, and no other group may have
      // one.
      EXPECT_EQ(prep->GroupsLayout()->stretch(i) > 0, w->objectName() == "Step2Gb") << w->objectName().toStdString();
    }
  }
  ASSERT_NE(prep->StatusBar(), nullptr);
  EXPECT_EQ(prep->StatusBar()->objectName(), "sStatusBar1");
  // The bar must not lie inside the container that holds the steps.
  EXPECT_FALSE(prep->GroupsLayout()->parentWidget()->isAncestorOf(prep->StatusBar()));
}

TEST_F(MainFrmTest, CloseProgramButtonsCloseTheMainWindow) {
  for (const char* name : {"ExitAppBtn", "sSpeedButton6", "sSpeedButton14", "sSpeedButton4"}) {
    EXPECT_NE(frm->findChild<QPushButton*>(name), nullptr) << name;
  }
  // The window has to be visible before the click, or the final check would pass without any
  // closing.
  ShowAndActivate();
  frm->findChild<QPushButton*>("ExitAppBtn")->click();
  EXPECT_FALSE(frm->isVisible());
}

// Goes through three states: nothing running, both engines running, and a preparation step
// running. Widgets are added before the rules are applied, and each state is set in full before
// ApplyIdleRules is called.
TEST_F(MainFrmTest, IdleRulesReachTheRealControls) {
  TTabPage* prep = frm->LemmatizationTab();
  TTabPage* gibbs = frm->GibbsLdaTab();
  TTabPage* hdp = frm->HdpTab();
  auto* merge = Add<QPushButton>("fmMergeBtn", prep);
  auto* memo = Add<QPlainTextEdit>("fmFilesMemo", prep);
  auto* out = Add<QLineEdit>("fmOutfileFe", prep);
  auto* run = Add<QPushButton>("Run_Button", gibbs);
  auto* stop = Add<QPushButton>("stop_Button", gibbs);
  auto* sweep = Add<QCheckBox>("MultTopicsCb", gibbs);
  auto* sweepEnd = Add<QLineEdit>("MultTopicsEndEd", gibbs);
  auto* method = Add<QComboBox>("LDAMethodCb", gibbs);
  // The item index selects the rule: 1 (ISLDA) allows the fix-topics button, 2 (Granulate LDA)
  // shows the window label, 0 does neither.
  method->addItems({"LDA", "ISLDA", "Granulate LDA"});
  auto* fix = Add<QPushButton>("ISLDAFixTopicsBtn", gibbs);
  auto* windowLb = Add<QLabel>("gldaWindowLb", gibbs);
  auto* hdpStart = Add<QPushButton>("hdpStartBtn", hdp);
  auto* hdpStop = Add<QPushButton>("hdpStopBtn", hdp);
  ShowAndActivate();

  frm->ApplyIdleRules();
  EXPECT_FALSE(merge->isEnabled());
  EXPECT_TRUE(run->isEnabled());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_FALSE(sweepEnd->isEnabled());
  EXPECT_FALSE(fix->isEnabled());
  // isHidden reads the widget's own flag. isVisible would be false anyway, since the Gibbs page is
  // not the current tab.
  EXPECT_TRUE(windowLb->isHidden());
  EXPECT_TRUE(hdpStart->isEnabled());
  EXPECT_FALSE(hdpStop->isEnabled());
  EXPECT_TRUE(frm->MainPageControl()->isEnabled());

  memo->setPlainText("a.vdlda\nb.vdlda");
  frm->ApplyIdleRules();
  EXPECT_FALSE(merge->isEnabled());  // no output file yet
  out->setText("merged.vdlda");
  sweep->setChecked(true);
  method->setCurrentIndex(2);
  // Any non-null pointer counts as a running LDA thread; the number in it is not looked at here.
  frm->m_hLDAThread = std::make_shared<int>(1);
  frm->m_hdpRun = true;
  frm->ApplyIdleRules();
  EXPECT_TRUE(merge->isEnabled());
  EXPECT_TRUE(sweepEnd->isEnabled());
  // Method 2 is selected, so the button stays off, and the label below is shown for the same
  // reason.
  EXPECT_FALSE(fix->isEnabled());
  EXPECT_FALSE(windowLb->isHidden());
  EXPECT_FALSE(run->isEnabled());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_FALSE(hdpStart->isEnabled());
  EXPECT_TRUE(hdpStop->isEnabled());

  method->setCurrentIndex(1);
  frm->m_hLDAThread.reset();
  frm->m_hdpRun = false;
  frm->m_StemmingBusy = true;
  frm->ApplyIdleRules();
  // isEnabled is also false when a parent is disabled, as the whole tab control is now.
  // WA_ForceDisabled tells whether the widget itself was switched off.
  EXPECT_FALSE(fix->testAttribute(Qt::WA_ForceDisabled));  // enabled in itself
  EXPECT_TRUE(windowLb->isHidden());
  EXPECT_FALSE(run->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_FALSE(frm->MainPageControl()->isEnabled());  // the whole tab control
  EXPECT_FALSE(run->isEnabled());                     // ... and all it holds

  // The idle hook applies the rules by itself.
  frm->m_StemmingBusy = false;
  // ApplyIdleRules is not called here; qWaitFor only turns the event loop, so the control comes
  // back through the hook alone.
  EXPECT_TRUE(QTest::qWaitFor([this] { return frm->MainPageControl()->isEnabled(); }, 2000));
}

TEST_F(MainFrmTest, TabChangeRefusedWhileHdpRunsAndViewerClosedEveryTime) {
  int viewerCloses = 0;
  frm->SetViewerCloseHook([&] { ++viewerCloses; });
  ShowAndActivate();
  QTabWidget* pages = frm->MainPageControl();
  ASSERT_EQ(pages->currentIndex(), 0);
  // Showing the window may already have called the hook, so counting starts afresh.
  viewerCloses = 0;

  frm->m_hdpRun = true;
  frm->m_vbfOpen = true;
  // The refused change still closes the viewer, exactly once, and clears m_vbfOpen.
  ClickTab(4);
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(viewerCloses, 1);
  EXPECT_FALSE(frm->m_vbfOpen);
  // The keyboard has its own ways to change tabs: arrow keys on the bar and Ctrl+PageDown on the
  // tab control. Both must be refused too.
  QTest::keyClick(pages->tabBar(), Qt::Key_Right);
  EXPECT_EQ(pages->currentIndex(), 0);
  QTest::keyClick(pages, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(pages->currentIndex(), 0);

  frm->m_hdpRun = false;
  // A running LDA thread locks the tabs just as an HDP run does.
  frm->m_hLDAThread = std::make_shared<int>(1);
  ClickTab(2);
  EXPECT_EQ(pages->currentIndex(), 0);

  frm->m_hLDAThread.reset();
  viewerCloses = 0;
  ClickTab(2);
  EXPECT_EQ(pages->currentIndex(), 2);
  // At least once, because an allowed change may close the viewer more than once.
  EXPECT_GE(viewerCloses, 1);

  // A preparation step does not lock the tab (it disables the whole control instead).
  frm->m_StemmingBusy = true;
  EXPECT_TRUE(frm->MainPageControlPageChanging());
  frm->m_StemmingBusy = false;
}

TEST_F(MainFrmTest, MessagesFromWorkerThreadsRunOnTheGuiThread) {
  // The worker runs beside the GUI thread, so values that cross between them are atomic.
  std::atomic<bool> onGui{false};
  std::atomic<int> posted{0};
  // Returning w * 2 shows that the argument went in and the result came back: 5 gives 10, 21 gives
  // 42. A non-zero l marks the posted message, so posted leaves out the sent ones.
  frm->RegisterMessageHandler(WM_HDPCALC, [&](uintptr_t w, intptr_t l) -> intptr_t {
    onGui = QThread::currentThread() == frm->thread();
    if (l != 0) ++posted;
    return static_cast<intptr_t>(w * 2);
  });
  VdNotifyTarget* target = frm->NotifyTarget();
  // Sent on the GUI thread: a direct call.
  EXPECT_EQ(VdSend(target, WM_HDPCALC, 5, 0), 10);
  // An unknown message gets 0.
  EXPECT_EQ(VdSend(target, WM_SORTPROGRESS, 5, 0), 0);

  std::atomic<intptr_t> result{-1};
  std::atomic<bool> guiCall{false};
  std::thread worker([&] {
    result = VdSend(target, WM_HDPCALC, 21, 0);  // waits for the GUI thread
    VdPost(target, WM_HDPCALC, 7, 1);
    RunInGuiThread([&] { guiCall = QThread::currentThread() == frm->thread(); });
  });
  // The test itself is the GUI thread and must keep handling events here, because VdSend in the
  // worker waits for it. Joining the worker first would block both.
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.load() != -1 && guiCall.load(); }, 5000));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_TRUE(onGui.load());
  // VdPost does not wait for its handler, so the message may still be queued after the join and
  // gets a wait of its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return posted.load() == 1; }, 5000));
}

// The target is taken while the window lives and must stay usable after it. The 7 before the reset
// proves that the handler was in place, so the later 0 means dropped and not unregistered.
TEST_F(MainFrmTest, ReportsAfterTheMainWindowIsGoneAreDropped) {
  frm->RegisterMessageHandler(WM_LDACALC, [](uintptr_t, intptr_t) -> intptr_t { return 7; });
  VdNotifyTarget* target = frm->NotifyTarget();
  EXPECT_EQ(VdSend(target, WM_LDACALC, 0, 0), 7);
  frm.reset();
  // A worker that outlives the window still holds the target.
  std::atomic<intptr_t> result{-1};
  std::thread worker([&] {
    result = VdSend(target, WM_LDACALC, 0, 0);
    VdPost(target, WM_LDACALC, 1, 0);
  });
  // No events are handled during this join, so VdSend has to return at once when the window is
  // gone; waiting for the GUI thread would hang the test.
  worker.join();
  // The starting value was -1, so 0 shows that the call did return.
  EXPECT_EQ(result.load(), 0);
}

}  // namespace
}  // namespace vardex
