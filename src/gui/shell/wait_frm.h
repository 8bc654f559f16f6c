// The wait dialog of long operations that run on the GUI thread, and its
// protocol:
//
//   OpenWaitDialog(QStringLiteral("Filtering..."));      // gauge maximum 100
//   WaitDialogProgress progress;                          // IProgress adapter
//   progress.SetMaximum(n);
//   for (...) { ...; progress.SetPosition(i); progress.Pump(); if (progress.StopRequested()) break; }
//   CloseWaitDialog();                                    // on every path out
//
// or, so that the dialog closes on every path, `WaitDialogScope scope(text);`
// (wait_dialog_scope.h); WaitDialogProgress is in wait_dialog_progress.h.
// Operations that offer a stop call WaitFrm()->ShowStopButton() after opening.
#pragma once
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vardex {

class TWaitFrm : public QWidget {
  Q_OBJECT
public:
  // The owner is disabled while the dialog is shown; the dialog is a window of
  // its own (not a child of the owner), centred on it and kept on top.
  explicit TWaitFrm(QWidget* owner);
  ~TWaitFrm() override;

  bool bTerm = false;      // the stop button was pressed
  bool bIntClose = false;  // the program itself lets the dialog close

  QWidget* Owner() const { return m_owner; }
  // The text below a line break (Label1).
  void SetText(const QString& text);
  void ShowStopButton();
  void HideStopButton();
  // Gauge maximum and position; 64-bit amounts are scaled to the gauge.
  void SetMaximum(long long maximum);
  void SetPosition(long long position);
  // A busy gauge, for work without a known amount.
  void SetBusy();

signals:
  // The stop button was pressed (bTerm is set).
  void stopClicked();

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QLabel* Label1 = nullptr;
  QProgressBar* PBar = nullptr;    // shows the percentage of its maximum, "%" suffix
  QPushButton* StopBtn = nullptr;  // "Прервать"

  void StopBtnClick();
  QPointer<QWidget> m_owner;
  long long m_maximum = 100;
  int m_shift = 0;  // position >> m_shift fits the gauge's int range
  bool m_ownerDisabled = false;
};

// The one wait dialog of the program, or nullptr.
TWaitFrm* WaitFrm();
// Creates the dialog (caption "Vardex", Label1 = a line break and `text`, stop
// button hidden, gauge maximum), shows it without making it modal and
// processes pending events once. The owner defaults to the main window. An
// open dialog is closed first, so one at a time exists.
TWaitFrm* OpenWaitDialog(const QString& text, int maximum = 100, QWidget* owner = nullptr);
// Lets the dialog close, closes and frees it. Does nothing when none is open.
void CloseWaitDialog();

}  // namespace vardex
