// What the two model tabs ("Gibbs LDA sampling" and "BigARTM") share: the
// "Load data into LDA" command with LoadLDAData and ClearModelData, the
// document and word counts, the status bars sStatusBar2 (with its gauge
// sGauge2) and sStatusBar4, and the run handlers every engine run reports to
// (data ready, finish, sweep), with the view they show the run through.
//
// Other parts hook in without touching this file's users:
//   ModelTabs(frm)->Handlers()                 the shared run handlers
//   ModelTabs(frm)->SetRatioChart(kBigArtmChart, chart)
//   signals modelDataCleared (result windows unbind their grids, BigARTM
//   releases its dictionaries), corpusLoaded,
//   bigArtmDictionaryCheckRequested (a project load while the BigARTM tab is
//   active), runEnded.
#pragma once
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "models/model_run.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace vardex {

class TMainFrm;
class TRatioChart;
class TTabPage;
class TTabStatusBar;

class TModelTabs : public QObject, public IModelRunView {
  Q_OBJECT
public:
  static constexpr const char* kLoadingText = "Loading data from file";
  static constexpr const char* kLoadErrorText = "Error on loading LDA file.";

  explicit TModelTabs(TMainFrm& frm);
  ~TModelTabs() override;

  // Dialogs and message boxes, replaceable (tests).
  struct Dialogs {
    // sOpenDialog1: "Open file with data"; empty when cancelled.
    std::function<QString(QWidget* parent)> openCorpus;
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
  };
  Dialogs& dialogs() { return m_dialogs; }
  // After a corpus was opened by the open command (AddToFileHistory).
  std::function<void(const std::string& file)> addToFileHistory;

  // ---- commands ----
  // "Load data into LDA" (sSpeedButton9, sSpeedButton2).
  void TD_view_ButtonClick();
  // Loads a corpus into the model data (also the file history and project
  // loads). False when it was not loaded; LastLoadWasOldFormat tells whether
  // the callers' "Error on loading LDA file." follows (a reader error has
  // shown its own message).
  bool LoadLDAData(const QString& fileName, bool fresh);
  bool LastLoadWasOldFormat() const { return m_lastLoadOldFormat; }
  // Releases the model data; the windows let go of their files.
  void ClearModelData();

  TModelRunHandlers& Handlers() { return *m_handlers; }
  TTabStatusBar* GibbsStatusBar() const { return m_bar2; }
  TTabStatusBar* BigArtmStatusBar() const { return m_bar4; }
  void SetRatioChart(int chart, TRatioChart* widget);
  TRatioChart* RatioChart(int chart) const;
  void Message(QMessageBox::Icon icon, const QString& title, const QString& text);

  // ---- IModelRunView ----
  void SetStatus(const std::string& text, int bars) override;
  void ShowWarning(const std::string& text) override;
  TModelPage ActivePage() const override;
  void ClearRatioChart(int chart) override;
  void AddRatioPoint(int chart, int series, double iteration, double ratio) override;
  // A run writes under working names (the result windows keep showing the
  // previous result and reload it when the run completes): nothing to let go.
  void ReleaseRawTheta() override {}
  void RunStarted() override;
  void RunEnded(const TModelRunSummary& summary) override;
  // sGauge2 follows the iterations: 0 at the start, 100 only when the run completes.
  void RunProgress(int iteration, int iterations) override;
  VdNotifyTarget* Target() override;

signals:
  void modelDataCleared();
  void corpusLoaded(const QString& fileName);
  void bigArtmDictionaryCheckRequested();
  void runEnded(const vardex::TModelRunSummary& summary);

private:
  QToolButton* AddLoadCommand(TTabPage* page, const char* name);
  void ShowCounts(int documents, int words);

  TMainFrm& m_frm;
  Dialogs m_dialogs;
  std::unique_ptr<TModelRunHandlers> m_handlers;
  TTabStatusBar* m_bar2 = nullptr;
  TTabStatusBar* m_bar4 = nullptr;
  QLabel* m_shown[2] = {nullptr, nullptr};  // which result the windows show (panel 2 of each bar)
  QLabel* m_docs[2] = {nullptr, nullptr};
  QLabel* m_words[2] = {nullptr, nullptr};
  TRatioChart* m_charts[2] = {nullptr, nullptr};
  bool m_lastLoadOldFormat = false;
  int m_job = 0;  // the running engine as a running step of the main window
};

// The model tabs of the main window, or nullptr.
TModelTabs* ModelTabs(TMainFrm& frm);

}  // namespace vardex
