#pragma once
// A short WAV sound effect. Opening reads and decodes the file at once, so an unreadable
// file gives no sound rather than a sound that later fails, and nothing is left loading in
// the background. Each play hands the decoded data to the audio player (AudioPlayer.h),
// whose thread makes, feeds and stops the outputs, so that a sound server that stops
// answering costs only the sound: a play that has not started within a bounded time is
// skipped. A play ends once all its data has been heard, not when its output runs dry for
// a moment; sound objects of the same sound share its data. In test mode nothing plays
// (unless a test turns the real output on): each play is recorded (name, volume, copy or
// not) and the sound counts as playing for its length.
// Once the program's quit has begun no sound plays: the quit stops them all, and their
// audio outputs are released before the application object goes.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace platform {

class Sound;
namespace audio {
struct PlayEvent;
}
namespace testing {
// Microseconds of a sound its audio output has played so far, as last told (0 before).
std::int64_t SoundFedUs(const Sound& sound);
// The real output road only. From byte atByte on, the data of the sound's next plays is
// held back from its output (as by a program too busy to feed it) until released: the
// output runs dry.
void HoldSoundFeed(Sound& sound, qint64 atByte);
void ReleaseSoundFeed(Sound& sound);
// The output asked for data while it was held back.
bool SoundRanDry(const Sound& sound);
// The last play ended because its output had played all its data: it was heard, and
// neither stopped, stalled nor skipped.
bool SoundEndedHeard(const Sound& sound);
// Bytes of sound data the sound objects hold, data shared between them counted once.
qint64 SoundDataBytes();
}  // namespace testing

class Sound : public QObject {
  Q_OBJECT
public:
  ~Sound() override;

  // The sound in the WAV file at path (a file path or a Qt resource path ":/..."), or
  // nullptr when the file is missing, is not a regular file (a FIFO is refused without
  // waiting for a writer), is larger than 64 MiB or is not a WAV sound the output takes.
  static std::unique_ptr<Sound> Open(const QString& path);

  // The file's name without extension.
  QString Name() const { return name_; }
  // Length in milliseconds, from the WAV header.
  int LengthMs() const { return lengthMs_; }

  void Play();
  void Stop();
  bool IsPlaying() const;
  // 0 to 100.
  int Volume() const { return volume_; }
  void setVolume(int volume);

  // A second object playing the same sound at the same volume, so the two can overlap;
  // nullptr when none can be made.
  std::unique_ptr<Sound> Clone() const;

  // Returns once the sound is no longer playing or maxMs have passed, and at once when
  // the program's quit begins. On the main thread it runs the event loop meanwhile (user
  // input excluded); in a worker it sleeps.
  void WaitUntilStopped(int maxMs);

  // Stops every sound (the program's quit has begun); waits for one end.
  static void StopAll();
  // Stops every sound and releases every audio output, in the order the audio library
  // asks: called once the quit has begun, before the application object goes. Waits a
  // moment at most: false when the audio player is held by a sound server that does not
  // answer, in which case the process must end without the cleanup at exit.
  static bool ReleaseOutputs();

  // A WAV file's sound as the output takes it: 8-bit unsigned, 16- or 32-bit signed
  // integers or 32-bit floats, interleaved.
  struct Pcm {
    int rate = 0;
    int channels = 0;
    int bytesPerSample = 0;
    bool isFloat = false;
    QByteArray samples;  // shared by a sound's copies
  };

signals:
  void playingChanged();

private:
  friend std::int64_t testing::SoundFedUs(const Sound& sound);
  friend void testing::HoldSoundFeed(Sound& sound, qint64 atByte);
  friend void testing::ReleaseSoundFeed(Sound& sound);
  friend bool testing::SoundRanDry(const Sound& sound);
  friend bool testing::SoundEndedHeard(const Sound& sound);
  friend qint64 testing::SoundDataBytes();
  Sound(const QString& path, const QString& name, int lengthMs, Pcm pcm);
  // What the audio player tells of a play.
  static void onPlayEvent(const audio::PlayEvent& e);
  // The play under way has ended, or was skipped.
  void playEnded();
  bool isCopy_ = false;
  QString path_;
  QString name_;
  int lengthMs_ = 0;
  int volume_ = 100;
  std::int64_t playEndUs_ = 0;  // recorded plays (tests): when the last one ends
  Pcm pcm_;
  // A real play, from its start until its data has been heard (0: none).
  quint64 play_ = 0;
  bool started_ = false;         // its output has started
  QTimer* startBound_ = nullptr;  // skips a play that has not started by then
  std::int64_t playedUs_ = 0;     // as the player last told
  bool ranDry_ = false;
  bool endedHeard_ = false;  // tests: why the last play ended
  qint64 holdAt_ = -1;  // tests: the byte from which the data is held back
};

// Length in milliseconds of a WAV file's sound, or -1 when the data is not a PCM WAV
// file with a sound in it.
int WavLengthMs(const QByteArray& data);
// The sound of a PCM WAV file, or nothing when the data is not one the output can play:
// a sample format it lacks, or a rate or channel count no audio output takes.
std::optional<Sound::Pcm> DecodeWav(const QByteArray& data);
// The rates and channel counts a sound may have.
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 768000;
constexpr int kMaxSoundChannels = 32;

namespace testing {

struct SoundPlay {
  QString name;
  int volume = 0;
  bool copy = false;
  QString path;  // the file it was opened from
};
// Every play since the last clear, in order.
std::vector<SoundPlay> SoundPlays();
void ClearSoundPlays();
// Makes Sound::Clone fail (to test what a player does then).
void SetSoundCloneFails(bool fails);
// How many sound objects exist now.
int SoundObjects();

}  // namespace testing

}  // namespace platform
