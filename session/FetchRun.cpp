// The fetch run on its worker: every chosen account is connected, counted and asked the
// top lines of each message, one TOP at a time, paced by fixed waits; then QUIT.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"
#include "platform/mail/MailErrors.h"
#include "pop3/WinSocket.h"
#include "session/WrapUp.h"
#include "texts/Localisation.h"

#include <algorithm>

using namespace platform;

namespace {

Thread* Self() { return Thread::Current(); }

void SleepMs(std::int64_t ms) { Self()->Sleep(int(std::max<std::int64_t>(0, ms))); }

std::int64_t PauseFactor() { return App::instance().ValSlidPause; }

const QString kDeveloperError = QStringLiteral("Error ! Please contact the authors.");

}  // namespace


void WinMain::RelMessTsCptes() {
  App& app = App::instance();
  // The launcher emptied the list, and the per-message arrays with it.

  // The first connection comes no sooner than 60 ticks after the last POP3 activity.
  SleepMs(std::max<std::int64_t>(60, (app.DerServeurTicks + 60 - Ticks()) * 15));

  const int last = int(UserCpte.size()) - 1;
  for (CpteActuel = 0; CpteActuel <= last; ++CpteActuel) {
    if (DeconnectEnCours) {
      PostThr(0, kDeveloperError + QStringLiteral("\nRelMessTsCptes\nDeconnectEnCours should be False."));
      SleepMs(1000);
    }
    const bool chosen = !Fncts::ArretUrg && (CpteArelever == -2 || (CpteArelever == -3 && Include.value(CpteActuel)) ||
                                             CpteActuel == CpteArelever);
    if (chosen) {
      IdMessage = 0;
      ConnectServeur(true);
      PostThr(17, QString::number(CpteActuel));
      SleepMs((PauseFactor() + 30) * 15);
      if (Connecte && !Fncts::ArretUrg) {
        ReleverMessages();
      } else {
        ConnectEnCours = false;
        NbMessage[CpteActuel] = -1;
      }
      if (Fncts::ArretUrg) PostThr(17, QString::number(CpteActuel));
      ConnectServeur(false);
    }
    Thread::YieldToNext();
  }
  CpteActuel = -1;
  app.DerServeurTicks = Ticks();
  TimerFinRelMess()->setRunMode(Timer::RunModes::Single);
}

namespace {

// The session cannot go on: the connection is dropped and the failure reported as a
// server error; the worker waits until that is done.
void EndSessionWithError(int code, const QString& text) {
  App& app = App::instance();
  WinSocket& s = WinSocket::instance();
  s.TCPSocketPop3()->Close();
  s.CodeErrNo = code;
  s.TexteErrMess = text;
  s.DrapRelanceThread = true;
  app.DrapAttThread = true;
  s.TimerError()->setRunMode(Timer::RunModes::Single);
  Self()->Pause();
  while (app.DrapAttThread) SleepMs(100);
}

// The server went silent in the middle of a session.
void SessionTimedOut() { EndSessionWithError(MailError::Timeout, QString::fromLatin1(MailError::TimeoutText)); }

// A QUIT that commits deletions: its answer may take a server rewriting a large mailbox
// this long.
constexpr std::int64_t kQuitAnswerTicks = 60 * 60;
// After a first stop, the answer to a QUIT that commits deletions is still awaited this
// long: only that answer says whether they were made.
constexpr std::int64_t kStopQuitAnswerTicks = 300;
// After a stop, a QUIT already sent that commits nothing still has this long to be
// answered.
constexpr std::int64_t kStopGraceTicks = 60;

// After QUIT, until the server has closed. A QUIT that commits deletions has its answer
// awaited up to 60 s, after a first stop up to 5 s more, and is reported as an error when
// none comes; otherwise the server may be silent 300 ticks, and after a first stop it has
// a second. The first stop ends the wait at once when the QUIT is still held back behind
// a reply (the server cannot have committed anything); the second stop ends it at once,
// still with the report when deletions are in doubt.
void WaitForTheClose(WinMain& w, const QString& name) {
  App& app = App::instance();
  WinSocket& s = WinSocket::instance();
  const std::int64_t quitAt = Ticks();
  std::int64_t stopAt = -1;
  for (int ms = 60; w.Connecte; ms = 200) {
    POP3SecureSocket* sock = s.TCPSocketPop3();
    if (stopAt < 0 && (Fncts::ArretUrg || w.ArretUrg2)) stopAt = Ticks();
    const bool inDoubt = s.SuppressionsEnDoute() && sock->QuitSent();
    bool over = false;
    if (w.ArretUrg2 || (stopAt >= 0 && !sock->QuitSent()))
      over = true;
    else if (inDoubt)
      over = Ticks() > quitAt + kQuitAnswerTicks || (stopAt >= 0 && Ticks() > stopAt + kStopQuitAnswerTicks);
    else if (stopAt >= 0)
      over = Ticks() > stopAt + kStopGraceTicks;
    else
      over = Ticks() > app.DerServeurTicks + 300;
    if (over && inDoubt) {
      EndSessionWithError(MailError::QuitNotConfirmed, stopAt >= 0 ? Localisation::Txt_QuitSansReponseArret()
                                                                   : Localisation::Txt_QuitSansReponse());
      w.Connecte = false;
      return;
    }
    if (over) {
      if (sock->IsConnected()) {
        sock->Disconnect();
        w.PostThr(3, Localisation::Txt_Deconnecte_de() + name);
      }
      w.Connecte = false;
      return;
    }
    Self()->Sleep(ms, true);
  }
}

}  // namespace

void WinMain::AttendreReponse(int settleMs) {
  // A silence is time in which the program waits for the server: it starts with the
  // command just sent, whatever the program's own work on the last reply took (the
  // server had answered everything asked).
  App::instance().DerServeurTicks = Ticks();
  bool silent = false;
  while (ReceptEnCours && Connecte && !Fncts::ArretUrg && !silent) silent = AttendreServeur();
  if (silent && ReceptEnCours && Connecte && !Fncts::ArretUrg) SessionTimedOut();
  SleepMs(settleMs);
  while (ReceptEnCours && Connecte && !Fncts::ArretUrg) SleepMs(10);
}

void WinMain::ReleverMessages() {
  const int k = CpteActuel;
  const QString name = UserCpte.value(k);
  ReceptEnCours = false;
  SleepMs(60);
  WinSocket::instance().TLRetrievEnCours = false;

  for (int i = 1; i <= NbMessage.value(k); ++i) {
    ++NoMessage;
    ++IdMessage;
    PostThr(3, Localisation::Txt_Recept_message() + QString::number(NoMessage) + Localisation::Txt_TiretEsp() +
                   QString::number(IdMessage) + Localisation::Txt_Slash() + QString::number(NbMessage.value(k)) +
                   Localisation::Txt_de_exped() + name);
    PostThr(8, QString::number(IdMessage) + QLatin1Char('\t'));

    ReceptEnCours = true;
    WinSocket::instance().TCPSocketPop3()->RetrieveLines(i, NbLignChargees);
    AttendreReponse(int((PauseFactor() + 4) * 15));

    bool ended = false;
    if (Fncts::ArretUrg || !Connecte || DeconnectEnCours) {
      ended = true;
      if (WinSocket::instance().TLRetrievEnCours) {
        while (ReceptEnCours) SleepMs(20);
        SleepMs(20);
        NbMessage[k] = i;
      } else {
        ReceptEnCours = false;
        NbMessage[k] = i - 1;
        --NoMessage;
        --IdMessage;
      }
    }
    WinSocket::instance().TLRetrievEnCours = false;
    if (ReceptEnCours) {
      PostThr(0, kDeveloperError + QStringLiteral("\nReleverMessages\nReceptEnCours should be False."));
      SleepMs(1000);
    }
    if (ended) return;
    Thread::YieldToNext();
  }
}

void WinMain::ConnectServeur(bool connect) {
  App& app = App::instance();
  const int k = CpteActuel;
  const QString name = UserCpte.value(k);

  if (connect) {
    ConnectEnCours = true;
    PostThr(3, Localisation::Txt_Connexion_a() + name);
    PostThr(7, name);
    PostThr(13, QStringLiteral("Open"));
    SleepMs((PauseFactor() + 10) * 15);

    WinSocket& s = WinSocket::instance();
    POP3SecureSocket* socket = s.TCPSocketPop3();
    socket->setAddress(ServerPOP.value(k));
    socket->setPort(PortIn.value(k) > 0 ? PortIn.value(k) : 110);
    socket->setUsername(UserNameIn.value(k));
    socket->setPassword(UserPassIn.value(k));
    socket->setIsEncryptPassword(PassCrypt.value(k));
    socket->setSSLEnabled(SecureSLin.value(k));
    const int type = SSLTypeIn.value(k);
    if (type == 1 || type == 3 || type == 4 || type == 5 || type == 6)
      socket->setSSLConnectionType(type);
    else
      PostThr(0, QStringLiteral("Error ! Please contact the authors, SendMessage :\nSSLTypeIn(CpteActuel)) = %1")
                     .arg(type));

    // Every attempt is watched: silence for 300 ticks since the server's last word drops
    // it; the third is reported as the time-out.
    int attempt = 1;
    app.DerServeurTicks = Ticks();
    s.TimerConnect()->setRunMode(Timer::RunModes::Single);
    while (ConnectEnCours && !Fncts::ArretUrg) {
      if (!AttendreServeur()) continue;
      WinSocket& w = WinSocket::instance();
      POP3SecureSocket* sock = w.TCPSocketPop3();
      if (sock->IsConnected()) {
        sock->Disconnect();
        PostThr(3, Localisation::Txt_Deconnecte_de() + name);
      } else {
        sock->Disconnect();
        Connecte = false;
        PostThr(3, Localisation::Txt_PasDeReponse() + name);
      }
      SleepMs(600);
      if (!ConnectEnCours || Fncts::ArretUrg) break;
      if (attempt < 3) {
        PostThr(3, Localisation::Txt_Connexion_a() + name);
        ++attempt;
        app.DerServeurTicks = Ticks();
        w.TimerConnect()->setRunMode(Timer::RunModes::Single);
      } else {
        // Dropped without an event, so that nothing of this connection comes after the
        // report.
        sock->Close();
        w.CodeErrNo = MailError::Timeout;
        w.TexteErrMess = QString::fromLatin1(MailError::TimeoutText);
        w.DrapRelanceThread = true;
        ConnectEnCours = false;
        app.DrapAttThread = true;
        w.TimerError()->setRunMode(Timer::RunModes::Single);
        Self()->Pause();
        while (app.DrapAttThread) SleepMs(100);
        if (Connecte) {
          Fncts::BeepNbT(1);
          PostThr(0, kDeveloperError + QStringLiteral("\nConnectServeur(True) , above should be False\nConnecte : True"));
          Connecte = false;
        }
      }
    }
    return;
  }

  while (WinSocket::instance().TLRetrievEnCours) {
    if (SupprOn) {
      Fncts::BeepNbT(1);
      PostThr(0, kDeveloperError +
                     QStringLiteral("\nConnectServeur(False)\nThreadSuppMess, TLRetrievEnCours should be False !"));
      WinSocket::instance().TLRetrievEnCours = false;
    }
    SleepMs(20);
  }
  if (!DeconnectEnCours) {
    app.DerServeurTicks = Ticks();
    if (Connecte) {
      DeconnectEnCours = true;
      PostThr(3, Localisation::Txt_Deconnexion_de() + name);
      WinSocket::instance().TCPSocketPop3()->DisconnectFromServer();
    }
  }
  WaitForTheClose(*this, name);
  SleepMs((PauseFactor() + 10) * 15);
  DeconnectEnCours = false;
  if (Connecte) {
    Fncts::BeepNbT(1);
    PostThr(0, kDeveloperError + QStringLiteral("\nConnectServeur(False) should be False\nConnecte : True"));
    Connecte = false;
  }
  if (SupprOn) ValiderSuppressions();
  WinSocket::instance().TCPSocketPop3()->Close();
  SleepMs(60);
  PostThr(13, QStringLiteral("Close"));
  SleepMs(60);
  PostThr(7, QString());
  PostThr(8, QStringLiteral("\t"));
}
