/*
 * Keeps windows inside the usable area of their screen. FitToScreen gives a window its computed
 * first size and centres it, while BringUp keeps the present size and place as far as they fit.
 * The frame allowance is subtracted throughout because resize() sets the size without the frame,
 * whereas move() places the frame's corner.
 */
#include "gui/widgets/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace vardex {

QSize FirstWindowSize(const QRect& available) {
  if (available.isEmpty()) return {kDesignedWidth, kDesignedHeight};
  // An available area of 1024 x 768 gives 1008 x 720; the inner max keeps the size positive on a
  // tiny one.
  const int w = std::min(kDesignedWidth, std::max(1, available.width() - kFrameAllowanceW));
  const int h = std::min(kDesignedHeight, std::max(1, available.height() - kFrameAllowanceH));
  return {w, h};
}

void FitToScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  // Without a screen the area stays empty: the window gets the designed size and is not moved.
  const QRect available = screen ? screen->availableGeometry() : QRect();
  const QSize size = FirstWindowSize(available);
  window->resize(size);
  if (!available.isEmpty()) {
    // On 1920 x 1080 the offsets are (1920 - 1200 - 16) / 2 = 352 and (1080 - 800 - 48) / 2 = 116.
    const QPoint topLeft(available.x() + std::max(0, (available.width() - size.width() - kFrameAllowanceW) / 2),
                         available.y() + std::max(0, (available.height() - size.height() - kFrameAllowanceH) / 2));
    window->move(topLeft);
  }
}

void BringUp(QWidget* window) {
  // Only the minimised bit is cleared, so a maximised window comes back maximised.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  if (!available.isEmpty()) {
    const int maxW = std::max(1, available.width() - kFrameAllowanceW);
    const int maxH = std::max(1, available.height() - kFrameAllowanceH);
    const QSize size(std::min(window->width(), maxW), std::min(window->height(), maxH));
    if (size != window->size()) window->resize(size);
    // std::clamp needs a lower bound no greater than the upper one, which the max ensures when the
    // window fills the area.
    const int x = std::clamp(window->x(), available.x(),
                             std::max(available.x(), available.right() - size.width() - kFrameAllowanceW));
    const int y = std::clamp(window->y(), available.y(),
                             std::max(available.y(), available.bottom() - size.height() - kFrameAllowanceH));
    if (QPoint(x, y) != window->pos()) window->move(x, y);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void ShowAllTabs(QTabWidget* pages) {
  pages->setUsesScrollButtons(false);
  pages->setElideMode(Qt::ElideRight);
  QTabBar* bar = pages->tabBar();
  bar->setExpanding(false);
  // The tips copy the present captions, so tabs must be added and named before this call.
  for (int i = 0; i < pages->count(); ++i) pages->setTabToolTip(i, pages->tabText(i));
}

}  // namespace vardex
