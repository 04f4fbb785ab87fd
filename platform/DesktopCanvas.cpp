/*
 * Draws through the owner's Paint callback: Qt's paint event reaches a private widget, which hands
 * an antialiased painter to the canvas that made it.
 */
#include "platform/DesktopCanvas.h"

#include "platform/DesktopWindow.h"

#include <QPainter>

namespace platform {

namespace {

class CanvasWidget : public QWidget {
public:
  CanvasWidget(DesktopCanvas* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
  void paintEvent(QPaintEvent*) override {
    // With no callback set, no painter is opened and the canvas draws nothing itself.
    if (!owner_->Paint) return;
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    owner_->Paint(g);
  }

private:
  DesktopCanvas* owner_;
};

}  // namespace

// The widget gets this pointer while the canvas is still being built, so its constructor may only
// store it.
DesktopCanvas::DesktopCanvas(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new CanvasWidget(this, parent ? parent : window->contentWidget())) {
  setTransparent(true);
}

bool DesktopCanvas::Transparent() const { return !widget()->autoFillBackground(); }
void DesktopCanvas::setTransparent(bool v) { widget()->setAutoFillBackground(!v); }
bool DesktopCanvas::PassesClicks() const { return widget()->testAttribute(Qt::WA_TransparentForMouseEvents); }
void DesktopCanvas::setPassesClicks(bool v) { widget()->setAttribute(Qt::WA_TransparentForMouseEvents, v); }

}  // namespace platform
