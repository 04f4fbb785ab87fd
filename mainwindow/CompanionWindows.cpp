// The windows the main window shows, hides and moves with it.
// TO CONNECT: the reply composer is not built yet; until it is, ComposeReply does nothing.
// Once it exists:
//   ComposeReply:   the message window of composer/ (WinMessage): TampIndex = account, then
//                   PopupMenuCompte's selected row = account; append "", to, cc, "",
//                   subject, body to App's reply queue (WmessDestNom, WmessDestEmail,
//                   WmessDestEmCc, WmessDestEmBcc, WmessObjet, WmessCorpsM); TxtAreaMessage
//                   takes textSize (font and every run of its text); UpdtMeFenetr;
//                   ShowModal.

#include "mainwindow/CompanionWindows.h"

#include "history/WinLog.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"

namespace CompanionWindows {

void ShowDetails(bool show) {
  if (show) WinDetails::instance().Show();
  else if (auto* details = WinDetails::existing()) details->Hide();
}
void ShowConnection(bool show) {
  if (show) WinSocket::instance().Show();
  else if (auto* socket = WinSocket::existing()) socket->Hide();
}
void ShowLog(bool show) {
  if (show) WinLog::instance().Show();
  else if (auto* log = WinLog::existing()) log->Close();
}
void FollowMainWindow() {
  WinDetails::instance().RePosFenetr(true, false);
  WinSocket::instance().RePosFenetr(true, false);
}
void ComposeReply(int, const QString&, const QString&, const QString&, const QString&, int) {}
platform::DesktopTextArea* LogText() {
  auto* log = WinLog::existing();
  return log ? log->EditFieldLog() : nullptr;
}

}  // namespace CompanionWindows
