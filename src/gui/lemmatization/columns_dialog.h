// The column choice of step 1 for a workbook or a CSV source: the columns
// listed with their first values; the user picks the text column, the date
// column and the columns kept as metadata fields (checked).
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "prep/column_choice.h"
#include "prep/table_preview.h"

class QComboBox;
class QTableWidget;
class QLabel;

namespace vardex {

class TColumnsDialog : public QDialog {
public:
  // file: the source; shows sheet `sheet` of a workbook (0-based).
  TColumnsDialog(const std::string& file, int sheet, QWidget* parent = nullptr);

  bool Loaded() const { return m_loaded; }  // false: the file could not be previewed (Error() says why)
  const std::string& Error() const { return m_error; }
  TColumnChoice Choice() const;
  int SheetIndex() const;

private:
  void Load(int sheet);

  std::string m_file, m_error;
  bool m_loaded = false;
  TTablePreview m_preview;
  QComboBox* st1SheetCb = nullptr;
  QComboBox* st1TextColumnCb = nullptr;
  QComboBox* st1DateColumnCb = nullptr;    // "None" first
  QTableWidget* st1ColumnsGrid = nullptr;  // column (checked: a field), first value
  QLabel* st1ColumnsNote = nullptr;
};

// How step 1 asks (tests answer instead): true with the choice and the sheet
// when the user accepted, false when cancelled or the file cannot be previewed.
using TAskColumns = std::function<bool(QWidget* parent, const std::string& file, TColumnChoice& choice, int& sheet)>;
TAskColumns& AskColumnsHook();

}  // namespace vardex
