// The tab "BigARTM": the run parameters (topics, iterations, save step, word
// dictionaries, ethnonym list, multiple-topics sweep), the command text of
// the engine, "Run simulation" / "Stop simulation" on the tab's toolbar, the
// ratio chart with its text export, and the drop-down menus of the
// "Topic - Word distribution" and "Sorted word - topic distribution"
// buttons that open the extra Phi matrix of each word dictionary. The run
// itself is TBigArtmController (models/bigartm_controller.h).
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "models/bigartm_controller.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vardex {

class TMainFrm;
class TModelTabs;
class TRatioChart;

class TBigArtmPage : public QObject {
  Q_OBJECT
public:
  TBigArtmPage(TMainFrm& frm, TModelTabs& tabs);
  ~TBigArtmPage() override;

  // File dialogs, replaceable (tests); an empty result means cancelled.
  struct Dialogs {
    std::function<QString(QWidget* parent)> wordDicts;     // bartm_worddictsfne
    std::function<QString(QWidget* parent)> ethnonyms;     // bartm_etnonimdictfne
    std::function<QString(QWidget* parent)> templateFile;  // bartmMultTopicsOutFileFe
    std::function<QString(QWidget* parent)> saveChart;     // the chart export
  };
  Dialogs& dialogs() { return m_dialogs; }

  // ---- commands ----
  void bigartm_Run_ButtonClick();
  void bigartm_Stop_ButtonClick();
  void bartmMultTopicsCbClick();
  bool LoadBigARTMDicts();
  void ExtraPhiItemClick(QAction* item);
  void save_chartClick();

  TBigArtmControls ReadControls() const;
  TBigArtmController& Controller() { return *m_controller; }

private:
  // The controls, by their names.
  QLabel* bartm_topicsLb = nullptr;
  QLineEdit* bartm_topics = nullptr;
  QLineEdit* bartm_iter = nullptr;
  QLineEdit* bartm_step = nullptr;
  QLineEdit* bartmSeedEd = nullptr;       // empty: the command text's seed (from the clock)
  QWidget* bartm_worddictsfne = nullptr;  // the field with its browse button
  QLineEdit* bartm_worddictsEd = nullptr;
  QWidget* bartm_etnonimdictfne = nullptr;
  QLineEdit* bartm_etnonimdictEd = nullptr;
  QCheckBox* bartmMultTopicsCb = nullptr;
  QLineEdit* bartmMultTopicsEndEd = nullptr;
  QLineEdit* bartmMultTopicsStepEd = nullptr;
  QWidget* bartmMultTopicsOutFileFe = nullptr;
  QLineEdit* bartmMultTopicsOutFileEd = nullptr;
  QPlainTextEdit* bigartm_CommandMemo = nullptr;
  QToolButton* bigartm_Run_Button = nullptr;
  QToolButton* bigartm_Stop_Button = nullptr;
  QMenu* bartmExtraPhiPm = nullptr;
  QMenu* bartmExtraPhiSortPm = nullptr;
  TRatioChart* bigartm_Chart = nullptr;
  QPushButton* bigartm_SaveChartBtn = nullptr;

  QWidget* BuildParams();
  QWidget* BuildCommand();
  QWidget* BuildChart();
  void RebuildMenus();

  TMainFrm& m_frm;
  TModelTabs& m_tabs;
  Dialogs m_dialogs;
  std::unique_ptr<TBigArtmController> m_controller;
};

// The page of the main window, or nullptr.
TBigArtmPage* BigArtmPage(TMainFrm& frm);

}  // namespace vardex
