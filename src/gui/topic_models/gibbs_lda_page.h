// The tab "Gibbs LDA sampling": the run parameters (gldaParamsGb, with the
// "Suggested" priors button gldaSuggestPriorsBtn), the
// calculation parameters (gldaCalcParamsGb: threads, method, topic fixing,
// Granulate LDA window, OpenCL device, the optional re-estimated asymmetric
// alpha), "Run simulation" / "Stop simulation"
// on the tab's toolbar, the ratio chart with its text export and, beside it,
// the quality chart of the finished runs with the quality report. The run
// itself is TGibbsLdaController (models/gibbs_lda_controller.h); at start the
// page binds the Gibbs LDA engine and half a second later reports a binding
// problem (OnLoadTimer); at the first activation it lists the OpenCL devices.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "models/gibbs_lda_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace vardex {

class TMainFrm;
class TModelTabs;
class TQualityChart;
class TRatioChart;

class TGibbsLdaPage : public QObject {
  Q_OBJECT
public:
  explicit TGibbsLdaPage(TMainFrm& frm, TModelTabs& tabs);
  ~TGibbsLdaPage() override;

  // Save dialogs, replaceable (tests); an empty result means cancelled.
  struct Dialogs {
    std::function<QString(QWidget* parent)> saveChart;     // sSaveDialog1 "Save chart data (along Y axis)"
    std::function<QString(QWidget* parent)> saveQuality;   // the quality report (CSV)
    std::function<QString(QWidget* parent)> templateFile;  // MultTopicsOutFileFe's save dialog
    // Runs the topic-fixing dialog modally on the table file.
    std::function<void(QWidget* parent, const QString& tableFile)> fixTopics;
  };
  Dialogs& dialogs() { return m_dialogs; }

  // ---- commands ----
  void Run_ButtonClick();
  void stop_ButtonClick();
  void save_chart_perplexityClick();
  void ISLDAFixTopicsBtnClick();
  void MultTopicsCbClick() {}
  void SaveQualityClick();
  // "Suggested": Alpha and Beta of the topics field's K (models/gibbs_priors.h).
  void SuggestPriorsClick();
  void OnLoadTimerTimer();

  TGibbsLdaControls ReadControls() const;
  TGibbsLdaController& Controller() { return *m_controller; }
  TRatioChart* Chart() const { return Perplexity_chart; }
  TQualityChart* QualityChart() const { return m_quality; }

private:
  // The controls, by their names.
  QLineEdit* gldaSeedEd = nullptr;  // empty: the engine's seed from the clock
  QLineEdit* nitersEd = nullptr;
  QLineEdit* savestepEd = nullptr;
  QLineEdit* KEd = nullptr;
  QLineEdit* alphaEd = nullptr;
  QLineEdit* betaEd = nullptr;
  QPushButton* gldaSuggestPriorsBtn = nullptr;
  QCheckBox* MultTopicsCb = nullptr;
  QLineEdit* MultTopicsEndEd = nullptr;
  QLineEdit* alphaToEd = nullptr;
  QLineEdit* betaToEd = nullptr;
  QLineEdit* MultTopicsStepEd = nullptr;
  QLineEdit* alphaStepEd = nullptr;
  QLineEdit* betaStepEd = nullptr;
  QWidget* MultTopicsOutFileFe = nullptr;    // the field with its browse button
  QLineEdit* MultTopicsOutFileEd = nullptr;  // its text
  QRadioButton* methodOMPCb = nullptr;
  QSpinBox* OMPThreadsSe = nullptr;
  QComboBox* LDAMethodCb = nullptr;
  QPushButton* ISLDAFixTopicsBtn = nullptr;
  QLabel* gldaWindowLb = nullptr;
  QSpinBox* gldaWindowSe = nullptr;
  QCheckBox* gldaOptimizeAlphaCb = nullptr;  // asymmetric alpha re-estimated every gldaOptimizeAlphaSe sweeps
  QSpinBox* gldaOptimizeAlphaSe = nullptr;
  QLabel* oclDevListLb = nullptr;
  QComboBox* oclDevListCb = nullptr;
  QToolButton* Run_Button = nullptr;
  QToolButton* stop_Button = nullptr;
  TRatioChart* Perplexity_chart = nullptr;
  QPushButton* save_chart_perplexity = nullptr;
  QCheckBox* gldaHoldOutCb = nullptr;
  QPushButton* gldaSaveQualityBtn = nullptr;
  QTimer* OnLoadTimer = nullptr;

  QWidget* BuildParams();
  QWidget* BuildCalcParams();
  QWidget* BuildCharts();
  void FillOpenCLDevices();
  void RefreshQuality();

  TMainFrm& m_frm;
  TModelTabs& m_tabs;
  Dialogs m_dialogs;
  std::unique_ptr<TGibbsLdaController> m_controller;
  TQualityChart* m_quality = nullptr;
};

// The page of the main window, or nullptr.
TGibbsLdaPage* GibbsLdaPage(TMainFrm& frm);

}  // namespace vardex
