// The fetch and purge commands, the emergency stop, the automatic fetch delay, and a
// forced quit during the waits of a run's end.

#include "platform/system/Sound.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

#include <QFile>
#include <QLocale>
#include <QTimer>

#include <cctype>
#include <string>

namespace {

using kgtest::ScriptedPop3Server;

class Launchers : public SessionTest {};

struct LinesCase {
  const char* field;
  const char* sent;       // the line count in TOP
  const char* fieldAfter;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.field; }

class LineCount : public Launchers, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(LineCount, IsReadFromTheFieldAndClamped) {
  const LinesCase& c = GetParam();
  ScriptedPop3Server s;
  s.messages << Message("<a@kg.test>", "A");
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Lines"), .port = s.port(), .include = true});
  win().EditFieldNbLignCharg()->setText(QString::fromUtf8(c.field));
  ASSERT_TRUE(fetch(0, true));
  EXPECT_TRUE(s.lines().contains("TOP 1 " + QByteArray(c.sent))) << s.lines().join(' ').toStdString();
  EXPECT_EQ(win().EditFieldNbLignCharg()->Text(), QString::fromUtf8(c.fieldAfter));
}

INSTANTIATE_TEST_SUITE_P(Fields, LineCount,
                         ::testing::Values(LinesCase{"7", "20", "20"}, LinesCase{"abc", "20", "20"},
                                           LinesCase{"350", "350", "350"}, LinesCase{"20.9", "20", "20.9"},
                                           LinesCase{"40000", "40000", "40000"},
                                           LinesCase{"99999999999999999999", "999999", "999999"}),
                         [](const ::testing::TestParamInfo<LinesCase>& info) {
                           // Named by the field's text, its letters and digits only.
                           std::string name = "field_";
                           for (const char* p = info.param.field; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(Launchers, StopsComeOnlyOutsideThePressInterval) {
  WinMain& w = win();
  auto press = [&](std::int64_t ticks) {
    platform::testing::AdvanceClock(ticks * 1000 / 60);
    w.BevBtnRelAct(-1, false);
  };
  // A run that lasts: its server never answers STAT nor QUIT, so the stop's sound ends
  // before the wait for the server does.
  ScriptedPop3Server s;
  s.handler = [](const QByteArray& line) -> std::optional<ScriptedPop3Server::Reply> {
    if (line.startsWith("STAT") || line.startsWith("QUIT")) return ScriptedPop3Server::Reply::Send({});
    return std::nullopt;
  };
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Mute"), .port = s.port(), .include = true});
  w.BevBtnRelAct(0, false);
  ASSERT_TRUE(w.BtnReleverMessOn);
  press(5);
  EXPECT_FALSE(Fncts::ArretUrg) << "a press within 10 ticks of the start is no stop";
  // Logged in and waiting for STAT: a later press stops the run, which then waits for the
  // server to close.
  ASSERT_TRUE(kgtest::WaitFor([&] { return s.lines().contains("STAT"); }, 10000));
  press(7);
  EXPECT_TRUE(Fncts::ArretUrg);
  EXPECT_FALSE(w.ArretUrg2);
  ASSERT_TRUE(w.BtnReleverMessOn);  // still closing
  press(30);
  EXPECT_FALSE(w.ArretUrg2);
  press(40);  // more than 60 ticks after the stop
  EXPECT_TRUE(w.ArretUrg2);
  // The second stop cuts the wait for the server to close.
  ASSERT_TRUE(waitIdle(10000));
  // The purge command keeps a stamp of its own.
  w.BtnReleverMessOn = false;
  w.BtnSupprMessOn = true;
  w.SupprOn = true;
  Fncts::ArretUrg = false;
  w.BevBtnPurgAct(false);
  EXPECT_TRUE(Fncts::ArretUrg);
  w.BtnSupprMessOn = false;
  w.SupprOn = false;
}

TEST_F(Launchers, AStopWithNothingRunningBeepsAndSaysSo) {
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nTraitArretUrg, nothing to stop!\nDrapMenu = True");
  });
  win().TraitArretUrg();
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_FALSE(Fncts::ArretUrg);
}

TEST_F(Launchers, APurgeWithoutSpamBeepsAndChangesNothing) {
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_PasDeMessASupp());
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Ok());
  });
  win().BevBtnPurgAct(false);
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_TRUE(Fncts::DrapMenu);
  EXPECT_FALSE(win().BtnSupprMessOn);
}

TEST_F(Launchers, TheAutomaticDelayIsWholeMinutesFrom1To999) {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  platform::testing::SetNow(QDateTime(QDate(2025, 4, 7), QTime(23, 55)));
  WinMain& w = win();
  w.CheckBoxAutoRel()->setValue(true);
  struct Case {
    const char* typed;
    int beeps;
    const char* shown;
    int period;
  };
  for (const Case& c : {Case{"10", 0, "10", 600000}, Case{"0", 1, "10", 600000}, Case{"", 1, "10", 600000},
                        Case{"2.7", 0, "2.7", 120000}, Case{"abc", 1, "2", 120000}, Case{"1000", 1, "2", 120000}}) {
    SCOPED_TRACE(c.typed);
    platform::testing::ResetBeepCount();
    w.EdFieldAutoRelDelai()->setText(QString::fromUtf8(c.typed));
    w.ChgTimerRelAuto();
    EXPECT_EQ(platform::testing::BeepCount(), c.beeps);
    EXPECT_EQ(w.EdFieldAutoRelDelai()->Text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(w.TimerRelAuto()->Period(), c.period);
    EXPECT_EQ(w.TimerRelAuto()->RunMode(), platform::Timer::RunModes::Multiple);
  }
  w.EdFieldAutoRelDelai()->setText(QStringLiteral("10"));
  w.ChgTimerRelAuto();
  EXPECT_EQ(w.RetDateRelev(), "00:05");
  EXPECT_EQ(w.Infos()->Text(), Localisation::Txt_Deconnecte() + Localisation::Txt_TiretEsp() +
                                   Localisation::Txt_Prochain_releve_a() + "00:05");
  w.CheckBoxAutoRel()->setValue(false);
  w.ChgTimerRelAuto();
  EXPECT_EQ(w.TimerRelAuto()->RunMode(), platform::Timer::RunModes::Off);
  EXPECT_EQ(w.Infos()->Text(), Localisation::Txt_Deconnecte());
  QLocale::setDefault(QLocale::c());
}

TEST_F(Launchers, TheMailboxLosesNoRequestAndTheMainThreadActsAtOnce) {
  WinMain& w = win();
  // Two workers post at the same time; each goes on only once its own request is done.
  QStringList seenByWorker;
  platform::Thread a, b;
  a.Run = [&] {
    w.PostThr(7, QStringLiteral("Account A"));
    seenByWorker << WinDetails::instance().EditFieldCpte()->Text();
    w.PostThr(3, QStringLiteral("status A"));
  };
  b.Run = [&] {
    w.PostThr(8, QStringLiteral("12\t13"));
    seenByWorker << WinDetails::instance().EditFieldIDrecu()->Text();
  };
  a.Start();
  b.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] {
    return a.ThreadState() == platform::Thread::ThreadStates::NotRunning &&
           b.ThreadState() == platform::Thread::ThreadStates::NotRunning;
  }));
  EXPECT_EQ(seenByWorker.size(), 2);
  EXPECT_TRUE(seenByWorker.contains("Account A"));
  EXPECT_TRUE(seenByWorker.contains("13"));
  EXPECT_EQ(w.Infos()->Text(), "status A");
  EXPECT_EQ(WinDetails::instance().StaticTextTest()->Text(), "≠");
  // On the main thread the request is carried out before PostThr returns.
  w.PostThr(3, QStringLiteral("at once"));
  EXPECT_EQ(w.Infos()->Text(), "at once");
}

// A forced quit (SIGTERM) during the pauses that follow a login: the handler asks the
// server nothing more (the count came next) and the quit goes through.
TEST_F(Launchers, AForcedQuitDuringTheLoginPausesAsksTheServerNothingMore) {
  ScriptedPop3Server s;
  s.messages << Message("<a@kg.test>", "A");
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  app().ValSlidPause = 12;
  // Shown between the two pauses.
  const QString between = Localisation::Txt_Connexion_etablie_avec() + QStringLiteral("Box");
  qsizetype sentBefore = -1;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (sentBefore >= 0 || win().Infos()->Text() != between) return;
    sentBefore = s.lines().size();
    app().SignalQuit();
  });
  watch.start();
  win().BevBtnRelAct(0, true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return sentBefore >= 0; }, 20000)) << "the pauses never came";
  EXPECT_TRUE(kgtest::WaitFor([] { return !WinMain::existing(); }, 20000)) << "the quit did not go through";
  for (const QByteArray& line : s.lines().mid(sentBefore)) EXPECT_EQ(line, "QUIT");
}

// ---- A forced quit (SIGTERM) while the end of a run waits (its sound, a pause, its
// report): nothing more is started or asked, the run counts as ended and the quit goes
// through; what the server committed is recorded.

struct QuitInAnEndCase {
  const char* name;
  bool purge;      // the end of a purge, else of an automatic fetch
  bool changed;    // a message changed on the server after the fetch: the purge's alert
  bool manual;     // a purge the user started: the alert is a question
  enum class At { Sound, Pause, Question } at;
};
void PrintTo(const QuitInAnEndCase& c, std::ostream* os) { *os << c.name; }

class QuitInAnEnd : public Launchers, public ::testing::WithParamInterface<QuitInAnEndCase> {};

TEST_P(QuitInAnEnd, StartsNothingMoreAndTheQuitGoesThrough) {
  const QuitInAnEndCase& c = GetParam();
  WinMain& w = win();
  ScriptedPop3Server s;
  s.messages << Message("<a@kg.test>", "Offer 1") << Message("<b@kg.test>", "Offer 2");
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  // What the end of a run may start next: a purge after an automatic fetch, the mail
  // application after a purge.
  w.ListBoxMotsBloquer()->AddRow(QStringLiteral("offer"));
  w.NbBloquer = 1;
  w.CheckBoxAutoRel()->setValue(true);
  w.CheckBoxAutoPurg()->setValue(true);
  const QString mailApp = kgtest::WriteFile(kgtest::TempHome() + "/apps/mailer", "#!/bin/true\n");
  QFile::setPermissions(mailApp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  app().MailAppPath = Fncts::AbsPath_f(platform::FolderItem(mailApp), false);
  w.CheckBoxLappApPurge()->setValue(true);

  if (c.purge) {
    w.CheckBoxAutoPurg()->setValue(false);
    ASSERT_TRUE(fetch(0, true));
    ASSERT_EQ(w.NbSpam, 2);
    if (c.changed) s.messages[0] = Message("<other@kg.test>", "Offer 1");
  }
  platform::testing::ClearOpenedUrls();
  platform::testing::ClearSoundPlays();
  const int sessions = s.connections();

  bool signalled = false;
  const auto signal = [&] {
    signalled = true;
    app().SignalQuit();
  };
  kgtest::ScriptedDialogs dialogs;
  if (c.at == QuitInAnEndCase::At::Question) dialogs.answer(1, [&](const platform::testing::DialogRequest&) { signal(); });
  // Looks from inside the waits, whose loops run timers.
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (signalled) return;
    if (c.at == QuitInAnEndCase::At::Pause && w.Infos()->Text() == Localisation::Txt_SuppMess_a_ete_annulee()) signal();
    if (c.at != QuitInAnEndCase::At::Sound) return;
    for (const platform::testing::SoundPlay& p : platform::testing::SoundPlays())
      if (p.name == QLatin1String(c.purge ? "Msg" : "Glass_t")) return signal();
  });
  watch.start();

  if (c.purge)
    w.BevBtnPurgAct(!c.manual);
  else
    w.BevBtnRelAct(0, true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return signalled; }, 30000)) << "the wait never came";
  // The quit closes the main window once the run counts as ended.
  EXPECT_TRUE(kgtest::WaitFor([] { return !WinMain::existing(); }, 20000)) << "the quit did not go through";
  EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty()) << "the mail application started";
  EXPECT_EQ(s.connections(), sessions + 1) << "another run started";
  if (c.purge && !c.changed) {
    EXPECT_EQ(s.committedDeletions(), QList<int>({2, 1}));
    EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 2);
  } else {
    EXPECT_TRUE(s.committedDeletions().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, QuitInAnEnd,
    ::testing::Values(QuitInAnEndCase{"sound_of_an_automatic_fetch", false, false, false, QuitInAnEndCase::At::Sound},
                      QuitInAnEndCase{"sound_of_a_purge", true, false, false, QuitInAnEndCase::At::Sound},
                      QuitInAnEndCase{"pause_of_a_cancelled_purge", true, true, false, QuitInAnEndCase::At::Pause},
                      QuitInAnEndCase{"question_of_a_cancelled_purge", true, true, true, QuitInAnEndCase::At::Question}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
