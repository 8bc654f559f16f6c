#include "gui/shell/tab_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/shell/tool_bar_menus.h"

namespace vardex {

TTabPage::TTabPage(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption) {
  setObjectName(objectName);
  m_outer = new QVBoxLayout(this);
  m_outer->setContentsMargins(4, 4, 4, 4);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(objectName + QStringLiteral("Scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  content->setObjectName(objectName + QStringLiteral("Content"));
  m_groups = new QVBoxLayout(content);
  m_groups->setContentsMargins(0, 0, 0, 0);
  // Keeps the groups at the top while none of them stretches.
  m_groups->addStretch(1);
  scroll->setWidget(content);
  m_outer->addWidget(scroll, 1);

  m_buttons = new QHBoxLayout();
  m_buttons->addStretch(1);
  m_outer->addLayout(m_buttons);
}

void TTabPage::AddGroup(QWidget* group, int stretch) {
  // Insert before the trailing stretch; a stretching group makes that
  // stretch irrelevant, because it takes the spare height itself.
  m_groups->insertWidget(m_groups->count() - 1, group, stretch);
  if (stretch > 0) m_groups->setStretch(m_groups->count() - 1, 0);
}

void TTabPage::SetStatusBar(QWidget* bar) {
  if (m_statusBar) {
    m_outer->removeWidget(m_statusBar);
    delete m_statusBar;
  }
  m_statusBar = bar;
  if (bar) m_outer->addWidget(bar, 0);
}

void TTabPage::AddBottomButton(QWidget* button) { m_buttons->addWidget(button); }

QToolBar* TTabPage::ToolBar() {
  if (!m_toolBar) {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(objectName() + QStringLiteral("ToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_outer->insertWidget(0, m_toolBar, 0);
    PrepareOverflowMenu(m_toolBar);
  }
  return m_toolBar;
}

QToolButton* TTabPage::AddToolCommand(const char* buttonName, const QString& text, const QString& toolTip) {
  const QString name = QString::fromLatin1(buttonName);
  auto* action = new QAction(text, this);
  action->setObjectName(name + QStringLiteral("Action"));
  action->setToolTip(toolTip.isEmpty() ? text : toolTip);
  // The button shows the caption exactly (the icon text QAction derives
  // from the text drops a trailing "...").
  action->setIconText(text);
  ToolBar()->addAction(action);
  auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action));
  button->setObjectName(name);
  // Tab reaches the command as it reached the plain buttons before.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

void TTabPage::AddToolSeparator() { ToolBar()->addSeparator(); }

QMenu* TTabPage::OverflowMenu() const { return m_toolBar ? vardex::OverflowMenu(m_toolBar) : nullptr; }

}  // namespace vardex
