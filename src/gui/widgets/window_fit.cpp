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
  const int w = std::min(kDesignedWidth, std::max(1, available.width() - kFrameAllowanceW));
  const int h = std::min(kDesignedHeight, std::max(1, available.height() - kFrameAllowanceH));
  return {w, h};
}

void FitToScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  const QSize size = FirstWindowSize(available);
  window->resize(size);
  if (!available.isEmpty()) {
    const QPoint topLeft(available.x() + std::max(0, (available.width() - size.width() - kFrameAllowanceW) / 2),
                         available.y() + std::max(0, (available.height() - size.height() - kFrameAllowanceH) / 2));
    window->move(topLeft);
  }
}

void ShowAllTabs(QTabWidget* pages) {
  pages->setUsesScrollButtons(false);
  pages->setElideMode(Qt::ElideRight);
  QTabBar* bar = pages->tabBar();
  bar->setExpanding(false);
  for (int i = 0; i < pages->count(); ++i) pages->setTabToolTip(i, pages->tabText(i));
}

}  // namespace vardex
