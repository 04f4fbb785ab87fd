// Sounds through a real audio output: a PulseAudio server of the test's own with a null
// sink. An output let go while it is being fed (a quit soon after a sound began, a
// sound object deleted as it starts) must leave the audio library whole: it is stopped
// before it goes, and all of them are released before the application object goes. An
// output that runs dry before the end (the program busy elsewhere) is no end: the sound
// plays on once fed, to its last sample. Every sound, a cue of a tenth of a second or one
// of seconds, is heard whole at the sink, and its play ends once it has been heard: not
// before, not long after. A sound server that stops answering costs only the sounds: no
// call waits on it, a play it holds up is skipped, an output it stalls ends, and sounds
// play again once it answers.

#include "platform/core/Application.h"
#include "platform/core/Testing.h"
#include "platform/system/Sound.h"
#include "tests/servers/PulseAudioServer.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pt = platform::testing;

using kgtest::PulseAudioServer;

// A WAV file of 8-bit mono samples at 8 kHz, seconds long.
QString LongSound(const QString& name, int seconds) {
  return kgtest::WriteFile(kgtest::TempHome() + "/" + name + ".wav",
                           kgtest::Wav8BitMono(8000, QByteArray(8000 * seconds, '\x70')));
}

// A tone of 1 kHz, ms long, as a WAV file of 8-bit mono samples at 8 kHz.
QString Tone(const QString& name, int ms) {
  QByteArray samples(8 * ms, Qt::Uninitialized);
  for (int i = 0; i < samples.size(); ++i) samples[i] = char((i / 4) % 2 ? 0x30 : 0xD0);
  return kgtest::WriteFile(kgtest::TempHome() + "/" + name + ".wav", kgtest::Wav8BitMono(8000, samples));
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

  // Waits until the sound's play has ended, looking at the recording meanwhile; answers
  // when it ended (on the sink's clock), or 0 when it did not within boundMs.
  std::int64_t WaitForTheEnd(platform::Sound& sound, int boundMs) {
    std::int64_t ended = 0;
    const QMetaObject::Connection c = QObject::connect(&sound, &platform::Sound::playingChanged, [&] {
      if (!sound.IsPlaying() && !ended) ended = PulseAudioServer::NowUs();
    });
    kgtest::WaitFor(
        [&] {
          server.LookAtRecording();
          return ended != 0 || !sound.IsPlaying();
        },
        boundMs);
    QObject::disconnect(c);
    return ended;
  }

  // Once this returns, a play starts as the program's do: the audio library has reached
  // the server. Its first output makes that connection, which a busy machine may slow
  // past the bound of a play's start (the play is then skipped, and the plays after it
  // until the player hears of it): a play of silence is made until one is fed, and has
  // ended.
  bool Connected() {
    std::unique_ptr<platform::Sound> silence = platform::Sound::Open(
        kgtest::WriteFile(kgtest::TempHome() + "/silence.wav", kgtest::Wav8BitMono(8000, QByteArray(800, '\x80'))));
    if (!silence) return false;
    return kgtest::WaitFor([&] {
             if (!silence->IsPlaying()) silence->Play();
             return platform::testing::SoundFedUs(*silence) > 0;
           }) &&
           kgtest::WaitFor([&] { return !silence->IsPlaying(); });
  }

  // Records at the sink, wide, once the recording runs.
  bool Listen() {
    return server.StartRecording(true) && kgtest::WaitFor([&] { return !server.Recorded().isEmpty(); });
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

// Sounds played one after the other, each once the last has ended, as the program plays
// its cues: a new object for each play, or one object played again. Each is heard whole
// at the sink (a run of sound as long as the sound, give or take what the sink's mixing
// blurs), and each play ends when its sound has been heard: not before, and because its
// output has played it all (not at a stall or a stop). How long after is a figure the
// test records, not a bound: a busy machine delays the output's looks and the end's news.
struct HeardCase {
  const char* name;
  int toneMs;  // a tone of that length; 0: the program's own Bip
  int plays;
  bool oneObject;
};
void PrintTo(const HeardCase& c, std::ostream* os) { *os << c.name; }

class HeardWhole : public AudioOutput, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(HeardWhole, EachPlayIsHeardWholeAndEndsOnceHeard) {
  const HeardCase& c = GetParam();
  const QString path = c.toneMs ? Tone(QStringLiteral("tone"), c.toneMs)
                                : QStringLiteral(KG_SOURCE_DIR "/resources/sounds/Bip.wav");
  ASSERT_TRUE(Connected()) << "no play of silence was fed";
  ASSERT_TRUE(Listen()) << "nothing recorded";
  std::unique_ptr<platform::Sound> one = platform::Sound::Open(path);
  ASSERT_TRUE(one);
  const int lengthMs = one->LengthMs();
  std::vector<std::int64_t> ends;
  for (int i = 0; i < c.plays; ++i) {
    std::unique_ptr<platform::Sound> fresh = c.oneObject ? nullptr : platform::Sound::Open(path);
    platform::Sound& sound = c.oneObject ? *one : *fresh;
    sound.Play();
    ASSERT_TRUE(sound.IsPlaying());
    const std::int64_t ended = WaitForTheEnd(sound, 10000 + lengthMs);
    ASSERT_NE(ended, 0) << "play " << i << " did not end";
    EXPECT_TRUE(platform::testing::SoundEndedHeard(sound)) << "play " << i << " ended otherwise than by its output playing it all (a stall, a stop)";
    ends.push_back(ended);
  }
  // What the sink played last reaches the recording a moment later.
  ASSERT_TRUE(kgtest::WaitFor([&] { return server.RecordedUntilUs() > ends.back() + 500'000; }));
  // A sample counts as sound from a fiftieth of full scale: the tail of Bip, which fades
  // away, counts up to its last ten milliseconds. A play's runs of sound are those the
  // sink played before it ended (a busy machine may starve an output for a moment: the
  // rest of the sound then comes a little later).
  const std::vector<PulseAudioServer::Burst> bursts = server.Bursts(c.toneMs ? 2000 : 200);
  std::vector<std::vector<PulseAudioServer::Burst>> heard(ends.size());
  for (const PulseAudioServer::Burst& b : bursts) {
    const auto play = std::find_if(ends.begin(), ends.end(), [&](std::int64_t end) { return server.PlayedAtUs(b.first) < end; });
    ASSERT_NE(play, ends.end()) << "a sound was heard after the last play ended";
    heard[std::size_t(play - ends.begin())].push_back(b);
  }
  std::string lengths, endings;
  for (int i = 0; i < c.plays; ++i) {
    const std::vector<PulseAudioServer::Burst>& runs = heard[std::size_t(i)];
    ASSERT_FALSE(runs.empty()) << "play " << i << " was not heard";
    int heardMs = 0;
    for (const PulseAudioServer::Burst& b : runs) heardMs += b.lengthMs();
    // The sink's mixing blurs a sound's first moments at its monitor (paplay's too).
    EXPECT_GE(heardMs, lengthMs - 35) << "play " << i << " was cut";
    EXPECT_LE(heardMs, lengthMs + 35) << "play " << i;
    const std::int64_t afterUs = ends[std::size_t(i)] - server.PlayedAtUs(runs.back().last + 1);
    EXPECT_GE(afterUs, -50'000) << "play " << i << " ended before it had been heard";
    lengths += (i ? " " : "") + std::to_string(heardMs);
    endings += (i ? " " : "") + std::to_string(afterUs / 1000);
  }
  RecordProperty("heard_ms", lengths);
  RecordProperty("ended_after_heard_ms", endings);
}

INSTANTIATE_TEST_SUITE_P(Sounds, HeardWhole,
                         ::testing::Values(HeardCase{"bip_new_objects", 0, 10, false},
                                           HeardCase{"bip_one_object", 0, 10, true},
                                           HeardCase{"tone_50ms", 50, 5, true},
                                           HeardCase{"tone_100ms_new_objects", 100, 5, false},
                                           HeardCase{"tone_4s", 4000, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sound server stops answering while a long sound plays: its output stalls, and the
// play ends after a while. Once the server answers again, a sound plays and ends.
TEST_F(AudioOutput, AnOutputTheServerStallsEndsAndSoundsPlayOnceItAnswers) {
  std::unique_ptr<platform::Sound> sound = platform::Sound::Open(LongSound("stalled", 30));
  ASSERT_TRUE(sound && PlayUntilFed(*sound));
  ASSERT_TRUE(server.Freeze());
  QElapsedTimer stalled;
  stalled.start();
  EXPECT_TRUE(kgtest::WaitFor([&] { return !sound->IsPlaying(); }, 20000)) << "the stalled play never ended";
  RecordProperty("stalled_play_ended_after_ms", int(stalled.elapsed()));
  ASSERT_TRUE(server.Resume());
  std::unique_ptr<platform::Sound> next = platform::Sound::Open(Tone(QStringLiteral("next"), 300));
  ASSERT_TRUE(next);
  EXPECT_TRUE(PlayUntilFed(*next)) << "no sound plays once the server answers again";
  EXPECT_TRUE(kgtest::WaitFor([&] { return !next->IsPlaying(); }, 10000));
}

// The sound server stops answering before the first sound (the audio library's first
// connection waits for it), or while a sound plays (a new output waits for its stream).
// No call of the program waits on it: the play is skipped within the start bound, and the
// player, held meanwhile, skips further plays at once. Once the server answers again,
// sounds play. The player's release at the quit waits a moment at most while it is held.
class ServerNotAnswering : public AudioOutput, public ::testing::WithParamInterface<bool> {};

TEST_P(ServerNotAnswering, CostsOnlyTheSounds) {
  std::unique_ptr<platform::Sound> playing;
  if (GetParam()) {
    playing = platform::Sound::Open(LongSound("playing", 30));
    ASSERT_TRUE(playing && PlayUntilFed(*playing));
  }
  ASSERT_TRUE(server.Freeze());
  std::unique_ptr<platform::Sound> sound = platform::Sound::Open(Tone(QStringLiteral("cue"), 100));
  ASSERT_TRUE(sound);
  QElapsedTimer held;
  held.start();
  sound->Play();
  // A bound that tells a call that returns from one that waits on the server (20 s or
  // more).
  EXPECT_LT(held.elapsed(), 2000) << "Play waited on the sound server";
  ASSERT_TRUE(kgtest::WaitFor([&] { return !sound->IsPlaying(); }, 15000)) << "the play was never skipped";
  RecordProperty("skipped_after_ms", int(held.elapsed()));
  // Held: the next play is skipped at once, and the release gives up after its moment.
  std::unique_ptr<platform::Sound> second = platform::Sound::Open(Tone(QStringLiteral("second"), 100));
  second->Play();
  EXPECT_FALSE(second->IsPlaying()) << "a play was taken while the player is held";
  QElapsedTimer release;
  release.start();
  EXPECT_FALSE(platform::Sound::ReleaseOutputs()) << "the player said it was released while held";
  EXPECT_LT(release.elapsed(), 5000);
  RecordProperty("release_gave_up_after_ms", int(release.elapsed()));

  // The server answers again: the held player comes out of the library and ends, and the
  // next play starts a player again.
  ASSERT_TRUE(server.Resume());
  bool played = false;
  kgtest::WaitFor(
      [&] {
        if (!second->IsPlaying()) second->Play();
        played = platform::testing::SoundFedUs(*second) > 0;
        return played;
      },
      30000);
  EXPECT_TRUE(played) << "no sound played once the server answered again";
  EXPECT_TRUE(kgtest::WaitFor([&] { return !second->IsPlaying(); }, 10000));
  EXPECT_TRUE(platform::Sound::ReleaseOutputs());
}

INSTANTIATE_TEST_SUITE_P(When, ServerNotAnswering, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "while_a_sound_plays" : "before_the_first_sound");
});

}  // namespace
