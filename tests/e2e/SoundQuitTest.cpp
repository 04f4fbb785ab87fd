// The real audio road: the program plays through a PulseAudio server of the test's own
// (a null sink). Its fetch at start finds new mail and plays the new mail sound, the
// user's "Glass_t.wav" when it can, and waits for its end. Whatever the user put there
// (a long sound, a huge one, one at a rate no output runs at, a named pipe), the sound
// never hangs, holds or crashes the program: SIGTERM ends it with exit code 0, and its
// settings are saved. A short sound is heard whole. A sound server that stops answering
// (before the first sound, or while one plays) holds the program's audio player inside
// the audio library for good: the quit still saves and ends the program at once.

#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/XDisplay.h"
#include "tests/servers/PulseAudioServer.h"
#include "tests/servers/ScriptedPop3Server.h"

#include <QDir>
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
    Write(FilePath(QStringLiteral("Dico Block Word.txt")), "casino\nlottery\n");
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

  // SIGTERM (or the keys that quit, on a display): the program ends by itself with exit
  // code 0, having saved its settings and its word lists. Answers how long it took.
  qint64 QuitAndCheck(const std::function<void()>& quitKeys = {}) {
    const QByteArray before = Read(PrefsPath());
    // The quit writes the word lists anew.
    const QString blockList = FilePath(QStringLiteral("Dico Block Word.txt"));
    const QByteArray words = Read(blockList);
    QFile::remove(blockList);
    QElapsedTimer quit;
    quit.start();
    if (quitKeys)
      quitKeys();
    else
      ::kill(pid_t(program->processId()), SIGTERM);
    EXPECT_TRUE(kgtest::WaitFor([&] { return !Running(); }, 20000)) << "the program did not end on its quit";
    const qint64 took = quit.elapsed();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << program->readAllStandardError().toStdString();
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    EXPECT_TRUE(Read(PrefsPath()) != before) << "the quit did not save";
    EXPECT_EQ(Read(blockList), words) << "the quit did not save the word lists";
    return took;
  }

  // Whether the program's audio player waits inside the audio library (its idle event loop
  // polls instead).
  bool AudioPlayerWaits() const {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(program->processId());
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (Read(tasks + QLatin1Char('/') + task + QStringLiteral("/comm")).trimmed() != "audio player") continue;
      return Read(tasks + QLatin1Char('/') + task + QStringLiteral("/wchan")).contains("futex");
    }
    return false;
  }
  // Waits until it has been seen waiting there on a few looks in a row (not a lock taken
  // in passing); false when the program ended first or after boundMs.
  bool WaitUntilTheAudioPlayerIsHeld(int boundMs = 20000) {
    int seen = 0;
    kgtest::WaitFor([&] { return (seen = AudioPlayerWaits() ? seen + 1 : 0) >= 5 || !Running(); }, boundMs);
    return seen >= 5;
  }

  PulseAudioServer sound;
  kgtest::ScriptedPop3Server server;
};

// A user's sound of a tenth of a second at the fetch's end is heard whole at the sink.
TEST_F(SoundRoad, AShortSoundAtTheFetchsEndIsHeardWhole) {
  QByteArray tone(800, Qt::Uninitialized);
  for (int i = 0; i < tone.size(); ++i) tone[i] = char((i / 4) % 2 ? 0x30 : 0xD0);
  kgtest::WriteFile(NewMailSound(), kgtest::Wav8BitMono(8000, tone));
  ASSERT_TRUE(sound.StartRecording(true));
  ASSERT_TRUE(kgtest::WaitFor([&] { return !sound.Recorded().isEmpty(); })) << "nothing recorded";
  Start();
  ASSERT_FALSE(HasFatalFailure());
  // Until the sink has played a while past the sound.
  std::vector<PulseAudioServer::Burst> bursts;
  ASSERT_TRUE(kgtest::WaitFor(
      [&] {
        bursts = sound.Bursts(2000);
        return !bursts.empty() && sound.Recorded().size() / 2 > bursts.back().last + 4000;
      },
      60000))
      << "nothing was heard; the server saw: " << server.lines().join(' ').toStdString();
  ASSERT_EQ(bursts.size(), 1u);
  // The sink's mixing blurs a sound's first moments at its monitor (paplay's too).
  EXPECT_GE(bursts[0].lengthMs(), 65) << "the sound was cut";
  EXPECT_LE(bursts[0].lengthMs(), 130);
  RecordProperty("heard_ms", bursts[0].lengthMs());
  QuitAndCheck();
}

// The sound server stops answering before the program's first sound: the audio library's
// first connection waits on it for good. The fetch's end plays the new mail sound; SIGTERM
// then ends the program with exit code 0 at once, its settings and word lists saved.
TEST_F(SoundRoad, ASoundServerStoppedBeforeTheFirstSoundHoldsNoQuit) {
  kgtest::WriteFile(NewMailSound(), Wav(8000, 8000));
  ASSERT_TRUE(sound.Freeze());
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(kgtest::WaitFor([&] { return server.lines().contains("QUIT") || !Running(); }, 60000));
  ASSERT_TRUE(WaitUntilTheAudioPlayerIsHeld()) << "the sound was not asked for";
  ASSERT_TRUE(Running()) << program->readAllStandardError().toStdString();
  const qint64 took = QuitAndCheck();
  // Bounds that tell a quit that ends at once from one that waits on the server (20 s
  // and more).
  EXPECT_LT(took, 5000) << "the quit waited on the sound server";
  RecordProperty("quit_ms", int(took));
}

// The sound server stops answering while a long sound plays; a second fetch (Ctrl+N) ends
// and plays the new mail sound again, whose new output waits for a stream the server never
// makes. The quit, by SIGTERM or by Ctrl+Q, ends the program with exit code 0 at once, its
// settings and word lists saved.
class SoundServerStopped : public SoundRoad, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    if (!kgtest::XDisplay::Available()) GTEST_SKIP() << "driving the windows needs Xvfb and xdotool";
    SoundRoad::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(display.start()) << "no X server";
    OnDisplay(display.name());
  }
  kgtest::XDisplay display;
};

TEST_P(SoundServerStopped, WhileASoundPlaysHoldsNoQuit) {
  const bool ctrlQ = GetParam();
  kgtest::WriteFile(NewMailSound(), Wav(8000, 30 * 8000));
  StartUntilTheSoundPlays();
  ASSERT_FALSE(HasFatalFailure());
  const kgtest::XDisplay::Window main =
      display.waitWindow([](const kgtest::XDisplay::Window& w) { return w.title == "Kestrelgate" && w.height > 300; });
  ASSERT_FALSE(main.id.isEmpty()) << "no main window on the display";
  ASSERT_TRUE(sound.Freeze());
  // A key lost on a busy machine is given again while no second fetch came.
  const auto fetches = [&] { return server.lines().count("QUIT"); };
  for (int attempt = 0; attempt < 5 && fetches() < 2; ++attempt) {
    display.keys(main, {QStringLiteral("ctrl+n")});
    kgtest::WaitFor([&] { return fetches() >= 2; }, 10000);
  }
  ASSERT_EQ(fetches(), 2) << "Ctrl+N fetched nothing";
  ASSERT_TRUE(WaitUntilTheAudioPlayerIsHeld()) << "the sound was not asked for";
  ASSERT_TRUE(Running()) << program->readAllStandardError().toStdString();
  if (ctrlQ) {
    // Keys wait while the program waits for a sound: the wait for the one the server holds
    // up ends when the play is skipped, a few seconds on. The player stays held.
    QElapsedTimer held;
    held.start();
    ASSERT_TRUE(kgtest::WaitFor([&] { return !AudioPlayerWaits() || held.elapsed() > 3500; }, 20000));
    ASSERT_TRUE(AudioPlayerWaits());
  }
  const qint64 took = ctrlQ ? QuitAndCheck([&] { display.keys(main, {QStringLiteral("ctrl+q")}); }) : QuitAndCheck();
  EXPECT_LT(took, 5000) << "the quit waited on the sound server";
  RecordProperty("quit_ms", int(took));
}

INSTANTIATE_TEST_SUITE_P(Quits, SoundServerStopped, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ctrl_q" : "sigterm"); });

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
