/*
 * Creates the thread-count row as the tab's first group, so the spin box can be reached through
 * OMPThreadsSe before the parameter groups exist.
 */
#include "gui/topic_models/gibbs_lda_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace vardex {

TGibbsLdaTab::TGibbsLdaTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabGibbsLda"), QString::fromUtf8(kCaption), parent) {
  auto* row = new QWidget(this);
  // TGibbsLdaPage looks up this row and its label by object name, so the names must stay in step.
  row->setObjectName(QStringLiteral("OMPThreadsRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Number of threads:"), row);
  label->setObjectName(QStringLiteral("OMPThreadsLb"));
  m_threads = new QSpinBox(row);
  m_threads->setObjectName(QStringLiteral("OMPThreadsSe"));
  m_threads->setMinimum(1);
  label->setBuddy(m_threads);
  layout->addWidget(label);
  layout->addWidget(m_threads);
  layout->addStretch(1);
  AddGroup(row);
}

}  // namespace vardex
