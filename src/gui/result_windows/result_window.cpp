/*
 * Binds a result window to the file behind its grid and carries exports from the count edit to the
 * written file. WatchShownFile records the file's identity; a watcher event or an export compares
 * it again through RefreshIfReplaced, which reloads the grid or closes the window. ReadExportRows
 * and ExportShown both make that check before they read the grid. ShowWordForms leaves a table of
 * word forms that the grid's display and ExportShown both use, so the exported words match the
 * screen. OrigText serves document texts from one corpus reader shared by the windows.
 */
#include "gui/result_windows/result_window.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>
#include <mutex>
#include <optional>

#include "corpus/binary_doc.h"
#include "corpus_tools/xlsx_writer.h"
#include "gui/result_windows/fast_grid_result_view.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/log.h"
#include "results/result_export.h"

namespace vardex {
namespace {

const QString kNoOrigText = QStringLiteral("(No original text available)");

// The original text of document docid (0-based) of the current corpus;
// nothing when it cannot be read.
std::optional<QString> OrigText(int docid) {
  TMainFrm* frm = MainFrm();
  if (!frm || frm->m_CurrLDABinFile.empty() || docid < 0) return std::nullopt;
  // The corpus reader is kept while its file stays the same, so that moving
  // through a grid does not read the corpus index again for every row.
  static std::mutex lock;
  static std::unique_ptr<TBinaryDoc> reader;
  static std::string readerFile;
  static struct timespec readerTime {};
  static off_t readerSize = 0;
  // Held until the function returns, because the reader is also used below, not only replaced.
  std::lock_guard guard(lock);
  const std::string& file = frm->m_CurrLDABinFile;
  struct stat st {};
  // A corpus that cannot be examined also drops the reader, so the next successful call opens the
  // file anew.
  if (::stat(file.c_str(), &st) != 0) {
    reader.reset();
    return std::nullopt;
  }
  // Name, size and time to the nanosecond form the key of the kept reader: a corpus rewritten at
  // the same length within one second is still noticed when its nanoseconds differ.
  if (!reader || readerFile != file || st.st_size != readerSize || st.st_mtim.tv_sec != readerTime.tv_sec ||
      st.st_mtim.tv_nsec != readerTime.tv_nsec) {
    // Dropped before the new one is built: if the constructor throws, no reader is left and the
    // next call tries again instead of answering from the old corpus.
    reader.reset();
    try {
      reader = std::make_unique<TBinaryDoc>(file, false);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    readerFile = file;
    readerTime = st.st_mtim;
    readerSize = st.st_size;
  }
  std::string orig, meta;
  if (!reader->GetOrigDocument(docid, orig, meta)) return std::nullopt;
  // The stored text is in code page 1251, while QString::fromStdString expects UTF-8.
  return QString::fromStdString(Cp1251ToUtf8(orig));
}

}  // namespace

// Qt::Window makes this a top-level window even when it has a parent.
TResultWindow::TResultWindow(const char* objectName, const QString& caption, int width, int height, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(caption);
  resize(width, height);
}

QString TResultWindow::StatusText() const { return m_status ? m_status->text() : QString(); }

// A missing file and an empty name both give the default identity, so two of them compare equal.
// Device and inode tell apart a file swapped in by a rename even when its size and time match the
// old one.
TResultWindow::FileIdentity TResultWindow::IdentityOf(const std::string& file) {
  FileIdentity id;
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0) return id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.seconds = st.st_mtim.tv_sec;
  id.nanoseconds = st.st_mtim.tv_nsec;
  return id;
}

// Replaces the previous watch with one on the given file and takes its present identity as the
// state the grid shows. An empty name only ends the watch. The watcher is made on first use and
// belongs to the window.
void TResultWindow::WatchShownFile(const std::string& file) {
  if (!m_watcher) {
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TResultWindow::OnWatchedPathChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TResultWindow::OnWatchedPathChanged);
  }
  // The lists are tested first because removePaths warns when it is given an empty one.
  if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
  if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
  m_watched = file;
  m_identity = IdentityOf(file);
  if (file.empty()) return;
  // The folder too: a file replaced by a rename is a new file the watch of
  // the old one may not follow.
  const QString path = QString::fromStdString(file);
  m_watcher->addPath(path);
  m_watcher->addPath(QFileInfo(path).absolutePath());
}

// The folder watch also fires for unrelated files in it, so an event only prompts the identity
// check in RefreshIfReplaced and is not itself taken as a change.
void TResultWindow::OnWatchedPathChanged() {
  if (m_watched.empty()) return;
  const QString path = QString::fromStdString(m_watched);
  // Qt stops watching a file that was removed or renamed away, so the path is added again once a
  // file of that name exists.
  if (QFileInfo::exists(path) && !m_watcher->files().contains(path)) m_watcher->addPath(path);
  // A hidden window binds its file afresh when it is shown again.
  if (isVisible()) RefreshIfReplaced();
}

// Size and time are part of the identity, so a file rewritten in place counts as replaced too.
// With no file watched there is nothing to compare and the result is true.
bool TResultWindow::RefreshIfReplaced() {
  if (m_watched.empty()) return true;
  const FileIdentity now = IdentityOf(m_watched);
  if (now == m_identity) return true;
  // A copy, because WatchShownFile below overwrites m_watched while the name is still needed for
  // the notice and the log.
  const std::string file = m_watched;
  const QString name = QDir::toNativeSeparators(QString::fromStdString(file));
  if (now.exists && ReloadShownFile(file)) {
    WatchShownFile(file);
    SetStatus(QStringLiteral("Shown again: ") + name + QStringLiteral(" was replaced"));
    WriteLog("Result window " + objectName().toStdString() + " reloaded " + file);
    return true;
  }
  // The watch ends before the window closes, so later events for this file do not report the same
  // loss again.
  WatchShownFile({});
  const QString why =
      now.exists ? QStringLiteral(" was replaced by a file that cannot be read") : QStringLiteral(" was removed");
  close();
  // A notice that waits for nobody: the change may come while another step
  // runs its own dialog.
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"),
                      QStringLiteral("The window \"") + windowTitle() + QStringLiteral("\" was closed: ") + name + why,
                      QMessageBox::Ok, MainFrm());
  box->setObjectName(QStringLiteral("resultWindowClosedBox"));
  // open() returns at once, so the box must delete itself when the user dismisses it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  WriteLog("Result window " + objectName().toStdString() + " closed: " + file + why.toStdString());
  return false;
}

TFastGrid* TResultWindow::MakeGrid(const char* name) {
  auto* grid = new TFastGrid(this);
  grid->setObjectName(QString::fromLatin1(name));
  return grid;
}

QLabel* TResultWindow::MakeStatusLabel() {
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("StatusLbl"));
  return m_status;
}

QLineEdit* TResultWindow::MakeEdit(const char* name, const QString& text, QWidget* parent) {
  auto* e = new QLineEdit(text, parent ? parent : this);
  e->setObjectName(QString::fromLatin1(name));
  e->setMinimumWidth(60);
  e->setMaximumWidth(120);
  return e;
}

// Adding the edit to the row makes the new widget its parent, whatever parent MakeEdit gave it.
QWidget* TResultWindow::LabeledEdit(const QString& label, QLineEdit* edit) {
  auto* w = new QWidget(this);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  auto* l = new QLabel(label, w);
  l->setBuddy(edit);
  row->addWidget(l);
  row->addWidget(edit);
  return w;
}

QPlainTextEdit* TResultWindow::MakeOrigTextMemo() {
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("OrigTextMemo"));
  memo->setReadOnly(true);
  return memo;
}

// With a point as the separator "0,5" becomes "0.5", so the default text can be read back by
// ReadDouble.
QString TResultWindow::RegionalNumber(const char* withComma) {
  QString s = QString::fromLatin1(withComma);
  s.replace(QLatin1Char(','), QLatin1Char(SystemFormatSettings().decimalSeparator));
  return s;
}

void TResultWindow::SetStatus(const QString& text) {
  if (m_status) m_status->setText(text);
}

void TResultWindow::Message(QMessageBox::Icon icon, const QString& title, const QString& text) {
  ResultDialogs().message(this, icon, title, text);
}

bool TResultWindow::ReadInt(QLineEdit* edit, int& value) {
  if (TryParseInt(edit->text().toStdString(), value)) return true;
  Message(QMessageBox::Critical, QStringLiteral("Error"),
          QString::fromStdString(NotAnIntegerText(edit->text().toStdString())));
  return false;
}

bool TResultWindow::ReadDouble(QLineEdit* edit, double& value) {
  if (TryParseDouble(edit->text().toStdString(), value)) return true;
  Message(QMessageBox::Critical, QStringLiteral("Error"),
          QStringLiteral("'") + edit->text() + QStringLiteral("' is not a valid floating point value"));
  return false;
}

// The check for a replaced file comes first, since a reload can change the number of shown rows
// and a closed window has nothing to export.
bool TResultWindow::ReadExportRows(TFastGrid* grid, QLineEdit* countEdit, int& n, bool zeroToo, int minShown,
                                   const QString& nothing) {
  if (!RefreshIfReplaced()) return false;
  const int shown = grid->ShownRowCount();
  if (shown < minShown) {
    SetStatus(nothing);
    return false;
  }
  if (!ReadInt(countEdit, n)) return false;
  // With 40 rows shown, 100 becomes 39 while 40 is kept; 0 becomes 39 only with zeroToo. The edit
  // is rewritten so the user sees the count in use.
  if (n > shown || (zeroToo && n == 0)) {
    n = shown - 1;
    countEdit->setText(QString::number(n));
  }
  return true;
}

QString TResultWindow::AskExportFile() { return ResultDialogs().save(this); }

bool TResultWindow::ExportShown(TFastGrid* grid, const QString& fileName, const std::string& corpus, int rows,
                                ExportLayout layout, double bound) {
  // Checked here as well, since the file may have changed after the row count was read.
  if (!RefreshIfReplaced()) return false;
  const std::string file = fileName.toUtf8().toStdString();
  ExportResult r;
  {
    // The enclosing block ends the wait dialog before a message box can open.
    WaitDialogScope wait(QStringLiteral("\r\nSaving data to csv file..."));
    WaitDialogProgress progress;
    TFastGridResultView view(*grid);
    // ExportLayout::Nothing goes straight to ExportToExcel72 even for a workbook name, so that its
    // own message reaches the user.
    if (IsXlsxName(file) && layout != ExportLayout::Nothing) {
      // The semicolon table the layout writes, as a workbook.
      std::string error;
      r.ok = ExportThroughDelimited(
          file, ';', true, "Export",
          [&](const std::string& table, std::string& e) {
            // Only the grid that ShowWordForms set up gets the replaced words; another grid is
            // exported with its stored cells.
            if (grid == m_formsGrid && m_forms)
              r = ExportToExcel72(TShownWordsGrid(view, *m_forms, m_formsKind), table, corpus, rows, layout, bound,
                                  &progress);
            else
              r = ExportToExcel72(view, table, corpus, rows, layout, bound, &progress);
            e = r.error;
            return r.ok;
          },
          error);
      // r is filled inside the callback and keeps its row count, but ok and error now come from
      // the whole conversion, so a table written without a finished workbook still counts as a
      // failure.
      r.error = error;
    } else if (grid == m_formsGrid && m_forms) {
      const TShownWordsGrid shown(view, *m_forms, m_formsKind);
      r = ExportToExcel72(shown, file, corpus, rows, layout, bound, &progress);
    } else {
      r = ExportToExcel72(view, file, corpus, rows, layout, bound, &progress);
    }
  }
  if (!r.ok) {
    const bool own = layout == ExportLayout::Nothing;
    Message(own ? QMessageBox::Information : QMessageBox::Critical,
            own ? QStringLiteral("Vardex") : QStringLiteral("Error"), QString::fromStdString(r.error));
    if (!own) WriteLog("Export to " + file + " failed: " + r.error);
    return false;
  }
  // The file name goes in last, so a "%1" inside it is not taken for a placeholder.
  const QString done = QStringLiteral("Saved %1 rows to %2").arg(r.rowsWritten).arg(fileName);
  SetStatus(done);
  WriteLog(done.toStdString());
  return true;
}

void TResultWindow::ShowOrigText(QPlainTextEdit* memo, int docid) {
  const std::optional<QString> text = OrigText(docid);
  memo->setPlainText(text ? *text : kNoOrigText);
}

std::string TResultWindow::CurrentCorpus() { return MainFrm() ? MainFrm()->m_CurrLDABinFile : std::string(); }

void TResultWindow::ShowWordForms(TFastGrid* grid, TShownWordsGrid::Kind kind) {
  auto forms = std::make_shared<TWordForms>();
  const std::string corpus = CurrentCorpus();
  if (!corpus.empty()) forms->ReadFile(corpus);  // no forms: the words as stored
  m_formsGrid = grid;
  m_formsKind = kind;
  // An empty table is kept as null, which is what ExportShown tests to choose the stored words.
  m_forms = forms->Empty() ? nullptr : std::move(forms);
  if (!m_forms) {
    // Clears the replacement an earlier corpus may have left on the grid.
    grid->SetShownText({});
    return;
  }
  // The callback holds its own share of the table, so it stays valid after a later call replaces
  // m_forms.
  grid->SetShownText(
      [forms = m_forms, kind](int col, std::string text) { return ShowWordsCell(*forms, kind, col, std::move(text)); });
}

}  // namespace vardex
