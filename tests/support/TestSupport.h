#pragma once
// Helpers shared by the tests: scripted dialog answers, waiting on the event loop, the
// temporary home every test runs in.

#include "platform/core/Testing.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace kgtest {

// The temporary HOME of this test process (made before anything else runs).
QString TempHome();

// Dialog answers given in order; a dialog beyond the script fails the test. Each answer
// can check the request it answers.
class ScriptedDialogs {
public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  ScriptedDialogs& answer(int button, std::function<void(const platform::testing::DialogRequest&)> check = {});
  ScriptedDialogs& answerPath(const QString& path);
  // Requests answered so far.
  const std::vector<platform::testing::DialogRequest>& seen() const { return seen_; }
  int pending() const { return int(answers_.size()); }

private:
  std::deque<std::pair<platform::testing::DialogAnswer, std::function<void(const platform::testing::DialogRequest&)>>> answers_;
  std::vector<platform::testing::DialogRequest> seen_;
};

// Writes a file (making its folders) and returns its path; a failure fails the test.
QString WriteFile(const QString& path, const QByteArray& content = "x");

// A PCM WAV file of 8-bit mono samples at this rate.
QByteArray Wav8BitMono(quint32 rate, const QByteArray& samples);

// The environment of a program a test starts: this process's environment with HOME and
// the XDG folders inside home (made, readable by the user only), Qt offscreen and no
// sound server.
QProcessEnvironment ProgramEnvironment(const QString& home);

// While it lives, no file of this process may grow past `bytes`, as on a full disk: a
// write beyond the limit fails (EFBIG) instead of ending the process.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// A desktop whose mail handler is a test entry (it starts /bin/false) or, without
// withHandler, a desktop with none: XDG folders of the temporary home only, the machine's
// own out of reach, for as long as it lives.
class MailDesktop {
public:
  static constexpr const char* kName = "Test Mail";
  static constexpr const char* kFrenchName = "Courrier de test";
  explicit MailDesktop(bool withHandler = true);
  ~MailDesktop();
  MailDesktop(const MailDesktop&) = delete;
  MailDesktop& operator=(const MailDesktop&) = delete;
  QString entryPath;

private:
  QStringList files_;
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// Runs the event loop until cond() holds or the time runs out; returns cond(). The loop
// runs at least once, however late this thread gets to run. The default bound only tells
// "comes" from "never comes", with room for a busy machine.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 20000);

// Ends a started program as the desktop does: one SIGTERM, then the event loop turns (a
// server of this process may be in a session with it) until the program ends or the time
// runs out. True when it ended.
bool TerminateOnce(QProcess& program, int timeoutMs = 20000);

// Acts on the modal window of class W once it shows (the caller then waits in its modal
// show until the window goes).
template <class W>
void OnModal(std::function<void(W&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    W* w = W::existing();
    if (!w || !w->IsModalShowing()) return;
    timer->stop();
    timer->deleteLater();
    act(*w);
  });
  timer->start();
}

}  // namespace kgtest
