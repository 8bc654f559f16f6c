// The status bar at the bottom of a tab page: panel 0 (begins "Status:"),
// panel 1 (begins "File name:" or shows "Execution: N%") and an optional
// gauge. The panels are labels named <name>Panel0 and <name>Panel1, so tests
// and other parts find them by name:
//
//   auto* bar = new TTabStatusBar(QStringLiteral("hdpSBar"), QStringLiteral("hdpPBar"));
//   frm.HdpTab()->SetStatusBar(bar);
//   bar->SetPanelText(0, QStringLiteral("Status: Calculations completed"));
#pragma once
#include <QWidget>
#include <vector>

class QLabel;
class QProgressBar;

namespace vardex {

class TTabStatusBar : public QWidget {
  Q_OBJECT
public:
  // Panel widths are minimums; the first panel takes the spare width.
  explicit TTabStatusBar(const QString& name, const QString& gaugeName = {}, QWidget* parent = nullptr,
                         int panel0Width = 290, int panel1Width = 200);

  // Adds panel 2, 3, ... (named <name>Panel<index>, empty at first) before
  // the gauge, for status texts beyond the two fixed panels.
  QLabel* AddPanel(int minimumWidth = 120, int stretch = 1);
  int PanelCount() const { return static_cast<int>(m_extra.size()) + 2; }

  QLabel* Panel(int index) const;
  void SetPanelText(int index, const QString& text);
  QString PanelText(int index) const;
  QProgressBar* Gauge() const { return m_gauge; }  // nullptr without a gauge

private:
  QLabel* m_panels[2] = {nullptr, nullptr};
  std::vector<QLabel*> m_extra;
  QProgressBar* m_gauge = nullptr;
};

}  // namespace vardex
