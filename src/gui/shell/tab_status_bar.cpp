/*
 * Lays out a row of labels with an optional gauge at the end and addresses the labels by one
 * running index. The first two sit in a fixed array and later ones in m_extra; Panel() hides that
 * split, and the text functions go through it. A panel's index is also its layout position, so
 * nothing else may be inserted in front of the panels.
 */
#include "gui/shell/tab_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace vardex {

TTabStatusBar::TTabStatusBar(const QString& name, const QString& gaugeName, QWidget* parent, int panel0Width,
                             int panel1Width)
    : QWidget(parent) {
  setObjectName(name);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(4, 2, 4, 2);
  const QString initial[2] = {QStringLiteral("Status:"), QStringLiteral("File name:  ")};
  const int widths[2] = {panel0Width, panel1Width};
  for (int i = 0; i < 2; ++i) {
    m_panels[i] = new QLabel(initial[i], this);
    m_panels[i]->setObjectName(name + QStringLiteral("Panel") + QString::number(i));
    m_panels[i]->setFrameShape(QFrame::StyledPanel);
    m_panels[i]->setMinimumWidth(widths[i]);
    lay->addWidget(m_panels[i], i == 0 ? 2 : 1);
  }
  if (!gaugeName.isEmpty()) {
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(gaugeName);
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    lay->addWidget(m_gauge, 1);
  }
}

QLabel* TTabStatusBar::AddPanel(int minimumWidth, int stretch) {
  auto* lay = static_cast<QHBoxLayout*>(layout());
  auto* panel = new QLabel(this);
  // PanelCount() leaves out the new label until push_back below, so the first extra panel is named
  // Panel2 and goes to position 2, pushing the gauge right. Appending to m_extra earlier would
  // shift both.
  panel->setObjectName(objectName() + QStringLiteral("Panel") + QString::number(PanelCount()));
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setMinimumWidth(minimumWidth);
  // Before the gauge, after the panels added so far.
  lay->insertWidget(PanelCount(), panel, stretch);
  m_extra.push_back(panel);
  return panel;
}

QLabel* TTabStatusBar::Panel(int index) const {
  if (index >= 0 && index < 2) return m_panels[index];
  if (index >= 2 && index < PanelCount()) return m_extra[static_cast<size_t>(index - 2)];
  return nullptr;
}

void TTabStatusBar::SetPanelText(int index, const QString& text) {
  // An index without a panel is ignored.
  if (QLabel* p = Panel(index)) p->setText(text);
}

QString TTabStatusBar::PanelText(int index) const {
  QLabel* p = Panel(index);
  return p ? p->text() : QString();
}

}  // namespace vardex
