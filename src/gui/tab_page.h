// Base of the six pages of MainPageControl. A page is a scrollable column of
// groups (usually QGroupBox) with an optional button row and the tab's status
// bar at the bottom. Each part of the program adds its own group to the page
// it belongs to:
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
class QPushButton;
class QToolBar;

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
  // the page's name followed by "ToolBar"). Several parts put their buttons
  // on one page's toolbar, each from its own file; AddToolButton appends a
  // widget (usually a QToolButton with the control's objectName) and
  // AddToolSeparator a separator, in call order.
  QToolBar* ToolBar();
  void AddToolButton(QWidget* button);
  void AddToolSeparator();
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
