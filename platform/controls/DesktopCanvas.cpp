/*
 * Passes paint and key events from a private widget to the canvas's Paint and KeyDown callbacks,
 * reaching the canvas through a link bound in the constructor.
 */
#include "platform/controls/DesktopCanvas.h"

#include "platform/core/DesktopWindow.h"

#include <QKeyEvent>
#include <QPainter>

namespace platform {

namespace {

class CanvasWidget : public QWidget, public ControlLink<DesktopCanvas> {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    auto* c = control();
    // The link can give null, so it is tested before the callback.
    if (!c || !c->Paint) return;
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    c->Paint(g);
  }
  void keyPressEvent(QKeyEvent* e) override {
    auto* c = control();
    if (c && HandKey(e, c->KeyDown)) return;
    // An ignored key goes on to the parent widget, and so can reach the window's own key handling.
    e->ignore();
  }
};

}  // namespace

DesktopCanvas::DesktopCanvas(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new CanvasWidget(Host(window, parent))) {
  // Bound here because the widget is created first, as an argument to the base constructor.
  static_cast<CanvasWidget*>(widget())->bind(this, context());
  setTransparent(true);
}

bool DesktopCanvas::Transparent() const { return !widget()->autoFillBackground(); }
void DesktopCanvas::setTransparent(bool v) { widget()->setAutoFillBackground(!v); }
bool DesktopCanvas::PassesClicks() const { return widget()->testAttribute(Qt::WA_TransparentForMouseEvents); }
void DesktopCanvas::setPassesClicks(bool v) { widget()->setAttribute(Qt::WA_TransparentForMouseEvents, v); }

}  // namespace platform
