// Page "Kullback-Leibler Distance, Jaccard index": comparison of two cluster
// solutions (grids, distance matrix, joint dictionary, topic match list,
// Jaccard depth) and, beside the match list, the one-to-one matching of the
// topics with its export. The "Close program" button sSpeedButton4 is in the
// bottom row. The computations live in analysis/solution_*.h.
#pragma once
#include <string>
#include <vector>

#include "analysis/solution_compare.h"
#include "gui/compare/kl_distance_dialogs.h"
#include "gui/shell/tab_page.h"

class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vardex {

class TFastGrid;
class TTabStatusBar;

class TKlDistanceTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Kullback-Leibler Distance, Jaccard index";
  explicit TKlDistanceTab(QWidget* parent = nullptr);

  // Per solution: its data file, rows and header fields (0 first, 1 second).
  const TClusterSolutionInfo& Cluster(int which) const { return m_cluster[which]; }

  void loadData_cluster(int which);
  void button_first_clusterClick() { loadData_cluster(0); }
  void button_second_clusterClick() { loadData_cluster(1); }
  void Button_run_distanceClick();
  void Words_compar_ButtonClick();
  void sSpeedButton1Click();
  void sBitBtn1Click();
  void matching_ExportBtnClick();

  // The matrix as shown (cells of the string grid).
  TKlbMatrix ShownMatrix() const;
  // The lines of the topic match list.
  std::vector<std::string> MatchLines() const;

private:
  TClusterSolutionInfo m_cluster[2];
  std::vector<TTopicPair> m_oneToOne;

  TFastGrid* FastGrid_sol1 = nullptr;
  TFastGrid* FastGrid_sol2 = nullptr;
  TFastGrid* FastGrid_joint_Dic = nullptr;
  QTableWidget* KLB_matrix = nullptr;  // N x N: item(row, col); row 0 and column 0 are the headers
  QPlainTextEdit* topic_Memo = nullptr;
  QSpinBox* JaccardDepthEd = nullptr;  // "Depth for Jaccard index:", 1..100000, 100
  QPushButton* button_first_cluster = nullptr;
  QPushButton* button_second_cluster = nullptr;
  QPushButton* Button_run_distance = nullptr;
  QPushButton* Words_compar_Button = nullptr;
  QPushButton* sSpeedButton1 = nullptr;
  QPushButton* sBitBtn1 = nullptr;            // "Export to CSV..." (Jaccard)
  QPlainTextEdit* matching_Memo = nullptr;    // the one-to-one matching of the last run
  QPushButton* matching_ExportBtn = nullptr;  // "Export matching..."
  TTabStatusBar* klStatusBar = nullptr;

  void Status(const QString& text);
  void Error(const QString& text);
};

}  // namespace vardex
