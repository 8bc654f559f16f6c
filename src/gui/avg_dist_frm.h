// The word-distance window: how far apart the words of a topic occur in the texts.
#pragma once
#include <QWidget>

namespace vardex {

class TAvgDistFrm : public QWidget {
  Q_OBJECT
public:
  explicit TAvgDistFrm(QWidget* parent = nullptr);
  ~TAvgDistFrm() override;
};

// The one instance, created at start-up and alive until the program ends.
extern TAvgDistFrm* AvgDistFrm;

}  // namespace vardex
