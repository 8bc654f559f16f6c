// The documents-topics result window: the documents of every topic with their probabilities and texts.
#pragma once
#include <QWidget>

namespace vardex {

class TDocsTopicDistrFrm : public QWidget {
  Q_OBJECT
public:
  explicit TDocsTopicDistrFrm(QWidget* parent = nullptr);
  ~TDocsTopicDistrFrm() override;
};

// The one instance, created at start-up and alive until the program ends.
extern TDocsTopicDistrFrm* DocsTopicDistrFrm;

}  // namespace vardex
