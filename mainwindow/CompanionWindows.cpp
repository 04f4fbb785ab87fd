// The windows the main window shows, hides and moves with it.

#include "mainwindow/CompanionWindows.h"

#include "app/App.h"
#include "composer/WinMessage.h"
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
  // Closing, unlike hiding, runs the window's Event_CancelClosing, which can refuse with a beep,
  // so the window may stay open.
  if (show) WinLog::instance().Show();
  else if (auto* log = WinLog::existing()) log->Close();
}
void FollowMainWindow() {
  // instance() creates whichever window does not exist yet.
  WinDetails::instance().RePosFenetr(true, false);
  WinSocket::instance().RePosFenetr(true, false);
}
void ComposeReply(int account, const QString& to, const QString& cc, const QString& subject, const QString& body,
                  int textSize) {
  WinMessage& w = WinMessage::instance();
  w.TampIndex = account;
  w.PopupMenuCompte()->setSelectedRowIndex(account);
  App& app = App::instance();
  // Each of the six lists gains one entry, empty for name and Bcc, so equal-length lists keep
  // matching indexes.
  app.WmessDestNom.append(QString());
  app.WmessDestEmail.append(to);
  app.WmessDestEmCc.append(cc);
  app.WmessDestEmBcc.append(QString());
  app.WmessObjet.append(subject);
  app.WmessCorpsM.append(body);
  // Zero or less leaves the current font size.
  if (textSize > 0) w.TxtAreaMessage()->setFontSize(textSize);
  w.UpdtMeFenetr();
  // Modal, so everything must be filled in before this call.
  w.ShowModal();
}
platform::DesktopTextArea* LogText() {
  auto* log = WinLog::existing();
  return log ? log->EditFieldLog() : nullptr;
}

}  // namespace CompanionWindows
