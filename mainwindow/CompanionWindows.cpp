// TO CONNECT: these windows are built in other folders; until they are merged here each
// request does nothing. Once they exist the bodies are:
//   ShowDetails:    show ? WinDetails::instance().Show() : (WinDetails::existing() ? ->Hide())
//   ShowConnection: show ? WinSocket::instance().Show()  : (WinSocket::existing() ? ->Hide())
//   ShowLog:        show ? WinLog::instance().Show()     : (WinLog::existing() ? ->Close())
//   FollowMainWindow: WinDetails::instance().RePosFenetr(true, false), then the same on
//                   WinSocket::instance()
//   LogText:        WinLog::existing() ? WinLog::existing()->EditFieldLog() : nullptr
//   ComposeReply:   the message window of composer/ (WinMessage): TampIndex = account, then
//                   PopupMenuCompte's selected row = account; append "", to, cc, "",
//                   subject, body to App's reply queue (WmessDestNom, WmessDestEmail,
//                   WmessDestEmCc, WmessDestEmBcc, WmessObjet, WmessCorpsM); TxtAreaMessage
//                   takes textSize (font and every run of its text); UpdtMeFenetr;
//                   ShowModal.

#include "mainwindow/CompanionWindows.h"

namespace CompanionWindows {

void ShowDetails(bool) {}
void ShowConnection(bool) {}
void ShowLog(bool) {}
void FollowMainWindow() {}
void ComposeReply(int, const QString&, const QString&, const QString&, const QString&, int) {}
platform::DesktopTextArea* LogText() { return nullptr; }

}  // namespace CompanionWindows
