// TO CONNECT: these windows are built in other folders; until they are merged here each
// request does nothing. Once they exist the bodies are:
//   ShowDetails:    show ? WinDetails::instance().Show() : (WinDetails::existing() ? ->Hide())
//   ShowConnection: show ? WinSocket::instance().Show()  : (WinSocket::existing() ? ->Hide())
//   ShowLog:        show ? WinLog::instance().Show()     : (WinLog::existing() ? ->Close())

#include "mainwindow/CompanionWindows.h"

namespace CompanionWindows {

void ShowDetails(bool) {}
void ShowConnection(bool) {}
void ShowLog(bool) {}

}  // namespace CompanionWindows
