/*
 * Stages the surroundings of a test and waits for results. Three classes change state of the whole
 * process (the file-size limit, the dialog responder, environment variables) while they live, so
 * each must outlive the code that relies on it. The functions write fixture files, build a child
 * program's environment and turn the event loop; TerminateOnce waits through WaitFor.
 */
#include "tests/support/TestSupport.h"

#include "tests/support/ProgramHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>

namespace kgtest {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // Ignored before the limit drops, and restored by the destructor only once the limit is back: in
  // another order, a write past the limit could meanwhile end the process.
  oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &old_);
  // Only the soft limit: the old one can be put back.
  const rlimit limit{bytes, old_.rlim_max};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "the file-size limit could not be set";
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  ::signal(SIGXFSZ, oldHandler_);
}

ScriptedDialogs::ScriptedDialogs() {
  platform::testing::SetDialogResponder([this](const platform::testing::DialogRequest& r) {
    seen_.push_back(r);
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected dialog: " << r.message.toStdString() << " / " << r.explanation.toStdString();
      return platform::testing::DialogAnswer{};
    }
    // Copied out and popped before check runs, so pending() no longer counts this answer there and
    // a dialog opened from check takes the next one.
    auto [answer, check] = answers_.front();
    answers_.pop_front();
    if (check) check(r);
    return answer;
  });
}

ScriptedDialogs::~ScriptedDialogs() { platform::testing::SetDialogResponder({}); }

ScriptedDialogs& ScriptedDialogs::answer(int button,
                                         std::function<void(const platform::testing::DialogRequest&)> check) {
  answers_.push_back({platform::testing::DialogAnswer{button, {}}, std::move(check)});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPath(const QString& path) {
  // An empty path answers with button 0, any other with button 1 and the path.
  answers_.push_back({platform::testing::DialogAnswer{path.isEmpty() ? 0 : 1, path}, {}});
  return *this;
}

QString WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size()) << path.toStdString();
  return path;
}

QByteArray Wav8BitMono(quint32 rate, const QByteArray& samples) {
  QByteArray out("RIFF");
  const auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  // 36 counts what follows this field besides the samples: 4 bytes of WAVE, 24 of the fmt chunk, 8
  // of the data header. For 100 samples the field holds 136 and the file has 144 bytes.
  u32(quint32(36 + samples.size()));
  out += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate), u16(1), u16(8);
  out += "data";
  u32(quint32(samples.size()));
  return out + samples;
}

QProcessEnvironment ProgramEnvironment(const QString& home) {
  QProcessEnvironment env = ProgramHomeEnvironment(home);
  // No sound server, unless the test starts its own: none is started on demand either.
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + home + QStringLiteral("/no-sound-server"));
  return env;
}

MailDesktop::MailDesktop(bool withHandler) {
  const QString home = TempHome();
  // Nothing here makes these two folders; merely unsetting the variables would bring back the
  // system defaults, such as /usr/share.
  const std::pair<const char*, QString> env[] = {{"XDG_DATA_DIRS", home + QStringLiteral("/no-data-dirs")},
                                                 {"XDG_CONFIG_DIRS", home + QStringLiteral("/no-config-dirs")},
                                                 {"XDG_CURRENT_DESKTOP", QString()}};
  for (const auto& [name, value] : env) {
    const char* old = getenv(name);
    // nullopt marks a variable that was not set, so that the destructor unsets it again instead of
    // leaving it empty.
    saved_.emplace_back(name, old ? std::optional<QByteArray>(old) : std::nullopt);
    if (value.isEmpty()) unsetenv(name);
    else setenv(name, QFile::encodeName(value).constData(), 1);
  }
  if (!withHandler) return;
  const QString id = QStringLiteral("kg-test-mail.desktop");
  entryPath = WriteFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + id,
                        QByteArray("[Desktop Entry]\nType=Application\nName=") + kName + "\nName[fr]=" + kFrenchName +
                            "\nExec=/bin/false %u\nMimeType=x-scheme-handler/mailto;\n");
  files_ << entryPath
         << WriteFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\nx-scheme-handler/mailto=" + id.toUtf8() + "\n");
}

MailDesktop::~MailDesktop() {
  // The temporary home serves the whole process: a leftover entry would give a later
  // MailDesktop(false) a handler.
  for (const QString& f : files_) QFile::remove(f);
  for (const auto& [name, value] : saved_) {
    if (value) setenv(name.constData(), value->constData(), 1);
    else unsetenv(name.constData());
  }
}

bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // On a busy machine the time can run out before the first look: the loop still runs
  // once, so that what is already due gets its turn.
  bool turned = false;
  while (!cond()) {
    // Asks once more, since the condition may have come true after the loop's own check. With
    // timeoutMs 0 there is still a check, one pass and a second check before this.
    if (turned && deadline.hasExpired()) return cond();
    turned = true;
    // A timer that goes with the pass: after a quit no loop runs, and a single-shot timer
    // left behind by each pass of this spin would pile up for the next loop to fire.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(5);
    loop.exec();
  }
  return true;
}

bool TerminateOnce(QProcess& program, int timeoutMs) {
  // With no process running, processId() is 0, and kill would then signal this test's whole
  // process group.
  if (program.state() == QProcess::Running) ::kill(pid_t(program.processId()), SIGTERM);
  // QProcess notices the program's end as the event loop turns; one already ended gives true at
  // once.
  return WaitFor([&] { return program.state() == QProcess::NotRunning; }, timeoutMs);
}

}  // namespace kgtest
