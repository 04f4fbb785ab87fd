/*
 * Runs a private sound server as a child process, questions it through pactl, and records its null
 * sink with parec into a raw file that the timing and burst code reads back. start() has to
 * succeed before the rest is of use, and StartRecording() has to come before looks and bursts.
 * Times come from pairing the size of the growing file with a steady clock; wide_ tells how many
 * bytes make a sample.
 */
#include "tests/servers/PulseAudioServer.h"

#include "tests/servers/ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>

namespace kgtest {

namespace {

// The environment of the server and of pactl: every folder in the server's own, and its
// empty configuration files instead of the system's and the user's.
QProcessEnvironment Environment(const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), dir);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/runtime"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
  env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/runtime"));
  env.insert(QStringLiteral("PULSE_STATE_PATH"), dir + QStringLiteral("/state"));
  env.insert(QStringLiteral("PULSE_CONFIG"), dir + QStringLiteral("/daemon.conf"));
  env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), dir + QStringLiteral("/client.conf"));
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir + QStringLiteral("/native"));
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  return env;
}

}  // namespace

PulseAudioServer::PulseAudioServer() : dir_(QDir::tempPath() + QStringLiteral("/kgpulse-XXXXXX")) {}

PulseAudioServer::~PulseAudioServer() {
  // A stopped process does not act on SIGTERM until it is continued, so without this the stop
  // below would wait its 5 seconds and then kill.
  Resume();
  if (recorder_) StopServerProcess(*recorder_, 5000);
  if (server_) StopServerProcess(*server_, 5000);
}

bool PulseAudioServer::Available() {
  return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
}

QString PulseAudioServer::Address() const { return QStringLiteral("unix:") + dir_.path() + QStringLiteral("/native"); }

bool PulseAudioServer::start() {
  if (!dir_.isValid()) {
    error_ = QStringLiteral("no temporary folder");
    return false;
  }
  const QString dir = dir_.path();
  for (const char* sub : {"/runtime", "/config", "/state"}) QDir().mkpath(dir + QLatin1String(sub));
  for (const char* file : {"/daemon.conf", "/client.conf"}) {
    QFile f(dir + QLatin1String(file));
    if (!f.open(QIODevice::WriteOnly)) {
      error_ = QStringLiteral("cannot write ") + f.fileName();
      return false;
    }
  }
  server_ = std::make_unique<QProcess>();
  server_->setProcessEnvironment(Environment(dir));
  // The log goes to standard error, so merging puts it into server.log, which is quoted in error_
  // when no answer comes.
  server_->setProcessChannelMode(QProcess::MergedChannels);
  server_->setStandardOutputFile(dir + QStringLiteral("/server.log"));
  // It never outlives the test, even one that aborts: nothing else would stop it.
  server_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // No default script: only the null sink and the socket of the test, which anyone may
  // use (no cookie); the server stays up however long nothing plays.
  server_->start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                  QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=no"), QStringLiteral("--high-priority=no"),
                  QStringLiteral("--realtime=no"), QStringLiteral("--log-target=stderr"),
                  QStringLiteral("--load=module-null-sink sink_name=kgtest_null"),
                  QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + dir + QStringLiteral("/native")});
  if (!server_->waitForStarted(10000)) {
    error_ = QStringLiteral("pulseaudio did not start: ") + server_->errorString();
    return false;
  }
  // It answers once its socket takes connections.
  const QDeadlineTimer deadline(20000);
  // Leaves early when the server has ended. The deadline is looked at between tries, and one try
  // may itself take up to 10 seconds in Pactl().
  while (!deadline.hasExpired() && server_->state() == QProcess::Running) {
    bool ok = false;
    Pactl({QStringLiteral("info")}, &ok);
    if (ok) return true;
    QThread::msleep(50);
  }
  QFile log(dir + QStringLiteral("/server.log"));
  log.open(QIODevice::ReadOnly);
  error_ = QStringLiteral("the sound server did not answer: ") + QString::fromLocal8Bit(log.readAll());
  return false;
}

QString PulseAudioServer::Pactl(const QStringList& arguments, bool* ok) const {
  QProcess pactl;
  pactl.setProcessEnvironment(Environment(dir_.path()));
  pactl.start(QStringLiteral("pactl"), arguments);
  // False when pactl did not start, ran too long, crashed or reported an error; one that is still
  // running is killed below. ok lets a caller tell failure from an empty answer.
  const bool done = pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
  if (!done && pactl.state() != QProcess::NotRunning) {
    pactl.kill();
    pactl.waitForFinished(2000);
  }
  if (ok) *ok = done;
  return done ? QString::fromLocal8Bit(pactl.readAllStandardOutput()) : QString();
}

QStringList PulseAudioServer::Streams() const {
  QStringList out;
  for (const QString& line : Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}).split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) out << line.trimmed();
  return out;
}

bool PulseAudioServer::StartRecording(bool wide) {
  // One recording per object: a second would empty the file and could change wide_ under positions
  // already timed.
  if (recorder_) return false;
  wide_ = wide;
  recorder_ = std::make_unique<QProcess>();
  recorder_->setProcessEnvironment(Environment(dir_.path()));
  recorder_->setStandardOutputFile(dir_.path() + QStringLiteral("/recorded.raw"));
  recorder_->setStandardErrorFile(QProcess::nullDevice());
  // Runs in the child before parec replaces it, and the setting survives that; it has to be given
  // before start().
  recorder_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // Small fragments: what plays reaches the file within moments.
  recorder_->start(QStringLiteral("parec"),
                   {QStringLiteral("--device=kgtest_null.monitor"), wide ? QStringLiteral("--format=s16le") : QStringLiteral("--format=u8"), QStringLiteral("--rate=8000"),
                    QStringLiteral("--channels=1"), QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
  // True says that parec runs, not that samples have come yet.
  return recorder_->waitForStarted(10000);
}

QByteArray PulseAudioServer::Recorded() const {
  QFile f(dir_.path() + QStringLiteral("/recorded.raw"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace kgtest

namespace kgtest {

std::int64_t PulseAudioServer::NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PulseAudioServer::LookAtRecording() {
  const std::int64_t now = NowUs();
  const qint64 samples = QFileInfo(dir_.path() + QStringLiteral("/recorded.raw")).size() / (wide_ ? 2 : 1);
  // Nothing reaches the recording before the sink has played it.
  const std::int64_t start = now - samples * 1'000'000 / 8000;
  // A delay in the recorder makes the start look later than it was, so the least value is the
  // nearest. With 8000 samples at 5,000,000 us the start is 4,000,000; with 16,800 at 6,000,000 it
  // is 3,900,000, which replaces it.
  if (!looked_ || start < recordingStartUs_) recordingStartUs_ = start;
  looked_ = true;
}

// A sample lasts 125 us, so index 400 lies 50 ms after the start.
std::int64_t PulseAudioServer::PlayedAtUs(qint64 index) const {
  return looked_ ? recordingStartUs_ + index * 1'000'000 / 8000 : 0;
}

std::int64_t PulseAudioServer::RecordedUntilUs() {
  LookAtRecording();
  return PlayedAtUs(QFileInfo(dir_.path() + QStringLiteral("/recorded.raw")).size() / (wide_ ? 2 : 1));
}

std::vector<PulseAudioServer::Burst> PulseAudioServer::Bursts(int threshold) const {
  const QByteArray raw = Recorded();
  const qint64 n = raw.size() / 2;
  const auto loud = [&](qint64 i) {
    // Low byte first: 0x00 0xFF gives 0xFF00, which is -256. Going through quint8 keeps a low byte
    // of 0x80 or more from spreading its sign over the high byte.
    const int v = qint16(quint16(quint8(raw[2 * i])) | quint16(quint8(raw[2 * i + 1])) << 8);
    return std::abs(v) >= threshold;
  };
  // 80 samples, counted from one loud sample to the next: after a loud sample at 100, one at 179
  // extends the burst and one at 180 begins another.
  constexpr qint64 kGap = 8000 / 100;
  std::vector<Burst> out;
  for (qint64 i = 0; i < n; ++i) {
    if (!loud(i)) continue;
    if (!out.empty() && i - out.back().last < kGap)
      out.back().last = i;
    else
      out.push_back({i, i});
  }
  return out;
}

bool PulseAudioServer::Freeze() {
  // The state check also guards the signal: processId() is 0 when nothing runs, and kill() with 0
  // would stop the test's own process group.
  if (!server_ || server_->state() != QProcess::Running || frozen_) return false;
  frozen_ = ::kill(pid_t(server_->processId()), SIGSTOP) == 0;
  return frozen_;
}

bool PulseAudioServer::Resume() {
  if (!frozen_ || !server_ || server_->state() != QProcess::Running) return false;
  frozen_ = false;
  return ::kill(pid_t(server_->processId()), SIGCONT) == 0;
}

}  // namespace kgtest
