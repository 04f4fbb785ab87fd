// Sounds through a real audio output: a PulseAudio server of the test's own with a null
// sink. An output let go while it is being fed (a quit soon after a sound began, a
// sound object deleted as it starts) must leave the audio library whole: it is stopped
// before it goes, and all of them are released before the application object goes. An
// output that runs dry before the end (the program busy elsewhere) is no end: the sound
// plays on once fed, to its last sample.

#include "platform/core/Application.h"
#include "platform/core/Testing.h"
#include "platform/system/Sound.h"
#include "tests/servers/PulseAudioServer.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

namespace pt = platform::testing;

// A WAV file of 8-bit mono samples at 8 kHz, seconds long.
QString LongSound(const QString& name, int seconds) {
  return kgtest::WriteFile(kgtest::TempHome() + "/" + name + ".wav",
                           kgtest::Wav8BitMono(8000, QByteArray(8000 * seconds, '\x70')));
}

class AudioOutput : public ::testing::Test {
protected:
  void SetUp() override {
    if (!kgtest::PulseAudioServer::Available()) GTEST_SKIP() << "the real audio road needs pulseaudio and pactl";
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // The audio library reads it when it first connects, in this program's first test.
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    platform::testing::SetRealAudio(true);
  }
  void TearDown() override { platform::testing::SetRealAudio(false); }

  // Plays the sound and returns once its output has taken its first samples: it is then
  // being filled, and asks for more from its own event queue.
  static bool PlayUntilFed(platform::Sound& sound) {
    sound.Play();
    const QDeadlineTimer deadline(10000);
    while (platform::testing::SoundFedUs(sound) == 0 && !deadline.hasExpired()) QCoreApplication::processEvents();
    return platform::testing::SoundFedUs(sound) > 0;
  }

  kgtest::PulseAudioServer server;
};

TEST_F(AudioOutput, ASoundDeletedWhileItsOutputIsFedLeavesTheLibraryWhole) {
  const QString path = LongSound("deleted", 10);
  for (int i = 0; i < 10; ++i) {
    std::unique_ptr<platform::Sound> sound = platform::Sound::Open(path);
    ASSERT_TRUE(sound);
    ASSERT_TRUE(PlayUntilFed(*sound)) << "the output took nothing: is the server reached?";
    EXPECT_TRUE(sound->IsPlaying());
    sound.reset();
  }
  // Still whole: a sound plays.
  std::unique_ptr<platform::Sound> after = platform::Sound::Open(path);
  ASSERT_TRUE(after && PlayUntilFed(*after));
}

TEST_F(AudioOutput, TheQuitStopsEveryOutputAndTheirReleaseLeavesTheLibraryWhole) {
  const QString path = LongSound("released", 10);
  platform::DesktopApplication app;
  std::vector<std::unique_ptr<platform::Sound>> sounds;
  for (int i = 0; i < 3; ++i) {
    sounds.push_back(platform::Sound::Open(path));
    ASSERT_TRUE(sounds.back() && PlayUntilFed(*sounds.back()));
  }
  app.BeginQuit();
  for (const auto& s : sounds) EXPECT_FALSE(s->IsPlaying());
  sounds.front()->Play();
  EXPECT_FALSE(sounds.front()->IsPlaying()) << "a sound played during the quit";
  platform::Sound::ReleaseOutputs();
  sounds.clear();
}

// The output runs dry at a byte of a one-second sound (8000 bytes): before its first
// sample, in the middle, in its last quarter. The data held back comes later: the whole
// second reaches the sink.
class OutputRunningDry : public AudioOutput, public ::testing::WithParamInterface<int> {};

TEST_P(OutputRunningDry, TheSoundPlaysOnToItsEnd) {
  // Samples of the sound in what the sink played (its samples are 0x70, silence 0x80).
  const auto heard = [&] {
    const QByteArray played = server.Recorded();
    return std::count_if(played.begin(), played.end(), [](char c) { return quint8(c) < 0x78; });
  };
  ASSERT_TRUE(server.StartRecording());
  ASSERT_TRUE(kgtest::WaitFor([&] { return !server.Recorded().isEmpty(); })) << "nothing recorded";
  std::unique_ptr<platform::Sound> sound = platform::Sound::Open(LongSound("dry", 1));
  ASSERT_TRUE(sound);
  pt::HoldSoundFeed(*sound, GetParam());
  sound->Play();
  ASSERT_TRUE(kgtest::WaitFor([&] { return pt::SoundRanDry(*sound); })) << "the output never asked for more";
  // What the output did on running dry has run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(sound->IsPlaying()) << "the sound ended when its output ran dry";
  pt::ReleaseSoundFeed(*sound);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !sound->IsPlaying(); })) << "the sound never ended";
  // The sink has it all (its edges blur a little in the mixing).
  EXPECT_TRUE(kgtest::WaitFor([&] { return heard() >= 7600; })) << "heard " << heard() << " samples of 8000";
}

INSTANTIATE_TEST_SUITE_P(AtByte, OutputRunningDry, ::testing::Values(0, 4000, 6000));

}  // namespace
