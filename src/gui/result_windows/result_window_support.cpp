/*
 * Provides result windows with replaceable dialogs, grid export, number edits, document texts and
 * a file-name field. Save, open and message dialogs are reached through the one table
 * ResultDialogs returns, so replacing an entry there changes them for the callers in this code.
 * ExportGrid wraps a grid in TFastGridResultView, which presents the shown rows to the export
 * code, and reports the outcome once the wait dialog is gone. GetOrigText keeps one corpus reader
 * between calls and reopens it when the corpus file changes.
 */
#include "gui/result_windows/result_window_support.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <memory>
#include <mutex>

#include "app/log.h"
#include "corpus/binary_doc.h"
#include "gui/widgets/fast_grid.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_frm.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "results/result_export.h"

namespace vardex {
namespace {

QString SaveDlg(QWidget* parent) {
  QFileDialog dlg(parent, QStringLiteral("Export to Excel..."));
  dlg.setObjectName(QStringLiteral("SaveDlg"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);  // the folder must exist: the dialog accepts no other
  dlg.setNameFilter(QStringLiteral("MS Excel files (csv) (*.csv)"));
  dlg.setDefaultSuffix(QStringLiteral("csv"));
  // Turning the option off keeps the question asked before an existing file is overwritten.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

QString OpenTextFile(QWidget* parent, const QString& title) {
  return QFileDialog::getOpenFileName(parent, title, QString(),
                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
}

// exec() blocks until the user answers, so the calling command continues only after the message
// was seen.
void Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("resultMessageBox"));
  box.exec();
}

QString FromCp1251(const std::string& s) { return QString::fromStdString(Cp1251ToUtf8(s)); }

}  // namespace

// Built on the first call and returned by reference: assigning to a member, as a test may do,
// holds for later calls until it is assigned again.
TResultDialogs& ResultDialogs() {
  static TResultDialogs dialogs{SaveDlg, OpenTextFile, Message};
  return dialogs;
}

// ---------------------------------------------------------------------------

int TFastGridResultView::ColCount() const { return m_grid.DataPresent() ? m_grid.ColCount() : 0; }
int TFastGridResultView::VisibleRowCount() const { return m_grid.ShownRowCount(); }
std::string TFastGridResultView::HeaderText(int col) const { return m_grid.GetHeaderText(col); }
std::string TFastGridResultView::GetDataVisible(int col, int row) const { return m_grid.GetDataVisible(col, row); }
// Fills out with the texts of count shown rows of one column, starting at first. A column outside
// the grid gives count empty strings instead of an error.
void TFastGridResultView::GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const {
  // ColCount() is 0 while the grid has no data, so this test also keeps Data() from being read
  // then.
  if (col < 0 || col >= ColCount()) {
    // A negative count is raised to 0, as the cast to size_t would turn it into a huge length.
    out.assign(static_cast<size_t>(std::max(count, 0)), std::string());
    return;
  }
  // DataRowOf turns a shown row into its data row, so the texts come out in the order on the
  // screen.
  ReadVisibleRange(m_grid.Data(), [this](int row) { return m_grid.DataRowOf(row); }, col, first, count, out);
}

bool ExportGrid(QWidget* window, TFastGrid* grid, const QString& fileName, const std::string& docName,
                int myRowCount, int mode, double boundProb, QLabel* status) {
  const std::string file = fileName.toUtf8().toStdString();
  ExportResult r;
  {
    // The block bounds the life of the wait dialog: it ends before the message box or the status
    // text below. The progress object, declared later, is destroyed before it.
    WaitDialogScope wait(QStringLiteral("\r\nSaving data to csv file..."));
    WaitDialogProgress progress;
    TFastGridResultView view(*grid);
    r = ExportToExcel72(view, file, docName, myRowCount, mode, boundProb, &progress);
  }
  if (!r.ok) {
    // In mode -2 the text in r.error is a notice rather than a failure, so it appears as
    // information and stays out of the log.
    const bool own = mode == -2;
    ResultDialogs().message(window, own ? QMessageBox::Information : QMessageBox::Critical,
                            own ? QStringLiteral("Vardex") : QStringLiteral("Error"), QString::fromStdString(r.error));
    if (!own) WriteLog("Export to " + file + " failed: " + r.error);
    return false;
  }
  // The row count is inserted first, so percent signs in the file name are left alone.
  const QString done = QStringLiteral("Saved %1 rows to %2").arg(r.rowsWritten).arg(fileName);
  if (status) status->setText(done);
  WriteLog(done.toStdString());
  return true;
}

bool EditInt(QWidget* window, QLineEdit* edit, int& value) {
  if (TryParseInt(edit->text().toStdString(), value)) return true;
  ResultDialogs().message(window, QMessageBox::Critical, QStringLiteral("Error"),
                          QString::fromStdString(NotAnIntegerText(edit->text().toStdString())));
  return false;
}

bool EditDouble(QWidget* window, QLineEdit* edit, double& value) {
  if (TryParseDouble(edit->text().toStdString(), value)) return true;
  ResultDialogs().message(window, QMessageBox::Critical, QStringLiteral("Error"),
                          QStringLiteral("'") + edit->text() + QStringLiteral("' is not a valid floating point value"));
  return false;
}

// With 25 visible rows, 30 becomes 24 while 25 stays; 0 becomes 24 only when zeroToo is set.
bool ExportCount(QWidget* window, QLineEdit* edit, int visibleRows, bool zeroToo, int& n) {
  if (!EditInt(window, edit, n)) return false;
  if (n > visibleRows || (zeroToo && n == 0)) {
    n = visibleRows - 1;
    edit->setText(QString::number(n));
  }
  return true;
}

// ---------------------------------------------------------------------------

std::optional<QString> GetOrigText(int docid) {
  // Without a main window, a current corpus or a valid index there is no text to look for, and the
  // kept reader is left as it is.
  TMainFrm* frm = MainFrm();
  if (!frm || frm->m_CurrLDABinFile.empty() || docid < 0) return std::nullopt;
  // The corpus reader is kept while its file stays the same, so that moving
  // through a grid does not read the corpus index again for every row.
  static std::mutex lock;
  static std::unique_ptr<TBinaryDoc> reader;
  static std::string readerFile;
  static struct timespec readerTime {};
  static off_t readerSize = 0;
  // Covers the use of the reader as well as its replacement, because all callers share the one
  // object.
  std::lock_guard guard(lock);
  const std::string& file = frm->m_CurrLDABinFile;
  struct stat st {};
  // When the file is gone the reader goes too, so no text is served from a corpus that is no
  // longer there.
  if (::stat(file.c_str(), &st) != 0) {
    reader.reset();
    return std::nullopt;
  }
  // A different name, size or modification time makes the kept reader stale; the nanoseconds catch
  // a rewrite within the same second.
  if (!reader || readerFile != file || st.st_size != readerSize || st.st_mtim.tv_sec != readerTime.tv_sec ||
      st.st_mtim.tv_nsec != readerTime.tv_nsec) {
    // Resetting first means a failed open leaves no reader, and the next call tries again.
    reader.reset();
    try {
      reader = std::make_unique<TBinaryDoc>(file, false);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // The key is recorded only after a successful open, so it describes the reader that is held.
    readerFile = file;
    readerTime = st.st_mtim;
    readerSize = st.st_size;
  }
  std::string orig, meta;
  if (!reader->GetOrigDocument(docid, orig, meta)) return std::nullopt;
  return FromCp1251(orig);
}

// ---------------------------------------------------------------------------

TFileNameEdit::TFileNameEdit(const QString& name, const QString& dialogTitle, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_edit = new QLineEdit(this);
  // The inner edit is named after the widget: a field named "Words" has an edit named "WordsEdit".
  m_edit->setObjectName(name + QStringLiteral("Edit"));
  m_browse = new QToolButton(this);
  m_browse->setText(QStringLiteral("..."));
  row->addWidget(m_edit, 1);
  row->addWidget(m_browse);
  // The title is captured by value because the click comes after the constructor's arguments are
  // gone. The dialog is looked up at the click, so one replaced after construction is used.
  connect(m_browse, &QToolButton::clicked, this, [this, dialogTitle] {
    const QString f = ResultDialogs().open(window(), dialogTitle);
    // A cancelled dialog returns an empty name and leaves the present text alone.
    if (!f.isEmpty()) m_edit->setText(f);
  });
}

QString TFileNameEdit::text() const { return m_edit->text(); }
void TFileNameEdit::setText(const QString& text) { m_edit->setText(text); }

// The row layout takes the edit over as a child of the returned widget; the buddy link lets a
// shortcut in the label move the focus to the edit.
QWidget* LabeledEdit(const QString& label, QLineEdit* edit, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  auto* l = new QLabel(label, w);
  l->setBuddy(edit);
  row->addWidget(l);
  row->addWidget(edit);
  return w;
}

QLineEdit* MakeEdit(const char* name, const QString& text, QWidget* parent) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMinimumWidth(60);
  e->setMaximumWidth(120);
  return e;
}

// Only the comma is exchanged: "0,5" turns into "0.5" under a point separator and stays unchanged
// under a comma.
QString RegionalNumber(const char* withComma) {
  QString s = QString::fromLatin1(withComma);
  s.replace(QLatin1Char(','), QLatin1Char(SystemFormatSettings().decimalSeparator));
  return s;
}

}  // namespace vardex
