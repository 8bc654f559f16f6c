// The main window's menu bar, so that a keyboard user (and a window too
// narrow for a tab's toolbar) reaches every command:
//   File   Load project... (Ctrl+O), Save project (Ctrl+S), Recent files
//          (the file history, FileHistoryPm), Close program (Ctrl+Q);
//   Run    Run current model (F5), Stop current model (Shift+F5, Ctrl+.):
//          the run and stop commands of the current tab (Gibbs LDA, BigARTM,
//          HDP);
//   one menu per tab with a toolbar (menuViewer, menuGibbsLda, menuBigArtm,
//          menuHdp) holding that toolbar's own actions, drop-down submenus
//          included.
// A tab's menu is enabled when its tab may be shown (the tab control is
// enabled and, unless it is the current tab, the tab-change rule allows the
// change); a command picked from it shows its tab first. The states follow
// the idle rules.
#pragma once
#include <QObject>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace vardex {

class TMainFrm;
class TTabPage;

class TMainMenuBar : public QObject {
  Q_OBJECT
public:
  explicit TMainMenuBar(TMainFrm& frm);

  QMenu* FileMenu() const { return m_file; }
  QMenu* RunMenu() const { return m_run; }
  // The menu of the page's toolbar commands; null for a page without a toolbar.
  QMenu* PageMenu(const TTabPage* page) const;
  QAction* LoadProjectAction() const { return m_loadProject; }
  QAction* SaveProjectAction() const { return m_saveProject; }
  QAction* CloseProgramAction() const { return m_closeProgram; }
  QAction* RunModelAction() const { return m_runModel; }
  QAction* StopModelAction() const { return m_stopModel; }

  // Enables the menus and the File and Run commands as the run state allows.
  void UpdateStates();

protected:
  // A command picked from a tab's menu shows its tab before it runs.
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  struct Page {
    TTabPage* page;
    QMenu* menu;      // null without a toolbar
    const char* run;  // run and stop buttons of the page, null when it has none
    const char* stop;
  };
  const Page* CurrentPage() const;
  QWidget* Control(TTabPage* page, const char* name) const;
  QWidget* PageButton(const Page* p, const char* name) const;
  QAction* ModelTabCommand(const char* gibbs, const char* bigartm) const;
  void BuildFileMenu();
  void BuildRunMenu();
  void BuildPageMenus();

  TMainFrm& m_frm;
  std::vector<Page> m_pages;
  QMenu* m_file = nullptr;
  QMenu* m_run = nullptr;
  QAction* m_loadProject = nullptr;
  QAction* m_saveProject = nullptr;
  QAction* m_closeProgram = nullptr;
  QAction* m_runModel = nullptr;
  QAction* m_stopModel = nullptr;
  QMenu* m_history = nullptr;
  mutable std::map<std::string, QPointer<QWidget>> m_controls;
};

// The menu bar's commands of the main window; null before they exist.
TMainMenuBar* MainMenuBar(TMainFrm& frm);

}  // namespace vardex
