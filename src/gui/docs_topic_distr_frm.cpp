/*
 * Sets up an empty top-level window and registers it in a global pointer, which the destructor
 * clears only if it still names this instance.
 */
#include "gui/docs_topic_distr_frm.h"

namespace vardex {

TDocsTopicDistrFrm* DocsTopicDistrFrm = nullptr;

TDocsTopicDistrFrm::TDocsTopicDistrFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("DocsTopicDistrFrm"));
  setWindowTitle(QStringLiteral("Topic - Document distribution"));
  resize(900, 600);
  DocsTopicDistrFrm = this;
}

TDocsTopicDistrFrm::~TDocsTopicDistrFrm() {
  if (DocsTopicDistrFrm == this) DocsTopicDistrFrm = nullptr;
}

}  // namespace vardex
