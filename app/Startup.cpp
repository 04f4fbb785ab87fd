#include "app/Startup.h"

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MenuBar1.h"
#include "app/Resources.h"
#include "common/Fncts.h"
#include "history/WinLog.h"
#include "mainwindow/WinMain.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/System.h"
#include "platform/system/Sound.h"

#include <QApplication>
#include <QIcon>
#include <QStyleHints>
#include <QTimer>

namespace Startup {

void InitModules() {
  // Window classes keep their state in their instances; the module flags, the file
  // types, the resource caches, the user sound folder and the history window's help-tag
  // store start empty, the menu bar is built anew.
  FileTypes::InitProperties();
  Fncts::InitModuleFlags();
  InitResources();
  WinMain::InitSoundFolder();
  MenuBar1::InitInstance();
  WinLog::InitHelpTagStore();
}

void _InitFileTypes() { FileTypes::_Initialize(); }

void _NewAppInstance() {
  App* app = new App();
  app->MajorVersion = 3;
  app->MinorVersion = 3;
  app->BugVersion = 1;
  app->NonReleaseVersion = 0;
  app->StageCode = 3;
  app->Version = QStringLiteral("3.3.1");
  app->LongVersion = QStringLiteral("Kestrelgate 3.3.1, copyright the Kestrelgate developers");
  app->PackageInfo = QStringLiteral("Kestrelgate");
  app->setMenuBar(&MenuBar1::instance());
}

void _EarlyStartup() {
  // High-resolution displays are always supported by Qt 6; the dark appearance comes
  // from the desktop's palette.
  _InitFileTypes();
  _NewAppInstance();
  _ApplicationAddMenuHandlers();
}

void _MakeDefaultView() {
  // The opening handler made the main window already; this only makes sure one exists.
  (void)WinMain::instance();
}

void _LateStartup() { _MakeDefaultView(); }

int _Main() {
  _EarlyStartup();
  App::instance().Event_Opening();
  _LateStartup();
  // A quit asked during start-up (a dialog was up) ends the run here, nothing saved.
  if (App::instance().QuitBeforeStartup()) return 0;
  return QApplication::exec();
}

bool Shutdown() {
  auto* app = platform::DesktopApplication::current();
  if (!app) return true;
  // Every sound stops and its audio output goes while the audio library and the objects
  // it calls back are whole.
  app->BeginQuit();
  const bool audioReleased = platform::Sound::ReleaseOutputs();
  while (app->WindowCount() > 0) delete app->Window(0);
  delete app;
  return audioReleased;
}

int main(int argc, char** argv) {
  // A quit signal from the first instant ends the run with exit code 0, not by its default
  // action: it is caught now and acted on once the event loop runs.
  platform::DesktopApplication::CatchQuitSignals();
  platform::DesktopApplication::AnnounceMainBegun();
  QApplication::setApplicationName(QStringLiteral("Kestrelgate"));
  QApplication::setOrganizationDomain(QStringLiteral("kestrelgate.org"));
  QApplication::setDesktopFileName(QStringLiteral("org.kestrelgate.Kestrelgate"));
  QApplication qt(argc, argv);
  // The quit signals run the orderly quit (or end a start-up without saving).
  platform::DesktopApplication::InstallQuitSignals();
  InitModules();

  // A second launch hands over to the running program as a reopen request.
  if (!platform::DesktopApplication::ClaimSingleInstance(QStringLiteral("org.kestrelgate.Kestrelgate"))) return 0;
  const int code = _Main();
  // A sound server that stopped answering holds the audio player inside the audio library:
  // everything is saved by now, and the process ends without the library's cleanup, which
  // would wait on that thread or free what it is using.
  if (!Shutdown()) platform::EndProcessNow(code);
  return code;
}

}  // namespace Startup
