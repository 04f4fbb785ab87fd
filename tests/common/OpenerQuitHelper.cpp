// Opens the address given as the program's links do, then runs until a quit signal, and
// ends as the program does: its application object first, then Qt's.

#include "common/FnctsSystem.h"
#include "platform/core/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
  platform::DesktopApplication::CatchQuitSignals();
  QApplication qt(argc, argv);
  platform::DesktopApplication::InstallQuitSignals();
  if (argc < 2) return 2;
  auto* app = new platform::DesktopApplication;
  Fncts::ShowAddress(QString::fromLocal8Bit(argv[1]));
  platform::DesktopApplication::AnnounceStartupFinished();
  const int code = QApplication::exec();
  delete app;
  return code;
}
