// Page "Hierarchical Dirichlet Process": the HDP run controller. It collects
// the run parameters, starts the kestrel library on an LDA-C file, offers a
// stop, shows the progress in hdpSBar / hdpPBar and reports the end.
#pragma once
#include <QDateTime>
#include <cstdint>
#include <string>

#include "gui/shell/tab_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTableWidget;
class QTimer;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vardex {

class TMainFrm;
class TTabStatusBar;

class THdpTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Hierarchical Dirichlet Process";
  explicit THdpTab(QWidget* parent = nullptr);

  // Connects the page to the main window: notices of the library go to
  // OnHDPCalc through the window's message handlers, and the run flag is the
  // window's m_hdpRun.
  void Attach(TMainFrm& frm);

  void hdpStartBtnClick();
  void hdpStopBtnClick();
  void hdpSampleHyperCbClick() {}
  // Handler of WM_HDPCALC: lParam 0 progress (wParam = sweep), 1 / 2 the end.
  intptr_t OnHDPCalc(uintptr_t wParam, intptr_t lParam);

  static constexpr int kTopicWords = 10;
  static constexpr int kLogPollMs = 500;

  // The fields "Input file" (LDA-C) and "Output folder" as they are.
  QString InFile() const;
  QString OutFolder() const;

  // Reads the last sweep line of the run's train.log into the status bar.
  void ShowLastSweep();
  // Shows the topics of the run's final snapshot; false when there is none.
  bool ShowTopics();

private:
  QLineEdit* hdpInFileFne = nullptr;
  QLineEdit* hdpOutFolderDe = nullptr;
  QLineEdit* hdpMaxIterEd = nullptr;
  QLineEdit* hdpMaxTimeEd = nullptr;
  QLineEdit* hdpSaveLagEd = nullptr;
  QLineEdit* hdpEtaEd = nullptr;
  QLineEdit* hdpGammaEd = nullptr;
  QLineEdit* hdpAlphaEd = nullptr;
  QCheckBox* hdpSampleHyperCb = nullptr;
  QLineEdit* hdpGammaAEd = nullptr;
  QLineEdit* hdpGammaBEd = nullptr;
  QLineEdit* hdpAlphaAEd = nullptr;
  QLineEdit* hdpAlphaBEd = nullptr;
  QPushButton* hdpStartBtn = nullptr;
  QPushButton* hdpStopBtn = nullptr;
  TTabStatusBar* hdpSBar = nullptr;
  QProgressBar* hdpPBar = nullptr;
  QLabel* hdpSweepPanel = nullptr;        // last sweep of train.log: sweep, topics, likelihood
  QGroupBox* hdpTopicsGb = nullptr;       // topics of the final snapshot, after a run
  QLabel* hdpTopicsLb = nullptr;          // "Number of topics: K ..."
  QTableWidget* hdpTopicsGrid = nullptr;  // topic, tokens, most frequent words

  static void RemoveFinalSnapshot(const std::string& folder, const QDateTime& since);
  bool IsRunning() const;
  void SetRunning(bool on);
  void ShowMessage(const QString& title, const QString& text, bool error);
  void BrowseInFile();
  void BrowseOutFolder();

  TMainFrm* m_frm = nullptr;
  bool m_runFallback = false;  // the run flag when no main window is attached
  bool m_marquee = false;
  QTimer* m_logTimer = nullptr;
  QDateTime m_runStart;
  QString m_inFile, m_outFolder;  // of the current (or last) run
  int m_maxIter = 0;
  int m_job = 0;  // entry among the main window's running steps
};

}  // namespace vardex
