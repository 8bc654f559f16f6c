// The documents result window: the original text and metadata of the documents of a topic.
#pragma once
#include <QWidget>

namespace vardex {

class TForm4 : public QWidget {
  Q_OBJECT
public:
  explicit TForm4(QWidget* parent = nullptr);
  ~TForm4() override;
};

// The one instance, created at start-up and alive until the program ends.
extern TForm4* Form4;

}  // namespace vardex
