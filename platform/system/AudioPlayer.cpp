#include "platform/system/AudioPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>

#ifdef KG_HAVE_MULTIMEDIA
#include <QAudioFormat>
#include <QAudioSink>
#endif

namespace platform::audio {

namespace {
EventHandler g_handler = nullptr;

// The player's own clock, the same on both threads (the program's clock can be set by
// tests, from the main thread).
[[maybe_unused]] std::int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

#ifdef KG_HAVE_MULTIMEDIA

namespace {

// Plays handed to the player that it has not yet said started or not: when each was given,
// and whether the main thread gave up on it.
struct Unanswered {
  std::int64_t givenUs = 0;
  bool givenUp = false;
};
std::map<quint64, Unanswered> g_unanswered;

// The main thread's mailbox: what the player tells reaches the main thread through it while
// it exists; the player's release takes it away first, so that nothing the player does
// later (should it come out of the audio library after all) reaches a program that ends.
QMutex g_mailLock;
QObject* g_mailbox = nullptr;

// On the main thread.
void deliver(const PlayEvent& e) {
  if (e.kind == PlayEvent::Started || e.kind == PlayEvent::NotStarted) g_unanswered.erase(e.play);
  if (g_handler) g_handler(e);
}

// On the player's thread.
void tell(const PlayEvent& e) {
  QMutexLocker lock(&g_mailLock);
  if (g_mailbox) QMetaObject::invokeMethod(g_mailbox, [e] { deliver(e); }, Qt::QueuedConnection);
}

// The player takes no play while one it was given long ago is still unanswered: its thread
// is held by the sound server, and would only pile the plays up.
bool held() {
  const std::int64_t now = nowUs();
  return std::any_of(g_unanswered.begin(), g_unanswered.end(), [now](const auto& given) {
    return given.second.givenUp || now - given.second.givenUs > std::int64_t(kStartBoundMs) * 1000;
  });
}

// The silence fed after a sound's data: an output that ran dry holds back what it is given
// until it has enough to go on, and a play ends only once its output's buffer has been
// heard, which the silence behind the data carries out of it.
constexpr int kSilenceAfterMs = 4000;
// An output that plays nothing further for this long has stalled (the sound server no
// longer takes anything): the play ends.
constexpr std::int64_t kStallUs = 5'000'000;
// What the output has played runs ahead of what has been heard by up to what its buffer and
// the server's hold: a play ends that much after its data has played. An output that ran
// dry counted what it played from a clock that went on meanwhile, up to that much more.
constexpr std::int64_t kShortestMarginUs = 20'000;
constexpr std::int64_t kLongestMarginUs = 400'000;
// How often a play looks at its output: at its expected end, and meanwhile at least this
// often, so that a stall is seen.
constexpr int kLongestLookMs = 500;
constexpr int kShortestLookMs = 2;

// Hands a sound's data to its output, followed by the silence. A test may hold the data
// back from a byte on, as a program too busy to feed its output would: the output then runs
// dry before the end.
class Feeder : public QIODevice {
public:
  Feeder(const Sound::Pcm& pcm, qint64 holdAt)
      : data_(pcm.samples),
        silenceBytes_(qint64(pcm.rate) * kSilenceAfterMs / 1000 * pcm.bytesPerSample * pcm.channels),
        silence_(pcm.bytesPerSample == 1 && !pcm.isFloat ? '\x80' : '\0'), holdAt_(holdAt) {}
  qint64 size() const override { return data_.size() + silenceBytes_; }
  bool isSequential() const override { return false; }
  bool ranDry() const { return ranDry_; }
  void release() {
    holdAt_ = -1;
    emit readyRead();
  }

protected:
  qint64 readData(char* out, qint64 maxSize) override {
    const qint64 at = pos();
    qint64 n = std::min(maxSize, size() - at);
    if (holdAt_ >= 0) {
      n = std::min(n, holdAt_ - at);
      if (n <= 0) {
        ranDry_ = true;
        return 0;
      }
    }
    if (n <= 0) return 0;
    const qint64 fromData = std::clamp<qint64>(data_.size() - at, 0, n);
    if (fromData > 0) std::memcpy(out, data_.constData() + at, size_t(fromData));
    std::memset(out + fromData, silence_, size_t(n - fromData));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray data_;  // shared with the sound's other holders: never a copy
  qint64 silenceBytes_;
  char silence_;
  qint64 holdAt_;
  bool ranDry_ = false;
};

// The outputs, on the player's thread.
class Outputs : public QObject {
public:
  struct Request {
    quint64 play = 0;
    Sound::Pcm pcm;
    int volume = 100;
    qint64 holdAt = -1;
    std::int64_t deadlineUs = 0;  // the main thread skips the play if it has not started by then
  };

  void start(const Request& r);
  void stop(quint64 play) { end(play, false); }
  void setVolume(quint64 play, int volume) {
    auto it = outputs_.find(play);
    if (it != outputs_.end() && it->second.sink) it->second.sink->setVolume(float(volume) / 100.0f);
  }
  void releaseHold(quint64 play) {
    auto it = outputs_.find(play);
    if (it != outputs_.end() && it->second.feeder) it->second.feeder->release();
  }
  // Every output goes, then the thread ends.
  void releaseAll() {
    while (!outputs_.empty()) end(outputs_.begin()->first, false);
    QThread::currentThread()->quit();
  }

private:
  struct Output {
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<Feeder> feeder;
    QTimer* look = nullptr;
    std::int64_t dataUs = 0;
    std::int64_t marginUs = 0;
    std::int64_t playedUs = 0;      // played so far, at the last look
    std::int64_t progressAtUs = 0;  // when that last grew
    bool ranDry = false;
    bool toldPlayed = false;
    bool heard = false;
  };

  void look(quint64 play);
  void end(quint64 play, bool tellIt);
  // Stopped first: an output deleted while it plays or waits for data is fed once more from
  // inside its own deletion, after its stream has gone (an abort in PulseAudio). Deleting
  // one runs the events of this thread: the output is no longer listed by then.
  static void discard(Output& o) {
    if (o.look) {
      o.look->stop();
      o.look->deleteLater();
    }
    if (o.sink) o.sink->stop();
    o.sink.reset();
    o.feeder.reset();
  }

  std::map<quint64, Output> outputs_;
};

void Outputs::start(const Request& r) {
  const auto late = [&r] { return nowUs() > r.deadlineUs; };
  if (late() || outputs_.count(r.play)) {
    tell({PlayEvent::NotStarted, r.play});
    return;
  }
  // Listed while the audio library holds this thread: a stop meanwhile takes it away.
  outputs_[r.play];
  QAudioFormat format;
  format.setSampleRate(r.pcm.rate);
  format.setChannelCount(r.pcm.channels);
  format.setSampleFormat(r.pcm.isFloat              ? QAudioFormat::Float
                         : r.pcm.bytesPerSample == 1 ? QAudioFormat::UInt8
                         : r.pcm.bytesPerSample == 2 ? QAudioFormat::Int16
                                                     : QAudioFormat::Int32);
  Output made;
  // The first output connects to the sound server; each start waits for the server's
  // stream. Either may take as long as the server does not answer.
  made.sink = std::make_unique<QAudioSink>(format);
  made.feeder = std::make_unique<Feeder>(r.pcm, r.holdAt);
  made.feeder->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  made.sink->setVolume(float(std::clamp(r.volume, 0, 100)) / 100.0f);
  if (outputs_.count(r.play) && !late()) made.sink->start(made.feeder.get());
  auto it = outputs_.find(r.play);
  if (it == outputs_.end() || late() || made.sink->state() == QAudio::StoppedState) {
    if (it != outputs_.end()) outputs_.erase(it);
    discard(made);
    tell({PlayEvent::NotStarted, r.play});
    return;
  }
  const std::int64_t frameBytes = std::int64_t(r.pcm.bytesPerSample) * r.pcm.channels;
  const std::int64_t bytesPerSecond = frameBytes * r.pcm.rate;
  made.dataUs = r.pcm.samples.size() / frameBytes * 1'000'000 / r.pcm.rate;
  made.marginUs = std::clamp<std::int64_t>(made.sink->bufferSize() * 1'000'000 / bytesPerSecond, kShortestMarginUs,
                                           kLongestMarginUs);
  made.progressAtUs = nowUs();
  made.look = new QTimer(this);
  made.look->setSingleShot(true);
  made.look->setTimerType(Qt::PreciseTimer);
  const quint64 play = r.play;
  connect(made.look, &QTimer::timeout, this, [this, play] { look(play); });
  Output& o = it->second = std::move(made);
  tell({PlayEvent::Started, play});
  o.look->start(int(std::clamp<std::int64_t>((o.dataUs + o.marginUs) / 1000, kShortestLookMs, kLongestLookMs)));
}

void Outputs::look(quint64 play) {
  auto it = outputs_.find(play);
  if (it == outputs_.end()) return;
  Output& o = it->second;
  const std::int64_t now = nowUs();
  // Stopped by itself: the server went.
  const bool stopped = o.sink->state() == QAudio::StoppedState;
  if (!stopped) {
    const std::int64_t played = o.sink->processedUSecs();
    if (played > o.playedUs) {
      o.playedUs = played;
      o.progressAtUs = now;
    }
  }
  // Idle is no end: an output also goes idle when it runs dry for a moment, and is fed on
  // once there is data again.
  const bool ranDry = o.ranDry || o.feeder->ranDry() || o.sink->state() == QAudio::IdleState;
  if ((o.playedUs > 0 && !o.toldPlayed) || ranDry != o.ranDry) tell({PlayEvent::Progress, play, o.playedUs, ranDry});
  o.toldPlayed = o.playedUs > 0;
  o.ranDry = ranDry;
  // All its data has been heard; or the output stopped taking any.
  const std::int64_t endUs = o.dataUs + o.marginUs * (o.ranDry ? 2 : 1);
  const bool stalled = now - o.progressAtUs >= kStallUs;
  o.heard = !stopped && !stalled && o.playedUs >= endUs;
  if (stopped || o.heard || stalled) {
    end(play, true);
    return;
  }
  o.look->start(int(std::clamp<std::int64_t>((endUs - o.playedUs) / 1000 + 1, kShortestLookMs, kLongestLookMs)));
}

void Outputs::end(quint64 play, bool tellIt) {
  auto it = outputs_.find(play);
  if (it == outputs_.end()) return;
  Output o = std::move(it->second);
  outputs_.erase(it);
  if (tellIt) tell({PlayEvent::Ended, play, o.playedUs, o.ranDry, o.heard});
  discard(o);
}

// The running player, and one whose thread did not end at its release.
struct Player {
  QThread* thread = nullptr;
  Outputs* outputs = nullptr;
};
Player g_player;
Player g_held;
bool g_releasedWithTheApp = false;

// A healthy player ends in moments once asked.
constexpr int kReleaseAtExitMs = 1000;

void releaseWithTheApp() {
  g_releasedWithTheApp = false;
  Release(kReleaseAtExitMs);
}

bool running() {
  if (g_held.thread) {
    // A thread held at its release may come out of the library later; until then there is
    // no other.
    if (!g_held.thread->isFinished()) return false;
    delete g_held.outputs;
    delete g_held.thread;
    g_held = {};
  }
  if (g_player.thread) return true;
  if (!QCoreApplication::instance()) return false;
  {
    QMutexLocker lock(&g_mailLock);
    g_mailbox = new QObject;
  }
  g_player.thread = new QThread;
  g_player.thread->setObjectName(QStringLiteral("audio player"));
  g_player.outputs = new Outputs;
  g_player.outputs->moveToThread(g_player.thread);
  // Nothing of the player outlives the application object.
  if (!g_releasedWithTheApp) {
    qAddPostRoutine(releaseWithTheApp);
    g_releasedWithTheApp = true;
  }
  g_player.thread->start();
  return true;
}

template <class F>
void command(F&& f) {
  if (Outputs* o = g_player.outputs) QMetaObject::invokeMethod(o, [o, f] { f(*o); }, Qt::QueuedConnection);
}

}  // namespace

bool Start(quint64 play, const Sound::Pcm& pcm, int volume, qint64 holdAt) {
  if (held() || !running()) return false;
  const std::int64_t now = nowUs();
  g_unanswered[play] = {now, false};
  Outputs::Request r{play, pcm, volume, holdAt, now + std::int64_t(kStartBoundMs) * 1000};
  command([r](Outputs& o) { o.start(r); });
  return true;
}

void Stop(quint64 play) {
  command([play](Outputs& o) { o.stop(play); });
}

void GiveUp(quint64 play) {
  auto it = g_unanswered.find(play);
  if (it != g_unanswered.end()) it->second.givenUp = true;
  Stop(play);
}

void SetVolume(quint64 play, int volume) {
  command([play, volume](Outputs& o) { o.setVolume(play, volume); });
}

void ReleaseHold(quint64 play) {
  command([play](Outputs& o) { o.releaseHold(play); });
}

bool Release(int maxMs) {
  g_unanswered.clear();
  if (!g_player.thread) return !g_held.thread || g_held.thread->isFinished();
  {
    QMutexLocker lock(&g_mailLock);
    delete g_mailbox;
    g_mailbox = nullptr;
  }
  command([](Outputs& o) { o.releaseAll(); });
  const bool ended = g_player.thread->wait(QDeadlineTimer(std::max(0, maxMs)));
  if (ended) {
    delete g_player.outputs;
    delete g_player.thread;
  } else {
    g_held = g_player;
  }
  g_player = {};
  return ended;
}

#else  // without Qt Multimedia no sound plays

bool Start(quint64, const Sound::Pcm&, int, qint64) { return false; }
void Stop(quint64) {}
void GiveUp(quint64) {}
void SetVolume(quint64, int) {}
void ReleaseHold(quint64) {}
bool Release(int) { return true; }

#endif

void SetEventHandler(EventHandler handler) { g_handler = handler; }

}  // namespace platform::audio
