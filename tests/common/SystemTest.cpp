// Pauses, beeps, the rate-limited sound player, control nudging and the small desktop
// services.

#include "common/Fncts.h"
#include "platform/core/AppServices.h"
#include "platform/core/Application.h"
#include "platform/controls/DesktopControl.h"
#include "platform/core/DesktopWindow.h"
#include "platform/system/Sound.h"
#include "platform/core/System.h"
#include "platform/core/Thread.h"
#include "tests/support/TestSupport.h"
#include "texts/Localisation.h"

#include <QClipboard>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSlider>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

using platform::Thread;

namespace {

// A WAV file of the given length: 8 kHz, 8-bit mono.
QByteArray wav(int ms) { return kgtest::Wav8BitMono(8000, QByteArray(8000 * ms / 1000, char(0x80))); }

std::unique_ptr<platform::Sound> makeSound(const QString& name, int ms) {
  const QString path = kgtest::TempHome() + "/" + name + ".wav";
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(wav(ms));
  f.close();
  return platform::Sound::Open(path);
}

int playsOf(const QString& name) {
  int n = 0;
  for (const auto& p : platform::testing::SoundPlays()) n += p.name == name;
  return n;
}

}  // namespace

TEST(Pause, WaitsAtLeastItsTicksWhileWorkersAndTimersGoOn) {
  int workerSteps = 0;
  Thread worker;
  worker.Run = [&] {
    for (int i = 0; i < 5; ++i) {
      ++workerSteps;
      Thread::SleepCurrent(5);
    }
  };
  worker.Start();
  bool timerFired = false;
  QTimer::singleShot(20, [&] { timerFired = true; });

  const auto start = platform::Ticks();
  Fncts::Pause(12);
  EXPECT_GE(platform::Ticks() - start, 12);
  EXPECT_EQ(workerSteps, 5);
  EXPECT_TRUE(timerFired);

  const auto before = platform::Microseconds();
  Fncts::Pause(0);
  EXPECT_LT(platform::Microseconds() - before, 5000) << "no ticks: no wait";
}

TEST(Pause, InAWorkerSleepsOnlyThatWorker) {
  std::int64_t workerWaited = 0;
  int beepsInWorker = 0;
  Thread worker;
  worker.Run = [&] {
    const auto start = platform::Ticks();
    Fncts::Pause(6);
    workerWaited = platform::Ticks() - start;
    platform::testing::ResetBeepCount();
    Fncts::BeepNbT(3);
    beepsInWorker = platform::testing::BeepCount();
  };
  worker.Start();
  int mainTurns = 0;
  ASSERT_TRUE(kgtest::WaitFor([&] {
    ++mainTurns;
    return worker.ThreadState() == Thread::ThreadStates::NotRunning;
  }));
  EXPECT_GE(workerWaited, 6);
  EXPECT_EQ(beepsInWorker, 3);
  EXPECT_GT(mainTurns, 5) << "the main thread went on while the worker paused";
}

TEST(Pause, AskingToPumpIsReportedToTheDeveloper) {
  kgtest::ScriptedDialogs dialogs;
  for (int i = 0; i < 10; ++i) dialogs.answer(1);
  Fncts::Pause(2, true);
  ASSERT_GE(dialogs.seen().size(), 1u);
  EXPECT_EQ(dialogs.seen()[0].message,
            "Error ! Please contact the authors, Fncts - Pause should no longer use App.DoEvents !");
}

TEST(BeepNbT, BeepsTheCountTenTicksApart) {
  struct Case {
    int count;
    int beeps;
  };
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{0, 0}, Case{-5, 0}}) {
    SCOPED_TRACE(c.count);
    platform::testing::ResetBeepCount();
    // The beeps made when the event loop first turns, which only a pause lets it do.
    std::optional<int> beepsAtFirstTurn;
    QTimer turn;
    turn.setSingleShot(true);
    QObject::connect(&turn, &QTimer::timeout, [&] { beepsAtFirstTurn = platform::testing::BeepCount(); });
    turn.start(0);
    Fncts::BeepNbT(c.count);
    EXPECT_EQ(platform::testing::BeepCount(), c.beeps);
    // Each beep's tick, taken where it was made.
    const QList<std::int64_t> at = platform::testing::BeepTicks();
    ASSERT_EQ(at.size(), c.beeps);
    if (c.beeps <= 1) {
      EXPECT_FALSE(beepsAtFirstTurn) << "no pause before or after a single beep";
      continue;
    }
    EXPECT_EQ(beepsAtFirstTurn, 1) << "the first beep comes before the first pause, the second after it";
    for (qsizetype i = 1; i < at.size(); ++i) {
      EXPECT_GE(at[i] - at[i - 1], 10);
      EXPECT_LT(at[i] - at[i - 1], 600) << "a pause that does not end";
    }
  }
}

// Each case starts with no plays counted, as the program does.
class PlayT : public ::testing::Test {
protected:
  void SetUp() override { Fncts::InitModuleFlags(); }
};

TEST_F(PlayT, LetsFiftyPlaysThroughThenOnePerTwelveTicks) {
  auto sound = makeSound("Tick", 100);
  ASSERT_TRUE(sound);
  platform::testing::ClearSoundPlays();
  for (int i = 0; i < 60; ++i) Fncts::PlayT(sound.get(), false);
  EXPECT_EQ(playsOf("Tick"), 50);

  platform::testing::AdvanceClock(200);  // 12 ticks
  Fncts::PlayT(sound.get(), false);
  Fncts::PlayT(sound.get(), false);
  EXPECT_EQ(playsOf("Tick"), 51);

  platform::testing::AdvanceClock(10000);  // 600 quiet ticks empty the count
  for (int i = 0; i < 55; ++i) Fncts::PlayT(sound.get(), false);
  EXPECT_EQ(playsOf("Tick"), 101);
}

TEST_F(PlayT, NoSoundStillCountsAsAPlay) {
  auto sound = makeSound("Tock", 100);
  platform::testing::ClearSoundPlays();
  for (int i = 0; i < 50; ++i) Fncts::PlayT(nullptr, false);
  Fncts::PlayT(sound.get(), false);
  EXPECT_EQ(playsOf("Tock"), 0);
}

TEST_F(PlayT, ASoundStillPlayingIsPlayedAgainAsACopy) {
  auto sound = makeSound("Ring", 300);
  platform::testing::ClearSoundPlays();
  Fncts::PlayT(sound.get(), false);
  EXPECT_TRUE(sound->IsPlaying()) << "without wait it returns while the sound plays";
  Fncts::PlayT(sound.get(), false);
  const auto plays = platform::testing::SoundPlays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_FALSE(plays[0].copy);
  EXPECT_TRUE(plays[1].copy) << "the sound itself is not restarted";
}

TEST_F(PlayT, AFailedCopyHoldsTheCountForTwoSeconds) {
  auto sound = makeSound("Busy", 2000);
  auto other = makeSound("Other", 50);
  platform::testing::ClearSoundPlays();
  for (int i = 0; i < 48; ++i) Fncts::PlayT(nullptr, false);
  Fncts::PlayT(sound.get(), false);  // 49: plays
  platform::testing::SetSoundCloneFails(true);
  Fncts::PlayT(sound.get(), false);  // 50: busy and no copy
  platform::testing::SetSoundCloneFails(false);
  EXPECT_EQ(playsOf("Busy"), 1);

  // Twelve ticks later the count would have leaked one play, but not after a failure.
  platform::testing::AdvanceClock(200);
  Fncts::PlayT(other.get(), false);
  EXPECT_EQ(playsOf("Other"), 0);
  platform::testing::AdvanceClock(2000);  // past the two seconds: it leaks again
  Fncts::PlayT(other.get(), false);
  EXPECT_EQ(playsOf("Other"), 1);
}

TEST_F(PlayT, WithWaitReturnsWhenTheSoundHasEnded) {
  auto sound = makeSound("Long", 250);
  const auto start = platform::Microseconds();
  Fncts::PlayT(sound.get(), true);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_GE(platform::Microseconds() - start, 250000);
  EXPECT_LT(platform::Microseconds() - start, 2000000);
}

// A long sound of the user's is waited for a few seconds at most: it plays on while the
// caller goes on.
TEST_F(PlayT, WithWaitHoldsTheCallerAFewSecondsAtMost) {
  auto sound = makeSound("Lecture", 30000);
  ASSERT_TRUE(sound);
  const auto start = platform::Microseconds();
  Fncts::PlayT(sound.get(), true);
  // A bound that tells a wait of a few seconds from one of the whole sound.
  EXPECT_LT(platform::Microseconds() - start, 10'000'000);
  EXPECT_TRUE(sound->IsPlaying()) << "the sound plays on";
  sound->Stop();
}

// The quit's beginning (a quit signal, or the saving pass of the menu's quit) stops every
// sound and ends a wait for one at once; no sound plays from then on.
TEST_F(PlayT, TheQuitStopsEverySoundAndEndsTheWait) {
  auto app = std::make_unique<platform::DesktopApplication>();
  auto waited = makeSound("Waited", 60000);
  auto other = makeSound("Other", 60000);
  ASSERT_TRUE(waited && other);
  Fncts::PlayT(other.get(), false);
  ASSERT_TRUE(other->IsPlaying());
  QTimer::singleShot(50, app.get(), [&] { app->BeginQuit(); });
  const auto start = platform::Microseconds();
  waited->Play();
  waited->WaitUntilStopped(60000);
  EXPECT_LT(platform::Microseconds() - start, 10'000'000) << "the wait outlived the quit";
  EXPECT_TRUE(app->QuitHasBegun());
  EXPECT_FALSE(waited->IsPlaying());
  EXPECT_FALSE(other->IsPlaying());
  platform::testing::ClearSoundPlays();
  Fncts::PlayT(other.get(), true);
  EXPECT_TRUE(platform::testing::SoundPlays().empty()) << "a sound played during the quit";
  EXPECT_FALSE(other->IsPlaying());
}

// The copies made over a sound still playing go with the program's application object:
// none is left for the exit handlers, which run after Qt has gone.
TEST_F(PlayT, CopiesGoWithTheApplicationObject) {
  auto sound = makeSound("Chime", 5000);
  auto app = std::make_unique<platform::DesktopApplication>();
  const int before = platform::testing::SoundObjects();
  Fncts::PlayT(sound.get(), false);
  Fncts::PlayT(sound.get(), false);
  Fncts::PlayT(sound.get(), false);
  EXPECT_EQ(platform::testing::SoundObjects(), before + 2) << "two copies play over the sound";
  app.reset();
  EXPECT_EQ(platform::testing::SoundObjects(), before);
  sound->Stop();
}

// A handler that waited (a pause that runs the loop) goes on only when its window is still
// open and no forced quit began meanwhile.
namespace {
class Refusing : public platform::DesktopWindow {
public:
  Refusing() : DesktopWindow(QStringLiteral("Refusing")) {}
  bool refuse = false;
  bool Event_CancelClosing(bool) override { return refuse; }
};
}  // namespace

TEST(AfterWait, GoesOnOnlyWithItsWindowOpenAndNoForcedQuit) {
  enum class During { Nothing, WindowClosed, WindowDeleted, ForcedQuit };
  struct Case {
    const char* name;
    bool withWindow;
    During during;
    bool goesOn;
  };
  const Case cases[] = {
      {"window, nothing happens", true, During::Nothing, true},
      {"window closed", true, During::WindowClosed, false},
      {"window deleted", true, During::WindowDeleted, false},
      {"window, forced quit", true, During::ForcedQuit, false},
      {"no window, nothing happens", false, During::Nothing, true},
      {"no window, forced quit", false, During::ForcedQuit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DesktopApplication app;
    // Holds the quit, so that the program goes on to the next case.
    Refusing keeper;
    keeper.refuse = true;
    QPointer<Refusing> window = c.withWindow ? new Refusing : nullptr;
    bool goesOn = !c.goesOn;
    bool waited = false;
    // The handler runs in an event of the main loop, as the program's do.
    QTimer::singleShot(0, [&] {
      const Fncts::AfterWait wait(window);
      QTimer::singleShot(10, [&] {
        switch (c.during) {
          case During::Nothing: break;
          case During::WindowClosed: window->Close(); break;
          case During::WindowDeleted: delete window.data(); break;
          case During::ForcedQuit: app.SignalQuit(); break;
        }
      });
      Fncts::Pause(3);
      goesOn = wait.GoOn();
      waited = true;
    });
    ASSERT_TRUE(kgtest::WaitFor([&] { return waited; }));
    EXPECT_EQ(goesOn, c.goesOn);
    if (window && window->IsClosed()) {
      EXPECT_TRUE(kgtest::WaitFor([&] { return !window; })) << "a closed window goes";
    }
    delete window.data();
    keeper.refuse = false;
  }
}

namespace {
struct WidgetControl : platform::DesktopControl {
  WidgetControl(platform::DesktopWindow* w, const QString& name, QWidget* widget) : DesktopControl(w, name, widget) {}
};
struct SegmentedStandIn : WidgetControl {
  using WidgetControl::WidgetControl;
  Kinds Kind() const override { return Kinds::SegmentedButton; }
};
}  // namespace

TEST(DecPosCtrl, ShiftsEachKindOfControlByItsAmount) {
  platform::DesktopApplication app;
  platform::DesktopWindow w("Nudge");
  QWidget* host = w.widget();
  WidgetControl field(&w, "Field", new QLineEdit(host));
  WidgetControl area(&w, "Area", new QPlainTextEdit(host));
  platform::DesktopLabel label(&w, "Label");
  WidgetControl slider(&w, "Slider", new QSlider(host));
  WidgetControl progress(&w, "Progress", new QProgressBar(host));
  WidgetControl arrows(&w, "Arrows", new QDoubleSpinBox(host));
  SegmentedStandIn seg(&w, "Seg", new QWidget(host));
  WidgetControl other(&w, "Other", new QWidget(host));
  struct Case {
    platform::DesktopControl* control;
    int top;
    int after;
  };
  const std::vector<Case> cases{{&field, 20, 19},   {&area, 30, 30},     {&label, 40, 40}, {&slider, 50, 52},
                                {&progress, 60, 60}, {&arrows, 70, 69},  {&seg, 80, 80},   {&other, 90, 90}};
  for (const Case& c : cases) c.control->setTop(c.top);
  Fncts::DecPosCtrl(&w);
  for (const Case& c : cases) EXPECT_EQ(c.control->Top(), c.after) << c.control->Name().toStdString();
}

TEST(DesktopServices, ClipboardTextAndAttention) {
  Fncts::PressPapTxt("Kestrelgate 3.3.1 (x86-64)");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Kestrelgate 3.3.1 (x86-64)");
  const int before = platform::testing::AttentionRequests();
  Fncts::BounceIconDock();
  EXPECT_EQ(platform::testing::AttentionRequests(), before + 1);
}

namespace {
// While it lives, the desktop's opener is the xdg-open of a folder of the test, first on
// PATH, and links go to it for real.
class DesktopOpener {
public:
  explicit DesktopOpener(const QString& folder) : path_(qgetenv("PATH")) {
    QDir().mkpath(folder);
    qputenv("PATH", QFile::encodeName(folder) + ':' + path_);
    platform::testing::SetDesktopOpener(true);
  }
  ~DesktopOpener() {
    platform::testing::SetDesktopOpener(false);
    qputenv("PATH", path_);
  }

private:
  QByteArray path_;
};

// Writes an executable script.
void WriteScript(const QString& path, const QByteArray& script) {
  QFile::remove(path);
  kgtest::WriteFile(path, script);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The opener's process id, which it wrote once it began.
pid_t OpenerPid(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : 0;
}

// A process that runs: it exists and has not ended (a process that ended and was not
// taken back by its parent still has an entry, marked Z).
bool Alive(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}
}  // namespace

// The desktop's opener (the xdg-open found on PATH) is run for real and its end is heard
// without blocking: one that fails, or cannot start, is said so once it has ended, as
// when there is no opener; one that opens the address is not. The opener gets the address
// as its one argument.
TEST(DesktopServices, AnOpenerThatFailsIsReportedOnceItEnds) {
  const QString address = "https://www.example.org/Vorn/?a=1&b=%C3%A9";
  const QString folder = kgtest::TempHome() + "/opener";
  const QString seen = folder + "/argument";
  const QString pid = folder + "/pid";
  const QByteArray records =
      "#!/bin/sh\necho $$ > \"$0.pid\" && mv \"$0.pid\" \"$(dirname \"$0\")/pid\"\n"
      "printf '%s' \"$*\" > \"$0.tmp\" && mv \"$0.tmp\" \"$(dirname \"$0\")/argument\"\n";
  const struct {
    const char* what;
    QByteArray script;
    bool reported;
  } cases[] = {
      {"opens it", records, false},
      {"fails", records + "exit 4\n", true},
      {"killed", records + "kill -9 $$\n", true},
      {"cannot start", "#!/no/such/interpreter\n", true},
  };
  const DesktopOpener opener(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(seen);
    QFile::remove(pid);
    WriteScript(folder + "/xdg-open", c.script);
    platform::testing::ClearOpenedUrls();
    platform::testing::ResetBeepCount();
    Fncts::DrapMenu = true;
    kgtest::ScriptedDialogs dialogs;
    if (c.reported)
      dialogs.answer(1, [&address](const platform::testing::DialogRequest& r) {
        EXPECT_TRUE(r.message.contains(address)) << r.message.toStdString();
        EXPECT_EQ(r.explanation, Localisation::Txt_ChoisirNavigateur());
      });
    EXPECT_TRUE(Fncts::ShowAddress(address)) << "an opener was started";
    EXPECT_TRUE(dialogs.seen().empty()) << "nothing waits for the opener";
    const bool starts = c.script.startsWith(records);
    if (starts) {
      ASSERT_TRUE(kgtest::WaitFor([&] { return QFile::exists(seen); }, 10000));
      QFile argument(seen);
      ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
      EXPECT_EQ(argument.readAll(), address.toUtf8());
    }
    ASSERT_TRUE(kgtest::WaitFor([&] { return dialogs.seen().size() == (c.reported ? 1u : 0u); }, 10000));
    // Its end is taken: no process of it is left behind.
    if (starts) {
      EXPECT_TRUE(kgtest::WaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(OpenerPid(pid))); }, 10000));
    }
    EXPECT_EQ(dialogs.seen().size(), c.reported ? 1u : 0u);
    EXPECT_EQ(platform::testing::BeepCount(), c.reported ? 1 : 0);
    EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty());
    EXPECT_TRUE(Fncts::DrapMenu);
  }
}

// The opener is the user's own program (often the browser, run in the foreground): a quit
// of ours neither waits for it nor ends it, and reports nothing about it.
TEST(DesktopServices, AQuitNeitherWaitsForNorEndsTheOpener) {
  const QString folder = kgtest::TempHome() + "/lasting-opener";
  const QString pid = folder + "/pid";
  const QString ready = folder + "/ready";
  WriteScript(folder + "/xdg-open",
              "#!/bin/sh\necho $$ > \"$0.pid\" && mv \"$0.pid\" \"$(dirname \"$0\")/pid\"\nexec sleep 100000\n");
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    QFile::remove(pid);
    QFile::remove(ready);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", folder + ":" + env.value("PATH"));
    env.insert("KESTRELGATE_READY_FILE", ready);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(KG_BINARY_DIR "/tests/common/opener_quit_helper", {"https://www.example.org/Vorn/"});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(kgtest::WaitFor([&] { return (QFile::exists(pid) && QFile::exists(ready)) || program.state() == QProcess::NotRunning; }));
    const pid_t opener = OpenerPid(pid);
    ASSERT_GT(opener, 0) << program.readAllStandardError().toStdString();
    ::kill(pid_t(program.processId()), signal);
    ASSERT_TRUE(kgtest::WaitFor([&] { return program.state() == QProcess::NotRunning; })) << "the quit waits for the opener";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(Alive(opener)) << "the quit ended the opener";
    ::kill(opener, SIGKILL);
  }
}

// An address the desktop has no handler for is said so, with a beep; one it opens is not.
TEST(DesktopServices, AnAddressNothingOpensIsReported) {
  const QString address = "https://www.example.org/Vorn/PgAide/Kestrelgate_FAQ.html";
  for (const bool handler : {true, false}) {
    SCOPED_TRACE(handler ? "a browser" : "no browser");
    platform::testing::SetUrlHandler(handler);
    platform::testing::ClearOpenedUrls();
    platform::testing::ResetBeepCount();
    Fncts::DrapMenu = true;
    kgtest::ScriptedDialogs dialogs;
    if (!handler)
      dialogs.answer(1, [&address](const platform::testing::DialogRequest& r) {
        EXPECT_TRUE(r.message.contains(address)) << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(QString::fromUtf8("¿%")));
        EXPECT_EQ(r.explanation, Localisation::Txt_ChoisirNavigateur());
        EXPECT_EQ(r.icon, 1);
      });
    EXPECT_EQ(Fncts::ShowAddress(address), handler);
    EXPECT_EQ(dialogs.seen().size(), handler ? 0u : 1u);
    EXPECT_EQ(platform::testing::BeepCount(), handler ? 0 : 1);
    EXPECT_EQ(platform::testing::OpenedUrls(), handler ? QStringList{address} : QStringList{});
    EXPECT_TRUE(Fncts::DrapMenu);
  }
  platform::testing::SetUrlHandler(true);
}
