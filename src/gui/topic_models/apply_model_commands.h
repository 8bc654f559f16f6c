// "Apply model to a corpus..." on the Gibbs LDA and BigARTM toolbars: the
// model of the last run (the model tabs' Phi file and the description beside
// it) applied to another corpus prepared with the same steps
// (models/topic_inference.h), behind the wait dialog with its stop button.
// The result goes beside the other corpus under the names a run on it would
// write: its Theta ("<corpus>_theta.bin") and a copy of the model's Phi with
// its description and labels ("<corpus>_phi.bin", so that a later run on
// that corpus never replaces the model's own files). The other corpus is then
// loaded into the model tabs with these two files, as a project load does,
// and its documents are shown in " Documents - Topics Distribution": every
// result window, export, timeline, sentiment and map command works on the new
// texts in the model's topics.
#pragma once
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QToolButton;
class QTimer;

namespace vardex {

class TMainFrm;

class TApplyModelCommands : public QObject {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Apply model to a corpus...";
  explicit TApplyModelCommands(TMainFrm& frm);

  // Dialogs and message boxes, replaceable (tests).
  struct Dialogs {
    // The corpus to apply the model to; empty when cancelled.
    std::function<QString(QWidget* parent)> openCorpus;
    // A yes/no question; true for yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask;
    // The alpha of a model without a description; nullopt when cancelled.
    std::function<std::optional<double>(QWidget* parent, double proposed)> askAlpha;
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
  };
  Dialogs& dialogs() { return m_dialogs; }

  QToolButton* GibbsButton() const { return m_gibbs; }
  QToolButton* BigArtmButton() const { return m_bigartm; }

  // Enables the commands by what exists now (a timer calls it twice a second).
  void UpdateButtons();
  // The command: asks for the corpus, then Apply.
  bool ApplyModelClick();
  // Applies the current model to `corpus`; false when it was not done (the
  // reason was shown, or the user declined).
  bool Apply(const QString& corpus);

private:
  bool ModelReady() const;
  void Message(QMessageBox::Icon icon, const QString& title, const QString& text);

  TMainFrm& m_frm;
  Dialogs m_dialogs;
  QToolButton* m_gibbs = nullptr;
  QToolButton* m_bigartm = nullptr;
  QTimer* m_timer = nullptr;
};

}  // namespace vardex
