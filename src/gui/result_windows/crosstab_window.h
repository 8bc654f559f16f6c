// The window "Topics by period and field": for every topic, period of the
// documents' dates and value of a metadata field, the topic's probability
// mass, the number of documents and their mean polarity (results/crosstab.h),
// as a sortable table and as a heat map (topics x periods or topics x field
// values, coloured by share, mass or polarity). "Save picture..." writes the
// heat map as a PNG, "Export..." the table as CSV. Opened from the
// sorted-documents window and from the topic overview.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "gui/result_windows/result_window.h"
#include "results/crosstab.h"
#include "results/crosstab_heat_map.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace vardex {

class THeatMapView;

class TCrosstabWindow : public TResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Topics by period and field";
  explicit TCrosstabWindow(QWidget* parent = nullptr);
  ~TCrosstabWindow() override;

  // What the table reads: a sorted or raw Theta file and its corpus; the
  // topics' labels name the heat map's rows. Shows the window and builds the
  // table.
  void ShowTableOf(const std::string& theta, const std::string& corpus, std::vector<std::string> labels = {});

  // The dialogs of "Save picture..." and "Export..." (a file name; empty:
  // cancelled), replaceable for tests.
  using SaveDialog =
      std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& suffix)>;
  void SetSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }

  void UpdateBtnClick();
  void SavePictureBtnClick();
  void ExportBtnClick();

  // The last table built (ok false before the first) and the heat map shown.
  const CrosstabResult& Table() const { return m_table; }
  const HeatMap& ShownHeatMap() const;

private:
  void FillTable();
  void RefreshHeatMap();
  std::string DictionaryFile() const;

  QComboBox* PeriodCb = nullptr;         // "None", "Week", "Month", "Quarter", "Year"
  QComboBox* FieldCb = nullptr;          // "None", "Author", "Field 1" .. "Field 20"
  QComboBox* DateFieldCb = nullptr;      // "Automatic", "Field 1" .. "Field 20"
  QSpinBox* CountSe = nullptr;           // documents per topic, 0 all
  QCheckBox* PolarityChk = nullptr;      // "Mean polarity"
  QPushButton* UpdateBtn = nullptr;      // "Update table"
  QTabWidget* CrosstabPages = nullptr;   // "Heat map", "Table"
  QComboBox* HeatMapAxisCb = nullptr;    // "Topics x periods", "Topics x field values"
  QComboBox* HeatMapColourCb = nullptr;  // "Share", "Mass", "Polarity"
  THeatMapView* HeatMapView = nullptr;
  QTableView* TableView = nullptr;
  QStandardItemModel* TableModel = nullptr;
  QPushButton* SavePictureBtn = nullptr;  // "Save picture..."
  QPushButton* ExportBtn = nullptr;       // "Export..."

  std::string m_theta, m_corpus;
  std::vector<std::string> m_labels;
  CrosstabResult m_table;
  SaveDialog m_saveDialog;
};

}  // namespace vardex
