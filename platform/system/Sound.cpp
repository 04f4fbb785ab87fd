#include "platform/system/Sound.h"

#include "platform/system/AudioPlayer.h"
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

namespace platform {

namespace {
std::vector<testing::SoundPlay> g_plays;
bool g_cloneFails = false;
// Every sound object, so that a quit reaches them all.
std::vector<Sound*> g_sounds;

// The quit waits this long at most for the audio player to release its outputs.
constexpr int kReleaseMs = 1000;
// Plays are numbered for the audio player.
quint64 g_lastPlay = 0;

std::uint32_t le32(const char* p) { return qFromLittleEndian<std::uint32_t>(p); }
std::uint16_t le16(const char* p) { return qFromLittleEndian<std::uint16_t>(p); }

// Plays are only recorded (tests).
bool Simulated() { return testing::Enabled() && !testing::RealAudio(); }

}  // namespace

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
  g_sounds.push_back(this);
}

Sound::~Sound() {
  std::erase(g_sounds, this);
  // The player keeps its own reference to the data until the output is gone.
  if (play_) audio::Stop(play_);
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
  audio::SetEventHandler(&Sound::onPlayEvent);
  // A play of a sound that plays already starts it over.
  const bool wasPlaying = play_ != 0;
  if (wasPlaying) audio::Stop(play_);
  play_ = 0;
  started_ = false;
  playedUs_ = 0;
  ranDry_ = false;
  endedHeard_ = false;
  const quint64 play = ++g_lastPlay;
  if (!audio::Start(play, pcm_, volume_, holdAt_)) {
    // Skipped: the player is held by the sound server.
    if (startBound_) startBound_->stop();
    if (wasPlaying) emit playingChanged();
    return;
  }
  play_ = play;
  if (!startBound_) {
    startBound_ = new QTimer(this);
    startBound_->setSingleShot(true);
    connect(startBound_, &QTimer::timeout, this, [this] {
      // Not started in time: the sound server does not answer. The sound is skipped.
      if (!play_ || started_) return;
      audio::GiveUp(play_);
      playEnded();
    });
  }
  startBound_->start(audio::kStartBoundMs);
}

void Sound::onPlayEvent(const audio::PlayEvent& e) {
  const auto it = std::find_if(g_sounds.begin(), g_sounds.end(), [&e](const Sound* s) { return s->play_ == e.play; });
  if (it == g_sounds.end()) return;
  Sound* s = *it;
  switch (e.kind) {
    case audio::PlayEvent::Started:
      s->started_ = true;
      if (s->startBound_) s->startBound_->stop();
      break;
    case audio::PlayEvent::Progress:
      s->playedUs_ = e.playedUs;
      s->ranDry_ = e.ranDry;
      break;
    case audio::PlayEvent::NotStarted:
    case audio::PlayEvent::Ended:
      s->playedUs_ = std::max(s->playedUs_, e.playedUs);
      s->ranDry_ = s->ranDry_ || e.ranDry;
      s->endedHeard_ = e.kind == audio::PlayEvent::Ended && e.heard;
      s->playEnded();
      break;
  }
}

void Sound::playEnded() {
  play_ = 0;
  started_ = false;
  if (startBound_) startBound_->stop();
  emit playingChanged();
}

void Sound::Stop() {
  const bool waited = playEndUs_ != 0 || play_ != 0;
  playEndUs_ = 0;
  if (play_) {
    audio::Stop(play_);
    endedHeard_ = false;
  }
  play_ = 0;
  started_ = false;
  if (startBound_) startBound_->stop();
  // A wait for the end of this sound ends now.
  if (waited) emit playingChanged();
}

void Sound::StopAll() {
  // Copy: a slot of a stop may delete a sound.
  for (const QPointer<Sound>& s : std::vector<QPointer<Sound>>(g_sounds.begin(), g_sounds.end()))
    if (s) s->Stop();
}

bool Sound::ReleaseOutputs() {
  StopAll();
  return audio::Release(kReleaseMs);
}

bool Sound::IsPlaying() const {
  if (Simulated()) return Microseconds() < playEndUs_;
  return play_ != 0;
}

void Sound::setVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  if (play_) audio::SetVolume(play_, volume_);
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
  // A recorded play ends at its length; a real one when the player says so.
  const auto boundUs = [this, deadline] { return Simulated() ? std::min(deadline, playEndUs_) : deadline; };
  if (Thread* worker = Thread::Current()) {
    // A worker sleeps until the end of the sound wakes it (a stop of the worker unwinds
    // through here: the wake goes with the scope).
    const QPointer<Sound> self(this);
    struct Wake {
      QMetaObject::Connection c;
      ~Wake() { QObject::disconnect(c); }
    } wake{connect(this, &Sound::playingChanged, [worker] { worker->Resume(); })};
    while (self && IsPlaying() && !DesktopApplication::QuitBegun()) {
      const std::int64_t leftUs = boundUs() - Microseconds();
      if (leftUs <= 0) break;
      worker->Sleep(int((leftUs + 999) / 1000), true);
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
  bound.start(int(std::max<std::int64_t>(0, (boundUs() - Microseconds() + 999) / 1000)));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

namespace testing {
std::vector<SoundPlay> SoundPlays() { return g_plays; }
void ClearSoundPlays() { g_plays.clear(); }
void SetSoundCloneFails(bool fails) { g_cloneFails = fails; }
int SoundObjects() { return int(g_sounds.size()); }
std::int64_t SoundFedUs(const Sound& sound) { return sound.playedUs_; }
void HoldSoundFeed(Sound& sound, qint64 atByte) { sound.holdAt_ = atByte; }
void ReleaseSoundFeed(Sound& sound) {
  sound.holdAt_ = -1;
  if (sound.play_) audio::ReleaseHold(sound.play_);
}
bool SoundRanDry(const Sound& sound) { return sound.ranDry_; }
bool SoundEndedHeard(const Sound& sound) { return sound.endedHeard_; }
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
