/*
 * Takes the four parameters of a word-distance run, starts it through the main window and shows
 * the two result files in grids. The results travel through files in the work folder: HideBtnClick
 * releases the grids, lets CalcAverageDist write the files, and BindResults opens them again with
 * their captions. Both exports share one path that works on whatever the chosen grid shows.
 */
#include "gui/compare/word_distance_window.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/word_distances.h"
#include "gui/compare/word_distance_commands.h"
#include "gui/shell/main_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/format_settings.h"
#include "platform/paths.h"

namespace vardex {

namespace {

// The default behind m_saveDlg. It returns an empty string on cancel, which Export takes as the
// sign to stop.
QString DefaultSaveDlg(QWidget* parent) {
  QFileDialog dlg(parent, QStringLiteral("Export to Excel..."));
  dlg.setObjectName(QStringLiteral("SaveDlg"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setNameFilter(QStringLiteral("Excel files (*.csv)"));
  dlg.setDefaultSuffix(QStringLiteral("csv"));
  dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
  // The list is tested before first() is called, as that call is not allowed on an empty list.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

const QString kCalcError = QStringLiteral("Error on calculating.");

}  // namespace

TWordDistanceWindow::TWordDistanceWindow(QWidget* parent)
    : TResultWindow("AvgDistFrm", QString::fromLatin1(kCaption), 900, 600, parent) {
  m_saveDlg = DefaultSaveDlg;

  auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
  params->setObjectName(QStringLiteral("ParametersGb"));
  auto* grid = new QGridLayout(params);
  struct Field {
    QLineEdit** edit;
    const char* name;
    const char* label;
    const char* value;
  };
  // Each entry holds the address of a member pointer, so the loop both creates the edit and stores
  // it in the member that HideBtnClick reads later. A new parameter needs a member and one line
  // here.
  const Field fields[] = {{&WordsNumEd, "WordsNumEd", "Number of words to interest:", "100"},
                          {&TopicsNumEd, "TopicsNumEd", "Topic to interest:", "1"},
                          {&DocsNumEd, "DocsNumEd", "Number of documents:", "10"},
                          {&MaxDistEd, "MaxDistEd", "Maximum distance allowed:", "10"}};
  int row = 0;
  for (const Field& f : fields) {
    *f.edit = MakeEdit(f.name, QString::fromLatin1(f.value), params);
    auto* label = new QLabel(QString::fromLatin1(f.label), params);
    label->setBuddy(*f.edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(*f.edit, row, 1);
    ++row;
  }
  HideBtn = MakeButton("HideBtn", "Calculate distance", this);
  SaveToExcelBtn = MakeButton("SaveToExcelBtn", "Matrix to Excel...", this);
  WordsDocs2EBtn = MakeButton("WordsDocs2EBtn", "Vectors to Excel...", this);
  button_network = MakeButton("button_network", "Matrix to network", this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(params);
  for (QPushButton* b : {HideBtn, SaveToExcelBtn, WordsDocs2EBtn, button_network}) buttons->addWidget(b);
  buttons->addStretch(1);

  WordsDistFg = MakeGrid("WordsDistFg");
  WordsDocsAvgDistFg = MakeGrid("WordsDocsAvgDistFg");
  StatusLbl = MakeStatusLabel();
  // Wrapping lets long messages, such as the one about sorting first, take several lines instead
  // of widening the window.
  StatusLbl->setWordWrap(true);

  auto* body = new QHBoxLayout;
  body->addWidget(WordsDistFg, 3);
  body->addWidget(WordsDocsAvgDistFg, 2);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(StatusLbl);

  connect(HideBtn, &QPushButton::clicked, this, &TWordDistanceWindow::HideBtnClick);
  connect(SaveToExcelBtn, &QPushButton::clicked, this, &TWordDistanceWindow::SaveToExcelBtnClick);
  connect(WordsDocs2EBtn, &QPushButton::clicked, this, &TWordDistanceWindow::WordsDocs2EBtnClick);
  // "Matrix to network" has no network export behind it; it says so.
  connect(button_network, &QPushButton::clicked, this, [this] {
    SetStatus(QStringLiteral("Matrix to network: no network export is available; use \"Matrix to Excel...\"."));
  });
}

// An unset dialog function counts as a cancelled dialog, so it must not be called without this
// test.
QString TWordDistanceWindow::AskExportFile() { return m_saveDlg ? m_saveDlg(this) : QString(); }

// Captions are set only if a file could be bound. In the matrix, column 0 holds the words, and the
// word in row c - 1 names column c: column 1 gets the word of row 0, column 3 that of row 2. This
// works because the rows and the columns list the same words in the same order.
void TWordDistanceWindow::BindResults() {
  const std::filesystem::path dir = WorkDir();
  if (WordsDistFg->SetDataFile((dir / kWordsDistFileName).string())) {
    WordsDistFg->SetHeaderText(0, "Word");
    // The matrix's columns are labelled with its words.
    for (int c = 1; c < WordsDistFg->ColCount(); ++c)
      WordsDistFg->SetHeaderText(c, WordsDistFg->Data().GetDataAsText(0, c - 1));
  }
  if (WordsDocsAvgDistFg->SetDataFile((dir / kWordsDocsDistFileName).string())) {
    WordsDocsAvgDistFg->SetHeaderText(0, "Word");
    WordsDocsAvgDistFg->SetHeaderText(1, "Probability");
    WordsDocsAvgDistFg->SetHeaderText(2, "Average Distance");
  }
}

// Checks the parameters, runs the calculation and reports the outcome. The window stays disabled
// meanwhile, so a second click cannot start another run while the first is going on.
void TWordDistanceWindow::HideBtnClick() {
  setEnabled(false);
  // Both grids let go of the result files so that the calculation can write them anew.
  WordsDistFg->SetDataFile({});
  WordsDocsAvgDistFg->SetDataFile({});
  int W = 0, t = 0, D = 0, w = 0;
  std::string error;
  bool failed = false;
  TAvgDistOutcome outcome = TAvgDistOutcome::Failed;
  int documents = 0;
  // The parse stops at the first text that is not an integer, and one bad field is enough to skip
  // the calculation. Only the integer form is checked here, not the range: "0" and "-3" are passed
  // on.
  if (!TryParseInt(WordsNumEd->text().toStdString(), W) || !TryParseInt(TopicsNumEd->text().toStdString(), t) ||
      !TryParseInt(DocsNumEd->text().toStdString(), D) || !TryParseInt(MaxDistEd->text().toStdString(), w)) {
    failed = true;
    SetStatus(QStringLiteral("Every parameter must be an integer."));
  } else if (TMainFrm* frm = MainFrm()) {
    outcome = CalcAverageDist(*frm, W, t, D, w, error, &documents);
    failed = outcome == TAvgDistOutcome::Failed;
    if (failed)
      SetStatus(QString::fromStdString(error));
    else if (outcome == TAvgDistOutcome::NotSorted)
      SetStatus(QStringLiteral(
          "Nothing calculated: sort the words and the documents of the model first (\"Sorted word - topic "
          "distribution\" and \"Sorted document - topic  distribution\")."));
    else
      SetStatus(QStringLiteral("Distances between %1 words of topic %2 over %3 documents (window %4)")
                    .arg(W)
                    .arg(t)
                    .arg(documents)
                    .arg(w));
  }
  // Reached on every path, because both grids were released above. After a bad parameter or a
  // NotSorted outcome no new files were written, so the grids return to those already in the work
  // folder, if there are some.
  BindResults();
  // The box appears for bad parameters and failed runs and has a fixed text; the reason stands in
  // the status label. NotSorted is reported in the label alone.
  if (failed) Message(QMessageBox::Warning, QStringLiteral("Error"), kCalcError);
  setEnabled(true);
}

// Shared by both export buttons. A grid without data is refused before the user is asked for a
// file name, and an empty name ends the export without a message.
void TWordDistanceWindow::Export(TFastGrid* grid) {
  if (!grid->DataPresent()) {
    SetStatus(QStringLiteral("Nothing to export: calculate the distances first."));
    return;
  }
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  ExportShown(grid, file, {}, 0, ExportLayout::FilteredTable, 0);
}

void TWordDistanceWindow::SaveToExcelBtnClick() { Export(WordsDistFg); }
void TWordDistanceWindow::WordsDocs2EBtnClick() { Export(WordsDocsAvgDistFg); }

}  // namespace vardex
