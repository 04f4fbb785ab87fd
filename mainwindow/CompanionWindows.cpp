// TO CONNECT: these windows are built in other folders; until they are merged here each
// request does nothing. Once they exist the bodies are:
//   ShowDetails:    show ? WinDetails::instance().Show() : (WinDetails::existing() ? ->Hide())
//   ShowConnection: show ? WinSocket::instance().Show()  : (WinSocket::existing() ? ->Hide())
//   FollowMainWindow: WinDetails::instance().RePosFenetr(true, false), then the same on
//                   WinSocket::instance()

#include "mainwindow/CompanionWindows.h"

#include "app/App.h"
#include "composer/WinMessage.h"
#include "history/WinLog.h"

namespace CompanionWindows {

void ShowDetails(bool) {}
void ShowConnection(bool) {}
void ShowLog(bool show) {
  if (show) WinLog::instance().Show();
  else if (auto* log = WinLog::existing()) log->Close();
}
void FollowMainWindow() {}
void ComposeReply(int account, const QString& to, const QString& cc, const QString& subject, const QString& body,
                  int textSize) {
  WinMessage& w = WinMessage::instance();
  w.TampIndex = account;
  w.PopupMenuCompte()->setSelectedRowIndex(account);
  App& app = App::instance();
  app.WmessDestNom.append(QString());
  app.WmessDestEmail.append(to);
  app.WmessDestEmCc.append(cc);
  app.WmessDestEmBcc.append(QString());
  app.WmessObjet.append(subject);
  app.WmessCorpsM.append(body);
  if (textSize > 0) w.TxtAreaMessage()->setFontSize(textSize);
  w.UpdtMeFenetr();
  w.ShowModal();
}
platform::DesktopTextArea* LogText() {
  auto* log = WinLog::existing();
  return log ? log->EditFieldLog() : nullptr;
}

}  // namespace CompanionWindows
