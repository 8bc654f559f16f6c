/*
 * Collects the settings for importing texts, runs the import on a worker and writes the resulting
 * corpus. Run_html_ButtonClick validates the fields, opens the writer, wires the worker's
 * callbacks and starts it. Finished documents go to m_writer through OnMystemAnsiReady, and
 * progress goes to DelTagMystemAnsiProgress, which on the last report either finishes or discards
 * the corpus and tells the user the result. Two shared flags outlive the calls that use them:
 * m_alive guards against a destroyed group, and m_stopped tells a stop by the main window from a
 * normal end.
 */
#include "gui/lemmatization/step1_group.h"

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
#include <filesystem>

#include "gui/lemmatization/columns_dialog.h"
#include "gui/lemmatization/lemm_status_bar.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/notify_bridge.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/output_field.h"
#include "platform/format_settings.h"
#include "platform/log.h"
#include "platform/output_io.h"
#include "platform/paths.h"
#include "prep/import.h"
#include "prep/import_source.h"

namespace vardex {
namespace {

constexpr const char* kCsvFilter = "MS Excel files (CSV) (*.csv)";
constexpr const char* kVdldaFilter = "Vardex LDA files (*.vdlda)";
constexpr const char* kTrashFilter = "Vardex LDA files (*.txt)";

QString ElapsedSince(std::chrono::system_clock::time_point start) {
  double seconds = std::chrono::duration<double>(std::chrono::system_clock::now() - start).count();
  return QString::fromStdString(FormatElapsed(seconds));
}

// Adds the default extension when the name has none.
QString WithDefaultExtension(const QString& name, const QString& ext) {
  // Any suffix counts as an extension, not just the default one: "corpus" becomes "corpus.vdlda",
  // while "corpus.v1" stays as it is. An empty name stays empty and does not turn into a bare
  // ".vdlda".
  if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
  return name + QLatin1Char('.') + ext;
}

}  // namespace

TStep1Group::TStep1Group(TMainFrm& frm, QWidget* parent) : QGroupBox(parent), m_frm(frm) {
  setTitle(QString::fromUtf8(kTitle));
  setObjectName(QStringLiteral("st1Gb"));
  auto* grid = new QGridLayout(this);
  int row = 0;
  // Captures row by reference and writes into the current row without advancing it. The call that
  // places the field beside the label does row++, so label must come first for each row.
  auto label = [&](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setBuddy(buddy);
    grid->addWidget(l, row, 0);
  };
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
  // BrowseFolder cuts a chosen path to the same 255 characters, so the two limits must change
  // together.
  find_fils_Directory->setMaxLength(255);
  label("Folder with original text files:", find_fils_Directory);
  grid->addWidget(FileRow(find_fils_Directory, "find_fils_DirectoryBtn", &TStep1Group::BrowseFolder), row++, 1, 1, 3);

  Filename_HTML = edit("Filename_HTML");
  Filename_HTML->setProperty("filter", QString::fromLatin1(kVdldaFilter));
  Filename_HTML->setProperty("defaultExt", QStringLiteral("vdlda"));
  label("Result file (binary):", Filename_HTML);
  grid->addWidget(FileRow(Filename_HTML, "Filename_HTMLBtn", &TStep1Group::BrowseResult), row++, 1, 1, 3);

  // The result follows the source until the user names a file of their own.
  const auto corpusName = [](const QString& in) { return DerivedFileName(in, QStringLiteral(".vdlda")); };
  // Both source fields drive the same result field, because a run takes its texts from one of
  // them.
  FollowInput(st1FileWithTextsFe, Filename_HTML, corpusName);
  FollowInput(find_fils_Directory, Filename_HTML, corpusName);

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
  // Automatic: every word to the analyser of its letters (Cyrillic to mystem,
  // Latin to porterstem); the index is the stem engine index of the import.
  stem_enginecb->addItems({QStringLiteral("Russian"), QStringLiteral("English"), QStringLiteral("Automatic")});
  stem_enginecb->setCurrentIndex(kStemAuto);
  label("Lang:", stem_enginecb);
  grid->addWidget(stem_enginecb, row, 1);

  code_page = new QComboBox(this);
  code_page->setObjectName(QStringLiteral("code_page"));
  code_page->addItems({QStringLiteral("UTF"), QStringLiteral("ANSI")});
  // Index 0 is UTF, and code_pageChange relies on that order. Its signal is connected only further
  // down, so filling the box does not call the handler; the parameter field was therefore given
  // its UTF text directly.
  code_page->setCurrentIndex(0);
  auto* cpLabel = new QLabel(QStringLiteral("Codepage"), this);
  cpLabel->setBuddy(code_page);
  grid->addWidget(cpLabel, row, 2, Qt::AlignRight);
  grid->addWidget(code_page, row++, 3);
  connect(code_page, qOverload<int>(&QComboBox::currentIndexChanged), this, &TStep1Group::code_pageChange);

  Run_html_Button = new QPushButton(QStringLiteral("Run first step"), this);
  Run_html_Button->setObjectName(QStringLiteral("Run_html_Button"));
  Run_html_Button->setToolTip(QStringLiteral("Run first step"));
  grid->addWidget(Run_html_Button, row++, 3);
  connect(Run_html_Button, &QPushButton::clicked, this, &TStep1Group::Run_html_ButtonClick);
  grid->setColumnStretch(1, 1);
}

// The worker's Synchronize callback holds its own reference to the m_alive flag, so it can still
// read the flag after this object is gone.
TStep1Group::~TStep1Group() {
  // The program may close while the step runs: the worker then starts no
  // further documents and nothing reaches this (gone) group.
  m_alive->store(false);
  if (m_worker) m_worker->Cancel();
}

// Puts the field and a "..." button into one widget, so that the pair takes a single grid cell.
// The layout moves the edit from the group into this new widget. The browse argument is the member
// function to call on a click.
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
  QString f = AskOpenFile(this, QString(), st1FileWithTextsFe->text(),
                          {QString::fromLatin1(kCsvFilter), QStringLiteral("Spreadsheets (*.xlsx *.ods)")});
  // A cancelled dialog leaves both the old name and the old column choice in force.
  if (f.isEmpty()) return;
  st1FileWithTextsFe->setText(f);
  // ChooseColumns reads the file name from the field, so the text has to be set before this call.
  ChooseColumns();
}

void TStep1Group::ChooseColumns() {
  // The columns of the chosen file: which is the text, the date, the fields.
  const std::string file = st1FileWithTextsFe->text().toUtf8().toStdString();
  TColumnChoice choice;
  int sheet = 0;
  // The hook fills choice and sheet by reference, and they are copied into the members only when
  // it returns true. m_columnsFile ties the choice to one file: if another name is typed into the
  // field later, the names differ at the start of the run and the choice is not applied.
  if (AskColumnsHook()(this, file, choice, sheet)) {
    m_columns = choice;
    m_sheet = sheet;
    m_columnsFile = file;
  } else {
    m_columnsFile.clear();  // the file's own layout: text first, then the fields
  }
}

void TStep1Group::BrowseFolder() {
  QString d = AskFolder(this, QString(), find_fils_Directory->text());
  if (!d.isEmpty()) find_fils_Directory->setText(d.left(255));
}

void TStep1Group::BrowseResult() {
  // The dialog asks before an existing file is overwritten.
  QString f =
      AskSaveFile(this, QString(), Filename_HTML->text(), {QString::fromLatin1(kVdldaFilter)}, QStringLiteral("vdlda"));
  if (f.isEmpty()) return;
  Filename_HTML->setText(f);
  MarkChosenInSaveDialog(Filename_HTML);
}

void TStep1Group::BrowseTrash() {
  QString f = AskOpenFile(this, QString(), Filename_trash->text(), {QString::fromLatin1(kTrashFilter)});
  if (!f.isEmpty()) Filename_trash->setText(f);
}

void TStep1Group::ShowMessage(const QString& title, const QString& text, bool error) {
  // The box lives on the heap because open() returns at once and the caller goes on while the
  // message is still shown. WA_DeleteOnClose frees it when the user closes it.
  auto* box =
      new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Warning, title, text, QMessageBox::Ok, window());
  box->setObjectName(QStringLiteral("st1MessageBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TStep1Group::code_pageChange(int index) {
  // Replaces the whole parameter text, including anything typed by hand. Switching to ANSI (index
  // 1) gives "-c -wl", and going back to UTF restores the text with the encoding option.
  stem_param_Edit->setText(QString::fromLatin1(index == 0 ? kUtfParams : kAnsiParams));
}

void TStep1Group::SetStatus(const QString& text) {
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  if (sb.panel0) sb.panel0->setText(text);
}

void TStep1Group::Run_html_ButtonClick() {
  if (m_worker) return;  // one step at a time
  const QString csv = st1FileWithTextsFe->text();
  const QString folder = find_fils_Directory->text();
  // Exactly one source and a result file; otherwise the step does not start
  // and the status bar says what is missing.
  if (csv.isEmpty() && folder.isEmpty()) {
    SetStatus(QStringLiteral("Status: Step 1 needs a file with texts or a folder with text files"));
    return;
  }
  if (!csv.isEmpty() && !folder.isEmpty()) {
    SetStatus(QStringLiteral("Status: Step 1 needs either a file with texts or a folder, not both"));
    return;
  }
  if (Filename_HTML->text().isEmpty()) {
    SetStatus(QStringLiteral("Status: Step 1 needs a result file"));
    return;
  }
  // The extension is added to this local name and not to the field. The writer, the running job
  // and the final report work with the completed name, for example "news.vdlda" for a typed
  // "news".
  const std::string result = WithDefaultExtension(Filename_HTML->text(), QStringLiteral("vdlda")).toStdString();
  const std::string trash = Filename_trash->text().toStdString();
  if (!MayReplaceOutput(this, Filename_HTML, QString::fromStdString(result))) {
    SetStatus(QStringLiteral("Status: Lematization was not started"));
    return;
  }

  // A source that cannot give a single document, or a named trash list that
  // cannot be read, stops the step before the result file is touched.
  const std::string sourceName = csv.isEmpty() ? folder.toStdString() : csv.toStdString();
  const ImportSourceCheck check =
      CheckImportSource(sourceName, csv.isEmpty() ? ImportSourceKind::Folder : ImportSourceKind::CsvFile);
  if (!check.ok) {
    SetStatus(QStringLiteral("Status: Lematization was not started"));
    ShowMessage(QStringLiteral("Error"), QString::fromStdString(ImportSourceRefusalText(sourceName, check)), true);
    return;
  }
  if (!Filename_trash->text().trimmed().isEmpty()) {
    // The entries are read only to prove that the list can be loaded, and are then dropped. The
    // worker gets the file name, not this vector.
    std::vector<std::string> entries;
    if (!LoadTrashList(trash, entries)) {
      SetStatus(QStringLiteral("Status: Lematization was not started"));
      ShowMessage(QStringLiteral("Error"),
                  QStringLiteral("Cannot read the file with trash data: ") + Filename_trash->text(), true);
      return;
    }
  }

  m_frm.m_LemmStartTime = std::chrono::system_clock::now();
  try {
    // Opening the result can throw. m_worker is still null at this point, so returning leaves the
    // group ready for another try.
    m_writer = std::make_unique<TImportCorpusWriter>(result);
  } catch (const std::exception& e) {
    SetStatus(QStringLiteral("Status: Lematization was not started"));
    ShowMessage(QStringLiteral("Error"), QString::fromStdString(e.what()), true);
    return;
  }
  m_resultFile = result;
  m_lastWritten = 0;
  // The flag object is reused from run to run. A value left true would make the next run discard
  // its corpus.
  m_stopped->store(false);

  std::string source = sourceName;
  // A folder is passed on with a closing slash, so "/data/texts" becomes "/data/texts/". back() is
  // valid because the folder name was checked to be non-empty.
  if (!folder.isEmpty() && source.back() != '/') source += '/';
  m_worker = TImportWorker::Create(source, stem_param_Edit->text().toStdString(), trash, code_page->currentIndex(),
                                   stem_enginecb->currentIndex());
  // The column choice applies only to the file it was made for; otherwise the worker keeps its own
  // layout.
  if (!csv.isEmpty() && m_columnsFile == sourceName) m_worker->SetColumnChoice(m_columns, m_sheet);
  auto alive = m_alive;
  m_worker->Synchronize = [alive](const std::function<void()>& fn) {
    // The flag is tested here on the calling thread and again inside the GUI call, because the
    // group may be destroyed between the two. fn is captured by reference, so RunInGuiThread must
    // finish the call before it returns.
    if (!alive->load()) return;
    RunInGuiThread([alive, &fn] {
      if (alive->load()) fn();
    });
  };
  // Both handlers hold a bare this, so they must reach the GUI through Synchronize, whose test of
  // m_alive keeps them from a destroyed group.
  m_worker->OnProgress = [this](void*, int progress, bool done) { DelTagMystemAnsiProgress(progress, done); };
  m_worker->OnMystemAnsiReady = [this](void*, int docid, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                       const TDocMetaData* md) {
    if (m_writer) m_writer->OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
  };
  // Closing the program meanwhile stops the step: no further documents, and
  // the unfinished corpus (under its temporary name) is removed.
  std::weak_ptr<TImportWorker> weakWorker = m_worker;
  auto stopped = m_stopped;
  // The name is copied now because the cleanup action may run when m_writer no longer exists.
  const std::string tmp = m_writer->TempFileName();
  m_job = m_frm.RegisterRunningJob(
      QStringLiteral("Step 1: lemmatization into ") + QFileInfo(QString::fromStdString(result)).fileName(),
      [weakWorker, stopped] {
        // The flag is set before Cancel, so the final report that follows the cancellation already
        // sees a stopped run and discards the corpus.
        stopped->store(true);
        if (auto w = weakWorker.lock()) w->Cancel();
      },
      [tmp] {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
      });
  m_worker->Start();
  m_frm.m_StemmingBusy = true;
  m_frm.ApplyIdleRules();
}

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
  // Done: only a step that wrote documents gives the corpus its name
  // (closing it writes its index); otherwise nothing is left behind.
  const std::string error = m_worker ? m_worker->ErrorText() : std::string();
  const TImportStats stats = m_worker ? m_worker->Stats() : TImportStats{};
  const bool stopped = m_stopped->load();
  bool closed = false, writeFailed = false;
  if (m_writer) {
    m_lastWritten = m_writer->Written();
    // A document that could not be written (a full disk) or no usable
    // document (none with lemmas): the corpus never gets its name.
    writeFailed = m_writer->WriteErrors() > 0;
    // Finish is reached only if the run was not stopped, reported no error, had no write errors
    // and left at least one usable document. In the other cases the writer discards its output and
    // closed stays false, which the checks further down rely on.
    if (!stopped && error.empty() && !writeFailed && ImportUsableDocuments(stats, m_lastWritten) > 0)
      closed = m_writer->Finish(m_worker ? m_worker->FieldCaptions() : std::vector<std::string>{});
    else
      m_writer->Discard();
    m_writer.reset();
  }
  const std::string loss = ImportLossText(stats, m_lastWritten);
  std::string log = LogFilePath().string();
  if (log.empty()) log = (WorkDir() / "log.txt").string();
  // The worker, the job entry and the busy flag are cleared before ApplyIdleRules, so that the
  // rules are applied to a group that is no longer running. From here Running() returns false and
  // a new run can start.
  m_worker.reset();
  m_frm.RunningJobEnded(m_job);
  m_job = 0;
  if (sb.gauge) sb.gauge->setValue(0);
  m_frm.ApplyIdleRules();
  const QString elapsed = ElapsedSince(m_frm.m_LemmStartTime);
  // The outcomes are tested from the most specific to the most general: stopped, worker error, no
  // document, corpus not closed, success. A stopped run comes first and opens no message box.
  if (stopped) {
    setPanel(sb.panel0, QStringLiteral("Status: Lematization was stopped (") + elapsed + QStringLiteral(")"));
    setPanel(sb.panel1, QStringLiteral("File name:  "));
    return;
  }
  if (!error.empty()) {
    setPanel(sb.panel0, QStringLiteral("Status: Lematization failed (") + elapsed + QStringLiteral(")"));
    setPanel(sb.panel1, QStringLiteral("File name:  "));
    ShowMessage(QStringLiteral("Error"), QString::fromStdString(error), true);
    return;
  }
  // A write failure after some documents is not reported as an empty result. With 40 documents
  // written and one write error this test is false, and the run falls through to the write error
  // below.
  if (m_lastWritten == 0 || (!writeFailed && ImportUsableDocuments(stats, m_lastWritten) == 0)) {
    setPanel(sb.panel0, QStringLiteral("Status: Lematization gave no document (") + elapsed + QStringLiteral(")"));
    setPanel(sb.panel1, QStringLiteral("File name:  "));
    ShowMessage(
        QStringLiteral("Warning"),
        QStringLiteral("No document was lemmatized: no result file was written") +
            (loss.empty() ? QString() : QStringLiteral(" (") + QString::fromStdString(loss) + QStringLiteral(")")) +
            QStringLiteral(". See ") + QString::fromStdString(log) + QStringLiteral(" for the analyser errors."),
        false);
    return;
  }
  // Reached when a document could not be written or when Finish itself returned false; both are
  // shown as an error in writing the result file.
  if (!closed) {
    setPanel(sb.panel0, QStringLiteral("Status: Lematization failed (") + elapsed + QStringLiteral(")"));
    setPanel(sb.panel1, QStringLiteral("File name:  "));
    ShowMessage(QStringLiteral("Error"), QString::fromStdString(WriteErrorText(m_resultFile)), true);
    return;
  }
  setPanel(sb.panel0, QStringLiteral("Status: Lematization is finished (") + elapsed + QStringLiteral(")"));
  setPanel(sb.panel1, QStringLiteral("File name: ") + QFileInfo(QString::fromStdString(m_resultFile)).fileName());
  // The corpus holds what could be analysed; what was lost is said.
  if (!loss.empty())
    ShowMessage(QStringLiteral("Warning"),
                QStringLiteral("The corpus was written, but the import lost documents: ") +
                    QString::fromStdString(loss) + QStringLiteral(". See ") + QString::fromStdString(log) +
                    QStringLiteral(" for which."),
                false);
  // Step 2.2 reads what step 1 wrote.
  SetNextStepInput(&m_frm, "Filename_extraction", QString::fromStdString(m_resultFile));
}

}  // namespace vardex
