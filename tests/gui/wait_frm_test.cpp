/*
 * Exercises the wait dialog through its free functions, then the save dialog's default suffix and
 * the tab status bar. OpenWaitDialog creates the one dialog that WaitFrm returns until
 * CloseWaitDialog, and the owner stays disabled in between. WaitDialogProgress is given no dialog,
 * yet it drives the gauge and reads the stop request of the open one, so the tests open the dialog
 * first. As the dialog is shared by the whole process, the fixture closes it after each test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "support/main_window_fixture.h"

namespace vardex {
namespace {

class WaitFrmTest : public ::testing::Test {
protected:
  void SetUp() override {
    owner_ = std::make_unique<QWidget>();
    // DefaultOwnerIsTheMainWindow passes no owner and expects this widget back; the name is what
    // the fixture gives it to be taken for the main window.
    owner_->setObjectName("MainFrm");
    owner_->show();
  }
  void TearDown() override {
    // Closed while the owner still exists, since the dialog refers to it and closing enables it
    // again. It also lets the next test start with WaitFrm() null, even after a failed assertion.
    CloseWaitDialog();
    owner_.reset();
  }
  std::unique_ptr<QWidget> owner_;
};

TEST_F(WaitFrmTest, OpenShowsTextGaugeAndDisablesTheOwner) {
  EXPECT_EQ(WaitFrm(), nullptr);
  TWaitFrm* frm = OpenWaitDialog(QStringLiteral("\r\nFiltering..."), 100, owner_.get());
  ASSERT_NE(frm, nullptr);
  EXPECT_EQ(WaitFrm(), frm);
  EXPECT_TRUE(frm->isVisible());
  EXPECT_FALSE(frm->isModal());
  EXPECT_EQ(frm->windowTitle(), "Vardex");
  // The leading "\r\n" of the message arrives in the label as a single "\n".
  EXPECT_EQ(FindChild<QLabel>(frm, "Label1")->text(), "\nFiltering...");
  EXPECT_TRUE(FindChild<QPushButton>(frm, "StopBtn")->isHidden());
  EXPECT_EQ(FindChild<QPushButton>(frm, "StopBtn")->text(), QString::fromUtf8("Прервать"));
  EXPECT_EQ(FindChild<QProgressBar>(frm, "PBar")->maximum(), 100);
  EXPECT_FALSE(owner_->isEnabled());
  EXPECT_FALSE(frm->bTerm);
  EXPECT_FALSE(frm->bIntClose);

  // The gauge shows the percentage of its maximum.
  WaitDialogProgress progress;
  // 100 of 400 gives 25%; measured against the 100 passed on opening, the same position would read
  // 100%.
  progress.SetMaximum(400);
  progress.SetPosition(100);
  progress.Pump();
  EXPECT_EQ(FindChild<QProgressBar>(frm, "PBar")->text(), "25%");

  CloseWaitDialog();
  EXPECT_EQ(WaitFrm(), nullptr);
  EXPECT_TRUE(owner_->isEnabled());
}

TEST_F(WaitFrmTest, TheUserCannotCloseIt) {
  TWaitFrm* frm = OpenWaitDialog(QStringLiteral("Export..."), 100, owner_.get());
  // close() returns false when the widget refuses the close event. Escape is tried as well,
  // because a QDialog answers that key with reject() by default.
  EXPECT_FALSE(frm->close());
  EXPECT_TRUE(frm->isVisible());
  QTest::keyClick(frm, Qt::Key_Escape);
  EXPECT_TRUE(frm->isVisible());
  EXPECT_EQ(WaitFrm(), frm);
}

TEST_F(WaitFrmTest, StopButtonSetsTermAndDisablesItself) {
  TWaitFrm* frm = OpenWaitDialog(QStringLiteral("Calculating..."), 100, owner_.get());
  frm->ShowStopButton();
  WaitDialogProgress progress;
  // Checked before the click too, so that the true value below can only come from the button.
  EXPECT_FALSE(progress.StopRequested());
  QTest::mouseClick(FindChild<QPushButton>(frm, "StopBtn"), Qt::LeftButton);
  EXPECT_TRUE(frm->bTerm);
  EXPECT_FALSE(FindChild<QPushButton>(frm, "StopBtn")->isEnabled());
  EXPECT_TRUE(progress.StopRequested());
}

TEST_F(WaitFrmTest, LargeAmountsAreScaledToTheGauge) {
  OpenWaitDialog(QStringLiteral("Sorting..."), 100, owner_.get());
  WaitDialogProgress progress;
  // Ten billion does not fit the int range of QProgressBar (at most 2,147,483,647), so both values
  // have to be scaled down together: 5,000,000,000 of 10,000,000,000 must still read 50%.
  const long long big = 10'000'000'000LL;
  progress.SetMaximum(big);
  progress.SetPosition(big / 2);
  EXPECT_EQ(FindChild<QProgressBar>(WaitFrm(), "PBar")->text(), "50%");
  progress.SetPosition(big);
  EXPECT_EQ(FindChild<QProgressBar>(WaitFrm(), "PBar")->text(), "100%");
}

TEST_F(WaitFrmTest, OneDialogAtATimeAndTheScopeClosesOnEveryPath) {
  TWaitFrm* first = OpenWaitDialog(QStringLiteral("One"), 100, owner_.get());
  // A QPointer turns null when its object is destroyed, so this shows that opening the second
  // dialog deletes the first at once, without a pass of the event loop.
  QPointer<TWaitFrm> firstPtr = first;
  TWaitFrm* second = OpenWaitDialog(QStringLiteral("Two"), 100, owner_.get());
  EXPECT_TRUE(firstPtr.isNull());
  EXPECT_EQ(WaitFrm(), second);
  CloseWaitDialog();
  try {
    // The exception destroys the scope before the handler is entered, so the dialog must be gone
    // and the owner enabled again right after the try block.
    WaitDialogScope scope(QStringLiteral("Failing..."), 100, owner_.get());
    EXPECT_NE(WaitFrm(), nullptr);
    throw std::runtime_error("operation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(WaitFrm(), nullptr);
  EXPECT_TRUE(owner_->isEnabled());
  CloseWaitDialog();  // nothing open: no effect
}

TEST_F(WaitFrmTest, DefaultOwnerIsTheMainWindow) {
  OpenWaitDialog(QStringLiteral("Owner..."));
  ASSERT_NE(WaitFrm(), nullptr);
  EXPECT_EQ(WaitFrm()->Owner(), owner_.get());
}

}  // namespace
}  // namespace vardex

#include <QFileDialog>

#include "gui/widgets/save_dialog1.h"

namespace vardex {
namespace {

TEST(SaveDialog1, DefaultExtensionFollowsTheSelectedFilter) {
  const QStringList filters = {"MS Excel files (*.csv)", "Text files (*.txt)", "All files (*)"};
  std::unique_ptr<QFileDialog> dlg(CreateSaveDialog1(nullptr, "Save", filters));
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(dlg->objectName(), "sSaveDialog1");
  EXPECT_EQ(dlg->defaultSuffix(), "csv");
  dlg->selectNameFilter(filters[1]);
  // The signal is emitted by hand, standing in for a user's choice in the filter box.
  emit dlg->filterSelected(filters[1]);
  EXPECT_EQ(dlg->defaultSuffix(), "txt");
  // The text filter is still the selected one here, so the suffix has to follow the signal's
  // argument. "All files (*)" names no extension and the suffix goes back to csv.
  emit dlg->filterSelected(filters[2]);
  EXPECT_EQ(dlg->defaultSuffix(), "csv");
}

}  // namespace
}  // namespace vardex

#include <QLabel>

#include "gui/shell/tab_page.h"
#include "gui/shell/tab_status_bar.h"

namespace vardex {
namespace {

TEST(TabStatusBar, PanelsAndGaugeByName) {
  TTabPage page(QStringLiteral("tabTest"), QStringLiteral("Test"));
  // Created without a parent; findChild searches descendants only, so the lookups below also show
  // that SetStatusBar has put the bar under the page. Panels are found as the bar's name plus
  // "Panel" and a 0-based index.
  auto* bar = new TTabStatusBar(QStringLiteral("hdpSBar"), QStringLiteral("hdpPBar"));
  page.SetStatusBar(bar);
  EXPECT_EQ(page.StatusBar(), bar);
  EXPECT_EQ(page.findChild<QLabel*>("hdpSBarPanel0")->text(), "Status:");
  EXPECT_EQ(page.findChild<QLabel*>("hdpSBarPanel1")->text(), "File name:  ");
  ASSERT_NE(page.findChild<QProgressBar*>("hdpPBar"), nullptr);
  bar->SetPanelText(0, QStringLiteral("Status: Calculations completed"));
  EXPECT_EQ(bar->PanelText(0), "Status: Calculations completed");
  EXPECT_EQ(bar->PanelText(2), QString());
  // A second bar replaces the first.
  QPointer<QWidget> first = bar;
  // The replaced bar is deleted during the call, so pointers to it must not be kept. With no gauge
  // name given, the new bar has no gauge and Gauge() returns null.
  page.SetStatusBar(new TTabStatusBar(QStringLiteral("otherBar")));
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(page.findChild<TTabStatusBar*>("otherBar")->Gauge(), nullptr);
}

}  // namespace
}  // namespace vardex
