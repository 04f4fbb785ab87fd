// The language that follows the desktop's locale is chosen once per process, so each case
// runs this program again in the locale under test.

#include "texts/Localisation.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
const char* const kChildVariable = "KG_LOCALE_CHILD";
}

TEST(LocaleLanguage, FollowsTheDesktopLocaleWithFrenchWhenNoFileMatches) {
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    // In the child: report what the locale gave.
    const QString report = Localisation::CurrentLanguage() + QLatin1Char('|') + Localisation::Txt_Deconnecte() +
                           QLatin1Char('|') + Localisation::Btn_Relever();
    std::printf("REPORT:%s\n", report.toUtf8().constData());
    return;
  }
  const struct {
    const char* language;  // LANGUAGE comes before LC_ALL and LANG for the interface language
    const char16_t* expected;
  } cases[] = {
      {"en_GB", u"en|Disconnected|Fetch"},
      {"en_US:fr", u"en|Disconnected|Fetch"},
      {"fr_CA", u"fr|Déconnecté|Relever"},
      // No file for German: the French file, so no marker.
      {"de_DE", u"fr|Déconnecté|Relever"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.language).section(QLatin1Char(':'), 0, 0) + ".UTF-8");
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LocaleLanguage.FollowsTheDesktopLocaleWithFrenchWhenNoFileMatches")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("REPORT:"));
    ASSERT_GE(at, 0) << out.toStdString();
    EXPECT_EQ(out.mid(at + 7).section(QLatin1Char('\n'), 0, 0), QString::fromUtf16(c.expected));
  }
}
