#include "gui/shell/tool_bar_menus.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace vardex {
namespace {

// QToolBar's extension button; it shows its menu of hidden actions when the
// toolbar sits outside a QMainWindow's toolbar area, as the tab toolbars do.
QToolButton* ExtensionButton(const QToolBar* bar) {
  return bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
}

QMenu* DropDownOf(const QToolBar* bar, QAction* action) {
  if (action->isSeparator()) return nullptr;
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  return button ? button->menu() : nullptr;
}

}  // namespace

QMenu* PrepareOverflowMenu(QToolBar* bar) {
  QToolButton* ext = ExtensionButton(bar);
  QMenu* menu = ext ? ext->menu() : nullptr;
  if (!menu) return nullptr;
  if (menu->property("vardexPrepared").toBool()) return menu;
  menu->setProperty("vardexPrepared", true);
  menu->setObjectName(bar->objectName() + QStringLiteral("Overflow"));
  menu->setToolTipsVisible(true);
  ext->setToolTip(QStringLiteral("More commands"));
  // The toolbar refills the menu whenever its layout changes; the drop-downs
  // of the hidden buttons are added when it opens.
  QObject::connect(menu, &QMenu::aboutToShow, bar, [menu, bar] { AddDropDownMenus(menu, bar); });
  return menu;
}

QMenu* OverflowMenu(const QToolBar* bar) {
  QToolButton* ext = ExtensionButton(bar);
  QMenu* menu = ext ? ext->menu() : nullptr;
  return menu && menu->property("vardexPrepared").toBool() ? menu : nullptr;
}

void AddDropDownMenus(QMenu* menu, const QToolBar* bar) {
  const QList<QAction*> entries = menu->actions();
  for (int i = 0; i < entries.size(); ++i) {
    QMenu* dropDown = DropDownOf(bar, entries[i]);
    if (!dropDown) continue;
    QAction* sub = dropDown->menuAction();
    if (menu->actions().contains(sub)) continue;
    QAction* before = i + 1 < entries.size() ? entries[i + 1] : nullptr;
    menu->insertAction(before, sub);
  }
}

void FillWithToolBarCommands(QMenu* menu, const QToolBar* bar) {
  menu->clear();
  menu->addActions(bar->actions());
  AddDropDownMenus(menu, bar);
}

}  // namespace vardex
