// Step 1 of the tab "Lematization (Russian language)": "STEP 1. Assembling,
// deleting HTML tags and Lemmatisation". The group holds the source fields
// (CSV file or folder), the result file, the trash list, the analyser
// parameters and the run button; the tab's status bar shows the step's
// status, elapsed time and gauge. The import worker runs on its own thread;
// every finished document is written into the corpus on the GUI thread.
#pragma once
#include <QGroupBox>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>

#include "prep/column_choice.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vardex {

class TMainFrm;
class TImportWorker;
class TImportCorpusWriter;

class TStep1Group : public QGroupBox {
  Q_OBJECT
public:
  static constexpr const char* kTitle = "STEP 1. Assembling, deleting HTML tags and Lemmatisation";
  static constexpr const char* kUtfParams = "-c -wl -e  utf-8";
  static constexpr const char* kAnsiParams = "-c -wl";

  explicit TStep1Group(TMainFrm& frm, QWidget* parent = nullptr);
  ~TStep1Group() override;

  // The step's command (the run button).
  void Run_html_ButtonClick();
  // The code page selector changed: the parameter text follows it.
  void code_pageChange(int index);
  // Progress handler of the worker (GUI thread).
  void DelTagMystemAnsiProgress(int progress, bool done);

  bool Running() const { return static_cast<bool>(m_worker); }
  // Opens the column choice for the file in st1FileWithTextsFe (after it was
  // browsed to): the text, date and field columns the step then imports.
  void ChooseColumns();
  // Documents written into the corpus by the last (or running) step.
  int DocumentsWritten() const { return m_lastWritten; }

private:
  QWidget* FileRow(QLineEdit* edit, const char* buttonName, void (TStep1Group::*browse)());
  void BrowseCsv();
  void BrowseFolder();
  void BrowseResult();
  void BrowseTrash();
  void ShowMessage(const QString& title, const QString& text, bool error);
  void SetStatus(const QString& text);

  TMainFrm& m_frm;
  QLineEdit* st1FileWithTextsFe = nullptr;
  QLineEdit* find_fils_Directory = nullptr;
  QLineEdit* Filename_HTML = nullptr;
  QLineEdit* Filename_trash = nullptr;
  QLineEdit* stem_param_Edit = nullptr;
  QComboBox* stem_enginecb = nullptr;
  QComboBox* code_page = nullptr;
  QPushButton* Run_html_Button = nullptr;

  std::shared_ptr<TImportWorker> m_worker;        // DelTagMystemAnsiThread
  std::unique_ptr<TImportCorpusWriter> m_writer;  // AnsiBinaryDoc
  std::string m_resultFile;
  TColumnChoice m_columns;  // the column choice made for m_columnsFile
  int m_sheet = 0;
  std::string m_columnsFile;
  int m_lastWritten = 0;
  int m_job = 0;  // the step's entry among the main window's running steps
  // Set when the program's close stopped the step: its output is discarded.
  std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);
  // Cleared when the group goes away: a worker still running then delivers nothing.
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace vardex
