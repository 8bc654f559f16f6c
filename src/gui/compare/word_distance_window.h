// The word-distance window "Average distance between words": the parameters
// of a run (words, topic, documents, window), the distance matrix of the
// topic's top words (left) and their probabilities and mean distances
// (right), and the exports of both tables. Opened by AvgDistBtn "Matrix
// distance calculation" on the "Gibbs LDA sampling" tab
// (word_distance_commands.h, which also runs the calculation on the
// model's files).
#pragma once
#include <functional>

#include "gui/result_windows/result_window.h"

class QPushButton;

namespace vardex {

class TWordDistanceWindow : public TResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Average distance between words";
  explicit TWordDistanceWindow(QWidget* parent = nullptr);

  // SaveDlg: "Export to Excel...", Excel files (*.csv), default extension
  // csv, asks before overwriting. Replaceable (tests); empty: cancelled.
  void SetSaveDialog(std::function<QString(QWidget* parent)> dialog) { m_saveDlg = std::move(dialog); }

  void HideBtnClick();
  void SaveToExcelBtnClick();
  void WordsDocs2EBtnClick();
  // Binds both grids to the result files in the work folder, with their headers.
  void BindResults();

protected:
  QString AskExportFile() override;

private:
  void Export(TFastGrid* grid);

  QLineEdit* WordsNumEd = nullptr;          // "Number of words to interest:", "100"
  QLineEdit* TopicsNumEd = nullptr;         // "Topic to interest:", "1"
  QLineEdit* DocsNumEd = nullptr;           // "Number of documents:", "10"
  QLineEdit* MaxDistEd = nullptr;           // "Maximum distance allowed:", "10"
  QPushButton* HideBtn = nullptr;           // "Calculate distance"
  QPushButton* SaveToExcelBtn = nullptr;    // "Matrix to Excel..."
  QPushButton* WordsDocs2EBtn = nullptr;    // "Vectors to Excel..."
  QPushButton* button_network = nullptr;    // "Matrix to network" (only says that no network export exists)
  TFastGrid* WordsDistFg = nullptr;         // the matrix
  TFastGrid* WordsDocsAvgDistFg = nullptr;  // word, probability, average distance
  QLabel* StatusLbl = nullptr;

  std::function<QString(QWidget* parent)> m_saveDlg;
};

}  // namespace vardex
