#include "platform/system/Sound.h"

#include "platform/core/System.h"
#include "platform/core/Testing.h"
#include "platform/core/Thread.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#ifdef KG_HAVE_MULTIMEDIA
#include <QSoundEffect>
#endif

namespace platform {

namespace {
std::vector<testing::SoundPlay> g_plays;
// How long after its length a playing sound may still report that it plays.
constexpr int kLateEndMs = 500;
bool g_cloneFails = false;
int g_objects = 0;

std::uint32_t le32(const char* p) { return qFromLittleEndian<std::uint32_t>(p); }
std::uint16_t le16(const char* p) { return qFromLittleEndian<std::uint16_t>(p); }

QUrl sourceUrl(const QString& path) {
  if (path.startsWith(QLatin1String(":/"))) return QUrl(QStringLiteral("qrc") + path);
  return QUrl::fromLocalFile(path);
}
}  // namespace

int WavLengthMs(const QByteArray& data) {
  const char* d = data.constData();
  const qsizetype n = data.size();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return -1;
  std::uint32_t byteRate = 0;
  bool pcm = false;
  qsizetype pos = 12;
  while (pos + 8 <= n) {
    const char* chunk = d + pos;
    const std::uint32_t size = le32(chunk + 4);
    const qsizetype body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > n) return -1;
      const std::uint16_t format = le16(d + body);
      // 1 integer PCM, 3 float, 0xFFFE the extensible header (PCM or float inside).
      pcm = format == 1 || format == 3 || format == 0xFFFE;
      byteRate = le32(d + body + 8);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!pcm || byteRate == 0) return -1;
      // A header that claims more data than the file holds counts what is there.
      const qint64 bytes = std::min<qint64>(size, n - body);
      if (bytes <= 0) return -1;
      return int(std::max<qint64>(1, bytes * 1000 / byteRate));
    }
    pos = body + qsizetype(size) + (size & 1);
  }
  return -1;
}

Sound::Sound(const QString& path, const QString& name, int lengthMs) : path_(path), name_(name), lengthMs_(lengthMs) {
  ++g_objects;
#ifdef KG_HAVE_MULTIMEDIA
  if (!testing::Enabled()) {
    effect_ = new QSoundEffect(this);
    connect(effect_, &QSoundEffect::playingChanged, this, &Sound::playingChanged);
    connect(effect_, &QSoundEffect::statusChanged, this, &Sound::playingChanged);
    effect_->setSource(sourceUrl(path));
  }
#endif
}

Sound::~Sound() { --g_objects; }

std::unique_ptr<Sound> Sound::Open(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  const int length = WavLengthMs(f.readAll());
  if (length < 0) return nullptr;
  return std::unique_ptr<Sound>(new Sound(path, QFileInfo(path).completeBaseName(), length));
}

void Sound::Play() {
  if (testing::Enabled()) {
    g_plays.push_back({name_, volume_, isCopy_, path_});
    playEndUs_ = Microseconds() + std::int64_t(lengthMs_) * 1000;
    return;
  }
  playEndUs_ = Microseconds() + std::int64_t(lengthMs_ + kLateEndMs) * 1000;
#ifdef KG_HAVE_MULTIMEDIA
  if (effect_) effect_->play();
#endif
}

void Sound::Stop() {
  playEndUs_ = 0;
#ifdef KG_HAVE_MULTIMEDIA
  if (effect_) effect_->stop();
#endif
}

bool Sound::IsPlaying() const {
  if (testing::Enabled()) return Microseconds() < playEndUs_;
#ifdef KG_HAVE_MULTIMEDIA
  // Without an audio device the effect can claim to play for ever: past its length it
  // has ended whatever it says.
  return effect_ && effect_->isPlaying() && Microseconds() < playEndUs_;
#else
  return false;
#endif
}

void Sound::setVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
#ifdef KG_HAVE_MULTIMEDIA
  if (effect_) effect_->setVolume(float(volume_) / 100.0f);
#endif
}

std::unique_ptr<Sound> Sound::Clone() const {
  if (g_cloneFails) return nullptr;
  std::unique_ptr<Sound> copy(new Sound(path_, name_, lengthMs_));
  copy->isCopy_ = true;
  copy->setVolume(volume_);
  return copy;
}

void Sound::WaitUntilStopped(int maxMs) {
  const std::int64_t deadline = Microseconds() + std::int64_t(std::max(0, maxMs)) * 1000;
  if (testing::Enabled() || Thread::Current()) {
    // A simulated play (tests) has a known end; a worker sleeps to the end at the latest.
    while (IsPlaying()) {
      const std::int64_t until = std::min(playEndUs_, deadline);
      const std::int64_t leftUs = until - Microseconds();
      if (leftUs <= 0) return;
      Thread::SleepCurrent(int((leftUs + 999) / 1000));
    }
    return;
  }
#ifdef KG_HAVE_MULTIMEDIA
  if (!effect_) return;
  const bool loading = effect_->status() == QSoundEffect::Loading;
  if (!effect_->isPlaying() && !loading) return;
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(this, &Sound::playingChanged, &loop, [this, &loop] {
    // A play asked while the file was still loading starts once it has loaded.
    if (!effect_->isPlaying() && effect_->status() != QSoundEffect::Loading) loop.quit();
  });
  bound.start(int(std::max<std::int64_t>(0, (std::min(deadline, playEndUs_) - Microseconds()) / 1000)));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
#endif
}

namespace testing {
std::vector<SoundPlay> SoundPlays() { return g_plays; }
void ClearSoundPlays() { g_plays.clear(); }
void SetSoundCloneFails(bool fails) { g_cloneFails = fails; }
int SoundObjects() { return g_objects; }
}  // namespace testing

}  // namespace platform
