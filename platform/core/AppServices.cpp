/*
 * Activation and attention requests pick their window from the application object's front-first
 * list, so neither reaches a window before that object exists or while none is visible; the
 * clipboard and the modal dialog come straight from Qt.
 */
#include "platform/core/AppServices.h"

#include "platform/core/Application.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/Testing.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace platform {

namespace {
int g_attention = 0;

DesktopWindow* frontVisibleWindow() {
  auto* app = DesktopApplication::current();
  if (!app) return nullptr;
  // Index 0 is the window registered or activated last; if it is hidden and index 1 is visible,
  // index 1 is returned.
  for (int i = 0; i < app->WindowCount(); ++i)
    if (DesktopWindow* w = app->Window(i); w && w->Visible()) return w;
  return nullptr;
}
}  // namespace

void SetClipboardText(const QString& text) {
  if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(text);
}

void ActivateApplication() {
  if (DesktopWindow* w = frontVisibleWindow()) w->BringToFront();
}

bool BringModalDialogToFront() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  modal->show();
  modal->raise();
  modal->activateWindow();
  return true;
}

void RequestAttention() {
  // Counted before the test check, so that tests can read requests that show no alert.
  ++g_attention;
  if (testing::Enabled()) return;
  // With no window shown, the alert has nothing to mark; the tray icon stays as it is.
  if (DesktopWindow* w = frontVisibleWindow()) QApplication::alert(w->widget(), 0);
}

namespace testing {
int AttentionRequests() { return g_attention; }
}  // namespace testing

}  // namespace platform
