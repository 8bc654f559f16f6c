// The topic chart window: topic timelines over the document dates and sentiment.
#pragma once
#include <QWidget>

namespace vardex {

class TForm1 : public QWidget {
  Q_OBJECT
public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;
};

// The one instance, created at start-up and alive until the program ends.
extern TForm1* Form1;

}  // namespace vardex
