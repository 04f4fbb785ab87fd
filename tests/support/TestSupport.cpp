#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace kgtest {

ScriptedDialogs::ScriptedDialogs() {
  platform::testing::SetDialogResponder([this](const platform::testing::DialogRequest& r) {
    seen_.push_back(r);
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected dialog: " << r.message.toStdString() << " / " << r.explanation.toStdString();
      return platform::testing::DialogAnswer{};
    }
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
  answers_.push_back({platform::testing::DialogAnswer{path.isEmpty() ? 0 : 1, path}, {}});
  return *this;
}

QString WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size()) << path.toStdString();
  return path;
}

QProcessEnvironment ProgramEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  for (const char* sub : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString path = home + QLatin1Char('/') + QString::fromLatin1(sub).toLower();
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QString::fromLatin1(sub), path);
  }
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!cond()) {
    if (deadline.hasExpired()) return cond();
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

bool TerminateOnce(QProcess& program, int timeoutMs) {
  if (program.state() == QProcess::Running) ::kill(pid_t(program.processId()), SIGTERM);
  return WaitFor([&] { return program.state() == QProcess::NotRunning; }, timeoutMs);
}

}  // namespace kgtest
