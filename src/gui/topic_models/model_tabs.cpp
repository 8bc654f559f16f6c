/*
 * Loads a corpus into the main frame's model state and keeps the Gibbs LDA and BigARTM tabs in
 * step, with the same counts, file name and result line on both. A load goes from the button
 * through LoadLDAData, which refuses while an engine runs, clears the old model, reads the file
 * and then emits corpusLoaded. Messages about data and calculation arrive at the frame and are
 * forwarded to m_handlers. RunStarted and RunEnded belong together: the first registers a running
 * job with the frame and the second releases it.
 */
#include "gui/topic_models/model_tabs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/named.h"
#include "gui/widgets/ratio_chart.h"
#include "platform/event.h"

namespace vardex {
namespace {

// The load's progress on the wait dialog's gauge and on sGauge2.
class LoadProgress final : public IProgress {
public:
  explicit LoadProgress(QProgressBar* gauge) : m_gauge(gauge) {}
  void SetMaximum(long long maximum) override {
    m_wait.SetMaximum(maximum);
    // QProgressBar counts in int, so the value is cut to 1..2147483647. The lower bound matters
    // because a range of 0 to 0 would turn the bar into a busy indicator.
    if (m_gauge) m_gauge->setMaximum(static_cast<int>(std::max(1LL, std::min(maximum, 0x7FFFFFFFLL))));
  }
  void SetPosition(long long position) override {
    m_wait.SetPosition(position);
    if (m_gauge) m_gauge->setValue(static_cast<int>(std::min(position, 0x7FFFFFFFLL)));
  }
  void Pump() override { m_wait.Pump(); }

private:
  WaitDialogProgress m_wait;
  QProgressBar* m_gauge;
};

// The status bar of a tab: panel 0 "Status:", panel 1 "File name:  ".
QString FileNameOnly(const QString& file) { return QFileInfo(file).fileName(); }

}  // namespace

TModelTabs* ModelTabs(TMainFrm& frm) { return frm.Parts().modelTabs; }

TModelTabs::TModelTabs(TMainFrm& frm) : QObject(&frm), m_frm(frm) {
  setObjectName(QStringLiteral("modelTabs"));
  m_handlers = std::make_unique<TModelRunHandlers>(frm, *this);
  m_dialogs.openCorpus = [](QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Open file with data"));
    dlg.setObjectName(QStringLiteral("sOpenDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters({QStringLiteral("Vardex LDA files (*.vdlda)")});
    dlg.setDefaultSuffix(QStringLiteral("vdlda"));
    const QStringList files = RunFileDialog(dlg);
    return files.isEmpty() ? QString() : files.first();
  };
  m_dialogs.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
  };
  // Until the settings part takes over the history: the name goes first,
  // without a duplicate, and the list keeps its maximum length.
  addToFileHistory = [this](const std::string& file) {
    auto& h = m_frm.m_FileHistory;
    const QString name = QString::fromStdString(file);
    auto same = [&](const std::string& e) { return QString::fromStdString(e).compare(name, Qt::CaseInsensitive) == 0; };
    // The comparison ignores case, so a file opened again under a different spelling replaces its
    // old entry and moves to the front.
    auto it = std::find_if(h.begin(), h.end(), same);
    if (it != h.end()) h.erase(it);
    // The limit below is at least 1, so the name just inserted survives even a configured maximum
    // of 0.
    h.insert(h.begin(), file);
    while (static_cast<int>(h.size()) > std::max(1, m_frm.m_FileHistoryMax)) h.pop_back();
  };

  // Both tabs: the load button, the counts and the status bar.
  TTabPage* pages[2] = {frm.GibbsLdaTab(), frm.BigArtmTab()};
  // These arrays run in parallel: index 0 is the Gibbs LDA tab and index 1 the BigARTM tab.
  // m_docs, m_words and m_shown use the same index.
  const char* buttons[2] = {"sSpeedButton9", "sSpeedButton2"};
  const char* docs[2] = {"Label_nuber_doc", "Label_nuber_doc2"};
  const char* words[2] = {"Label_nuber_uniwords", "Label_nuber_uniwords2"};
  const char* groups[2] = {"gldaDataGb", "bartmDataGb"};
  for (int i = 0; i < 2; ++i) {
    AddLoadCommand(pages[i], buttons[i]);
    auto* g = Named(new QGroupBox(QStringLiteral("Data")), groups[i]);
    auto* lay = new QHBoxLayout(g);
    m_docs[i] = Named(new QLabel(QStringLiteral("Number of documents:")), docs[i]);
    m_words[i] = Named(new QLabel(QStringLiteral("Number of words in documents:")), words[i]);
    lay->addWidget(m_docs[i]);
    lay->addSpacing(24);
    lay->addWidget(m_words[i]);
    lay->addStretch(1);
    pages[i]->AddGroup(g);
  }
  // This bar is the one built with a gauge; load and run progress both go to it.
  m_bar2 = new TTabStatusBar(QStringLiteral("sStatusBar2"), QStringLiteral("sGauge2"));
  frm.GibbsLdaTab()->SetStatusBar(m_bar2);
  m_bar4 = new TTabStatusBar(QStringLiteral("sStatusBar4"));
  frm.BigArtmTab()->SetStatusBar(m_bar4);
  m_shown[0] = m_bar2->AddPanel();
  m_shown[1] = m_bar4->AddPanel();

  // The handlers are destroyed before this object, so both callbacks test the pointer and answer 0
  // to a message that comes late.
  frm.RegisterMessageHandler(
      WM_LDADATAREADY, [this](uintptr_t w, intptr_t l) { return m_handlers ? m_handlers->OnLDADataReady(w, l) : 0; });
  frm.RegisterMessageHandler(WM_LDACALC, [this](uintptr_t w, intptr_t) -> intptr_t {
    if (m_handlers) m_handlers->OnLDACalc(w);
    return 0;
  });
  // The result windows let go of the files a load deletes: raw Theta, sorted
  // Theta and sorted Phi.
  connect(this, &TModelTabs::modelDataCleared, this, [this] {
    if (TResultWindows* w = m_frm.ResultWindows()) {
      w->DocTopic().ReleaseFile();
      w->TopDocuments().ReleaseFile();
      w->TopWords().ReleaseFile();
    }
  });
  // The main window's state goes before its children: a running engine is
  // stopped and its worker waited for while the state still exists.
  frm.AddDestroyHandler([this] {
    // Events are processed during the wait, so messages already queued for the window can still be
    // delivered. The reset comes after it, and from then on the null checks elsewhere take effect.
    if (m_handlers) m_handlers->Shutdown([] { QCoreApplication::processEvents(); });
    m_handlers.reset();
  });
}

TModelTabs::~TModelTabs() = default;

// Both load buttons lead to the same slot, so a load from either tab fills both.
QToolButton* TModelTabs::AddLoadCommand(TTabPage* page, const char* name) {
  QToolButton* b = page->AddToolCommand(name, QStringLiteral("Load data into LDA"));
  connect(b->defaultAction(), &QAction::triggered, this, &TModelTabs::TD_view_ButtonClick);
  return b;
}

void TModelTabs::Message(QMessageBox::Icon icon, const QString& title, const QString& text) {
  if (m_dialogs.message) m_dialogs.message(&m_frm, icon, title, text);
}

// A file enters the history after a successful load, not before, so a file that fails to load
// isn't added.
void TModelTabs::TD_view_ButtonClick() {
  const QString file = m_dialogs.openCorpus ? m_dialogs.openCorpus(&m_frm) : QString();
  if (file.isEmpty()) return;
  if (LoadLDAData(file, true)) {
    if (addToFileHistory) addToFileHistory(file.toStdString());
  } else if (m_lastLoadOldFormat) {
    // (A reader error has shown its own message already.)
    Message(QMessageBox::Warning, QStringLiteral("Error"), QString::fromLatin1(kLoadErrorText));
  }
}

void TModelTabs::ClearModelData() {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // argument.
  vardex::ClearModelData(m_frm);
  emit modelDataCleared();
  m_frm.m_datecol = 0;
}

void TModelTabs::ShowCounts(int documents, int words) {
  for (int i = 0; i < 2; ++i) {
    m_docs[i]->setText(QStringLiteral("Number of documents: ") + QString::number(documents));
    m_words[i]->setText(QStringLiteral("Number of words in documents: ") + QString::number(words));
  }
}

bool TModelTabs::LoadLDAData(const QString& fileName, bool fresh) {
  // The engines work on the model data while they run: a load must wait.
  m_lastLoadOldFormat = false;
  // Tested before anything is cleared, so a refused load leaves the current model, counts and file
  // name as they were.
  if (m_frm.EngineRunning()) {
    SetStatus("Status: Stop the calculation before loading another file", kBothModelBars);
    return false;
  }
  OpenWaitDialog(QString::fromLatin1(kLoadingText));
  // The old model is gone from here on. If the read then fails, the counts go to 0 and the
  // previous corpus doesn't come back.
  ClearModelData();
  if (m_handlers) m_handlers->ClearQualityRows();
  LoadProgress progress(m_bar2->Gauge());
  m_bar2->Gauge()->setValue(0);
  const std::string file = fileName.toStdString();
  int threads = 1;
  // The Gibbs LDA tab's field decides the thread count even when the load was started from the
  // BigARTM tab.
  if (auto* se = m_frm.GibbsLdaTab()->OMPThreadsSe()) threads = se->value();
  const TModelLoadResult r = LoadModelData(m_frm, file, fresh, threads, progress);
  if (!r.ok()) {
    // Closed before the message box opens, so the wait dialog doesn't stay up behind a question
    // that needs an answer.
    CloseWaitDialog();
    ShowCounts(0, 0);
    if (r.read.status == TModelReadResult::Status::OldFormat) {
      m_lastLoadOldFormat = true;
      Message(QMessageBox::Warning, QStringLiteral("Error"), QString::fromLatin1(kOldFormatMessage));
    } else {
      // The reader's own message (a missing, unreadable or damaged file).
      Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(r.read.error));
    }
    return false;
  }
  if (WaitFrm()) WaitFrm()->SetPosition(r.read.documents);
  ShowCounts(r.read.documents, r.read.words);
  const QString status = QStringLiteral("Status: Documents as bag of words are loaded");
  const QString name = QStringLiteral("File name: ") + FileNameOnly(fileName);
  for (TTabStatusBar* bar : {m_bar2, m_bar4}) {
    bar->SetPanelText(0, status);
    bar->SetPanelText(1, name);
  }
  // The result line described a run on the previous corpus.
  for (QLabel* shown : m_shown) shown->clear();
  // Emitted after the counts and bars are set, so a connected slot sees the new state.
  emit corpusLoaded(fileName);
  if (!fresh && ActivePage() == TModelPage::BigArtm) emit bigArtmDictionaryCheckRequested();
  CloseWaitDialog();
  // The reader has set its own maximum on the gauge. It has to return to 100 first, or a value of
  // 100 would not mean a full bar.
  m_bar2->Gauge()->setMaximum(100);
  m_bar2->Gauge()->setValue(100);
  return true;
}

void TModelTabs::SetRatioChart(int chart, TRatioChart* widget) {
  // The number is used directly as an array index, so other values are ignored here and give
  // nullptr in RatioChart.
  if (chart == kGibbsLdaChart || chart == kBigArtmChart) m_charts[chart] = widget;
}

TRatioChart* TModelTabs::RatioChart(int chart) const {
  return chart == kGibbsLdaChart || chart == kBigArtmChart ? m_charts[chart] : nullptr;
}

// bars is tested bit by bit, so one call can write to either bar or to both. The file name in
// panel 1 stays.
void TModelTabs::SetStatus(const std::string& text, int bars) {
  const QString t = QString::fromStdString(text);
  if (bars & kGibbsLdaBar) m_bar2->SetPanelText(0, t);
  if (bars & kBigArtmBar) m_bar4->SetPanelText(0, t);
}

void TModelTabs::ShowWarning(const std::string& text) {
  Message(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(text));
}

TModelPage TModelTabs::ActivePage() const {
  // Compares page widgets and not tab positions, so reordering the tabs doesn't matter.
  QWidget* current = m_frm.MainPageControl()->currentWidget();
  if (current == m_frm.GibbsLdaTab()) return TModelPage::GibbsLda;
  if (current == m_frm.BigArtmTab()) return TModelPage::BigArtm;
  return TModelPage::Other;
}

void TModelTabs::ClearRatioChart(int chart) {
  if (TRatioChart* c = RatioChart(chart)) c->Clear();
}

void TModelTabs::AddRatioPoint(int chart, int series, double iteration, double ratio) {
  if (TRatioChart* c = RatioChart(chart)) c->AddPoint(series, iteration, ratio);
}

// Iteration 250 of 1000 gives 25, and 1000 of 1000 gives 100, which is cut to 99. The long long
// factor prevents overflow, since 100 times 30 million no longer fits an int. A total of 0 shows 0
// and avoids the division.
void TModelTabs::RunProgress(int iteration, int iterations) {
  QProgressBar* gauge = m_bar2->Gauge();
  gauge->setMaximum(100);
  // The last matrices may come at the final iteration before the run has
  // ended: 99 at most until it completes.
  const int percent = iterations > 0 ? static_cast<int>(100LL * iteration / iterations) : 0;
  gauge->setValue(std::clamp(percent, 0, 99));
}

void TModelTabs::RunStarted() {
  m_bar2->Gauge()->setMaximum(100);
  m_bar2->Gauge()->setValue(0);
  // Closing the window during a run stops the engine; the run removes its
  // working files itself and the previous result stays.
  std::shared_ptr<Event> stop = m_frm.m_hStopEvent;
  // The callback holds its own shared pointer to the stop event, so the event stays alive as long
  // as the job is registered, even if the frame replaces its own.
  m_job = m_frm.RegisterRunningJob(QStringLiteral("Topic model calculation"),
                                   [stop] {
                                     if (stop) stop->Set();
                                   },
                                   {});
}

void TModelTabs::RunEnded(const TModelRunSummary& summary) {
  // A job number of 0 means none is registered, so a run that ends without RunStarted releases
  // nothing.
  if (m_job) m_frm.RunningJobEnded(m_job);
  m_job = 0;
  // A run replaces the result only when it completes: say which one the
  // result windows show.
  QString shown;
  // Without a completed run, the Phi file on disk decides: if it exists, an earlier result is
  // still there to be shown.
  if (summary.completed)
    shown = QStringLiteral("Result: this run (") + QString::number(summary.K) + QStringLiteral(" topics)");
  else if (std::filesystem::exists(m_frm.m_TmpFilePhiName))
    shown = QStringLiteral("Result: the previous one, kept (the run did not complete)");
  else
    shown = QStringLiteral("Result: none (the run did not complete)");
  for (QLabel* label : m_shown) label->setText(shown);
  m_bar2->Gauge()->setValue(summary.completed ? 100 : 0);
  // Comes last, so slots find the job released and the result line already set.
  emit runEnded(summary);
}

VdNotifyTarget* TModelTabs::Target() { return m_frm.NotifyTarget(); }

}  // namespace vardex
