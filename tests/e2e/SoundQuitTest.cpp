// The real audio road: the program plays through a PulseAudio server of the test's own
// (a null sink). Its fetch at start finds new mail and plays the new mail sound, the
// user's "Glass_t.wav" when it can, and waits for its end. Whatever the user put there
// (a long sound, a huge one, one at a rate no output runs at, a named pipe), the sound
// never hangs, holds or crashes the program: SIGTERM ends it with exit code 0, and its
// settings are saved.

#include "tests/e2e/ProgramRun.h"
#include "tests/servers/PulseAudioServer.h"
#include "tests/servers/ScriptedPop3Server.h"

#include <QElapsedTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kgtest::PulseAudioServer;

// A PCM WAV file: 8-bit mono, frames of a slow ramp (a quiet buzz at any rate).
QByteArray Wav(quint32 rate, qint64 frames) {
  QByteArray samples(frames, Qt::Uninitialized);
  for (qint64 i = 0; i < frames; ++i) samples[i] = char(0x70 + (i & 0x1F));
  return kgtest::Wav8BitMono(rate, samples);
}

class SoundRoad : public kgtest::ProgramRun {
protected:
  void SetUp() override {
    if (!PulseAudioServer::Available()) GTEST_SKIP() << "the real audio road needs pulseaudio and pactl";
    ProgramRun::SetUp();
    ASSERT_TRUE(sound.start()) << sound.error().toStdString();
    env.insert(QStringLiteral("PULSE_SERVER"), sound.Address());
    server.messages = {kgtest::Mail("n1", "Friend <friend@example.com>", "Ann <ann@kg.test>", "News",
                                    "Content-Type: text/plain\r\n", "A line.\r\n")};
    ASSERT_TRUE(server.listen());
    kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", server.port(), false};
    ann.server = "127.0.0.1";
    Write(PrefsPath(), kgtest::SessionPrefs({ann}, true));
    ASSERT_TRUE(QDir().mkpath(SoundsFolder()));
  }

  QString SoundsFolder() const { return Folder() + QStringLiteral("/KestrelgateSounds"); }
  QString NewMailSound() const { return SoundsFolder() + QStringLiteral("/Glass_t.wav"); }

  // Starts the program and waits until the new mail sound of its first fetch plays;
  // answers its stream as the server lists it. The fetch's end is waited for first
  // without looking at the sound server: the mail server answers from this process's
  // event loop, which each look (a run of pactl) holds up.
  QString StartUntilTheSoundPlays() {
    Start();
    if (HasFatalFailure()) return {};
    // Bounds for a loaded machine, where the fetch, and then reading and decoding a sound
    // of 53 MB, take many seconds each.
    const bool fetched = kgtest::WaitFor([&] { return server.lines().contains("QUIT") || !Running(); }, 60000);
    EXPECT_TRUE(fetched && Running()) << "the fetch did not end; the server saw: "
                                      << server.lines().join(' ').toStdString() << "\n"
                                      << program->readAllStandardError().toStdString();
    if (!fetched || !Running()) return {};
    QStringList streams;
    const bool playing = kgtest::WaitFor(
        [&] {
          streams = sound.Streams();
          return !streams.isEmpty() || !Running();
        },
        60000);
    EXPECT_TRUE(playing && Running()) << "no sound played; the server saw: " << server.lines().join(' ').toStdString()
                                      << "\n" << program->readAllStandardError().toStdString();
    return streams.value(0);
  }

  // SIGTERM: the program ends by itself with exit code 0, having saved its settings.
  // Answers how long it took.
  qint64 QuitAndCheck() {
    const QByteArray before = Read(PrefsPath());
    QElapsedTimer quit;
    quit.start();
    ::kill(pid_t(program->processId()), SIGTERM);
    EXPECT_TRUE(kgtest::WaitFor([&] { return !Running(); }, 20000)) << "the program did not end on SIGTERM";
    const qint64 took = quit.elapsed();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << program->readAllStandardError().toStdString();
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    EXPECT_TRUE(Read(PrefsPath()) != before) << "the quit did not save";
    return took;
  }

  PulseAudioServer sound;
  kgtest::ScriptedPop3Server server;
};

// A 30 s sound: the quit ends it, and ends the program at once, not at the sound's end.
TEST_F(SoundRoad, SigtermDuringALongSoundEndsTheProgramAtOnce) {
  kgtest::WriteFile(NewMailSound(), Wav(8000, 30 * 8000));
  const QString stream = StartUntilTheSoundPlays();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(stream.endsWith(QStringLiteral("u8 1ch 8000Hz"))) << stream.toStdString();
  kgtest::WaitFor([] { return false; }, 1000);  // a second into the sound
  const qint64 took = QuitAndCheck();
  // A bound that tells a quit that waits for the sound (29 s) from one that does not.
  EXPECT_LT(took, 10000) << "the quit waited for the sound";
  RecordProperty("quit_ms", int(took));
}

// A sound of 53 MB (almost two hours): a quit at any instant of its first seconds, while
// the program waits for its end or after, ends with exit code 0, never an abort inside
// the audio library.
class HugeSound : public SoundRoad, public ::testing::WithParamInterface<int> {};

TEST_P(HugeSound, AQuitEndsTheProgramWithExitZero) {
  kgtest::WriteFile(NewMailSound(), Wav(8000, 53'000'000));
  StartUntilTheSoundPlays();
  ASSERT_FALSE(HasFatalFailure());
  kgtest::WaitFor([] { return false; }, GetParam());
  QuitAndCheck();
}

INSTANTIATE_TEST_SUITE_P(QuitInstants, HugeSound, ::testing::Values(0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400, 3000),
                         [](const auto& info) { return "quit_after_" + std::to_string(info.param) + "ms"; });

// Files the output cannot play, or that are no file: the built-in sound plays instead,
// and the program runs on.
enum class Unplayable { Rate7Hz, FifoWithoutWriter, FifoWithSilentWriter };
void PrintTo(Unplayable u, std::ostream* os) { *os << int(u); }

class UnplayableSound : public SoundRoad, public ::testing::WithParamInterface<Unplayable> {
protected:
  void TearDown() override {
    if (writer >= 0) ::close(writer);
    SoundRoad::TearDown();
  }
  int writer = -1;
};

TEST_P(UnplayableSound, TheBuiltInSoundPlaysAndSigtermEndsTheProgram) {
  switch (GetParam()) {
    case Unplayable::Rate7Hz:
      kgtest::WriteFile(NewMailSound(), Wav(7, 14));
      break;
    case Unplayable::FifoWithoutWriter:
    case Unplayable::FifoWithSilentWriter:
      ASSERT_EQ(::mkfifo(QFile::encodeName(NewMailSound()).constData(), 0600), 0);
      // A writer that never writes: opening the pipe does not wait, reading it would.
      if (GetParam() == Unplayable::FifoWithSilentWriter) {
        writer = ::open(QFile::encodeName(NewMailSound()).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
      }
      break;
  }
  const QString stream = StartUntilTheSoundPlays();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(stream.endsWith(QStringLiteral(" 7Hz"))) << "the sound at 7 Hz was played: " << stream.toStdString();
  // The built-in sound plays to its end, and the program runs on.
  ASSERT_TRUE(kgtest::WaitFor([&] { return sound.Streams().isEmpty() || !Running(); }));
  ASSERT_TRUE(Running()) << program->readAllStandardError().toStdString();
  EXPECT_TRUE(server.lines().contains("QUIT")) << server.lines().join(' ').toStdString();
  QuitAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Files, UnplayableSound,
                         ::testing::Values(Unplayable::Rate7Hz, Unplayable::FifoWithoutWriter,
                                           Unplayable::FifoWithSilentWriter),
                         [](const auto& info) {
                           switch (info.param) {
                             case Unplayable::Rate7Hz: return std::string("rate_7_hz");
                             case Unplayable::FifoWithoutWriter: return std::string("named_pipe_without_writer");
                             case Unplayable::FifoWithSilentWriter: return std::string("named_pipe_with_silent_writer");
                           }
                           return std::string();
                         });

}  // namespace
