// TO CONNECT: these windows are built in other folders; until they are merged here each
// request does nothing. Once they exist the bodies are:
//   ShowDetails:    show ? WinDetails::instance().Show() : (WinDetails::existing() ? ->Hide())
//   ShowConnection: show ? WinSocket::instance().Show()  : (WinSocket::existing() ? ->Hide())
//   FollowMainWindow: WinDetails::instance().RePosFenetr(true, false), then the same on
//                   WinSocket::instance()
//   ComposeReply:   the message window of composer/ (WinMessage): TampIndex = account, then
//                   PopupMenuCompte's selected row = account; append "", to, cc, "",
//                   subject, body to App's reply queue (WmessDestNom, WmessDestEmail,
//                   WmessDestEmCc, WmessDestEmBcc, WmessObjet, WmessCorpsM); TxtAreaMessage
//                   takes textSize (font and every run of its text); UpdtMeFenetr;
//                   ShowModal.

#include "mainwindow/CompanionWindows.h"

#include "history/WinLog.h"

namespace CompanionWindows {

void ShowDetails(bool) {}
void ShowConnection(bool) {}
void ShowLog(bool show) {
  if (show) WinLog::instance().Show();
  else if (auto* log = WinLog::existing()) log->Close();
}
void FollowMainWindow() {}
void ComposeReply(int, const QString&, const QString&, const QString&, const QString&, int) {}
platform::DesktopTextArea* LogText() {
  auto* log = WinLog::existing();
  return log ? log->EditFieldLog() : nullptr;
}

}  // namespace CompanionWindows
