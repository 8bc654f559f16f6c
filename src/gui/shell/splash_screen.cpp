/*
 * Paints the start-up picture with QPainter alone, without an image file. The constructor fixes
 * size and position once; each paint event then draws card, bubbles and texts in that order, so
 * later items lie over earlier ones. Bubble and text coordinates are absolute pixels, so changing
 * kWidth or kHeight would rescale only the card and its gradient.
 */
#include "gui/shell/splash_screen.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace vardex {

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("SplashScreen"));
  // The picture's white background is drawn transparent: only the card shows.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kWidth, kHeight);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    // Needs the fixed size set above, because rect() supplies half the window. On a free area of
    // 1920 x 1040 at the origin, (959, 519) minus (393, 189) puts the corner at (566, 330).
    move(s->availableGeometry().center() - rect().center());
  }
}

void TSplashScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()).adjusted(8, 8, -8, -8), 24, 24);
  QLinearGradient g(0, 0, width(), height());
  g.setColorAt(0.0, QColor(24, 54, 96));
  g.setColorAt(1.0, QColor(36, 112, 150));
  p.fillPath(card, g);

  // A few "topic" bubbles of different sizes.
  const QColor bubbles[] = {QColor(255, 196, 61, 200), QColor(120, 210, 160, 200), QColor(240, 110, 90, 200),
                            QColor(170, 150, 240, 200)};
  const int r[] = {70, 48, 36, 26};
  const QPoint c[] = {QPoint(600, 150), QPoint(690, 250), QPoint(560, 270), QPoint(660, 90)};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(bubbles[i]);
    p.setPen(Qt::NoPen);
    // The two equal values are radii, so the first bubble is 140 pixels wide.
    p.drawEllipse(c[i], r[i], r[i]);
  }

  p.setPen(Qt::white);
  QFont title = font();
  title.setPointSize(48);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(48, 80, 480, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vardex"));
  QFont sub = font();
  sub.setPointSize(18);
  p.setFont(sub);
  p.drawText(QRect(52, 170, 480, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sentiment analysis 85"));
  QFont small = font();
  small.setPointSize(10);
  p.setFont(small);
  p.setPen(QColor(220, 230, 240));
  p.drawText(QRect(52, 300, 480, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Topic modelling of Russian and English texts"));
}

}  // namespace vardex
