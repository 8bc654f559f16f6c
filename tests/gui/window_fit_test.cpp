// The main window on small screens: its first size fits the screen's
// available area, every tab stays reachable, and each tab's status bar and
// bottom buttons stay inside the window while the groups scroll.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "gui/shell/main_frm.h"
#include "gui/shell/tab_page.h"
#include "gui/widgets/window_fit.h"
#include "support/main_window_fixture.h"

namespace vardex {
namespace {

TEST(WindowFit, FirstSizeWithinTheAvailableArea) {
  struct Case {
    QRect available;
    QSize expected;
  };
  const Case cases[] = {
      {QRect(0, 0, 1024, 768), QSize(1024 - kFrameAllowanceW, 768 - kFrameAllowanceH)},
      {QRect(0, 24, 1024, 744), QSize(1024 - kFrameAllowanceW, 744 - kFrameAllowanceH)},  // a top panel
      {QRect(0, 0, 1920, 1080), QSize(1200, 800)},
      {QRect(), QSize(1200, 800)},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstWindowSize(c.available), c.expected) << c.available.width();
}

class WindowOnScreen : public TMainWindowFixture {
protected:
  void SetUp() override { OpenMainWindow(); }
  // Every page keeps its status bar and bottom row inside the window.
  void ExpectEveryTabFits() {
    QTabWidget* pages = frm->MainPageControl();
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      QApplication::processEvents();
      auto* page = qobject_cast<TTabPage*>(pages->widget(i));
      ASSERT_NE(page, nullptr);
      const QRect inWindow(page->mapTo(frm.get(), QPoint(0, 0)), page->size());
      EXPECT_TRUE(frm->rect().contains(inWindow)) << pages->tabText(i).toStdString();
      if (QWidget* bar = page->StatusBar()) {
        const QRect barRect(bar->mapTo(frm.get(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(bar->isVisible()) << pages->tabText(i).toStdString();
        EXPECT_TRUE(frm->rect().contains(barRect)) << pages->tabText(i).toStdString();
      }
      // The last tab is never hidden behind scroll arrows.
      QTabBar* tabs = pages->tabBar();
      EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(pages->count() - 1))) << pages->width();
    }
    pages->setCurrentIndex(0);
  }
};

TEST_F(WindowOnScreen, OpensWithinTheScreenAndEveryTabFits) {
  const QRect available = frm->screen()->availableGeometry();
  EXPECT_LE(frm->width(), available.width());
  EXPECT_LE(frm->height(), available.height());
  EXPECT_EQ(frm->size(), FirstWindowSize(available));
  ExpectEveryTabFits();
  // Each tab's full caption is its tool tip (long captions may be elided).
  QTabWidget* pages = frm->MainPageControl();
  for (int i = 0; i < pages->count(); ++i) EXPECT_EQ(pages->tabToolTip(i), pages->tabText(i));
}

TEST_F(WindowOnScreen, AtTheFirstSizeOfA1024x768ScreenNothingIsForcedLarger) {
  const QSize size = FirstWindowSize(QRect(0, 0, 1024, 768));
  // The contents never ask for more than the screen gives: the groups scroll.
  EXPECT_LE(frm->minimumSizeHint().width(), size.width());
  EXPECT_LE(frm->minimumSizeHint().height(), size.height());
  frm->resize(size);
  QApplication::processEvents();
  EXPECT_EQ(frm->size(), size);
  ExpectEveryTabFits();
}

}  // namespace
}  // namespace vardex
