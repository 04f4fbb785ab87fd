// The fetch and purge commands, the emergency stop and the automatic fetch delay.

#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

#include <QLocale>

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

}  // namespace
