/*
 * Draws a turning busy wheel and offers it as a control. A timer advances a step counter and asks
 * for a repaint, and painting derives the brightness of each spoke from that counter.
 */
#include "platform/controls/DesktopProgressWheel.h"

#include "platform/core/DesktopWindow.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace platform {

namespace {

// Twelve spokes, the brightest one turning; the animation runs only while the wheel is
// on screen.
class WheelWidget : public QWidget {
public:
  explicit WheelWidget(QWidget* parent) : QWidget(parent) {
    // Twelve steps of 80 ms make one turn in 960 ms.
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      step_ = (step_ + 1) % kSpokes;
      update();
    });
  }

protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    g.translate(width() / 2.0, height() / 2.0);
    QColor c = palette().color(QPalette::WindowText);
    QPen pen(c, std::max(1.0, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
      // Steps since spoke i was the brightest; adding kSpokes keeps the value from going negative.
      // With step_ at 3, spoke 3 has age 0 and is opaque, while spoke 4 has age 11 and an alpha of
      // about 0.27.
      const int age = (step_ - i + kSpokes) % kSpokes;
      c.setAlphaF(1.0 - 0.8 * age / double(kSpokes));
      pen.setColor(c);
      g.setPen(pen);
      // Spoke 0 points up, and the spokes follow clockwise because y grows downwards.
      const double a = 2 * M_PI * i / kSpokes;
      g.drawLine(QPointF(std::sin(a) * side * 0.22, -std::cos(a) * side * 0.22),
                 QPointF(std::sin(a) * side * 0.45, -std::cos(a) * side * 0.45));
    }
  }

private:
  static constexpr int kSpokes = 12;
  QTimer timer_;
  int step_ = 0;
};

}  // namespace

DesktopProgressWheel::DesktopProgressWheel(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new WheelWidget(Host(window, parent))) {}

}  // namespace platform
