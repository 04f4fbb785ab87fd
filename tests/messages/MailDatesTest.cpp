// Mail dates in a pinned time zone and locale: the test runs itself again with TZ and
// LANG set, since both are read once per process.

#include "tests/messages/MessagesFixture.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

const char* const kChild = "KG_DATES_CHILD";

// Runs this very test in a child with Paris time and US English; true when it passed.
void RunPinned(const char* testName) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
  env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Paris"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
  env.remove(QStringLiteral("LANGUAGE"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=MessagesTest.") + QString::fromLatin1(testName)});
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

QDateTime Local(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

}  // namespace

TEST_F(MessagesTest, DatesReadInTheSendersZoneAndShownInParis) {
  if (!qEnvironmentVariableIsSet(kChild)) return RunPinned("DatesReadInTheSendersZoneAndShownInParis");
  const QDateTime failure = Local(1600, 1, 1, 12, 0, 0);
  const struct {
    const char* value;
    QDateTime expected;
  } cases[] = {
      {"Tue, 5 Mar 2024 10:20:30 +0100", Local(2024, 3, 5, 10, 20, 30)},
      {"5 Mar 2024 10:20:30 +0100", Local(2024, 3, 5, 10, 20, 30)},
      {"Tue 5 Mar 2024 10:20:30 +0100", Local(2024, 3, 5, 10, 20, 30)},
      {"Tue, 5 Mar 2024 10:20:30 -0500", Local(2024, 3, 5, 16, 20, 30)},
      {"Tue, 5 Mar 2024 10:20:30 +0100 (CET)", Local(2024, 3, 5, 10, 20, 30)},
      {"Tue, 5 Mar 24 10:20:30 +0100", Local(2024, 3, 5, 10, 20, 30)},
      {"Tue, 5 Mar 2024 10:20:30 +01", Local(2024, 3, 5, 11, 20, 30)},
      {"Tue, 5 Mar 2024 10:20:30 EST", Local(2024, 3, 5, 16, 20, 30)},
      {"Tue, 5 Mar 2024 10:20:30 GMT", Local(2024, 3, 5, 11, 20, 30)},
      {"Tue, 5 Mar 2024 10:20:30 CEST", Local(2024, 3, 5, 9, 20, 30)},
      {"Tue, 5 Mar 2024 10:20:30 XYZ", Local(2024, 3, 5, 11, 20, 30)},
      {"Tue, 5 Mar 2024 10:20 +0100", Local(2024, 3, 5, 10, 20, 0)},
      {"Tue, 5 Mar 2024 9:05 -0000", Local(2024, 3, 5, 10, 5, 0)},
      {"5 Mar 49 10:20:30 +0000", Local(2049, 3, 5, 11, 20, 30)},
      {"5 Mar 50 10:20:30 +0000", Local(1950, 3, 5, 11, 20, 30)},
      {"5 Mar 99 10:20:30 +0000", Local(1999, 3, 5, 11, 20, 30)},
      {"Mon, 01 Jan 2024 00:00:00 +0000", Local(2024, 1, 1, 1, 0, 0)},
      {"Sat, 31 Dec 2016 23:59:60 +0000", Local(2017, 1, 1, 0, 59, 59)},
      // Across the change to summer time (31 March 2024, 02:00 -> 03:00 in Paris): the
      // offset is that of the instant, not that of the start of the run.
      {"Sat, 30 Mar 2024 12:00:00 +0000", Local(2024, 3, 30, 13, 0, 0)},
      {"Sun, 31 Mar 2024 12:00:00 +0000", Local(2024, 3, 31, 14, 0, 0)},
      {"Mon, 15 Jul 2024 08:00:00 -0700", Local(2024, 7, 15, 17, 0, 0)},
      {"", failure},
      {"abc", failure},
      {"Tue,", failure},
      {"5 Mär 2024 10:20:30 +0100", failure},
      {"Tuesday", failure},
      {"31 Feb 2024 10:20:30 +0100", failure},
      {"5 Mar 2024 25:20:30 +0100", failure},
      {"\xff\xfe garbage 12:00", failure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(w().Date_fd(QString::fromUtf8(c.value)), c.expected);
  }
  // Short forms padded to two digits, in the US English style.
  const QString shortTime = QLocale::system().toString(QTime(9, 5), QLocale::ShortFormat);
  ASSERT_TRUE(shortTime.startsWith(QStringLiteral("9:05"))) << shortTime.toStdString();
  EXPECT_EQ(w().Date_ft(Local(2024, 3, 5, 9, 5, 0), false, true), QStringLiteral("03/05/24 0") + shortTime);
  EXPECT_EQ(w().Date_ft(Local(2024, 3, 5, 9, 5, 0), false, false), QStringLiteral("03/05/24"));
  const QString longForm = w().Date_ft(Local(2024, 3, 5, 9, 5, 7), true, true);
  EXPECT_TRUE(longForm.startsWith(QStringLiteral("Tuesday, March 5, 2024"))) << longForm.toStdString();
  EXPECT_TRUE(longForm.contains(QStringLiteral("9:05:07"))) << longForm.toStdString();
}

TEST_F(MessagesTest, ZoneTableGivesOffsetsInSeconds) {
  const struct {
    const char* name;
    double seconds;
  } cases[] = {{"EST", -18000}, {"IST", 19800}, {"CET", 3600}, {"UT", 0}, {"ACST", 34200}, {"NZDT", 46800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype at = w().DecHorTexte.indexOf(QString::fromLatin1(c.name));
    ASSERT_GE(at, 0);
    EXPECT_EQ(w().DecHorNbre[at], c.seconds);
  }
  // A longer name comes before the shorter one inside it, so CEST is never read as EST.
  EXPECT_LT(w().DecHorTexte.indexOf(QStringLiteral("CEST")), w().DecHorTexte.indexOf(QStringLiteral("EST")));
  EXPECT_EQ(w().DecHorTexte.size(), w().DecHorNbre.size());
}
