// The five tabular exports on the toolbar of the viewer tab: original
// documents, lemmatized documents, lemmatized documents for Orange, and the
// word-count matrix for Orange and as a plain table. They read the corpus
// open in the viewer, its word map, the word list vbfWordsMm and the column
// selector filtColumnCb of the page "Filters".
#pragma once
#include <QObject>
#include <QString>

#include "corpus_tools/table_export.h"
#include "gui/viewer/viewer_tool_dialogs.h"

class QToolButton;

namespace vardex {

class TMainFrm;

class TTableExports : public QObject {
  Q_OBJECT
public:
  explicit TTableExports(TMainFrm& frm);

  ViewerToolDialogs& dialogs() { return m_dialogs; }

  // Writes the table to `outFile` as named (the handlers apply the dialog's
  // naming rule first). False when no corpus is open or the export failed.
  bool Export(TableExportKind kind, const QString& outFile);
  QString LastMessage() const { return m_lastMessage; }

  // ---- handlers ----
  void buton_non_lem_csvClick();
  void button_lem_doc_csvClick();
  void data_to_orangeClick();
  void save_doc_words_metaClick();
  void sSpeedButton15Click();

private:
  void AskAndExport(TableExportKind kind);
  QToolButton* AddButton(const char* name, const QString& caption, void (TTableExports::*handler)());

  TMainFrm& m_frm;
  ViewerToolDialogs m_dialogs;
  QString m_lastMessage;
};

// The exports of the running main window (nullptr before they are built).
TTableExports* TableExports(TMainFrm& frm);

}  // namespace vardex
