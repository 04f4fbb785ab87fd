// When the preferences are read and written in a run: at the main window's opening and
// at the orderly quit.

#include "app/App.h"
#include "common/Fncts.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"

#include <QTimer>

namespace Storage {

bool ChoosePrefsFolder() {
  // A folder (or a link to one) beside the program means portable use.
  const platform::FolderItem beside = Fncts::RetDossCetApp();
  platform::FolderItem candidate = beside.Child(kPortableFolder);
  if (!candidate.Exists()) candidate = beside.Child(kPortableLink);
  if (candidate.Exists() && Fncts::PasNil_Existe_Alias(candidate, true) && candidate.IsFolder()) {
    Fncts::DossierPref = candidate;
    return true;
  }
  return Fncts::DefDossAppDataPref();
}

bool LoadAtOpening() {
  App& app = App::instance();
  app.DateDuJour = platform::Now();
  app.DateDerLaunch = Fncts::MemeDate(app.DateDuJour);
  if (!ChoosePrefsFolder()) {
    platform::MessageBox(QStringLiteral("Impossible to create the Preferences folder."));
    // The event loop is not running yet: the program ends as soon as it starts.
    QTimer::singleShot(0, &app, [&app] { app.Quit(0); });
    return false;
  }
  const bool firstRun = app.PrefsCharger();
  Accounts().ThrText = firstRun ? QStringLiteral("True") : QStringLiteral("False");
  return true;
}

void SaveAtQuit() {
  App& app = App::instance();
  auto& w = MainWindow();
  app.MemParamSauv[0] = w.SegButtCpteMess()->SegmentAt(0)->Selected() ? QStringLiteral("True") : QStringLiteral("False");
  for (auto [index, window] : {std::pair<int, platform::DesktopWindow*>{1, &DetailsWindow()},
                              std::pair<int, platform::DesktopWindow*>{2, &SocketWindow()}})
    app.MemParamSauv[index] = QStringLiteral("%1,%2,%3,%4")
                                  .arg(window->Left())
                                  .arg(window->Top())
                                  .arg(window->Width())
                                  .arg(window->Height());
  app.PrefsSauver(true);
}

}  // namespace Storage
