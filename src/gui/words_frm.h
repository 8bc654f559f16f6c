// The words result window: the most probable words of the topics.
#pragma once
#include <QWidget>

namespace vardex {

class TForm5 : public QWidget {
  Q_OBJECT
public:
  explicit TForm5(QWidget* parent = nullptr);
  ~TForm5() override;
};

// The one instance, created at start-up and alive until the program ends.
extern TForm5* Form5;

}  // namespace vardex
