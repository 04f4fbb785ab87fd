// The update check: the request, its reply or error handed to TimerVerMaJ, and the result
// shown once the program is idle.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "texts/Localisation.h"

namespace {
constexpr int kUpdateTimeoutSeconds = 10;
// A version file is about 1 KB: a reply past this is malformed, and is not read further.
constexpr qint64 kUpdateReplyMaxBytes = 64 * 1024;
}  // namespace

void WinMain::SendUpdateCheck() {
  if (platform::DesktopApplication::QuitBegun()) return;
  URLCnctVerMaJ()->MaxContentBytes = kUpdateReplyMaxBytes;
  URLCnctVerMaJ()->Send(QStringLiteral("Get"), Fncts::UpdateVersionUrl(), kUpdateTimeoutSeconds);
}

void WinMain::URLCnctVerMaJ_ContentReceived(platform::URLConnection*, const QString& url, int,
                                            const QByteArray& content) {
  // The reply's bytes are taken as UTF-8; invalid bytes are dropped (nothing left when
  // no repair is possible, which then reads as an error).
  Fncts::TexteVerMaJ = Fncts::NettoiBadEncod(url.toUtf8() + '\n' + content, Fncts::DefAppEncod);
  TimerVerMaJ()->setRunMode(platform::Timer::RunModes::Single);
}

void WinMain::URLCnctVerMaJ_Error(platform::URLConnection*, int errorNumber, const QString& message) {
  // The connection's own failures are told in the interface's language; Qt's stay as Qt
  // words them.
  QString told = message;
  if (errorNumber == platform::URLConnection::TimeoutError) {
    told = Localisation::Txt_Ver_DelaiDepasse();
  } else if (errorNumber == platform::URLConnection::TooLargeError) {
    const QString pattern = Localisation::Txt_Ver_RepTropLongue();
    told = Fncts::FracTexte(pattern, 1) + QString::number(kUpdateReplyMaxBytes) + Fncts::FracTexte(pattern, 2);
  }
  QString text = QString::number(errorNumber) + QLatin1Char(' ') + told;
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  Fncts::TexteVerMaJ = text;
  TimerVerMaJ()->setRunMode(platform::Timer::RunModes::Single);
}

void WinMain::TimerVerMaJ_Action(platform::Timer* timer) {
  // A reply that comes during the quit is not shown.
  if (platform::DesktopApplication::QuitBegun()) {
    timer->setRunMode(platform::Timer::RunModes::Off);
    return;
  }
  const bool busy = Fncts::VrfVerMaJ(App::instance().Version, Localisation::Txt_Ver_a_jour(),
                                     Localisation::Txt_Ver_Nouv(), Localisation::Txt_Ver_MaJ_impo(),
                                     Localisation::Btn_Ok(), Localisation::Btn_Historic(),
                                     Localisation::Btn_SiteWeb(), Localisation::Btn_Fermer());
  if (busy) {
    // Tried again every second until the program is idle.
    if (timer->Period() != 1000) timer->setPeriod(1000);
    timer->setRunMode(platform::Timer::RunModes::Single);
  } else {
    if (timer->Period() != 1) timer->setPeriod(1);
    timer->setRunMode(platform::Timer::RunModes::Off);
  }
}
