/*
 * Builds the main window's menu bar and keeps its entries in step with the buttons they stand for.
 * The menus hold no program logic: File and Run entries trigger the command or click the button of
 * a tab, and page menus list the commands of the page's toolbar. m_pages ties each tab to its menu
 * and its run and stop buttons, so it is filled before the menus are built. After each idle pass
 * UpdateStates copies the enabled states, and an event filter brings a page to the front before
 * one of its commands is picked.
 */
#include "gui/shell/main_menu_bar.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <tuple>
#include <utility>

#include "gui/compare/kl_distance_tab.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/settings_commands.h"
#include "gui/shell/tab_page.h"
#include "gui/shell/tool_bar_menus.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "shell/run_state.h"

namespace vardex {
namespace {

QAction* NewAction(QObject* parent, const char* name, const QString& text, const QString& toolTip,
                   const QList<QKeySequence>& keys = {}) {
  auto* a = new QAction(text, parent);
  a->setObjectName(QString::fromLatin1(name));
  a->setToolTip(toolTip);
  a->setShortcuts(keys);
  return a;
}

QMenu* NewMenu(QMenuBar* bar, const char* name, const QString& title) {
  QMenu* m = bar->addMenu(title);
  m->setObjectName(QString::fromLatin1(name));
  m->setToolTipsVisible(true);
  return m;
}

// Called for every entry at each idle pass, so it writes only when the state differs; a null
// action is skipped.
void SetEnabled(QAction* a, bool on) {
  if (a && a->isEnabled() != on) a->setEnabled(on);
}

}  // namespace

TMainMenuBar* MainMenuBar(TMainFrm& frm) { return frm.Parts().menuBar; }

TMainMenuBar::TMainMenuBar(TMainFrm& frm) : QObject(&frm), m_frm(frm) {
  setObjectName(QStringLiteral("mainMenuBar"));
  frm.menuBar()->setObjectName(QStringLiteral("menuBar"));
  // In the window on every desktop: a desktop's global menu would pick the
  // commands past the tab-showing rule below.
  frm.menuBar()->setNativeMenuBar(false);
  // Must come before BuildFileMenu, which lists the history only when m_history is set.
  if (TSettingsCommands* settings = SettingsCommands(frm)) m_history = settings->FileHistoryPm();
  // Each row holds the page, its menu (set later by BuildPageMenus) and the object names of its
  // run and stop buttons. Pages without a model have null names, which leave the Run menu's
  // entries disabled there.
  m_pages = {
      {frm.LemmatizationTab(), nullptr, nullptr, nullptr},
      {frm.ViewVdldaTab(), nullptr, nullptr, nullptr},
      {frm.GibbsLdaTab(), nullptr, "Run_Button", "stop_Button"},
      {frm.BigArtmTab(), nullptr, "bigartm_Run_Button", "bigartm_Stop_Button"},
      {frm.HdpTab(), nullptr, "hdpStartBtn", "hdpStopBtn"},
      {frm.KlDistanceTab(), nullptr, nullptr, nullptr},
  };
  BuildFileMenu();
  BuildRunMenu();
  BuildPageMenus();
  // The states follow from the first idle pass on, when every control the
  // rules read exists.
  frm.AddIdleHandler([this] { UpdateStates(); });
}

void TMainMenuBar::BuildFileMenu() {
  m_file = NewMenu(m_frm.menuBar(), "menuFile", QStringLiteral("&File"));
  m_loadProject = NewAction(this, "actionLoadProject", QStringLiteral("&Load project..."),
                            QStringLiteral("Load project."), {QKeySequence(Qt::CTRL | Qt::Key_O)});
  m_saveProject =
      NewAction(this, "actionSaveProject", QStringLiteral("&Save project"),
                QStringLiteral("Save project (with the BigARTM dictionaries when the BigARTM tab is shown)"),
                {QKeySequence(Qt::CTRL | Qt::Key_S)});
  m_closeProgram = NewAction(this, "actionCloseProgram", QStringLiteral("&Close program"),
                             QStringLiteral("Close program"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
  // The project commands of the model tabs: the BigARTM tab's while it is
  // shown (its projects name the dictionaries too), the Gibbs LDA tab's otherwise.
  connect(m_loadProject, &QAction::triggered, this, [this] {
    if (QAction* a = ModelTabCommand("LoadProjectBtn", "sSpeedButton16")) a->trigger();
  });
  connect(m_saveProject, &QAction::triggered, this, [this] {
    if (QAction* a = ModelTabCommand("SaveProjectBtn", "sSpeedButton3")) a->trigger();
  });
  // Goes through the frame's closeEvent, which can still refuse while jobs are running.
  connect(m_closeProgram, &QAction::triggered, &m_frm, &QWidget::close);
  m_file->addAction(m_loadProject);
  m_file->addAction(m_saveProject);
  if (m_history) m_file->addMenu(m_history);
  m_file->addSeparator();
  m_file->addAction(m_closeProgram);
}

void TMainMenuBar::BuildRunMenu() {
  m_run = NewMenu(m_frm.menuBar(), "menuRun", QStringLiteral("&Run"));
  m_runModel = NewAction(this, "actionRunModel", QStringLiteral("&Run current model"),
                         QStringLiteral("Run simulation of the current tab (Gibbs LDA, BigARTM) or start the HDP "
                                        "calculations"),
                         {QKeySequence(Qt::Key_F5)});
  m_stopModel = NewAction(this, "actionStopModel", QStringLiteral("&Stop current model"),
                          QStringLiteral("Stop simulation of the current tab or terminate the HDP calculations"),
                          {QKeySequence(Qt::SHIFT | Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Period)});
  // The flag is captured by value, so each action keeps its own choice of button. The page is
  // looked up at the moment of the pick, not when the menu is built.
  for (auto [action, run] : {std::pair{m_runModel, true}, std::pair{m_stopModel, false}}) {
    connect(action, &QAction::triggered, this, [this, run] {
      const Page* p = CurrentPage();
      auto* b = qobject_cast<QAbstractButton*>(PageButton(p, p ? (run ? p->run : p->stop) : nullptr));
      // The button's present state decides, since the action's state dates from the last idle
      // pass.
      if (b && b->isEnabled()) b->click();
    });
    m_run->addAction(action);
  }
}

void TMainMenuBar::BuildPageMenus() {
  struct Title {
    const char* name;
    const char* title;
  };
  // Matched to m_pages by index, so both must keep the same order: index 2 is the Gibbs LDA tab in
  // both. A page without a toolbar gets no menu but still uses up its title.
  const Title titles[] = {{"menuLemmatization", "&Lematization"},
                          {"menuViewer", "&Viewer"},
                          {"menuGibbsLda", "&Gibbs LDA"},
                          {"menuBigArtm", "&BigARTM"},
                          {"menuHdp", "&HDP"},
                          {"menuKlDistance", "&KL distance"}};
  for (size_t i = 0; i < m_pages.size(); ++i) {
    Page& p = m_pages[i];
    if (!p.page->HasToolBar()) continue;
    p.menu = NewMenu(m_frm.menuBar(), titles[i].name, QString::fromLatin1(titles[i].title));
    QToolBar* bar = p.page->ToolBar();
    FillWithToolBarCommands(p.menu, bar);
    // Commands added to the toolbar later are listed too.
    QMenu* menu = p.menu;
    connect(menu, &QMenu::aboutToShow, this, [menu, bar] { FillWithToolBarCommands(menu, bar); });
    // Lets eventFilter see a pick before the menu acts on it.
    menu->installEventFilter(this);
  }
}

// Returns nullptr for a page that has no toolbar, and for one that is not in m_pages.
QMenu* TMainMenuBar::PageMenu(const TTabPage* page) const {
  for (const Page& p : m_pages)
    if (p.page == page) return p.menu;
  return nullptr;
}

// The result points into m_pages, so it holds only as long as that list is not changed.
const TMainMenuBar::Page* TMainMenuBar::CurrentPage() const {
  QWidget* current = m_frm.MainPageControl()->currentWidget();
  for (const Page& p : m_pages)
    if (p.page == current) return &p;
  return nullptr;
}

QWidget* TMainMenuBar::Control(TTabPage* page, const char* name) const {
  if (!name) return nullptr;
  // Looked up once (the states are updated at every idle pass).
  QPointer<QWidget>& slot = m_controls[name];
  if (!slot) slot = page->findChild<QWidget*>(QString::fromLatin1(name));
  return slot.data();
}

QWidget* TMainMenuBar::PageButton(const Page* p, const char* name) const {
  return p ? Control(p->page, name) : nullptr;
}

// Any tab other than BigARTM, the viewer included, falls back to the Gibbs LDA button. The result
// is null when the button is missing, is not a tool button or has no default action; callers check
// for that.
QAction* TMainMenuBar::ModelTabCommand(const char* gibbs, const char* bigartm) const {
  const bool onBigArtm = m_frm.MainPageControl()->currentWidget() == m_frm.BigArtmTab();
  auto* b = qobject_cast<QToolButton*>(onBigArtm ? Control(m_frm.BigArtmTab(), bigartm)
                                                 : Control(m_frm.GibbsLdaTab(), gibbs));
  return b ? b->defaultAction() : nullptr;
}

void TMainMenuBar::UpdateStates() {
  QTabWidget* tabs = m_frm.MainPageControl();
  const bool pagesOn = tabs->isEnabled();
  // The current page's menu needs no tab change and stays usable while changes are barred. With
  // the Gibbs LDA tab current and mayChange false, its menu is on and the other page menus are
  // off.
  const bool mayChange = CanChangeTab(m_frm.CurrentRunState());
  for (const Page& p : m_pages) {
    if (p.menu) SetEnabled(p.menu->menuAction(), pagesOn && (tabs->currentWidget() == p.page || mayChange));
  }
  for (auto [action, gibbs, bigartm] : {std::tuple{m_loadProject, "LoadProjectBtn", "sSpeedButton16"},
                                        std::tuple{m_saveProject, "SaveProjectBtn", "sSpeedButton3"}}) {
    QAction* command = ModelTabCommand(gibbs, bigartm);
    SetEnabled(action, pagesOn && command && command->isEnabled());
  }
  if (m_history) SetEnabled(m_history->menuAction(), pagesOn);
  const Page* current = CurrentPage();
  for (auto [action, run] : {std::pair{m_runModel, true}, std::pair{m_stopModel, false}}) {
    QWidget* b = PageButton(current, current ? (run ? current->run : current->stop) : nullptr);
    // A widget also counts as disabled when a parent is, so pagesOn needs no separate test here.
    SetEnabled(action, b && b->isEnabled());
  }
}

// Runs before the menu handles the event. Returning false passes the event on, so the menu
// triggers the command with its page already in front; returning true swallows it.
bool TMainMenuBar::eventFilter(QObject* watched, QEvent* e) {
  const Page* page = nullptr;
  for (const Page& p : m_pages)
    if (p.menu && p.menu == watched) page = &p;
  if (!page) return QObject::eventFilter(watched, e);
  QAction* picked = nullptr;
  if (e->type() == QEvent::MouseButtonRelease) {
    picked = page->menu->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint());
    // A release counts as a pick only over the highlighted entry.
    if (picked != page->menu->activeAction()) picked = nullptr;
  } else if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Whether the space bar activates an entry depends on the widget style, so the style is asked.
    const bool spacePicks =
        key == Qt::Key_Space && page->menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, page->menu);
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || spacePicks)
      picked = page->menu->activeAction();
  }
  // Separators, submenus and disabled entries run no command, so they must not switch the tab; the
  // menu deals with them itself.
  if (!picked || picked->isSeparator() || picked->menu() || !picked->isEnabled()) return false;
  // Shown through the tab-change rule; when the change is refused the pick
  // goes nowhere and the menu stays open.
  return !m_frm.ShowPageForCommand(page->page);
}

}  // namespace vardex
