/*
 * Builds the input form of the first step and runs that step. A click on the run button checks the
 * fields, opens the corpus writer on the result file and starts a worker over either a CSV file or
 * a folder. The worker reports back through callbacks: finished documents go to the writer,
 * progress goes to the tab's status bar. The report flagged as done closes the writer, frees the
 * worker and shows an error or warning if needed. A non-null m_worker marks a step in progress,
 * and m_alive tells late callbacks whether the group still exists. A static FrameExtension places
 * the group on the lemmatization tab.
 */
#include "gui/step1_group.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <chrono>

#include "gui/frame_extension.h"
#include "gui/main_frm.h"
#include "gui/notify_bridge.h"
#include "gui/tab_lemmatization.h"
#include "gui/tab_status_bar.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/import.h"

namespace vardex {
namespace {

// Each filter is used twice: as the "filter" property of its edit field and in the file dialog
// opened by the button beside it.
constexpr const char* kCsvFilter = "MS Excel files (CSV) (*.csv)";
constexpr const char* kVdldaFilter = "Vardex LDA files (*.vdlda)";
constexpr const char* kTrashFilter = "Vardex LDA files (*.txt)";

QString ElapsedSince(std::chrono::system_clock::time_point start) {
  double seconds = std::chrono::duration<double>(std::chrono::system_clock::now() - start).count();
  return QString::fromStdString(FormatElapsed(seconds));
}

// Adds the default extension when the name has none.
QString WithDefaultExtension(const QString& name, const QString& ext) {
  // An empty name stays empty, so it can't turn into a bare ".vdlda". With ext "vdlda", "corpus"
  // becomes "corpus.vdlda" while "corpus.txt" is returned unchanged.
  if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
  return name + QLatin1Char('.') + ext;
}

}  // namespace

// Finds the tab's status bar, or creates it on the first call, and returns pointers to its parts.
// The lookup goes by object name, so a pointer is null when the bar has no such child; callers
// test each one before use.
TLemmStatusBar LemmatizationStatusBar(TMainFrm& frm) {
  TLemmatizationTab* tab = frm.LemmatizationTab();
  TLemmStatusBar sb;
  QWidget* bar = tab->StatusBar();
  if (!bar) {
    bar = new TTabStatusBar(QStringLiteral("sStatusBar1"), QStringLiteral("sGauge1"));
    tab->SetStatusBar(bar);
  }
  // Panels are named <bar>Panel0 and <bar>Panel1, whoever built the bar.
  sb.panel0 = bar->findChild<QLabel*>(bar->objectName() + QStringLiteral("Panel0"));
  sb.panel1 = bar->findChild<QLabel*>(bar->objectName() + QStringLiteral("Panel1"));
  sb.gauge = bar->findChild<QProgressBar*>(QStringLiteral("sGauge1"));
  // A bar built elsewhere may name its gauge differently, so the first progress bar found in it is
  // taken instead.
  if (!sb.gauge) sb.gauge = bar->findChild<QProgressBar*>();
  return sb;
}

TStep1Group::TStep1Group(TMainFrm& frm, QWidget* parent) : QGroupBox(parent), m_frm(frm) {
  setTitle(QString::fromUtf8(kTitle));
  setObjectName(QStringLiteral("st1Gb"));
  auto* grid = new QGridLayout(this);
  int row = 0;
  // Puts the label in column 0 of the current row without advancing it; the addWidget call that
  // places the field does row++. The label must therefore come before its field.
  auto label = [&](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setBuddy(buddy);
    grid->addWidget(l, row, 0);
  };
  // The object name equals the member's name, so the field can be found with findChild.
  auto edit = [&](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };

  st1FileWithTextsFe = edit("st1FileWithTextsFe");
  st1FileWithTextsFe->setProperty("filter", QString::fromLatin1(kCsvFilter));
  st1FileWithTextsFe->setProperty("defaultExt", QStringLiteral("csv"));
  label("File with texts and meta:", st1FileWithTextsFe);
  grid->addWidget(FileRow(st1FileWithTextsFe, "st1FileWithTextsFeBtn", &TStep1Group::BrowseCsv), row++, 1, 1, 3);

  find_fils_Directory = edit("find_fils_Directory");
  find_fils_Directory->setMaxLength(255);
  // Kept as a member because BrowseFolder starts there while the folder field is empty.
  m_folderStart = QString::fromStdString(ExecutableDir().string());
  find_fils_Directory->setProperty("initialDir", m_folderStart);
  label("Folder with original text files:", find_fils_Directory);
  grid->addWidget(FileRow(find_fils_Directory, "find_fils_DirectoryBtn", &TStep1Group::BrowseFolder), row++, 1, 1, 3);

  Filename_HTML = edit("Filename_HTML");
  Filename_HTML->setProperty("filter", QString::fromLatin1(kVdldaFilter));
  Filename_HTML->setProperty("defaultExt", QStringLiteral("vdlda"));
  label("Result file (binary):", Filename_HTML);
  grid->addWidget(FileRow(Filename_HTML, "Filename_HTMLBtn", &TStep1Group::BrowseResult), row++, 1, 1, 3);

  Filename_trash = edit("Filename_trash");
  Filename_trash->setProperty("filter", QString::fromLatin1(kTrashFilter));
  label("File with trash data:", Filename_trash);
  grid->addWidget(FileRow(Filename_trash, "Filename_trashBtn", &TStep1Group::BrowseTrash), row++, 1, 1, 3);

  stem_param_Edit = edit("stem_param_Edit");
  stem_param_Edit->setText(QString::fromLatin1(kUtfParams));
  label("Parameters for stemming:", stem_param_Edit);
  grid->addWidget(stem_param_Edit, row++, 1, 1, 3);

  stem_enginecb = new QComboBox(this);
  stem_enginecb->setObjectName(QStringLiteral("stem_enginecb"));
  stem_enginecb->addItems({QStringLiteral("Russian"), QStringLiteral("English")});
  stem_enginecb->setCurrentIndex(0);
  // The row is not advanced here: language and code page share one row, in columns 1 and 3, and
  // the code page box moves on to the next.
  label("Lang:", stem_enginecb);
  grid->addWidget(stem_enginecb, row, 1);

  code_page = new QComboBox(this);
  code_page->setObjectName(QStringLiteral("code_page"));
  code_page->addItems({QStringLiteral("UTF"), QStringLiteral("ANSI")});
  code_page->setCurrentIndex(0);
  auto* cpLabel = new QLabel(QStringLiteral("Codepage"), this);
  cpLabel->setBuddy(code_page);
  grid->addWidget(cpLabel, row, 2, Qt::AlignRight);
  grid->addWidget(code_page, row++, 3);
  // Connected after the index is set, so building the form does not trigger code_pageChange; the
  // parameter field already holds the UTF text that belongs to index 0.
  connect(code_page, qOverload<int>(&QComboBox::currentIndexChanged), this, &TStep1Group::code_pageChange);

  Run_html_Button = new QPushButton(QStringLiteral("Run first step"), this);
  Run_html_Button->setObjectName(QStringLiteral("Run_html_Button"));
  Run_html_Button->setToolTip(QStringLiteral("Run first step"));
  grid->addWidget(Run_html_Button, row++, 3);
  connect(Run_html_Button, &QPushButton::clicked, this, &TStep1Group::Run_html_ButtonClick);
  grid->setColumnStretch(1, 1);
}

TStep1Group::~TStep1Group() {
  // The program may close while the step runs: the worker then starts no
  // further documents and nothing reaches this (gone) group.
  m_alive->store(false);
  // The flag is cleared before Cancel, so a callback arriving from here on already finds the group
  // marked as gone.
  if (m_worker) m_worker->Cancel();
}

// Wraps a field and its "..." button in one widget, so the pair fills a single grid cell. The
// layout moves the edit from the group to the wrapper as its parent, and the member pointer
// selects which browse method the button calls.
QWidget* TStep1Group::FileRow(QLineEdit* edit, const char* buttonName, void (TStep1Group::*browse)()) {
  auto* w = new QWidget(this);
  auto* lay = new QHBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(edit, 1);
  auto* btn = new QToolButton(w);
  btn->setObjectName(QString::fromLatin1(buttonName));
  btn->setText(QStringLiteral("..."));
  lay->addWidget(btn);
  connect(btn, &QToolButton::clicked, this, browse);
  return w;
}

void TStep1Group::BrowseCsv() {
  QString f = QFileDialog::getOpenFileName(this, QString(), st1FileWithTextsFe->text(), QString::fromLatin1(kCsvFilter));
  // A cancelled dialog returns an empty string, and the field then keeps its text.
  if (!f.isEmpty()) st1FileWithTextsFe->setText(f);
}

void TStep1Group::BrowseFolder() {
  QString start = find_fils_Directory->text().isEmpty() ? m_folderStart : find_fils_Directory->text();
  QString d = QFileDialog::getExistingDirectory(this, QString(), start);
  // Cut to the same 255 characters that setMaxLength allows for typed text.
  if (!d.isEmpty()) find_fils_Directory->setText(d.left(255));
}

void TStep1Group::BrowseResult() {
  // The dialog asks before an existing file is overwritten.
  QFileDialog dlg(this, QString(), Filename_HTML->text(), QString::fromLatin1(kVdldaFilter));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // Covers names entered in the dialog; Run_html_ButtonClick adds the extension again for names
  // typed straight into the field.
  dlg.setDefaultSuffix(QStringLiteral("vdlda"));
  if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
    Filename_HTML->setText(dlg.selectedFiles().first());
}

void TStep1Group::BrowseTrash() {
  QString f = QFileDialog::getOpenFileName(this, QString(), Filename_trash->text(), QString::fromLatin1(kTrashFilter));
  if (!f.isEmpty()) Filename_trash->setText(f);
}

// Shows the box without blocking: open() returns at once and the caller goes on, so the box lives
// on the heap and WA_DeleteOnClose frees it when the user closes it.
void TStep1Group::ShowMessage(const QString& title, const QString& text, bool error) {
  auto* box = new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Warning, title, text, QMessageBox::Ok,
                              window());
  box->setObjectName(QStringLiteral("st1MessageBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Replaces the whole parameter text with the default of the chosen code page, including anything
// the user typed there. Index 0 is UTF; the other entry is ANSI.
void TStep1Group::code_pageChange(int index) {
  stem_param_Edit->setText(QString::fromLatin1(index == 0 ? kUtfParams : kAnsiParams));
}

// Checks the input, then sets up the writer, the worker and its callbacks, and starts the run. The
// checks that can fail come first, so an early return leaves m_worker null and the button can be
// pressed again.
void TStep1Group::Run_html_ButtonClick() {
  // m_worker is set from here until DelTagMystemAnsiProgress handles the final report, so a second
  // click in between has no effect.
  if (m_worker) return;  // one step at a time
  const QString csv = st1FileWithTextsFe->text();
  const QString folder = find_fils_Directory->text();
  // Exactly one source and a result file; otherwise nothing happens.
  if (csv.isEmpty() == folder.isEmpty()) return;
  if (Filename_HTML->text().isEmpty()) return;
  const std::string result = WithDefaultExtension(Filename_HTML->text(), QStringLiteral("vdlda")).toStdString();
  const std::string trash = Filename_trash->text().toStdString();

  // A named trash list that cannot be read stops the step before the result
  // file is touched.
  if (!Filename_trash->text().trimmed().isEmpty()) {
    // The list is loaded just to learn whether it can be read; the entries are dropped, and the
    // worker gets the file name.
    std::vector<std::string> entries;
    if (!LoadTrashList(trash, entries)) {
      ShowMessage(QStringLiteral("Error"),
                  QStringLiteral("Cannot read the file with trash data: ") + Filename_trash->text(), true);
      return;
    }
  }

  m_frm.m_LemmStartTime = std::chrono::system_clock::now();
  try {
    // If the constructor throws, no worker has been created yet, so the message is all that
    // remains to be done.
    m_writer = std::make_unique<TImportCorpusWriter>(result);
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Error"), QString::fromStdString(e.what()), true);
    return;
  }
  // Kept for the final report, which names the file after the writer is gone.
  m_resultFile = result;
  m_lastWritten = 0;

  std::string source = csv.isEmpty() ? folder.toStdString() : csv.toStdString();
  // A folder is passed with a trailing slash: "texts" becomes "texts/", and "texts/" stays. back()
  // is valid because the folder is not empty here. A CSV name is passed as it is.
  if (!folder.isEmpty() && source.back() != '/') source += '/';
  m_worker = TDelTagMystemAnsiThread::Create(source, stem_param_Edit->text().toStdString(), trash,
                                             code_page->currentIndex(), stem_enginecb->currentIndex());
  // The lambda below holds its own copy of this pointer, so it can test the flag without touching
  // the group, which may be gone by then.
  auto alive = m_alive;
  // The flag is tested twice: before the call is handed over, and again in the GUI thread, since
  // the group can be destroyed in between. fn is captured by reference, so it must stay valid
  // until the GUI thread has run it.
  m_worker->Synchronize = [alive](const std::function<void()>& fn) {
    if (!alive->load()) return;
    RunInGuiThread([alive, &fn] {
      if (alive->load()) fn();
    });
  };
  m_worker->OnProgress = [this](void*, int progress, bool done) { DelTagMystemAnsiProgress(progress, done); };
  m_worker->OnMystemAnsiReady = [this](void*, int docid, TDummyMemoryStream& orig, TDummyMemoryStream& lem,
                                       const TDocMetaData* md) {
    // Once the final report has released the writer, a document is ignored.
    if (m_writer) m_writer->OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
  };
  // All callbacks are assigned before the start, because the worker may use them as soon as it
  // runs.
  m_worker->Start();
  m_frm.m_StemmingBusy = true;
  m_frm.ApplyIdleRules();
}

// Handles both kinds of report. While the step runs it updates the gauge and the texts; with done
// set it also closes the corpus, releases writer and worker, and tells the user about a failure.
void TStep1Group::DelTagMystemAnsiProgress(int progress, bool done) {
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  auto setPanel = [](QLabel* panel, const QString& text) {
    if (panel) panel->setText(text);
  };
  if (sb.gauge) sb.gauge->setValue(progress);
  setPanel(sb.panel1, QStringLiteral("Execution: ") + QString::number(progress) + QStringLiteral("%"));
  m_frm.m_StemmingBusy = !done;
  if (!done) {
    setPanel(sb.panel0, QStringLiteral("Status: Lematization... ") + ElapsedSince(m_frm.m_LemmStartTime));
    return;
  }
  // Done: closing the corpus writes its index.
  bool closed = true;
  if (m_writer) {
    // The count and the result of closing are read before reset() destroys the writer.
    m_lastWritten = m_writer->Written();
    // Success needs both: Finish() must return true and no write may have failed earlier.
    closed = m_writer->Finish() && m_writer->WriteErrors() == 0;
    m_writer.reset();
  }
  // Copied out first, because the next line frees the worker that holds the text. Resetting
  // m_worker is also what allows the next run.
  const std::string error = m_worker ? m_worker->ErrorText() : std::string();
  m_worker.reset();
  if (sb.gauge) sb.gauge->setValue(0);
  setPanel(sb.panel0, QStringLiteral("Status: Lematization is finished (") + ElapsedSince(m_frm.m_LemmStartTime) +
                          QStringLiteral(")"));
  setPanel(sb.panel1, QStringLiteral("File name: ") + QFileInfo(QString::fromStdString(m_resultFile)).fileName());
  m_frm.ApplyIdleRules();
  // At most one message appears, the most basic cause first: the worker's error, then a failed
  // write, then a run that wrote no document.
  if (!error.empty()) {
    ShowMessage(QStringLiteral("Error"), QString::fromStdString(error), true);
  } else if (!closed) {
    ShowMessage(QStringLiteral("Error"),
                QStringLiteral("Cannot write file ") + QString::fromStdString(m_resultFile), true);
  } else if (m_lastWritten == 0) {
    ShowMessage(QStringLiteral("Warning"),
                QStringLiteral("No document was lemmatized: the result file holds no documents. "
                               "See log.txt for the analyser errors."),
                false);
  }
}

namespace {
// Puts the step 1 group first on the lemmatization tab, with the tab's status bar.
const FrameExtension kStep1("step1", [](TMainFrm& frm) {
  // Created without a parent; AddGroup hands it to the page, which then owns it.
  auto* group = new TStep1Group(frm);
  frm.LemmatizationTab()->AddGroup(group);
  // Called for its side effect: it creates the status bar if the tab has none yet. The returned
  // pointers are not needed here.
  LemmatizationStatusBar(frm);
}, kFrameOrderControls - 10);
}  // namespace

}  // namespace vardex
