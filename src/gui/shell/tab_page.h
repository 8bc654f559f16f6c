// Base of the six pages of MainPageControl. A page is a scrollable column of
// groups (usually QGroupBox) with an optional button row and the tab's status
// bar at the bottom. The parts of the program put their groups on the page
// they belong to, in the order of the composition root
// (main_window_parts.cpp):
//
//   auto* group = new QGroupBox(QStringLiteral("Some step"));
//   group->setObjectName(QStringLiteral("someStepGb"));
//   frm.HdpTab()->AddGroup(group);
//
// and the tab's status bar with SetStatusBar().
#pragma once
#include <QWidget>

class QVBoxLayout;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;

namespace vardex {

class TTabPage : public QWidget {
  Q_OBJECT
public:
  TTabPage(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

  // The caption of the page's tab in MainPageControl.
  const QString& Caption() const { return m_caption; }

  // Appends a group below those added before; stretch > 0 lets it take the
  // spare height (grids, memos). The page takes ownership.
  void AddGroup(QWidget* group, int stretch = 0);
  // Puts the tab's status bar at the bottom of the page, below the scroll area
  // (a second call replaces the first bar, which is deleted).
  void SetStatusBar(QWidget* bar);
  QWidget* StatusBar() const { return m_statusBar; }
  // Adds a button to the row at the bottom of the page (right-aligned).
  void AddBottomButton(QWidget* button);
  // The tab's toolbar above the groups, created on first use (objectName:
  // the page's name followed by "ToolBar"). Several parts put their commands
  // on one page's toolbar, each from its own file, in call order.
  QToolBar* ToolBar();
  bool HasToolBar() const { return m_toolBar != nullptr; }
  // Adds a command: a QAction named buttonName + "Action" whose toolbar
  // button is named `buttonName`. Being an action, the command stays
  // reachable from the toolbar's "››" menu and the tab's menu when its button
  // does not fit. Returns the button; the command is its defaultAction(), on
  // which callers connect triggered and set the enabled state and tool tip
  // (the button follows the action).
  QToolButton* AddToolCommand(const char* buttonName, const QString& text, const QString& toolTip = {});
  void AddToolSeparator();
  // The "››" menu of the toolbar (the commands that do not fit); null
  // without a toolbar.
  QMenu* OverflowMenu() const;
  // The layout that holds the groups, for callers that need more control.
  QVBoxLayout* GroupsLayout() const { return m_groups; }

private:
  QString m_caption;
  QVBoxLayout* m_outer = nullptr;
  QVBoxLayout* m_groups = nullptr;
  QHBoxLayout* m_buttons = nullptr;
  QWidget* m_statusBar = nullptr;
  QToolBar* m_toolBar = nullptr;
};

}  // namespace vardex
