// Every window of the program, in French and in English: no caption is cut by its
// control, nor is what the program shows in a field the user does not type in. Each window
// is also written to a PNG file under the build folder, to look at.

#include "about/WinInfos.h"
#include "about/WinPassword.h"
#include "app/App.h"
#include "app/MenuBar1.h"
#include "composer/WinMessage.h"
#include "countwindows/WinCpteMess.h"
#include "history/WinLog.h"
#include "mainwindow/WinMain.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"
#include "preferences/WinNomCpte.h"
#include "preferences/WinPrefs.h"
#include "preferences/WinReordCpte.h"
#include "preferences/WinSMTP.h"
#include "tests/mainwindow/WindowShape.h"
#include "tests/support/TestSupport.h"
#include "texts/Localisation.h"

#include <QDir>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// The window is made by a function and not held here, because the parameters are set up before
// SetUp has created the App, and because the test needs a fresh window for each language.
struct Window {
  const char* name;
  std::function<std::unique_ptr<platform::DesktopWindow>()> make;
};
// GoogleTest finds this by argument type and prints the name in its messages; otherwise it would
// dump the bytes of the struct.
void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

template <class W>
Window window(const char* name) {
  return {name, [] { return std::make_unique<W>(); }};
}

class WindowCaptionsTest : public ::testing::TestWithParam<Window> {
protected:
  void SetUp() override {
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
  }
  // Windows still listed are deleted before the App that lists them. Each deletion has to take the
  // window off that list, or the loop would not end.
  void TearDown() override {
    Localisation::SetLanguage(QString());
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
  }

private:
  std::unique_ptr<App> app_;
};

// The main window as start-up leaves it on a desktop without a mail handler.
Window mainWindow() {
  // The text is looked up when the window is made, not when the parameter is, so it comes in the
  // language the test has just set.
  return {"main", [] {
            auto w = std::make_unique<WinMain>();
            w->EditFieldLapp()->setText(Localisation::Txt_AucuneAppliMail());
            return std::unique_ptr<platform::DesktopWindow>(std::move(w));
          }};
}

}  // namespace

TEST_P(WindowCaptionsTest, EveryCaptionFitsItsControlInFrenchAndEnglish) {
  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    // The language comes before make(), so that the window is built in it. Both passes run in one
    // test, and the window of the first is gone before the second begins.
    Localisation::SetLanguage(QString::fromLatin1(language));
    ASSERT_EQ(Localisation::CurrentLanguage(), language);
    const std::unique_ptr<platform::DesktopWindow> w = GetParam().make();
    // Gives the texts that are cut, so a failure lists them all at once instead of stopping at the
    // first.
    const QStringList cut = shape::TextsThatDoNotFit(*w);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    // For example window-account-name-fr.png. A later run writes over the picture of the earlier
    // one.
    const QString path = folder + QStringLiteral("/window-%1-%2.png").arg(GetParam().name, language);
    EXPECT_TRUE(w->widget()->grab().save(path)) << path.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowCaptionsTest,
                         ::testing::Values(mainWindow(), window<WinPrefs>("preferences"),
                                           window<WinSMTP>("smtp"), window<WinNomCpte>("account-name"),
                                           window<WinReordCpte>("account-order"), window<WinLog>("history"),
                                           window<WinInfos>("about"), window<WinPassword>("launch-password"),
                                           window<WinMessage>("composer"), window<WinCpteMessG>("counts"),
                                           window<WinSocket>("connection"), window<WinDetails>("details")),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "account-name" becomes "accountname". Names that differ
                           // only by a hyphen would collide.
                           QString n = QString::fromLatin1(info.param.name);
                           return n.remove('-').toStdString();
                         });
