/*
 * Puts five export commands on the viewer's toolbar and writes the open corpus as a delimited
 * table or a workbook. Each handler passes its table kind to AskAndExport, which picks the dialog
 * and settles the file name, then Export collects the options and writes the file. Export can be
 * called on its own with a finished name, and it then uses that name unchanged.
 */
#include "gui/viewer/table_exports.h"

#include <QComboBox>
#include <QFileInfo>
#include <QToolButton>
#include <algorithm>

#include "corpus_tools/xlsx_writer.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"

namespace vardex {
namespace {

const QString kMatrixTitle = QStringLiteral("Save matrix data for classifications");
const QString kLemTitle = QStringLiteral("Save lematized documents to csv file");
// Every table can also go to a workbook.
const QString kXlsxFilter = QStringLiteral("Excel (.xlsx) (*.xlsx)");

}  // namespace

TTableExports* TableExports(TMainFrm& frm) { return frm.Parts().tableExports; }

TTableExports::TTableExports(TMainFrm& frm) : QObject(&frm), m_frm(frm), m_dialogs(ViewerToolDialogs::Standard()) {
  setObjectName(QStringLiteral("vbfTableExports"));
  AddButton("buton_non_lem_csv", QStringLiteral("Saving original documents to csv file"),
            &TTableExports::buton_non_lem_csvClick);
  AddButton("button_lem_doc_csv", QStringLiteral("Saving lemitized documents to csv file"),
            &TTableExports::button_lem_doc_csvClick);
  AddButton("data_to_orange", QStringLiteral("Lematized data to Orange in tab format"),
            &TTableExports::data_to_orangeClick);
  AddButton("sSpeedButton13", QStringLiteral("Matrix data (TAB)"), &TTableExports::save_doc_words_metaClick);
  AddButton("sSpeedButton15", QStringLiteral("Matrix data (csv)"), &TTableExports::sSpeedButton15Click);
}

// The handler is connected to the button's default action rather than to its click, so any trigger
// of that action starts the export.
QToolButton* TTableExports::AddButton(const char* name, const QString& caption, void (TTableExports::*handler)()) {
  QToolButton* b = m_frm.ViewVdldaTab()->AddToolCommand(name, caption);
  connect(b->defaultAction(), &QAction::triggered, this, handler);
  return b;
}

bool TTableExports::Export(TableExportKind kind, const QString& outFile) {
  TViewerController* viewer = Viewer();
  if (!viewer || !viewer->IsOpen()) {
    SetViewerStatus(QStringLiteral("load a VDLDA file to view first"));
    return false;
  }
  TableExportOptions options;
  options.kind = kind;
  // ChosenField gives 0 for "Author" and k for field k, and never a negative number.
  options.classField = viewer->ChosenField();
  // Only the two matrix kinds take the word list; for the other kinds wordLines keeps its initial
  // value.
  if (kind == TableExportKind::MatrixTab || kind == TableExportKind::MatrixCsv)
    options.wordLines = viewer->WordListLines();
  // Selects the wait text only; what is written depends on options.kind.
  const bool lemmatized = kind == TableExportKind::Lemmatized || kind == TableExportKind::OrangeDocs;
  TableExportResult r;
  {
    WaitDialogScope wait(lemmatized ? QStringLiteral("Saving data to csv file...")
                                    : QStringLiteral("Saving data to file..."));
    WaitDialogProgress progress;
    const std::string out = outFile.toUtf8().toStdString();
    // For a workbook name the lambda writes the delimited table to the name it is given, and
    // ExportThroughDelimited makes the workbook from it. The lambda stores its result in the outer
    // r, which is how the line count gets out.
    if (IsXlsxName(out)) {
      std::string error;
      const bool ok = ExportThroughDelimited(
          out, TableExportSeparator(kind), false, std::string(TableExportKindName(kind)),
          [&](const std::string& table, std::string& e) {
            r = ExportTable(viewer->m_vbfbindocfn(), viewer->m_vbfWMArray(), table, options, progress);
            e = r.error;
            return r.ok;
          },
          error);
      // The table can succeed and the workbook step still fail, so the overall outcome replaces
      // the one stored by the lambda, while r.lines is kept for the status text.
      r.ok = ok;
      r.error = error;
    } else {
      r = ExportTable(viewer->m_vbfbindocfn(), viewer->m_vbfWMArray(), out, options, progress);
    }
  }
  if (!r.ok) {
    m_lastMessage = QStringLiteral("Error on export. ") + QString::fromStdString(r.error);
    if (m_dialogs.message) m_dialogs.message(&m_frm, QMessageBox::Warning, QStringLiteral("Warning"), m_lastMessage);
    return false;
  }
  // An empty message after a success keeps LastMessage from repeating an earlier failure.
  m_lastMessage.clear();
  SetViewerStatus(QStringLiteral("%1 lines saved to %2").arg(r.lines).arg(QFileInfo(outFile).fileName()));
  return true;
}

// Refuses before any dialog when no corpus is open. Export tests again, since it can also be
// called directly.
void TTableExports::AskAndExport(TableExportKind kind) {
  TViewerController* viewer = Viewer();
  if (!viewer || !viewer->IsOpen()) {
    SetViewerStatus(QStringLiteral("load a VDLDA file to view first"));
    return;
  }
  QString chosen;
  switch (kind) {
    case TableExportKind::Originals:
      chosen = m_dialogs.save(&m_frm, kMatrixTitle, {QStringLiteral("Orange files (*.csv)"), kXlsxFilter},
                              QStringLiteral("tab"));
      break;
    case TableExportKind::Lemmatized:
      chosen = m_dialogs.pick(&m_frm, kLemTitle, {QStringLiteral(" (*.csv)"), kXlsxFilter}, QString());
      break;
    case TableExportKind::OrangeDocs:
      chosen = m_dialogs.pick(&m_frm, kLemTitle, {QStringLiteral(" (*.tab)"), kXlsxFilter}, QString());
      break;
    case TableExportKind::MatrixTab:
      chosen = m_dialogs.save(&m_frm, kMatrixTitle, {QStringLiteral("Orange files (*.tab)"), kXlsxFilter},
                              QStringLiteral("tab"));
      break;
    case TableExportKind::MatrixCsv:
      chosen = m_dialogs.save(&m_frm, kMatrixTitle, {QStringLiteral("Orange files (*.csv)"), kXlsxFilter},
                              QStringLiteral("scv"));
      break;
  }
  // The name is empty after a cancelled dialog, and nothing is written then.
  if (chosen.isEmpty()) return;
  // A workbook name is passed on as chosen, because the ending is what makes Export take the
  // workbook path. Other names first go through the naming rule for their kind.
  if (IsXlsxName(chosen.toUtf8().toStdString()))
    Export(kind, chosen);
  else
    Export(kind, QString::fromStdString(TableExportFileName(chosen.toStdString(), kind)));
}

void TTableExports::buton_non_lem_csvClick() { AskAndExport(TableExportKind::Originals); }
void TTableExports::button_lem_doc_csvClick() { AskAndExport(TableExportKind::Lemmatized); }
void TTableExports::data_to_orangeClick() { AskAndExport(TableExportKind::OrangeDocs); }
void TTableExports::save_doc_words_metaClick() { AskAndExport(TableExportKind::MatrixTab); }
void TTableExports::sSpeedButton15Click() { AskAndExport(TableExportKind::MatrixCsv); }

}  // namespace vardex
