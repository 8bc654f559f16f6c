/*
 * Builds the form that turns a CSV word list into a binary sentiment dictionary and runs the build
 * on a worker. The button handler checks the fields, creates the worker, registers it as a running
 * job and starts it. The worker's reports are posted to the GUI thread and arrive in
 * SentDictProgress. A report marked done releases the worker, shows the outcome and, on success,
 * hands the file name to the LDA dictionary field. A non-null m_worker marks a run in progress.
 * The negation window is a separate setting, stored when its spin box changes.
 */
#include "gui/lemmatization/sent_dict_group.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "gui/lemmatization/lemm_status_bar.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/notify_bridge.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/file_row.h"
#include "gui/widgets/named.h"
#include "gui/widgets/output_field.h"
#include "platform/paths.h"
#include "prep/sentiment_dict.h"
#include "results/sentiment_modifiers.h"

namespace vardex {

TSentDictGroup* SentDictGroup(TMainFrm& frm) { return frm.Parts().sentDict; }

TSentDictGroup::TSentDictGroup(TMainFrm& frm) : QGroupBox(QString::fromLatin1(kTitle)), m_frm(frm) {
  setObjectName(QStringLiteral("csbdGb"));
  m_dialogs.open = [](QWidget* parent, const QString& field) {
    return AskOpenFile(parent, QStringLiteral("Input file"), field, {QStringLiteral("MS Excel files (CSV) (*.csv)")});
  };
  m_dialogs.save = [](QWidget* parent, const QString& field) {
    return AskSaveFile(parent, QStringLiteral("Result file"), field, {QStringLiteral("Binary files (*.bin)")},
                       QStringLiteral("bin"), true);
  };
  m_dialogs.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
  };

  csbdInpFileFe = Named(new QLineEdit, "csbdInpFileFe");
  csbdOutFileFe = Named(new QLineEdit, "csbdOutFileFe");
  csbdInpLang = Named(new QComboBox, "csbdInpLang");
  // The position in this list is the language code: currentIndex() goes straight to the builder,
  // so the captions must keep the order of the language constants.
  for (const std::string& c : SentDictLanguageCaptions()) csbdInpLang->addItem(QString::fromStdString(c));
  csbdInpLang->setCurrentIndex(kSentLangRussianUtf);
  csbdRunBtn = Named(new QPushButton(QStringLiteral("Run process")), "csbdRunBtn");
  csbdNegWindowSe = Named(new QSpinBox, "csbdNegWindowSe");
  // The range comes before the value, because a spin box clamps what it is given to the range in
  // force. The change handler is connected only at the end of the constructor, so loading the
  // setting here does not write it back.
  csbdNegWindowSe->setRange(0, kMaxNegationWindow);
  csbdNegWindowSe->setValue(NegationWindowSetting());
  csbdNegWindowSe->setToolTip(
      QStringLiteral("The lemmas before a dictionary word in which a negation (\"не\", \"not\") flips its sign and "
                     "an intensifier (\"очень\", \"very\") counts, for the topics' polarity; 0 turns both off"));

  auto* lay = new QGridLayout(this);
  auto* inLb = new QLabel(QStringLiteral("Input file:"));
  inLb->setBuddy(csbdInpFileFe);
  lay->addWidget(inLb, 0, 0);
  lay->addWidget(FileRow(csbdInpFileFe, this,
                         [this] {
                           const QString f = m_dialogs.open(this, csbdInpFileFe->text());
                           if (!f.isEmpty()) csbdInpFileFe->setText(f);
                         }),
                 0, 1);
  auto* langLb = new QLabel(QStringLiteral("Lang:"));
  langLb->setBuddy(csbdInpLang);
  lay->addWidget(langLb, 0, 2);
  lay->addWidget(csbdInpLang, 0, 3);
  auto* outLb = new QLabel(QStringLiteral("Result file:"));
  outLb->setBuddy(csbdOutFileFe);
  lay->addWidget(outLb, 1, 0);
  lay->addWidget(FileRow(csbdOutFileFe, this,
                         [this] {
                           QString f = m_dialogs.save(this, csbdOutFileFe->text());
                           if (f.isEmpty()) return;
                           csbdOutFileFe->setText(f);
                           // The save dialog has already asked about an existing file, and the
                           // mark records that the name came from there.
                           MarkChosenInSaveDialog(csbdOutFileFe);
                         }),
                 1, 1);
  auto* negLb = new QLabel(QStringLiteral("Negation window:"));
  negLb->setBuddy(csbdNegWindowSe);
  auto* neg = new QHBoxLayout;
  neg->addWidget(negLb);
  neg->addWidget(csbdNegWindowSe);
  lay->addLayout(neg, 1, 2);
  lay->addWidget(csbdRunBtn, 1, 3);
  lay->setColumnStretch(1, 1);
  connect(csbdRunBtn, &QPushButton::clicked, this, &TSentDictGroup::csbdRunBtnClick);
  connect(csbdNegWindowSe, &QSpinBox::valueChanged, this, [](int v) { SetNegationWindowSetting(v); });
}

TSentDictGroup::~TSentDictGroup() {
  // A worker still running reports nothing more; the cleanup of the running
  // steps (or the worker's own end) takes care of it.
  *m_alive = false;
  if (m_worker) {
    m_worker->fOnProgress = nullptr;
    m_worker->Cancel();
    m_worker->Wait();
  }
}

void TSentDictGroup::csbdRunBtnClick() {
  if (m_worker) return;  // one run at a time
  auto warn = [this](const char* text) {
    m_dialogs.message(this, QMessageBox::Warning, QStringLiteral("Warning"), QString::fromLatin1(text));
  };
  // Both names are trimmed first, so a field with only spaces counts as empty.
  const QString in = csbdInpFileFe->text().trimmed();
  const QString out = csbdOutFileFe->text().trimmed();
  if (in.isEmpty()) return warn("Input file is not specified.");
  if (out.isEmpty()) return warn("Output file is not specified.");
  if (!QFileInfo(in).isFile()) return warn("Input file not found.");
  // The question about replacing a file comes after the other checks, so the user is not asked
  // about a run that could not start anyway.
  if (!MayReplaceOutput(this, csbdOutFileFe, out)) return;

  auto worker = std::make_shared<TSentimentDictBuilder>(in.toUtf8().toStdString(), out.toUtf8().toStdString(),
                                                        csbdInpLang->currentIndex());
  // The group owns the flag, so the weak pointer expires with the group. A report that is still
  // queued then fails lock() and never touches this. Progress and done are captured by value, so
  // the queued call does not depend on the callback's frame.
  std::weak_ptr<bool> alive = m_alive;
  worker->fOnProgress = [this, alive](int progress, bool done) {
    PostToGuiThread([this, alive, progress, done] {
      if (alive.lock()) SentDictProgress(progress, done);
    });
  };
  m_worker = worker;
  const std::string outName = out.toUtf8().toStdString();
  // The first action cancels the worker and the second removes temporary files beside the result.
  // The cancel action holds the worker by shared pointer, so it stays usable after m_worker has
  // been moved away.
  m_job = m_frm.RegisterRunningJob(
      QStringLiteral("Sentiment dictionary ") + QFileInfo(out).fileName(), [worker] { worker->Cancel(); },
      [outName] { RemoveTemporarySiblings(outName); });
  m_frm.m_StemmingBusy = true;
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  if (sb.gauge) {
    sb.gauge->setRange(0, 100);
    sb.gauge->setValue(0);
  }
  if (sb.panel0) sb.panel0->setText(QStringLiteral("Status: Developing sentiment binary dictionary..."));
  m_frm.ApplyIdleRules();
  // Started last: m_worker, the job number and the busy flag must be in place before a report can
  // arrive, since a done report clears them.
  worker->Start();
}

void TSentDictGroup::SentDictProgress(int progress, bool done) {
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  if (sb.gauge) sb.gauge->setValue(progress);
  if (sb.panel1) sb.panel1->setText(QStringLiteral("Execution: ") + QString::number(progress) + QStringLiteral("%"));
  if (!done) {
    m_frm.m_StemmingBusy = true;
    return;
  }
  // Moving the pointer out empties m_worker, which lets the next run start, while the local copy
  // keeps the results readable below. Wait comes before any of them is read, because the done
  // report is sent while the worker may still be finishing.
  std::shared_ptr<TSentimentDictBuilder> worker = std::move(m_worker);
  if (worker) worker->Wait();
  m_frm.RunningJobEnded(m_job);
  m_job = 0;
  m_frm.m_StemmingBusy = false;
  if (sb.gauge) sb.gauge->setValue(0);
  m_frm.ApplyIdleRules();
  if (!worker) return;
  // A stopped run is handled here as well: it gets its own status text and no error box, because
  // the user or the closing program asked for it.
  if (worker->Failed()) {
    if (sb.panel0)
      sb.panel0->setText(worker->Cancelled() ? QStringLiteral("Status: The sentiment dictionary was stopped")
                                             : QStringLiteral("Status: The sentiment dictionary failed"));
    if (!worker->Cancelled())
      m_dialogs.message(this, QMessageBox::Critical, QStringLiteral("Error"),
                        QString::fromStdString(worker->ErrorText()));
    return;
  }
  const int entries = static_cast<int>(worker->Entries().size());
  const int noLemma = worker->EntriesWithoutLemma();
  QString status = QStringLiteral("Status: Sentiment dictionary of %1 words written to %2")
                       .arg(entries)
                       .arg(QFileInfo(csbdOutFileFe->text()).fileName());
  // The suffix is formatted on its own and then appended, so a percent sequence in the file name
  // is not taken for a placeholder. With 5000 entries, 12 of them lacking a lemma, the text ends
  // in "(12 without a lemma)".
  if (noLemma > 0) status += QStringLiteral(" (%1 without a lemma)").arg(noLemma);
  if (sb.panel0) sb.panel0->setText(status);
  SetNextStepInput(&m_frm, "ldaSentDictFe", csbdOutFileFe->text());
  m_dialogs.message(this, QMessageBox::Information, QStringLiteral("Info"),
                    QStringLiteral("Process completed successfully."));
}

}  // namespace vardex
