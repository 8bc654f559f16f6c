// The "Topic overview" buttons of the model tabs: on the Gibbs LDA and
// BigARTM toolbars for the Phi and Theta of the last run (enabled once both
// files exist and no engine runs), and on the HDP toolbar for the final
// snapshot of the run's output folder (enabled once it exists and no HDP run
// is active). A click loads the model behind the wait dialog and shows it in
// the overview window.
#pragma once
#include <QObject>
#include <string>

class QToolButton;
class QTimer;

namespace vardex {

class TMainFrm;

class TTopicOverviewCommands : public QObject {
  Q_OBJECT
public:
  explicit TTopicOverviewCommands(TMainFrm& frm);

  QToolButton* GibbsButton() const { return m_gibbs; }
  QToolButton* BigArtmButton() const { return m_bigartm; }
  QToolButton* HdpButton() const { return m_hdp; }

  // Enables the buttons by what exists now (a timer calls it twice a second).
  void UpdateButtons();
  // Opens the overview of the model tabs' Phi, Theta and corpus; false when
  // it cannot be built (the reason is shown).
  bool OpenModelOverview();
  // Opens the overview of the HDP tab's final snapshot.
  bool OpenHdpOverview();

private:
  bool ModelFilesReady() const;
  bool HdpSnapshotReady() const;
  std::string HdpFolder() const;

  TMainFrm& m_frm;
  QToolButton* m_gibbs = nullptr;
  QToolButton* m_bigartm = nullptr;
  QToolButton* m_hdp = nullptr;
  QTimer* m_timer = nullptr;
};

// The one instance, made when the main window is built.
TTopicOverviewCommands* TopicOverviewCommands();

}  // namespace vardex
