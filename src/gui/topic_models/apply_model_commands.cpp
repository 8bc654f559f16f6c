/*
 * Applies the current topic model to another corpus and loads the outcome into the model tabs. A
 * timer enables the two toolbar buttons while a model file exists and no engine runs; a click asks
 * for the corpus and calls Apply. Apply settles the options and the user's consent first, then
 * runs the inference on a worker thread while the GUI thread drives the wait dialog. The model
 * files are copied beside the corpus and the frame's file names switched after the inference has
 * succeeded. Questions and messages go through m_dialogs, whose callbacks can be replaced or left
 * empty.
 */
#include "gui/topic_models/apply_model_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <future>

#include "analysis/topic_labels.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/widgets/file_dialogs.h"
#include "models/model_files.h"
#include "models/topic_inference.h"
#include "models/topic_model_info.h"
#include "platform/format_settings.h"
#include "platform/log.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// The buttons can lag behind the real state by up to this interval, so ApplyModelClick and Apply
// test ModelReady again themselves.
constexpr int kCheckIntervalMs = 500;

// The error_code overload turns an unreadable path into false instead of an exception. An empty
// name and a directory also give false.
bool FileExists(const std::string& f) {
  std::error_code ec;
  return !f.empty() && fs::is_regular_file(f, ec);
}

// Compares the files themselves and not the spelling, so "x.bin" and "./x.bin" match. A file that
// does not exist yet gives false, not an exception.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The progress of the wait dialog, passed to a worker thread's inference:
// the worker reports into atomics, the GUI thread moves the gauge and reads
// the stop button.
class ThreadProgress final : public IProgress {
public:
  void SetMaximum(long long maximum) override { m_max = maximum; }
  void SetPosition(long long position) override { m_pos = position; }
  bool StopRequested() const override { return m_stop; }
  std::atomic<long long> m_max{0}, m_pos{0};
  std::atomic<bool> m_stop{false};
};

}  // namespace

// Fills in the standard dialogs, adds one button to each of the two toolbars and starts the timer.
// The main window is the parent and so frees this object.
TApplyModelCommands::TApplyModelCommands(TMainFrm& frm) : QObject(&frm), m_frm(frm) {
  setObjectName(QStringLiteral("applyModelCommands"));
  m_dialogs.openCorpus = [](QWidget* parent) {
    return AskOpenFile(parent, QStringLiteral("Apply model to a corpus"), {},
                       {QStringLiteral("Vardex LDA files (*.vdlda)")});
  };
  m_dialogs.ask = [](QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  m_dialogs.askAlpha = [](QWidget* parent, double proposed) -> std::optional<double> {
    bool ok = false;
    const double v = QInputDialog::getDouble(
        parent, QStringLiteral("Apply model to a corpus"),
        QStringLiteral("The model has no description beside its Phi file (a run of an older version wrote "
                       "it).\nAlpha of its run:"),
        proposed, 1e-6, 1e6, 4, &ok);
    // ok, not the number, tells a cancelled dialog from an accepted value.
    return ok ? std::optional<double>(v) : std::nullopt;
  };
  m_dialogs.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("applyModelMessageBox"));
    box.exec();
  };
  const QString tip = QStringLiteral(
      "Place the documents of another corpus (prepared with the same steps) in the topics of this model");
  // Both buttons lead to the same slot; they differ in the toolbar they sit on and in their object
  // name.
  m_gibbs = frm.GibbsLdaTab()->AddToolCommand("ApplyModelBtn", QString::fromLatin1(kCaption), tip);
  m_bigartm = frm.BigArtmTab()->AddToolCommand("bartmApplyModelBtn", QString::fromLatin1(kCaption), tip);
  for (QToolButton* b : {m_gibbs, m_bigartm}) {
    b->defaultAction()->setEnabled(false);
    connect(b->defaultAction(), &QAction::triggered, this, &TApplyModelCommands::ApplyModelClick);
  }
  m_timer = new QTimer(this);
  m_timer->setInterval(kCheckIntervalMs);
  connect(m_timer, &QTimer::timeout, this, &TApplyModelCommands::UpdateButtons);
  m_timer->start();
  // Sets the right state at once instead of waiting for the first timeout.
  UpdateButtons();
}

bool TApplyModelCommands::ModelReady() const { return !m_frm.EngineRunning() && FileExists(m_frm.m_TmpFilePhiName); }

void TApplyModelCommands::UpdateButtons() {
  const bool ready = ModelReady();
  for (QToolButton* b : {m_gibbs, m_bigartm}) {
    QAction* a = b->defaultAction();
    // The timer calls this again and again, so the action is touched just when its state changes.
    if (a->isEnabled() != ready) a->setEnabled(ready);
  }
}

void TApplyModelCommands::Message(QMessageBox::Icon icon, const QString& title, const QString& text) {
  // An empty callback drops the message, and the caller goes on as if it had been shown.
  if (m_dialogs.message) m_dialogs.message(&m_frm, icon, title, text);
}

bool TApplyModelCommands::ApplyModelClick() {
  if (!ModelReady()) return false;
  const QString corpus = m_dialogs.openCorpus ? m_dialogs.openCorpus(&m_frm) : QString();
  if (corpus.isEmpty()) return false;
  return Apply(corpus);
}

// Works in stages, each of which can end with false: checks and questions, inference, copying the
// model files, loading the corpus. The frame keeps its old file names until the copies exist.
bool TApplyModelCommands::Apply(const QString& corpusName) {
  if (!ModelReady()) return false;
  // Local copies, because the wait dialog processes events during the inference and the frame's
  // own fields are replaced near the end.
  const std::string model = m_frm.m_TmpFilePhiName, corpus = corpusName.toStdString();
  const TModelFileNames names = ModelFileNamesFor(corpus);
  // The second test catches a model whose Phi file already is the target of the copy below.
  // Without it the file would be copied onto itself and the corpus's Theta replaced.
  if (SameFile(corpus, m_frm.m_CurrLDABinFile) || SameFile(names.phi, model)) {
    Message(
        QMessageBox::Warning, QStringLiteral("Warning"),
        QStringLiteral("%1 is the corpus the model was fitted on: its topics are its Theta already.").arg(corpusName));
    return false;
  }
  // A model without a description: a Gibbs LDA model whose alpha the user gives.
  TInferenceOptions options;
  // Without the thread field, the default of TInferenceOptions stays.
  if (auto* se = m_frm.GibbsLdaTab()->OMPThreadsSe()) options.threads = se->value();
  {
    // The matrix is read here for its topic count K alone; the block frees it before the inference
    // starts.
    TTopicModelInfo info;
    std::string infoFile, error;
    TPhiMatrix phi;
    if (!ReadPhiMatrix(model, phi, error)) {
      Message(QMessageBox::Critical, QStringLiteral("Error"), Q(error));
      return false;
    }
    if (!ResolveModelInfo(model, phi.K, options, info, infoFile, error)) {
      // A description that exists but cannot be used is an error to show. Just a missing one leads
      // to the question about alpha.
      if (FileExists(TopicModelInfoFileFor(model))) {
        Message(QMessageBox::Critical, QStringLiteral("Error"), Q(error));
        return false;
      }
      // 0.5 is the proposal when the main window has no alphaEd field; otherwise the text of that
      // field is tried.
      double proposed = 0.5;
      if (auto* ed = m_frm.findChild<QLineEdit*>(QStringLiteral("alphaEd")))
        TryParseDouble(ed->text().toStdString(), proposed);
      const std::optional<double> alpha = m_dialogs.askAlpha ? m_dialogs.askAlpha(&m_frm, proposed) : std::nullopt;
      if (!alpha) return false;
      options.alpha = *alpha;
    }
  }
  std::vector<std::string> existing;
  for (const std::string& f : {names.theta, names.phi})
    if (FileExists(f)) existing.push_back(f);
  if (!existing.empty()) {
    QString list;
    for (const std::string& f : existing) list += QStringLiteral("\n") + Q(f);
    // A missing ask callback counts as no, so existing files are not replaced without a yes.
    if (!m_dialogs.ask || !m_dialogs.ask(&m_frm, QStringLiteral("Vardex"),
                                         QStringLiteral("These files of the corpus are replaced:%1\nGo on?").arg(list)))
      return false;
  }
  // The inference on a worker thread; the dialog's gauge and stop button follow it.
  TInferenceResult r;
  {
    // The scope closes the dialog when the block ends, also when an exception leaves it, so the
    // messages below appear after it is gone.
    WaitDialogScope wait(QStringLiteral("\r\nApplying the model to ") + QFileInfo(corpusName).fileName());
    if (TWaitFrm* f = WaitFrm()) f->ShowStopButton();
    WaitDialogProgress dialog;
    ThreadProgress progress;
    // The lambda holds references to locals. That works because job is declared after them: it is
    // destroyed first, and the destructor of a future from std::async waits for the thread.
    auto job =
        std::async(std::launch::async, [&] { return InferTopics(model, corpus, names.theta, options, progress); });
    // Wakes about every 20 ms to carry the worker's numbers to the gauge and the stop button's
    // state back. A stop just sets the flag; the loop goes on until the worker returns.
    while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      dialog.SetMaximum(progress.m_max);
      dialog.SetPosition(progress.m_pos);
      dialog.Pump();
      if (dialog.StopRequested()) progress.m_stop = true;
    }
    // Returns the result, or rethrows here an exception the worker ended with.
    r = job.get();
  }
  if (!r.ok) {
    WriteLog("Apply model: " + r.error);
    Message(QMessageBox::Warning, QStringLiteral("Warning"),
            QStringLiteral("The model could not be applied to %1: %2").arg(corpusName, Q(r.error)));
    return false;
  }
  // The model's topics beside the corpus, under the name a run there writes.
  std::string error;
  // The first failed copy stops the rest. A model without a description or labels is no failure,
  // as those files are copied only if they exist.
  bool copied = CopyFileWhole(model, names.phi);
  for (const auto& [from, to] : {std::pair{TopicModelInfoFileFor(model), TopicModelInfoFileFor(names.phi)},
                                 std::pair{TopicLabelsFileFor(model), TopicLabelsFileFor(names.phi)}})
    if (copied && FileExists(from)) copied = CopyFileWhole(from, to);
  if (!copied) {
    Message(QMessageBox::Warning, QStringLiteral("Warning"),
            QStringLiteral("The topics of the model could not be copied to %1.").arg(Q(names.phi)));
    return false;
  }
  WriteLog("Apply model: " + model + " to " + corpus + ": " + std::to_string(r.documents) + " documents, " +
           std::to_string(r.tokensSkipped) + " of " + std::to_string(r.tokens) + " tokens skipped");

  // The corpus with the model's topics, as a project load leaves it.
  TModelTabs* tabs = ModelTabs(m_frm);
  if (!tabs) return false;
  // Set before the load, so the tabs and the frame refer to the same corpus. From now on the
  // copied Phi file is the current model, which a further Apply would use.
  m_frm.m_TmpFilePhiName = names.phi;
  m_frm.m_TmpFileThetaName = names.theta;
  if (!tabs->LoadLDAData(corpusName, false)) return false;
  // Share in percent: 250 skipped of 1000 tokens gives 25.0. An empty corpus gives 0 instead of a
  // division by zero.
  const double skipped =
      r.tokens > 0 ? 100.0 * static_cast<double>(r.tokensSkipped) / static_cast<double>(r.tokens) : 0;
  const QString status =
      QStringLiteral("Status: Model applied: %1 documents in %2 topics, %3% of the tokens unknown to it")
          .arg(r.documents)
          .arg(r.K)
          .arg(skipped, 0, 'f', 1);
  tabs->SetStatus(status.toStdString(), kBothModelBars);
  if (TResultSortCommands* sort = ResultSortCommands()) sort->TD_view_ButClick();
  // The two paths go into one arg call, so a "%9" inside the Theta path is not taken for the next
  // marker.
  QString text = QStringLiteral(
                     "%1 documents of %2 placed in the %3 topics of the model.\n%4 of %5 tokens (%6%) are "
                     "words the model does not know; %7 documents hold none of its words.\n\nTheta: %8\n"
                     "Topics (a copy of the model's): %9")
                     .arg(r.documents)
                     .arg(QFileInfo(corpusName).fileName())
                     .arg(r.K)
                     .arg(r.tokensSkipped)
                     .arg(r.tokens)
                     .arg(skipped, 0, 'f', 1)
                     .arg(r.documentsWithoutWords)
                     .arg(Q(names.theta), Q(names.phi));
  // The hint appears when the model has joined pairs but not one was found in the corpus; a single
  // match suppresses it.
  if (r.modelPairWords > 0 && r.pairTokens == 0)
    text += QStringLiteral(
                "\n\nThe model joins %1 word pairs into one word, and the corpus holds none of them: prepare it "
                "in step 2.2 with \"Word pairs of\" set to the model's corpus so that they are not lost.")
                .arg(r.modelPairWords);
  Message(QMessageBox::Information, QStringLiteral("Vardex"), text);
  return true;
}

}  // namespace vardex
