#include "platform/system/Sound.h"

#include "platform/core/Application.h"
#include "platform/core/System.h"
#include "platform/core/Testing.h"
#include "platform/core/Thread.h"
#include "platform/system/DataFile.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include <QIODevice>

#ifdef KG_HAVE_MULTIMEDIA
#include <QAudioFormat>
#include <QAudioSink>
#endif

namespace platform {

namespace {
std::vector<testing::SoundPlay> g_plays;
bool g_cloneFails = false;
// Every sound object, so that a quit reaches them all.
std::vector<Sound*> g_sounds;

// The silence fed after a sound's data.
constexpr int kSilenceAfterMs = 4000;
// An output that ran dry counts what it played from a clock that went on meanwhile: until
// it has caught up, it may count up to its timing period more than it played.
constexpr std::int64_t kCountAheadAfterDryUs = 1'500'000;
// An output that plays nothing further for this long while the program turns its event
// loop (so it could be fed) has stalled: the play counts as ended.
constexpr std::int64_t kStallUs = 5'000'000;
constexpr int kStallLooks = 5;
// How often a play looks at its output's progress: at its expected end, and meanwhile
// every few seconds at most; once a second while it does not move.
constexpr int kLongestLookMs = 2000;
constexpr int kStalledLookMs = 1000;
constexpr int kShortestLookMs = 20;

std::uint32_t le32(const char* p) { return qFromLittleEndian<std::uint32_t>(p); }
std::uint16_t le16(const char* p) { return qFromLittleEndian<std::uint16_t>(p); }

// Plays are only recorded (tests).
bool Simulated() { return testing::Enabled() && !testing::RealAudio(); }

}  // namespace

// Hands a sound's data to its output, followed by a few seconds of silence: an output that
// ran dry holds back what it is given until it has enough to go on, so without them the
// last moments of a sound could stay unplayed. The play ends once its data has played,
// before the silence does. A test may hold the data back from a byte on, as a program too
// busy to feed its output would: the output then runs dry before the end.
class SoundFeeder : public QIODevice {
public:
  SoundFeeder(const Sound::Pcm& pcm, qint64 silenceBytes, QObject* parent)
      : QIODevice(parent), data_(pcm.samples), silenceBytes_(silenceBytes),
        silence_(pcm.bytesPerSample == 1 && !pcm.isFloat ? '\x80' : '\0') {}
  qint64 size() const override { return data_.size() + silenceBytes_; }
  bool isSequential() const override { return false; }
  qint64 holdAt = -1;
  bool ranDry = false;
  void release() {
    holdAt = -1;
    emit readyRead();
  }

protected:
  qint64 readData(char* out, qint64 maxSize) override {
    const qint64 at = pos();
    qint64 n = std::min(maxSize, size() - at);
    if (holdAt >= 0) {
      n = std::min(n, holdAt - at);
      if (n <= 0) {
        ranDry = true;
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
  QByteArray data_;
  qint64 silenceBytes_;
  char silence_;
};

namespace {

// A sound effect's file is small; a larger one is not taken.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
}  // namespace

namespace {
// Walks the chunks of a RIFF WAVE file: visit(chunk, body offset, size) until it answers
// true.
template <class Visit>
void walkChunks(const QByteArray& data, Visit&& visit) {
  const char* d = data.constData();
  const qsizetype n = data.size();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return;
  for (qsizetype pos = 12; pos + 8 <= n;) {
    const std::uint32_t size = le32(d + pos + 4);
    const qsizetype body = pos + 8;
    if (visit(d + pos, body, size)) return;
    pos = body + qsizetype(size) + (size & 1);
  }
}
}  // namespace

int WavLengthMs(const QByteArray& data) {
  const char* d = data.constData();
  const qsizetype n = data.size();
  int length = -1;
  std::uint32_t byteRate = 0;
  bool pcm = false;
  walkChunks(data, [&](const char* chunk, qsizetype body, std::uint32_t size) {
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > n) return true;
      const std::uint16_t format = le16(d + body);
      // 1 integer PCM, 3 float, 0xFFFE the extensible header (PCM or float inside).
      pcm = format == 1 || format == 3 || format == 0xFFFE;
      byteRate = le32(d + body + 8);
      return false;
    }
    if (std::memcmp(chunk, "data", 4) != 0) return false;
    if (!pcm || byteRate == 0) return true;
    // A header that claims more data than the file holds counts what is there.
    const qint64 bytes = std::min<qint64>(size, n - body);
    if (bytes > 0) length = int(std::max<qint64>(1, bytes * 1000 / byteRate));
    return true;
  });
  return length;
}

std::optional<Sound::Pcm> DecodeWav(const QByteArray& data) {
  if (WavLengthMs(data) < 0) return std::nullopt;
  const char* d = data.constData();
  const qsizetype n = data.size();
  Sound::Pcm pcm;
  int container = 0;  // bytes of one sample in the file
  bool playable = false;
  walkChunks(data, [&](const char* chunk, qsizetype body, std::uint32_t size) {
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint16_t format = le16(d + body);
      // The extensible header names the real format in the first bytes of its sub-format.
      if (format == 0xFFFE) format = size >= 40 && body + 26 <= n ? le16(d + body + 24) : 0;
      pcm.channels = le16(d + body + 2);
      pcm.rate = int(le32(d + body + 4));
      const int blockAlign = le16(d + body + 12);
      pcm.isFloat = format == 3;
      container = pcm.channels > 0 && blockAlign % pcm.channels == 0 ? blockAlign / pcm.channels : 0;
      const bool known = pcm.isFloat ? container == 4 || container == 8 : format == 1 && container >= 1 && container <= 4;
      // The output feeds 20 ms periods: at a rate of a few hertz they hold no frame (a
      // division by zero in the audio library), so a rate no output runs at is refused.
      const bool takenByOutputs = pcm.rate >= kMinSoundRate && pcm.rate <= kMaxSoundRate &&
                                  pcm.channels >= 1 && pcm.channels <= kMaxSoundChannels;
      if (!takenByOutputs) container = 0;
      return !takenByOutputs || !known;
    }
    if (std::memcmp(chunk, "data", 4) != 0) return false;
    if (container == 0) return true;
    const qsizetype frame = qsizetype(container) * pcm.channels;
    const qsizetype bytes = std::min<qsizetype>(size, n - body) / frame * frame;
    const char* in = d + body;
    const qsizetype count = bytes / container;
    if (container == 3) {
      // 24-bit samples go out as 32-bit ones.
      pcm.samples.resize(count * 4);
      auto* out = reinterpret_cast<quint8*>(pcm.samples.data());
      for (qsizetype i = 0; i < count; ++i) {
        out[4 * i] = 0;
        std::memcpy(out + 4 * i + 1, in + 3 * i, 3);
      }
      pcm.bytesPerSample = 4;
    } else if (pcm.isFloat && container == 8) {
      pcm.samples.resize(count * 4);
      for (qsizetype i = 0; i < count; ++i) {
        double v = 0;
        std::memcpy(&v, in + 8 * i, 8);
        const float f = float(v);
        std::memcpy(pcm.samples.data() + 4 * i, &f, 4);
      }
      pcm.bytesPerSample = 4;
    } else {
      pcm.samples = data.mid(body, bytes);
      pcm.bytesPerSample = container;
    }
    playable = !pcm.samples.isEmpty();
    return true;
  });
  if (!playable) return std::nullopt;
  return pcm;
}

Sound::Sound(const QString& path, const QString& name, int lengthMs, Pcm pcm)
    : path_(path), name_(name), lengthMs_(lengthMs), pcm_(std::move(pcm)) {
  const std::int64_t frameBytes = std::int64_t(pcm_.bytesPerSample) * pcm_.channels;
  if (frameBytes > 0 && pcm_.rate > 0) dataUs_ = pcm_.samples.size() / frameBytes * 1'000'000 / pcm_.rate;
  g_sounds.push_back(this);
}

Sound::~Sound() {
  std::erase(g_sounds, this);
  // The output goes before the data it reads.
  releaseOutput();
}

void Sound::releaseOutput() {
  playing_ = false;
  if (look_) look_->stop();
#ifdef KG_HAVE_MULTIMEDIA
  if (!sink_) return;
  // Stopped first: an output deleted while it plays or waits for data is fed once more
  // from inside its own deletion, after its stream has gone (an abort in PulseAudio).
  sink_->disconnect(this);
  sink_->stop();
  delete sink_;
  sink_ = nullptr;
#endif
}

std::unique_ptr<Sound> Sound::Open(const QString& path) {
  QByteArray data;
  if (path.startsWith(QLatin1Char(':'))) {
    // The program's own resources.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    data = f.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes) return nullptr;
  } else {
    // A file the user placed: a FIFO or a device is refused without waiting on it.
    DataFileRead read = ReadDataFile(path, kMaxFileBytes);
    if (!read.ok()) return nullptr;
    data = std::move(read.bytes);
  }
  const int length = WavLengthMs(data);
  std::optional<Pcm> pcm = DecodeWav(data);
  if (length < 0 || !pcm) return nullptr;
  data.clear();
  // The same sound opened again (a user's file is opened at each play, and a long one may
  // still be playing) shares the data already held: one copy however often it plays.
  for (const Sound* s : g_sounds) {
    const Pcm& held = s->pcm_;
    if (held.rate == pcm->rate && held.channels == pcm->channels && held.bytesPerSample == pcm->bytesPerSample &&
        held.isFloat == pcm->isFloat && held.samples == pcm->samples) {
      pcm->samples = held.samples;
      break;
    }
  }
  return std::unique_ptr<Sound>(new Sound(path, QFileInfo(path).completeBaseName(), length, std::move(*pcm)));
}

void Sound::Play() {
  if (DesktopApplication::QuitBegun()) return;
  if (Simulated()) {
    g_plays.push_back({name_, volume_, isCopy_, path_});
    playEndUs_ = Microseconds() + std::int64_t(lengthMs_) * 1000;
    return;
  }
#ifdef KG_HAVE_MULTIMEDIA
  if (!sink_) {
    QAudioFormat format;
    format.setSampleRate(pcm_.rate);
    format.setChannelCount(pcm_.channels);
    format.setSampleFormat(pcm_.isFloat                ? QAudioFormat::Float
                           : pcm_.bytesPerSample == 1 ? QAudioFormat::UInt8
                           : pcm_.bytesPerSample == 2 ? QAudioFormat::Int16
                                                      : QAudioFormat::Int32);
    sink_ = new QAudioSink(format, this);
    // Idle is no end: an output also goes idle when it runs dry for a moment (an underrun,
    // the program busy elsewhere), and is fed on from its own timer. The play looks at
    // what has been played instead, from the event loop (never inside the output's call).
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
      if (state == QAudio::IdleState && playing_) ranDry_ = true;
      QMetaObject::invokeMethod(this, &Sound::lookAtOutput, Qt::QueuedConnection);
    });
  }
  if (!look_) {
    look_ = new QTimer(this);
    look_->setSingleShot(true);
    connect(look_, &QTimer::timeout, this, &Sound::lookAtOutput);
  }
  sink_->stop();
  sink_->setVolume(float(volume_) / 100.0f);
  SoundFeeder* fed = feeder();
  fed->close();
  fed->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  fed->ranDry = false;
  playing_ = true;
  ranDry_ = false;
  playedUs_ = 0;
  progressAtUs_ = Microseconds();
  stillLooks_ = 0;
  sink_->start(fed);
  look_->start(std::clamp(lengthMs_, kShortestLookMs, kLongestLookMs));
#endif
}

SoundFeeder* Sound::feeder() {
  if (!feeder_) {
    const qint64 silence = qint64(pcm_.rate) * kSilenceAfterMs / 1000 * pcm_.bytesPerSample * pcm_.channels;
    feeder_ = new SoundFeeder(pcm_, silence, this);
  }
  return feeder_;
}

void Sound::lookAtOutput() {
#ifdef KG_HAVE_MULTIMEDIA
  if (!playing_ || !sink_) return;
  const std::int64_t now = Microseconds();
  bool ended = sink_->state() == QAudio::StoppedState;  // stopped by itself: an error
  if (!ended) {
    const std::int64_t played = sink_->processedUSecs();
    if (played > playedUs_) {
      playedUs_ = played;
      progressAtUs_ = now;
      stillLooks_ = 0;
    } else {
      ++stillLooks_;
    }
    // All its data has played; or the output stopped taking any although it could be fed.
    const std::int64_t endUs = dataUs_ + (ranDry_ ? kCountAheadAfterDryUs : 0);
    ended = playedUs_ >= endUs ||
            (stillLooks_ >= kStallLooks && now - progressAtUs_ >= kStallUs);
  }
  if (!ended) {
    const std::int64_t leftMs = (dataUs_ + (ranDry_ ? kCountAheadAfterDryUs : 0) - playedUs_) / 1000 + 1;
    look_->start(stillLooks_ > 0 ? kStalledLookMs : int(std::clamp<std::int64_t>(leftMs, kShortestLookMs, kLongestLookMs)));
    return;
  }
  // The output is given back until the next play.
  playing_ = false;
  look_->stop();
  sink_->stop();
  emit playingChanged();
#endif
}

void Sound::Stop() {
  const bool waited = playEndUs_ != 0 || playing_;
  playEndUs_ = 0;
  playing_ = false;
  if (look_) look_->stop();
#ifdef KG_HAVE_MULTIMEDIA
  if (sink_) sink_->stop();
#endif
  // A wait for the end of this sound ends now.
  if (waited) emit playingChanged();
}

void Sound::StopAll() {
  // Copy: a slot of a stop may delete a sound.
  for (const QPointer<Sound>& s : std::vector<QPointer<Sound>>(g_sounds.begin(), g_sounds.end()))
    if (s) s->Stop();
}

void Sound::ReleaseOutputs() {
  StopAll();
  for (const QPointer<Sound>& s : std::vector<QPointer<Sound>>(g_sounds.begin(), g_sounds.end()))
    if (s) s->releaseOutput();
}

bool Sound::IsPlaying() const {
  if (Simulated()) return Microseconds() < playEndUs_;
  return playing_;
}

void Sound::setVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
#ifdef KG_HAVE_MULTIMEDIA
  if (sink_) sink_->setVolume(float(volume_) / 100.0f);
#endif
}

std::unique_ptr<Sound> Sound::Clone() const {
  if (g_cloneFails) return nullptr;
  std::unique_ptr<Sound> copy(new Sound(path_, name_, lengthMs_, pcm_));
  copy->isCopy_ = true;
  copy->setVolume(volume_);
  return copy;
}

void Sound::WaitUntilStopped(int maxMs) {
  const std::int64_t deadline = Microseconds() + std::int64_t(std::max(0, maxMs)) * 1000;
  // A recorded play ends at its length; a real one when its output has played it, which
  // its looks at the output tell.
  const auto nextLook = [this, deadline] {
    if (Simulated()) return std::min(deadline, playEndUs_);
    return std::min(deadline, Microseconds() + std::max<std::int64_t>(kStalledLookMs * 1000, dataUs_ - playedUs_));
  };
  if (Thread::Current()) {
    // A worker sleeps, while the event loop looks at the output.
    while (IsPlaying()) {
      const std::int64_t leftUs = nextLook() - Microseconds();
      if (leftUs <= 0) return;
      Thread::SleepCurrent(int((leftUs + 999) / 1000));
    }
    return;
  }
  if (!IsPlaying() || DesktopApplication::QuitBegun()) return;
  // The end of the sound, its stop, the bound or the quit's beginning ends the wait.
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  bound.setTimerType(Qt::PreciseTimer);
  connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(this, &Sound::playingChanged, &loop, [this, &loop] {
    if (!IsPlaying()) loop.quit();
  });
  if (DesktopApplication* app = DesktopApplication::current())
    connect(app, &DesktopApplication::quitBegun, &loop, &QEventLoop::quit);
  const std::int64_t boundUs = Simulated() ? std::min(deadline, playEndUs_) : deadline;
  bound.start(int(std::max<std::int64_t>(0, (boundUs - Microseconds() + 999) / 1000)));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

namespace testing {
std::vector<SoundPlay> SoundPlays() { return g_plays; }
void ClearSoundPlays() { g_plays.clear(); }
void SetSoundCloneFails(bool fails) { g_cloneFails = fails; }
int SoundObjects() { return int(g_sounds.size()); }
std::int64_t SoundFedUs(const Sound& sound) {
#ifdef KG_HAVE_MULTIMEDIA
  return sound.sink_ ? sound.sink_->processedUSecs() : 0;
#else
  return 0;
#endif
}
void HoldSoundFeed(Sound& sound, qint64 atByte) { sound.feeder()->holdAt = atByte; }
void ReleaseSoundFeed(Sound& sound) { sound.feeder()->release(); }
bool SoundRanDry(const Sound& sound) { return sound.feeder_ && sound.feeder_->ranDry; }
qint64 SoundDataBytes() {
  std::vector<const char*> counted;
  qint64 bytes = 0;
  for (const Sound* s : g_sounds) {
    const char* data = s->pcm_.samples.constData();
    if (std::find(counted.begin(), counted.end(), data) != counted.end()) continue;
    counted.push_back(data);
    bytes += s->pcm_.samples.size();
  }
  return bytes;
}
}  // namespace testing

}  // namespace platform
