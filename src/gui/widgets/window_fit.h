// Fitting the main window to the screen it opens on: the first size is the
// designed 1200 x 800 where the screen's available area allows it and the
// available area less the window frame where it does not (a 1024 x 768
// screen keeps the run buttons and status bars on screen), and the tab bar
// shows all six tabs, eliding long captions, instead of hiding the last
// ones behind scroll arrows.
#pragma once
#include <QRect>
#include <QSize>

class QTabWidget;
class QWidget;

namespace vardex {

inline constexpr int kDesignedWidth = 1200;
inline constexpr int kDesignedHeight = 800;
// Room left for the window manager's frame and title bar.
inline constexpr int kFrameAllowanceW = 16;
inline constexpr int kFrameAllowanceH = 48;

// The first size of the main window on a screen with this available area.
QSize FirstWindowSize(const QRect& available);
// Resizes the window to its first size on its screen and centres it there.
void FitToScreen(QWidget* window);
// Brings a window of its own up for the user: restored when it was
// minimised, no larger than the available area of its screen (less the
// frame) and moved inside it, shown, raised and activated.
void BringUp(QWidget* window);

// Every tab stays reachable: no scroll arrows, long captions elided, each
// tab's full caption as its tool tip.
void ShowAllTabs(QTabWidget* pages);

}  // namespace vardex
