// The splash window shown while the program starts: borderless, on top,
// centred on the screen, one 788 x 380 picture.
#pragma once
#include <QWidget>

namespace vardex {

class TSplashScreen : public QWidget {
  Q_OBJECT
public:
  static constexpr int kWidth = 788;
  static constexpr int kHeight = 380;
  explicit TSplashScreen(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace vardex
