// Every command of every tab's toolbar stays reachable whatever the window's
// size: on the toolbar, or in its "››" menu when it does not fit, and always
// in the tab's menu in the menu bar. Picked from a menu it does what its
// button does. The commands are enumerated from the toolbars, so a new button
// is covered without a change here. The suite runs this file again at the
// scale factors 1.5 and 2 (tests/gui/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui/compare/word_distance_window.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/topic_chart_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/main_menu_bar.h"
#include "gui/shell/settings_commands.h"
#include "gui/shell/tab_page.h"
#include "gui/shell/tool_bar_menus.h"
#include "gui/shell/wait_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"
#include "models/lda_corpus_fixture.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// What a command visibly does: the modal dialogs it opens (each answered
// with a cancel), the windows it leaves shown, the status panels it writes
// and whether it works behind the wait dialog.
struct Effect {
  QStringList dialogs;
  QStringList windows;
  QStringList status;
  bool waitDialog = false;

  bool operator==(const Effect& o) const {
    return dialogs == o.dialogs && windows == o.windows && status == o.status && waitDialog == o.waitDialog;
  }
  bool Empty() const { return dialogs.isEmpty() && windows.isEmpty() && status.isEmpty() && !waitDialog; }
  std::string Describe() const {
    return ("dialogs [" + dialogs.join(", ") + "] windows [" + windows.join(", ") + "] status [" + status.join(", ") +
            "]" + (waitDialog ? " behind the wait dialog" : ""))
        .toStdString();
  }
};

const QString kUnwritten = QStringLiteral("(unwritten)");

class ToolbarReach : public TMainWindowFixture {
protected:
  void SetUp() override {
    // Under a scaled run the scale factor must have reached the screen.
    if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
      ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), std::atof(scale));
    }
    OpenMainWindow(false);
    ResultSortCommands()->SetSorterProgram(std::string(VARDEX_BIN_DIR) + "/fastcpusort");
    // An HDP snapshot (empty files), so that its topic overview command is
    // enabled too (and fails its own way).
    for (const char* f : {"hdp/final.info", "hdp/final.topics"}) {
      fs::create_directories(fs::path(dir.file(f)).parent_path());
      std::ofstream(dir.file(f)).put('\0');
    }
    SetField("hdpOutFolderDe", dir.file("hdp"));
    ShowAndActivate();
    menus = MainMenuBar(*frm);
    ASSERT_NE(menus, nullptr);
  }
  // A corpus in the model tabs and a short Gibbs LDA run's Phi and Theta, so
  // that every command has something to work on; runs stay short.
  void LoadModel() {
    TModelTabs* tabs = ModelTabs(*frm);
    ASSERT_NE(tabs, nullptr);
    const std::string corpus = dir.file("c.vdlda");
    test::WriteLdaCorpus(corpus);
    ASSERT_TRUE(tabs->LoadLDAData(QString::fromStdString(corpus), true));
    TGibbsLdaPage* gibbs = GibbsLdaPage(*frm);
    SetField("KEd", "4");
    SetField("nitersEd", "10");
    SetField("savestepEd", "0");
    frm->findChild<QLineEdit*>(QStringLiteral("bartm_topics"))->setText("4");
    frm->findChild<QLineEdit*>(QStringLiteral("bartm_iter"))->setText("5");
    gibbs->Run_ButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 30000));
    ASSERT_TRUE(fs::exists(frm->m_TmpFilePhiName));
    // The topic overview commands follow the files on their own timer.
    auto* overview = frm->findChild<QToolButton*>(QStringLiteral("TopicOverviewBtn"));
    ASSERT_TRUE(QTest::qWaitFor([overview] { return overview->isEnabled(); }, 5000));
    frm->ApplyIdleRules();
  }
  void TearDown() override {
    if (frm && frm->EngineRunning()) {
      frm->ApplyIdleRules();
      for (const char* name : {"stop_Button", "bigartm_Stop_Button"})
        if (auto* stop = frm->findChild<QToolButton*>(QString::fromLatin1(name))) stop->click();
      (void)QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 20000);
    }
    TMainWindowFixture::TearDown();
  }

  std::vector<TTabPage*> PagesWithToolBars() const {
    std::vector<TTabPage*> pages;
    QTabWidget* tabs = frm->MainPageControl();
    for (int i = 0; i < tabs->count(); ++i) {
      auto* page = qobject_cast<TTabPage*>(tabs->widget(i));
      if (page && page->HasToolBar()) pages.push_back(page);
    }
    return pages;
  }
  static QList<QAction*> Commands(TTabPage* page) {
    QList<QAction*> commands;
    for (QAction* a : page->ToolBar()->actions())
      if (!a->isSeparator()) commands << a;
    return commands;
  }
  static QToolButton* ButtonOf(TTabPage* page, QAction* a) {
    return qobject_cast<QToolButton*>(page->ToolBar()->widgetForAction(a));
  }
  static std::string Name(QAction* a) { return a->objectName().toStdString() + " \"" + a->text().toStdString() + "\""; }

  void ResizeAndShow(const QSize& size, TTabPage* page) {
    frm->ApplyIdleRules();
    frm->resize(size);
    frm->MainPageControl()->setCurrentWidget(page);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
  bool OnToolBarInWindow(TTabPage* page, QAction* a) const {
    QToolButton* b = ButtonOf(page, a);
    if (!b || !b->isVisible()) return false;
    return frm->rect().contains(QRect(b->mapTo(frm.get(), QPoint(0, 0)), b->size()));
  }

  // Runs `trigger` and records what it does, answering every modal dialog.
  Effect Observe(const std::function<void()>& trigger) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != frm.get() && w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
        w->hide();
    const QList<QLabel*> panels = StatusPanels();
    for (QLabel* l : panels) l->setText(kUnwritten);
    Effect e;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&e] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (!dialog) return;
      QString what = QString::fromLatin1(dialog->metaObject()->className()) + ": " + dialog->windowTitle();
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) what += " / " + box->text();
      e.dialogs << what;
      dialog->reject();
    });
    answer.start();
    trigger();
    e.waitDialog = WaitFrm() != nullptr;
    EXPECT_TRUE(QTest::qWaitFor([this] { return WaitFrm() == nullptr && !frm->EngineRunning(); }, 30000));
    QApplication::processEvents();
    answer.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != frm.get() && w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
        e.windows << w->objectName() + ": " + w->windowTitle();
    e.windows.sort();
    for (QLabel* l : panels)
      if (l->text() != kUnwritten) {
        // Elapsed times and counts may differ from one run to the next.
        QString text = l->text();
        text.replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("#"));
        e.status << l->objectName() + " = " + text;
      }
    return e;
  }
  QList<QLabel*> StatusPanels() const {
    QList<QLabel*> panels;
    for (QLabel* l : frm->findChildren<QLabel*>())
      if (l->objectName().endsWith(QLatin1String("Panel0")) || l->objectName().endsWith(QLatin1String("Panel1")))
        panels << l;
    return panels;
  }

  // Picks `a` from `menu` with the mouse, as a user does; false when the
  // menu does not offer it enabled.
  static bool PickFromMenu(QMenu* menu, QAction* a) {
    menu->popup(QPoint(10, 10));
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) return false;
    const QRect r = menu->actionGeometry(a);
    if (!menu->actions().contains(a) || !a->isEnabled() || r.isEmpty()) {
      menu->hide();
      return false;
    }
    QTest::mouseMove(menu, r.center());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
    return true;
  }

  // Every command at this size: reachable, listed in its tab's menu, and
  // (when `trigger`) picked from a menu with its button's effect.
  void CheckEveryCommandAt(const QSize& size, bool trigger) {
    SCOPED_TRACE(testing::Message() << "window " << size.width() << "x" << size.height());
    const std::vector<TTabPage*> pages = PagesWithToolBars();
    ASSERT_GE(pages.size(), 4u);  // the viewer, the two model tabs, HDP
    int picked = 0;
    for (TTabPage* page : pages) {
      SCOPED_TRACE(page->Caption().toStdString());
      ResizeAndShow(size, page);
      EXPECT_EQ(frm->size(), size.expandedTo(frm->minimumSizeHint()));
      // The viewer's exports ask for their files once a corpus is open there.
      if (trigger && page == frm->ViewVdldaTab()) {
        ASSERT_NE(Viewer(), nullptr);
        ASSERT_TRUE(Viewer()->OpenCorpus(QString::fromStdString(frm->m_CurrLDABinFile)));
      }
      QMenu* overflow = page->OverflowMenu();
      ASSERT_NE(overflow, nullptr);
      EXPECT_TRUE(overflow->toolTipsVisible());
      QMenu* tabMenu = menus->PageMenu(page);
      ASSERT_NE(tabMenu, nullptr);
      EXPECT_TRUE(tabMenu->menuAction()->isVisible());
      // The menus show their drop-downs once opened.
      for (QMenu* m : {overflow, tabMenu}) {
        emit m->aboutToShow();
      }
      bool anyHidden = false;
      for (QAction* a : Commands(page)) {
        SCOPED_TRACE(Name(a));
        // The commands follow the command before on their timers: only the
        // stop commands rest disabled (an engine run covers them below).
        frm->ApplyIdleRules();
        const QString name = a->objectName();
        const bool stopCommand = name == "stop_ButtonAction" || name == "bigartm_Stop_ButtonAction";
        if (trigger && !stopCommand) {
          EXPECT_TRUE(QTest::qWaitFor([a] { return a->isEnabled(); }, 5000)) << "disabled";
        }
        EXPECT_EQ(qobject_cast<QWidgetAction*>(a), nullptr) << "a widget on the toolbar cannot go to its menus";
        EXPECT_FALSE(a->text().isEmpty());
        EXPECT_FALSE(a->toolTip().isEmpty());
        QToolButton* button = ButtonOf(page, a);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->objectName().isEmpty());
        EXPECT_EQ(button->defaultAction(), a);
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
        const bool onBar = OnToolBarInWindow(page, a);
        const bool inOverflow = overflow->actions().contains(a);
        EXPECT_TRUE(onBar || inOverflow) << "out of reach";
        EXPECT_NE(onBar, inOverflow) << "on the toolbar and in its menu at once";
        anyHidden |= inOverflow;
        EXPECT_TRUE(tabMenu->actions().contains(a)) << "not in " << tabMenu->objectName().toStdString();
        if (QMenu* dropDown = button->menu()) {
          // The drop-down comes right after its command.
          const QAction* sub = dropDown->menuAction();
          EXPECT_FALSE(sub->text().isEmpty());
          for (QMenu* m : {tabMenu, inOverflow ? overflow : nullptr}) {
            if (!m) continue;
            const int at = m->actions().indexOf(a);
            ASSERT_LT(at + 1, m->actions().size()) << m->objectName().toStdString();
            EXPECT_EQ(m->actions().at(at + 1), sub) << m->objectName().toStdString();
          }
        }
        if (!trigger) continue;
        if (!a->isEnabled()) {
          EXPECT_TRUE(stopCommand);
          EXPECT_FALSE(button->isEnabled());
          continue;
        }
        const Effect byButton = Observe([&] { button->click(); });
        EXPECT_FALSE(byButton.Empty()) << "the button does nothing visible";
        QMenu* via = inOverflow ? overflow : tabMenu;
        ResizeAndShow(size, page);
        bool ok = false;
        const Effect byMenu = Observe([&] { ok = PickFromMenu(via, a); });
        ASSERT_TRUE(ok) << "not offered by " << via->objectName().toStdString();
        EXPECT_EQ(byMenu, byButton) << "button: " << byButton.Describe() << "\nmenu:   " << byMenu.Describe();
        ++picked;
      }
      // The "››" button shows where something is hidden, inside the window.
      auto* ext = page->ToolBar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
      ASSERT_NE(ext, nullptr);
      EXPECT_EQ(ext->isVisible(), anyHidden);
      if (anyHidden) {
        EXPECT_TRUE(frm->rect().contains(QRect(ext->mapTo(frm.get(), QPoint(0, 0)), ext->size())));
      }
    }
    if (trigger) {
      EXPECT_GT(picked, 20);
    }
  }

  test::TempDir dir;
  TMainMenuBar* menus = nullptr;
};

// The sizes of the issue: the window on a 1024 x 768 screen and the
// designed first size.
TEST_F(ToolbarReach, EveryCommandPickedFromAMenuAt1024x768) {
  LoadModel();
  CheckEveryCommandAt(QSize(1024, 768), true);
}
TEST_F(ToolbarReach, EveryCommandPickedFromAMenuAt1200x800) {
  LoadModel();
  CheckEveryCommandAt(QSize(1200, 800), true);
}

// Any other size the window takes, down to its smallest.
TEST_F(ToolbarReach, EveryCommandReachableAtEverySize) {
  const QSize smallest = frm->minimumSizeHint();
  for (const QSize& size : {smallest, QSize(640, 480), QSize(800, 600), QSize(1600, 1000)})
    CheckEveryCommandAt(size, false);
}

// The "››" button opens its menu with the hidden commands.
TEST_F(ToolbarReach, TheOverflowButtonOpensItsMenu) {
  TTabPage* page = frm->BigArtmTab();
  ResizeAndShow(frm->minimumSizeHint(), page);
  auto* ext = page->ToolBar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(ext, nullptr);
  ASSERT_TRUE(ext->isVisible());
  QMenu* menu = page->OverflowMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), page->ToolBar()->objectName() + "Overflow");
  QStringList shown;
  bool wasVisible = false;
  // The menu runs its own loop while it is open: looked at, then closed.
  QTimer::singleShot(0, menu, [&] {
    (void)QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000);
    wasVisible = menu->isVisible();
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) shown << a->text();
    menu->hide();
  });
  QTest::mouseClick(ext, Qt::LeftButton);
  (void)QTest::qWaitFor([&] { return wasVisible || !shown.isEmpty(); }, 3000);
  EXPECT_TRUE(wasVisible);
  // The BigARTM tab's run commands come last on its toolbar.
  for (const char* text : {"Run simulation", "Stop simulation", "Save project", "Load project."})
    EXPECT_TRUE(shown.contains(QString::fromLatin1(text))) << text << " not in " << shown.join(", ").toStdString();
  EXPECT_TRUE(menu->toolTipsVisible());
  for (QAction* a : menu->actions()) EXPECT_TRUE(a->isSeparator() || !a->text().isEmpty());
}

// A button's drop-down menu goes along with its command into the "››"
// menu; the entries there are the toolbar's own actions.
TEST(ToolBarMenus, AHiddenDropDownFollowsItsCommand) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new QToolBar(&window);
  bar->setObjectName(QStringLiteral("testToolBar"));
  layout->addWidget(bar);
  ASSERT_NE(PrepareOverflowMenu(bar), nullptr);
  QMenu history;
  history.setTitle(QStringLiteral("Recent files"));
  history.addAction(QStringLiteral("a.vdlda"));
  QList<QAction*> commands;
  for (int i = 0; i < 6; ++i) {
    commands << bar->addAction(QStringLiteral("Command number %1").arg(i));
    commands.back()->setToolTip(QStringLiteral("Tip %1").arg(i));
  }
  qobject_cast<QToolButton*>(bar->widgetForAction(commands[4]))->setMenu(&history);
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QMenu* menu = OverflowMenu(bar);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "testToolBarOverflow");
  EXPECT_TRUE(menu->toolTipsVisible());
  emit menu->aboutToShow();
  const QList<QAction*> entries = menu->actions();
  const qsizetype at = entries.indexOf(commands[4]);
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, entries.size());
  EXPECT_EQ(entries[at + 1], history.menuAction());
  emit menu->aboutToShow();  // opened again: the submenu once
  EXPECT_EQ(menu->actions().count(history.menuAction()), 1);
  // The tab's menu: every command in toolbar order, the drop-down after its command.
  QMenu all;
  FillWithToolBarCommands(&all, bar);
  QList<QAction*> expected = commands;
  expected.insert(5, history.menuAction());
  EXPECT_EQ(all.actions(), expected);
}

// A command picked from another tab's menu shows its tab first; while a run
// keeps the tabs where they are, the other tabs' menus are disabled.
TEST_F(ToolbarReach, APickFromAnotherTabsMenuShowsThatTab) {
  QTabWidget* tabs = frm->MainPageControl();
  tabs->setCurrentIndex(0);
  frm->ApplyIdleRules();
  QMenu* gibbs = menus->PageMenu(frm->GibbsLdaTab());
  ASSERT_NE(gibbs, nullptr);
  EXPECT_EQ(gibbs->objectName(), "menuGibbsLda");
  EXPECT_EQ(menus->PageMenu(frm->LemmatizationTab()), nullptr);  // no toolbar, no menu
  auto* td = frm->GibbsLdaTab()->findChild<QToolButton*>(QStringLiteral("TD_view_But"));
  ASSERT_NE(td, nullptr);
  const Effect e = Observe([&] { ASSERT_TRUE(PickFromMenu(gibbs, td->defaultAction())); });
  EXPECT_EQ(tabs->currentWidget(), frm->GibbsLdaTab());
  EXPECT_TRUE(e.status.contains("sStatusBar2Panel0 = Status: No Theta matrix to show (run a model first)"))
      << e.Describe();

  // An HDP run holds the HDP tab: only its menu stays enabled.
  tabs->setCurrentWidget(frm->HdpTab());
  frm->m_hdpRun = true;
  frm->ApplyIdleRules();
  for (TTabPage* page : PagesWithToolBars())
    EXPECT_EQ(menus->PageMenu(page)->menuAction()->isEnabled(), page == frm->HdpTab()) << page->Caption().toStdString();
  // Picked all the same, the command goes nowhere and the menu stays open.
  const Effect refused = Observe([&] { ASSERT_TRUE(PickFromMenu(gibbs, td->defaultAction())); });
  EXPECT_EQ(tabs->currentWidget(), frm->HdpTab());
  EXPECT_TRUE(refused.status.isEmpty()) << refused.Describe();
  EXPECT_TRUE(gibbs->isVisible());
  gibbs->hide();
  frm->m_hdpRun = false;
  // While a preparation step runs the whole tab control is off, and so are the tabs' menus.
  frm->m_StemmingBusy = true;
  frm->ApplyIdleRules();
  for (TTabPage* page : PagesWithToolBars()) EXPECT_FALSE(menus->PageMenu(page)->menuAction()->isEnabled());
  EXPECT_FALSE(menus->SaveProjectAction()->isEnabled());
  EXPECT_TRUE(menus->CloseProgramAction()->isEnabled());
  frm->m_StemmingBusy = false;
  frm->ApplyIdleRules();
  for (TTabPage* page : PagesWithToolBars()) EXPECT_TRUE(menus->PageMenu(page)->menuAction()->isEnabled());
}

// The File menu: the project commands of the tab shown, the file history
// and "Close program", with their keys.
TEST_F(ToolbarReach, FileMenuCommandsAndKeys) {
  QMenu* file = menus->FileMenu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->objectName(), "menuFile");
  EXPECT_EQ(menus->LoadProjectAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(menus->SaveProjectAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(menus->CloseProgramAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(menus->RunModelAction()->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_TRUE(menus->StopModelAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Period)));
  // No key is taken twice.
  QList<QKeySequence> keys;
  for (QAction* a : frm->findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts()) {
      EXPECT_FALSE(keys.contains(k)) << k.toString().toStdString();
      keys << k;
    }
  TSettingsCommands* settings = SettingsCommands(*frm);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(file->actions().contains(settings->FileHistoryPm()->menuAction()));
  frm->ApplyIdleRules();

  // Save project: the Gibbs LDA tab's on every tab but BigARTM, whose projects name its dictionaries.
  struct Case {
    TTabPage* page;
    const char* button;
  };
  for (const Case& c : {Case{frm->LemmatizationTab(), "SaveProjectBtn"}, Case{frm->GibbsLdaTab(), "SaveProjectBtn"},
                        Case{frm->BigArtmTab(), "sSpeedButton3"}}) {
    frm->MainPageControl()->setCurrentWidget(c.page);
    frm->ApplyIdleRules();
    auto* button = frm->findChild<QToolButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    const Effect byButton = Observe([&] { button->click(); });
    const Effect byMenu = Observe([&] { ASSERT_TRUE(PickFromMenu(file, menus->SaveProjectAction())); });
    EXPECT_EQ(byMenu, byButton) << byMenu.Describe();
    EXPECT_FALSE(byButton.dialogs.isEmpty());
  }
  const Effect load = Observe([&] { ASSERT_TRUE(PickFromMenu(file, menus->LoadProjectAction())); });
  EXPECT_EQ(load.dialogs, QStringList{"QFileDialog: Load Vardex Project..."});

  // A recent file loads into the model tabs from the File menu too.
  const std::string corpus = dir.file("recent.vdlda");
  test::WriteLdaCorpus(corpus);
  settings->AddToFileHistory(corpus);
  QMenu* history = settings->FileHistoryPm();
  file->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
  const QRect sub = file->actionGeometry(history->menuAction());
  QTest::mouseMove(file, sub.center());
  QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, sub.center());
  ASSERT_TRUE(QTest::qWaitFor([history] { return history->isVisible(); }, 2000));
  const QRect entry = history->actionGeometry(history->actions().front());
  QTest::mouseMove(history, entry.center());
  QTest::mouseClick(history, Qt::LeftButton, Qt::NoModifier, entry.center());
  EXPECT_EQ(frm->m_CurrLDABinFile, corpus);
  file->hide();
}

// F5 runs the model of the tab shown, Shift+F5 and Ctrl+. stop it, and so
// does the stop command picked from the tab's menu; the Run menu and the
// tabs' menus follow the run state.
TEST_F(ToolbarReach, RunAndStopKeysDriveTheCurrentTabsModel) {
  TModelTabs* tabs = ModelTabs(*frm);
  ASSERT_NE(tabs, nullptr);
  const std::string corpus = dir.file("run.vdlda");
  test::WriteLdaCorpus(corpus);
  ASSERT_TRUE(tabs->LoadLDAData(QString::fromStdString(corpus), true));
  SetField("nitersEd", "100000000");
  SetField("savestepEd", "0");
  frm->findChild<QLineEdit*>(QStringLiteral("bartm_iter"))->setText("100000000");
  frm->findChild<QLineEdit*>(QStringLiteral("bartm_step"))->setText("0");
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
  struct Case {
    TTabPage* page;
    TTabPage* other;  // a tab whose menu waits for the run
    const char* stopButton;
    const char* status;
    QKeySequence stopKey;  // empty: Stop picked from the tab's menu
  };
  const Case cases[] = {
      {frm->GibbsLdaTab(), frm->BigArtmTab(), "stop_Button", "sStatusBar2Panel0", QKeySequence(Qt::SHIFT | Qt::Key_F5)},
      {frm->GibbsLdaTab(), frm->BigArtmTab(), "stop_Button", "sStatusBar2Panel0",
       QKeySequence(Qt::CTRL | Qt::Key_Period)},
      {frm->GibbsLdaTab(), frm->BigArtmTab(), "stop_Button", "sStatusBar2Panel0", QKeySequence()},
      {frm->BigArtmTab(), frm->GibbsLdaTab(), "bigartm_Stop_Button", "sStatusBar4Panel0",
       QKeySequence(Qt::SHIFT | Qt::Key_F5)},
      {frm->BigArtmTab(), frm->GibbsLdaTab(), "bigartm_Stop_Button", "sStatusBar4Panel0", QKeySequence()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page->Caption().toStdString() + " " + c.stopKey.toString().toStdString());
    QLabel* status = c.page->findChild<QLabel*>(QString::fromLatin1(c.status));
    ASSERT_NE(status, nullptr);
    for (QLabel* l : StatusPanels()) l->setText(kUnwritten);
    frm->MainPageControl()->setCurrentWidget(c.page);
    frm->ApplyIdleRules();
    EXPECT_TRUE(menus->RunModelAction()->isEnabled());
    EXPECT_FALSE(menus->StopModelAction()->isEnabled());
    QTest::keySequence(frm.get(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(frm->EngineRunning());
    frm->ApplyIdleRules();
    EXPECT_FALSE(menus->RunModelAction()->isEnabled());
    EXPECT_TRUE(menus->StopModelAction()->isEnabled());
    auto* stop = c.page->findChild<QToolButton*>(QString::fromLatin1(c.stopButton));
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->defaultAction()->isEnabled());
    EXPECT_FALSE(menus->PageMenu(c.other)->menuAction()->isEnabled());
    EXPECT_TRUE(menus->PageMenu(c.page)->menuAction()->isEnabled());
    if (c.stopKey.isEmpty())
      ASSERT_TRUE(PickFromMenu(menus->PageMenu(c.page), stop->defaultAction()));
    else
      QTest::keySequence(frm.get(), c.stopKey);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 20000));
    EXPECT_EQ(status->text(), "Status: Calculation terminated by user");
    frm->ApplyIdleRules();
  }
  // A tab without a model has nothing to run.
  frm->MainPageControl()->setCurrentWidget(frm->ViewVdldaTab());
  frm->ApplyIdleRules();
  EXPECT_FALSE(menus->RunModelAction()->isEnabled());
  EXPECT_FALSE(menus->StopModelAction()->isEnabled());
}

}  // namespace
}  // namespace vardex
