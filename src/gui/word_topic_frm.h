// The word-topic result window: the words of every topic with their probabilities.
#pragma once
#include <QWidget>

namespace vardex {

class TForm3 : public QWidget {
  Q_OBJECT
public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;
};

// The one instance, created at start-up and alive until the program ends.
extern TForm3* Form3;

}  // namespace vardex
