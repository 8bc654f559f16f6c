// The commands of a tab's toolbar offered in menus: the toolbar's own "››"
// menu (the commands that do not fit) and the tab's menu in the menu bar.
// Both hold the toolbar's own QActions, so a command triggered from a menu
// runs the button's handler and follows its enabled state and tool tip. A
// button with a drop-down menu (file history, extra Phi matrices) brings its
// menu along as a submenu right after the command.
#pragma once

class QMenu;
class QToolBar;

namespace vardex {

// The menu of the toolbar's "››" button, named <toolbar>Overflow, with tool
// tips shown and the drop-down submenus added each time it opens. Null when
// the toolbar has no such button.
QMenu* PrepareOverflowMenu(QToolBar* bar);
// The prepared "››" menu of the toolbar (PrepareOverflowMenu), or null.
QMenu* OverflowMenu(const QToolBar* bar);
// Inserts after each command of `menu` that belongs to `bar` the drop-down
// menu of its button, where it has one and the submenu is not there yet.
void AddDropDownMenus(QMenu* menu, const QToolBar* bar);
// Replaces the entries of `menu` by every command of `bar` in toolbar order,
// separators included, with their drop-down submenus.
void FillWithToolBarCommands(QMenu* menu, const QToolBar* bar);

}  // namespace vardex
