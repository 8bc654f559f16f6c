#include "gui/shell/main_frm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <thread>

#include "gui/compare/kl_distance_tab.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/result_windows/result_windows.h"
#include "gui/shell/main_window_parts.h"
#include "gui/shell/notify_bridge.h"
#include "gui/shell/running_jobs.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/widgets/window_fit.h"
#include "platform/event.h"
#include "platform/paths.h"

namespace vardex {
namespace {
TMainFrm* g_mainFrm = nullptr;

// Interval of the idle-time rules: often enough that controls follow the run
// state at once for the eye, rare enough to cost nothing.
constexpr int kIdleIntervalMs = 50;

// The text a field holds, whatever kind of field it is.
QString ControlText(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<const QTextEdit*>(w)) return e->toPlainText();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  QVariant v = w->property("text");
  if (v.isValid()) return v.toString();
  // Composite fields (a line edit with a browse button) hold their text in a child.
  if (auto* e = w->findChild<QLineEdit*>()) return e->text();
  return {};
}

int ControlLineCount(const QWidget* w) {
  if (auto* l = qobject_cast<const QListWidget*>(w)) return l->count();
  QByteArray text = ControlText(w).toUtf8();
  return MemoLineCount(text.constData(), static_cast<std::size_t>(text.size()));
}

bool ControlChecked(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isChecked();
  QVariant v = w->property("checked");
  return v.isValid() && v.toBool();
}

int ControlIndex(const QWidget* w) {
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentIndex();
  QVariant v = w->property("currentIndex");
  return v.isValid() ? v.toInt() : 0;
}

QPushButton* MakeCloseProgramButton(const char* name, TMainFrm* frm, QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("Close program"), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QStringLiteral("Close program"));
  QObject::connect(b, &QPushButton::clicked, frm, &QWidget::close);
  return b;
}
}  // namespace

TMainFrm* MainFrm() { return g_mainFrm; }

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent) {
  g_mainFrm = this;
  setObjectName(QStringLiteral("MainFrm"));
  setWindowTitle(QStringLiteral("Vardex"));
  m_jobs = new TRunningJobs(this);
  m_bridge =
      new TNotifyBridge([this](uint32_t msg, uintptr_t w, intptr_t l) { return DispatchMessage(msg, w, l); }, this);
  BuildPages();
  FormCreate();
  // The first size fits the screen's available area.
  FitToScreen(this);

  m_idleTimer = new QTimer(this);
  m_idleTimer->setInterval(kIdleIntervalMs);
  connect(m_idleTimer, &QTimer::timeout, this, &TMainFrm::ApplyIdleRules);
  m_idleTimer->start();

  // The result windows come after the frame is complete, each once.
  m_resultWindows = std::make_unique<TResultWindows>();
}

TMainFrm::~TMainFrm() {
  // The result windows go first, the last created first.
  m_resultWindows.reset();
  FormDestroy();
  if (g_mainFrm == this) g_mainFrm = nullptr;
}

void TMainFrm::BuildPages() {
  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("MainPageControl"));
  m_tabLemmatization = new TLemmatizationTab(m_pages);
  m_tabViewVdlda = new TViewVdldaTab(m_pages);
  m_tabGibbsLda = new TGibbsLdaTab(m_pages);
  m_tabBigArtm = new TBigArtmTab(m_pages);
  m_tabHdp = new THdpTab(m_pages);
  m_tabKlDistance = new TKlDistanceTab(m_pages);
  for (TTabPage* page : std::initializer_list<TTabPage*>{m_tabLemmatization, m_tabViewVdlda, m_tabGibbsLda,
                                                         m_tabBigArtm, m_tabHdp, m_tabKlDistance}) {
    m_pages->addTab(page, page->Caption());
  }
  setCentralWidget(m_pages);
  ShowAllTabs(m_pages);

  m_tabViewVdlda->AddBottomButton(MakeCloseProgramButton("sSpeedButton14", this, m_tabViewVdlda));
  m_tabGibbsLda->AddBottomButton(MakeCloseProgramButton("ExitAppBtn", this, m_tabGibbsLda));
  m_tabBigArtm->AddBottomButton(MakeCloseProgramButton("sSpeedButton6", this, m_tabBigArtm));
  m_tabKlDistance->AddBottomButton(MakeCloseProgramButton("sSpeedButton4", this, m_tabKlDistance));

  // User attempts to change the tab pass the tab-change rule first.
  m_pages->tabBar()->installEventFilter(this);
  m_pages->installEventFilter(this);
  connect(m_pages, &QTabWidget::currentChanged, this, &TMainFrm::OnCurrentChanged);
}

void TMainFrm::FormCreate() {
  m_bFirstActivated = true;
  m_hLDAThread.reset();
  my_lda = TLdaParams{};

  unsigned cpus = std::thread::hardware_concurrency();
  if (cpus < 1) cpus = 1;
  if (QSpinBox* se = m_tabGibbsLda->OMPThreadsSe()) {
    se->setMaximum(static_cast<int>(cpus));
    // One processor stays free for the window and the rest of the machine.
    se->setValue(static_cast<int>(cpus > 1 ? cpus - 1 : 1));
  }

  // The settings folder; start-up goes on when it cannot be created.
  std::filesystem::path conf = SettingsDir();
  std::error_code ec;
  std::filesystem::create_directories(conf, ec);
  m_ConfDir = conf.string();
  m_ConfFile = (conf / "local.conf").string();
  m_TmpFixTopicsFile = (conf / "islda.bin").string();

  // The parts of the program add their controls, handlers and settings.
  BuildMainWindowParts(*this, m_parts);
}

bool TMainFrm::event(QEvent* e) {
  bool r = QMainWindow::event(e);
  if (e->type() == QEvent::WindowActivate && m_bFirstActivated) {
    FormActivate();
  } else if (e->type() == QEvent::Show && m_bFirstActivated) {
    // Some window systems (no window manager, offscreen) never activate the
    // window; the first show then counts as the first activation.
    QTimer::singleShot(0, this, [this] {
      if (m_bFirstActivated) FormActivate();
    });
  }
  return r;
}

void TMainFrm::FormActivate() {
  if (!m_bFirstActivated) return;
  m_bFirstActivated = false;
  m_pages->setCurrentIndex(0);
  m_lastTab = 0;
  setWindowTitle(QString::fromUtf8(kCaption));

  // Shared state of a fresh start.
  CloseViewerCorpus();
  m_SentDicFileName.clear();
  m_gmtStarted = 0;
  m_hdpRun = false;

  // The language list of the sentiment dictionary builder is twice as wide as its field.
  if (auto* lang = findChild<QComboBox*>(QStringLiteral("csbdInpLang"))) {
    lang->view()->setMinimumWidth(lang->width() * 2);
  }

  // OpenCL device list and other first-activation work of the extensions.
  for (auto& fn : m_onFirstActivation) fn();

  QCoreApplication::processEvents();
  QTimer::singleShot(kSplashDelayMs, this, [this] {
    if (m_splash) {
      m_splash->hide();
      m_splash->deleteLater();
      m_splash = nullptr;
    }
  });
}

void TMainFrm::closeEvent(QCloseEvent* e) {
  // Running steps are stopped first (after the user agreed); the window
  // closes itself again once they have ended.
  if (!m_jobs->MayClose()) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
  // The program ends with the main window, whatever other windows are open.
  QCoreApplication::quit();
}

void TMainFrm::FormClose() {
  for (auto& fn : m_onClose) {
    try {
      fn();
    } catch (...) {
      // Saving the settings must not keep the program from closing.
    }
  }
}

void TMainFrm::FormDestroy() {
  for (auto& fn : m_onDestroy) {
    try {
      fn();
    } catch (...) {
    }
  }
  m_onDestroy.clear();
}

int TMainFrm::RegisterRunningJob(const QString& name, std::function<void()> stop, std::function<void()> cleanup) {
  return m_jobs->Register(name, std::move(stop), std::move(cleanup));
}

void TMainFrm::RunningJobEnded(int id) { m_jobs->Ended(id); }

void TMainFrm::RegisterMessageHandler(uint32_t msg, MessageHandler handler) { m_handlers[msg] = std::move(handler); }

intptr_t TMainFrm::DispatchMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto it = m_handlers.find(msg);
  if (it == m_handlers.end() || !it->second) return 0;
  const intptr_t result = it->second(wParam, lParam);
  // A message from a worker may end a run: the controls follow its state at
  // once, as the idle-time rules would once the message is handled, and not
  // only at the next tick of the idle timer (a button clicked in between did
  // nothing, or started a second command while the first one ran).
  ApplyIdleRules();
  return result;
}

VdNotifyTarget* TMainFrm::NotifyTarget() { return m_bridge->Target(); }

QWidget* TMainFrm::FindControl(const char* name) const {
  auto& slot = m_controlCache[name];
  if (!slot) slot = findChild<QWidget*>(QString::fromLatin1(name));
  return slot.data();
}

RunState TMainFrm::CurrentRunState() const {
  RunState s;
  s.engineRunning = m_hLDAThread != nullptr;
  s.hdpRun = m_hdpRun;
  s.stemmingBusy = m_StemmingBusy;
  s.merging = m_merging;
  s.gmtStarted = m_gmtStarted;
  s.viewerCorpusOpen = m_vbfOpen;
  if (QWidget* w = FindControl("fmFilesMemo")) s.mergeFilesLineCount = ControlLineCount(w);
  if (QWidget* w = FindControl("fmOutfileFe")) s.mergeOutFileGiven = !ControlText(w).trimmed().isEmpty();
  if (QWidget* w = FindControl("MultTopicsCb")) s.multTopicsChecked = ControlChecked(w);
  if (QWidget* w = FindControl("bartmMultTopicsCb")) s.bartmMultTopicsChecked = ControlChecked(w);
  if (QWidget* w = FindControl("LDAMethodCb")) s.ldaMethodIndex = ControlIndex(w);
  return s;
}

void TMainFrm::ApplyIdleRules() {
  const ControlStates states = ComputeControlStates(CurrentRunState());
  for (const IdleControlRule& rule : IdleControlRules()) {
    QWidget* w = FindControl(rule.controlName);
    if (!w) continue;
    const bool on = states.*(rule.state);
    auto* command = qobject_cast<QToolButton*>(w);
    QAction* action = command ? command->defaultAction() : nullptr;
    if (action && rule.property == IdleControlRule::Property::Enabled) {
      if (action->isEnabled() != on) action->setEnabled(on);
    } else if (rule.property == IdleControlRule::Property::Enabled) {
      // WA_ForceDisabled is the control's own state; WA_Disabled also follows its parents.
      if (w->testAttribute(Qt::WA_ForceDisabled) == on) w->setEnabled(on);
    } else if (w->isHidden() == on) {
      w->setVisible(on);
    }
  }
  for (auto& fn : m_onIdle) fn();
}

bool TMainFrm::ShowPageForCommand(TTabPage* page) {
  if (!m_pages || m_pages->indexOf(page) < 0) return false;
  if (m_pages->currentWidget() == page) return true;
  if (!m_pages->isEnabled() || !MainPageControlPageChanging()) return false;
  m_pages->setCurrentWidget(page);
  return m_pages->currentWidget() == page;
}

void TMainFrm::CloseViewerCorpus() {
  if (m_viewerClose) m_viewerClose();
  m_vbfOpen = false;
}

bool TMainFrm::MainPageControlPageChanging() {
  const TabChangeDecision d = DecideTabChange(CurrentRunState());
  if (d.closeViewerCorpus) CloseViewerCorpus();
  return d.allowed;
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* e) {
  QTabBar* bar = m_pages ? m_pages->tabBar() : nullptr;
  if (bar && (watched == bar || watched == m_pages)) {
    bool attempt = false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (watched == bar) {
          auto* me = static_cast<QMouseEvent*>(e);
          int target = bar->tabAt(me->position().toPoint());
          attempt = target >= 0 && target != bar->currentIndex();
        }
        break;
      case QEvent::Wheel:
        attempt = watched == bar;
        break;
      case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int k = ke->key();
        const bool ctrl = ke->modifiers() & Qt::ControlModifier;
        if (ctrl && (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_PageUp || k == Qt::Key_PageDown)) {
          attempt = true;
        } else if (watched == bar && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
                                      k == Qt::Key_Home || k == Qt::Key_End)) {
          attempt = true;
        }
        break;
      }
      default:
        break;
    }
    if (attempt && !MainPageControlPageChanging()) return true;  // refused: the event goes nowhere
  }
  return QMainWindow::eventFilter(watched, e);
}

void TMainFrm::OnCurrentChanged(int index) {
  if (m_restoringTab) return;
  // A change that came past the filter while a run is active is undone.
  if (!DecideTabChange(CurrentRunState()).allowed && !m_bFirstActivated) {
    m_restoringTab = true;
    m_pages->setCurrentIndex(m_lastTab);
    m_restoringTab = false;
    return;
  }
  if (index != m_lastTab) CloseViewerCorpus();
  m_lastTab = index;
}

}  // namespace vardex
