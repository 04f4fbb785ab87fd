#include "platform/core/System.h"

#include "platform/core/Testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <ctime>

namespace platform {

namespace {
std::int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

std::int64_t Microseconds() { return monotonicNs() / 1000 + testing::ClockOffsetMs() * 1000; }

std::int64_t Ticks() { return Microseconds() * 60 / 1000000; }

QDateTime Now() {
  QDateTime now = QDateTime::currentDateTime();
  if (auto offset = testing::WallClockOffsetMs()) now = now.addMSecs(*offset);
  return now;
}

void Beep() {
  testing::CountBeep();
  if (!testing::Enabled()) QApplication::beep();
}

QRect ScreenRect() {
  if (auto r = testing::ScreenRect()) return *r;
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
  return QRect(0, 0, 1024, 768);
}

bool TitleBarOnScreen(const QRect& frame) {
  const QRect edge(frame.left(), frame.top(), frame.width(), 1);
  if (edge.width() <= 0) return false;
  // Screens side by side join: a title bar across two of them can still be taken.
  QRegion screens;
  if (auto main = testing::ScreenRect()) {
    screens += *main;
    for (const QRect& r : testing::OtherScreenRects()) screens += r;
  } else {
    for (const QScreen* s : QGuiApplication::screens()) screens += s->availableGeometry();
    if (screens.isEmpty()) screens += ScreenRect();
  }
  return (QRegion(edge) - screens).isEmpty();
}

Qt::KeyboardModifiers KeyModifiers() {
  if (auto m = testing::Modifiers()) return *m;
  if (testing::Enabled()) return Qt::NoModifier;
  return QGuiApplication::queryKeyboardModifiers();
}
bool ControlKey() { return KeyModifiers() & Qt::ControlModifier; }
bool OptionKey() { return KeyModifiers() & Qt::AltModifier; }
bool ShiftKey() { return KeyModifiers() & Qt::ShiftModifier; }
bool MetaKey() { return KeyModifiers() & Qt::MetaModifier; }

namespace {
bool g_contextualClick = false;
}
bool IsContextualClick() { return g_contextualClick; }
ContextualClick::ContextualClick(bool contextual) : previous_(g_contextualClick) { g_contextualClick = contextual; }
ContextualClick::~ContextualClick() { g_contextualClick = previous_; }

namespace {

// The opener runs on its own: nothing waits for it, and it may stay as long as the
// program it started (a browser it runs in the foreground). It reads and writes nothing
// of ours, so that program never writes into a closed pipe once we are gone.
bool runOpener(const QString& opener, const QUrl& url, std::function<void()> failed) {
  auto* process = new QProcess(QCoreApplication::instance());
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  const auto fail = [process, failed] {
    process->deleteLater();
    if (failed) failed();
  };
  QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) fail();
    else process->deleteLater();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [fail](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) fail();
  });
  process->start(opener, {QString::fromUtf8(url.toEncoded())});
  return true;
}

}  // namespace

bool ShowURL(const QString& url, std::function<void()> failed) {
  const QUrl u(url, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) return false;
  if (testing::Enabled()) {
    if (const QString opener = testing::UrlOpener(); !opener.isEmpty()) return runOpener(opener, u, std::move(failed));
    if (!testing::UrlHandler()) return false;
    testing::RecordUrl(url);
    return true;
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(u);
  return runOpener(opener, u, std::move(failed));
}

}  // namespace platform
