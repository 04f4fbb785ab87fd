#pragma once
// The connection window: a tiny floating window with the connection picture, shown while
// an account's session is open. It owns the POP3 socket and the two timers through
// which the session engine has the main thread connect and report a time-out, so every
// socket event runs here on the main thread. A fresh instance (with a fresh socket) is
// made for every account's session.

#include "platform/controls/DesktopCanvas.h"
#include "pop3/SessionWindow.h"
#include "platform/core/Timer.h"
#include "platform/mail/POP3SecureSocket.h"

#include <cstdint>
#include <functional>

class WinSocket : public SessionWindow, public platform::ImplicitInstance<WinSocket> {
  Q_OBJECT
public:
  WinSocket();
  ~WinSocket() override;

  void Layout();
  void CreateControls();

  platform::POP3SecureSocket* TCPSocketPop3() const { return socket_; }
  platform::DesktopCanvas* CanvasConnect() const { return canvas_; }
  platform::Timer* TimerConnect() const { return timerConnect_; }
  platform::Timer* TimerError() const { return timerError_; }

  // Socket events.
  void TCPSocketPop3_TopLinesRetrieved(std::int64_t number, const platform::EmailMessage& message);
  void TCPSocketPop3_MessageCount(std::int64_t count);
  void TCPSocketPop3_UniqueIdsListed(bool offered, const QHash<std::int64_t, QByteArray>& ids);
  void TCPSocketPop3_LoginSuccessful();
  void TCPSocketPop3_Disconnected();
  void TCPSocketPop3_ConnectionEstablished();
  void TCPSocketPop3_ServerError(std::int64_t code, const QString& text, std::int64_t number);
  void TCPSocketPop3_MessageDeleted(std::int64_t number);
  void TCPSocketPop3_QuitConfirmed();

  void CanvasConnect_Paint(QPainter& g);
  void TimerConnect_Action();
  void TimerError_Action();

  void Event_Opening() override;
  bool Event_CancelClosing(bool appQuitting) override;
  bool Event_KeyDown(const QString& key) override;
  void Event_Moved() override;

  void RePosFenetr(bool follow, bool initial);

  // The subject as the list shows it: RFC 2047 encoded words decoded one by one, the
  // "no subject" text for an empty one.
  static QString CreerSujet(const QByteArray& subject, bool base64);
  // The sender as the list shows it.
  static QString TexteExpediteur(const QByteArray& from);
  // Whether the purge can tell the listed message only by its date and body: it has
  // neither a unique id nor a Message-ID.
  static bool BodyIsTheProof(const platform::EmailMessage& listed, const QByteArray& listedUid);
  // Reports the stored error, asks whether to go on (not in an automatic run), ends the
  // connection and lets the waiting worker go on.
  void ServeurErr();
  // A handler of this window (a socket event, a timer's action) is running: the window
  // must not be closed under it.
  bool HandlerOnStack() const { return handlersOnStack_ > 0; }

signals:
  // The last handler on the stack has returned.
  void HandlersReturned();

public:
  // Shared with the session engine.
  bool TLRetrievEnCours = false;
  std::int32_t CodeErrNo = 0;
  QString TexteErrMess;
  bool DrapRelanceThread = false;
  // This session's deletions: the numbers whose DELE the server accepted, and whether
  // the server answered +OK to its QUIT (which commits them).
  QList<std::int64_t> Supprimes;
  // This session's UIDL listing, taken once after the login (the fetch's after STAT):
  // whether the server offers unique ids, and the id of each message number.
  bool UidlOffert = false;
  QHash<std::int64_t, QByteArray> UidlSession;
  // The unique id of each listed message, by list row like the main window's message
  // arrays and emptied with them; empty where the server offered none.
  static inline QList<QByteArray> UidlListes;
  bool QuitConfirme = false;
  // A purge's deletions that the server accepted and no +OK to QUIT has committed: once
  // QUIT has gone out, only its answer says whether they were made.
  bool SuppressionsEnDoute() const;

private:
  // Activity stamp.
  static void Stamp();
  void SetStatus(const QString& text);
  QString AccountName() const;
  void RunHandler(const std::function<void()>& handler);

  platform::POP3SecureSocket* socket_ = nullptr;
  platform::DesktopCanvas* canvas_ = nullptr;
  platform::Timer* timerConnect_ = nullptr;
  platform::Timer* timerError_ = nullptr;
  int handlersOnStack_ = 0;
};
