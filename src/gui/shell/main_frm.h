// The main window: six tabs, the long-lived state they share, the idle-time
// control rules, the tab-change rule and the message dispatch for engines and
// workers.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/shell/main_window_parts.h"
#include "models/model_state.h"
#include "platform/notify.h"
#include "shell/run_state.h"

class QTabWidget;
class QTimer;

namespace vardex {

class Event;
class TNotifyBridge;
class TTabPage;
class TLemmatizationTab;
class TViewVdldaTab;
class TGibbsLdaTab;
class TBigArtmTab;
class THdpTab;
class TKlDistanceTab;
class TResultWindows;
class TRunningJobs;

// The model-tab state (model data, result files, engine worker, sweep) is
// the base TModelState (models/model_state.h).
class TMainFrm : public QMainWindow, public TModelState {
  Q_OBJECT
public:
  // Product caption set at the first activation.
  static constexpr const char* kCaption = "Vardex Sentiment analysis 85 (64 bit)";
  static constexpr int kSplashDelayMs = 500;

  explicit TMainFrm(QWidget* parent = nullptr);
  ~TMainFrm() override;

  // ---- Pages (*_tab.h; the parts add their groups with AddGroup) ----
  QTabWidget* MainPageControl() const { return m_pages; }
  TLemmatizationTab* LemmatizationTab() const { return m_tabLemmatization; }
  TViewVdldaTab* ViewVdldaTab() const { return m_tabViewVdlda; }
  TGibbsLdaTab* GibbsLdaTab() const { return m_tabGibbsLda; }
  TBigArtmTab* BigArtmTab() const { return m_tabBigArtm; }
  THdpTab* HdpTab() const { return m_tabHdp; }
  TKlDistanceTab* KlDistanceTab() const { return m_tabKlDistance; }
  // The parts on the pages (main_window_parts.h), built in the constructor.
  const TMainWindowParts& Parts() const { return m_parts; }
  // The result windows, created right after the frame and freed first
  // (nullptr while the frame is being built or taken down).
  TResultWindows* ResultWindows() const { return m_resultWindows.get(); }

  // ---- Messages from engines and workers ----
  using MessageHandler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;
  // One handler per message number (a later registration replaces the earlier).
  void RegisterMessageHandler(uint32_t msg, MessageHandler handler);
  // Runs the handler of `msg` on the calling (GUI) thread; 0 without handler.
  intptr_t DispatchMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  // The "main-window handle" engines and workers report to.
  VdNotifyTarget* NotifyTarget();

  // ---- Life-cycle hooks of the parts ----
  void AddFirstActivationHandler(std::function<void()> fn) { m_onFirstActivation.push_back(std::move(fn)); }
  void AddCloseHandler(std::function<void()> fn) { m_onClose.push_back(std::move(fn)); }
  void AddDestroyHandler(std::function<void()> fn) { m_onDestroy.push_back(std::move(fn)); }
  // The viewer's close operation (closes its corpus, empties its grid, clears
  // m_vbfbindoc); every tab change attempt calls it.
  void SetViewerCloseHook(std::function<void()> fn) { m_viewerClose = std::move(fn); }
  // The splash window, hidden and freed shortly after the first activation.
  void SetSplash(QWidget* splash) { m_splash = splash; }

  // ---- Running steps (running_jobs.h): closing the window stops them ----
  TRunningJobs& RunningJobs() const { return *m_jobs; }
  int RegisterRunningJob(const QString& name, std::function<void()> stop, std::function<void()> cleanup);
  void RunningJobEnded(int id);

  // ---- Run state and rules ----
  // The flags below plus the control values the idle rules read.
  RunState CurrentRunState() const;
  // Applies the idle-time rules to every control that exists (by objectName),
  // then runs the idle handlers. A toolbar command's rule sets its action, so
  // that its button and its menu entries follow together.
  void ApplyIdleRules();
  // Runs after the idle rules each time (the menu bar's states follow them).
  void AddIdleHandler(std::function<void()> fn) { m_onIdle.push_back(std::move(fn)); }
  // Makes `page` the current tab for one of its commands picked from a menu,
  // through the tab-change rule; true when the page is current afterwards.
  bool ShowPageForCommand(TTabPage* page);
  // The tab-change rule for a change the user asks for: closes the viewer's
  // corpus in every case; true when the change may go ahead.
  bool MainPageControlPageChanging();
  bool FirstActivationDone() const { return !m_bFirstActivated; }

  // ---- Shared state (file names are UTF-8) ----
  std::string m_ConfDir;                   // settings folder
  std::string m_ConfFile;                  // local.conf in it
  std::string m_TmpFixTopicsFile;          // islda.bin in it
  std::vector<std::string> m_FileHistory;  // most recent first
  int m_FileHistoryMax = 10;
  bool m_bFirstActivated = true;

  bool m_StemmingBusy = false;  // a preparation step runs
  bool m_merging = false;       // a merge of step 2.5 runs
  std::chrono::system_clock::time_point m_LemmStartTime{};
  std::vector<std::string> stop_words;

  std::string m_SentDicFileName;
  const std::string& SentDicFileName() const { return m_SentDicFileName; }
  std::vector<std::string> m_OpenCLDevList;

  bool m_vbfOpen = false;  // a corpus is open in the viewer tab
  int m_datecol = -1;      // metadata column with the document dates
  int CurrLDADateCol() const { return m_datecol; }
  bool m_hdpRun = false;  // an HDP run is active

protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void FormCreate();
  void FormActivate();
  void FormClose();
  void FormDestroy();
  void BuildPages();
  void CloseViewerCorpus();
  void OnCurrentChanged(int index);
  QWidget* FindControl(const char* name) const;

  QTabWidget* m_pages = nullptr;
  TLemmatizationTab* m_tabLemmatization = nullptr;
  TViewVdldaTab* m_tabViewVdlda = nullptr;
  TGibbsLdaTab* m_tabGibbsLda = nullptr;
  TBigArtmTab* m_tabBigArtm = nullptr;
  THdpTab* m_tabHdp = nullptr;
  TKlDistanceTab* m_tabKlDistance = nullptr;
  int m_lastTab = 0;
  bool m_restoringTab = false;

  TMainWindowParts m_parts;
  std::unique_ptr<TResultWindows> m_resultWindows;
  TRunningJobs* m_jobs = nullptr;
  TNotifyBridge* m_bridge = nullptr;
  std::map<uint32_t, MessageHandler> m_handlers;
  std::vector<std::function<void()>> m_onFirstActivation, m_onClose, m_onDestroy, m_onIdle;
  std::function<void()> m_viewerClose;
  QPointer<QWidget> m_splash;
  QTimer* m_idleTimer = nullptr;
  // Controls of the idle rules found so far (looked up again while missing).
  mutable std::map<std::string, QPointer<QWidget>> m_controlCache;
};

// The main window while it exists.
TMainFrm* MainFrm();

}  // namespace vardex
