#include "pop3/WinSocket.h"

#include "app/App.h"
#include "app/Resources.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/core/Thread.h"
#include "platform/mail/MailErrors.h"
#include "pop3/Placement.h"
#include "pop3/WinDetails.h"
#include "session/WrapUp.h"
#include "texts/Localisation.h"

#include <QPainter>
#include <QPointer>
#include <QStringDecoder>
#include <limits>

using namespace platform;

namespace {

// Kept for the whole run: every account's session gets a new window at the same place.
pop3::PlacementMemory& SocketPlacement() {
  static pop3::PlacementMemory memory;
  return memory;
}

// A server's text: its bytes as UTF-8 when they are valid UTF-8, else as Latin 1. The
// socket hands the bytes over read as Latin 1.
QString ServerText(const QString& latin1) {
  for (QChar c : latin1)
    if (c.unicode() > 0xFF) return latin1;  // a text of our own
  const QByteArray bytes = latin1.toLatin1();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  return utf8.hasError() ? latin1 : text;
}

QString Dec(std::int64_t n) { return QString::number(n); }

}  // namespace

WinSocket::WinSocket() : SessionWindow(QStringLiteral("WinSocket")) {
  Layout();
  CreateControls();
}

WinSocket::~WinSocket() = default;

void WinSocket::Layout() {
  setType(Types::Floating);
  setTitle(QStringLiteral("✆"));
  setWidth(64);
  setHeight(64);
  setMinimumSize(64, 64);
  setMaximumSize(64, 64);
  setResizeable(false);
  setDefaultVisible(false);
}

void WinSocket::CreateControls() {
  auto* s = socket_ = new POP3SecureSocket(this);
  s->setObjectName(QStringLiteral("TCPSocketPop3"));
  registerMember(QStringLiteral("TCPSocketPop3"), s);
  s->setSSLConnectionType(1);
  s->TopLinesRetrieved = [this](std::int64_t n, const EmailMessage& m) {
    RunHandler([&] { TCPSocketPop3_TopLinesRetrieved(n, m); });
  };
  s->UniqueIdsListed = [this](bool offered, const QHash<std::int64_t, QByteArray>& ids) {
    RunHandler([&] { TCPSocketPop3_UniqueIdsListed(offered, ids); });
  };
  s->MessageCount = [this](std::int64_t n) { RunHandler([&] { TCPSocketPop3_MessageCount(n); }); };
  s->LoginSuccessful = [this] { RunHandler([this] { TCPSocketPop3_LoginSuccessful(); }); };
  s->Disconnected = [this] { RunHandler([this] { TCPSocketPop3_Disconnected(); }); };
  s->ConnectionEstablished = [this] { RunHandler([this] { TCPSocketPop3_ConnectionEstablished(); }); };
  s->ServerError = [this](std::int64_t code, const QString& text, std::int64_t n) {
    RunHandler([&] { TCPSocketPop3_ServerError(code, text, n); });
  };
  s->MessageDeleted = [this](std::int64_t n) { RunHandler([&] { TCPSocketPop3_MessageDeleted(n); }); };
  s->QuitConfirmed = [this] { RunHandler([this] { TCPSocketPop3_QuitConfirmed(); }); };
  // Silence is the absence of bytes: a long reply still coming keeps the session alive.
  s->DataReceived = [] { Stamp(); };

  auto* canvas = canvas_ = own(new DesktopCanvas(this, QStringLiteral("CanvasConnect")));
  canvas->setBounds(7, 9, 50, 50);
  canvas->setLocks(true, false, false, true);
  canvas->setTransparent(true);
  canvas->setAllowFocus(false);
  canvas->TabIndex = 1;
  canvas->Paint = [this](QPainter& g) { CanvasConnect_Paint(g); };

  auto timer = [this](const char* name) {
    auto* t = new Timer(this);
    t->setObjectName(QString::fromLatin1(name));
    registerMember(QString::fromLatin1(name), t);
    t->setRunMode(Timer::RunModes::Off);
    t->setPeriod(10);
    return t;
  };
  timerConnect_ = timer("TimerConnect");
  timerConnect_->Action = [this] { RunHandler([this] { TimerConnect_Action(); }); };
  timerError_ = timer("TimerError");
  timerError_->Action = [this] { RunHandler([this] { TimerError_Action(); }); };

  MakeBlockLabel(2);
  applyTabOrder();
}

void WinSocket::CanvasConnect_Paint(QPainter& g) { g.drawPixmap(0, 0, ImgConnect()); }

void WinSocket::Event_Opening() { Fncts::DecPosCtrl(this); }

bool WinSocket::Event_CancelClosing(bool appQuitting) {
  // Each account's session ends with a new window.
  if (App::instance().ResetSocket) {
    Fncts::WAcrashWinClose(this);
    return false;
  }
  WinMain* main = WinMain::existing();
  return HideUnlessQuitting(appQuitting, main ? main->SegButtConnect() : nullptr);
}

bool WinSocket::Event_KeyDown(const QString& key) {
  StopOnEscape(key);
  return true;
}

void WinSocket::Event_Moved() {
  if (!Fncts::AinitProg) return;
  RePosFenetr(false, KeyModifiers().testFlag(Qt::AltModifier));
}

void WinSocket::RePosFenetr(bool follow, bool initial) {
  pop3::RePosBesideMain(*this, SocketPlacement(), follow, initial, true);
}

// ---- Socket events.

void WinSocket::RunHandler(const std::function<void()>& handler) {
  // A handler may wait in a nested event loop (a pause, a question), where the window
  // could otherwise be closed; the count is kept only while the window lives.
  const QPointer<WinSocket> self(this);
  ++handlersOnStack_;
  handler();
  if (self && --handlersOnStack_ == 0) emit HandlersReturned();
}

void WinSocket::Stamp() { App::instance().DerServeurTicks = Ticks(); }

void WinSocket::SetStatus(const QString& text) { WinMain::instance().Infos()->setText(text); }

QString WinSocket::AccountName() const {
  const WinMain& w = WinMain::instance();
  return w.UserCpte.value(w.CpteActuel);
}

void WinSocket::TCPSocketPop3_ConnectionEstablished() {
  WinMain& w = WinMain::instance();
  w.Connecte = true;
  if (w.CpteActuel >= 0) {
    SetStatus(Localisation::Txt_ConnexAuthentif() + AccountName());
    // The socket speaks TLS from the start when asked and reports the connection only
    // after the handshake; should it ever not, nothing more is said on this line.
    if (w.SecureSLin.value(w.CpteActuel) && !socket_->SSLConnected()) {
      socket_->Close();
      w.Connecte = false;
      CodeErrNo = MailError::TlsHandshakeFailed;
      TexteErrMess = QStringLiteral("TLS was asked but the connection is not encrypted");
      DrapRelanceThread = true;
      ServeurErr();
      return;
    }
  }
  Stamp();
}

void WinSocket::TCPSocketPop3_LoginSuccessful() {
  WinMain& w = WinMain::instance();
  if (w.ConnectEnCours && w.CpteActuel >= 0) {
    const App& app = App::instance();
    const Fncts::AfterWait wait(this);
    Fncts::Pause(std::uint16_t(app.ValSlidPause));
    SetStatus(Localisation::Txt_Connexion_etablie_avec() + AccountName());
    Fncts::Pause(std::uint16_t(app.ValSlidPause));
    // After a forced quit the worker, stopped, ends the session without the count.
    if (!wait.GoOn()) return;
    // A purge does not count again; it needs only the unique ids of the listed numbers.
    if (w.SupprOn)
      socket_->ListUniqueIds(std::max(0, w.NbMessage.value(w.CpteActuel)));
    else
      socket_->CountMessages();
  }
  Stamp();
}

void WinSocket::TCPSocketPop3_MessageCount(std::int64_t count) {
  WinMain& w = WinMain::instance();
  if (w.ConnectEnCours && w.CpteActuel >= 0) {
    // The list holds at most 32,767 rows; the status line tells the real count.
    const std::int64_t real = std::max<std::int64_t>(0, count);
    w.NbMessage[w.CpteActuel] = int(std::min<std::int64_t>(real, 32767));
    SetStatus(Dec(real) + Localisation::Txt_message_sur_le_cpte() + AccountName());
    socket_->ListUniqueIds(w.NbMessage[w.CpteActuel]);
  }
  Stamp();
}

void WinSocket::TCPSocketPop3_UniqueIdsListed(bool offered, const QHash<std::int64_t, QByteArray>& ids) {
  WinMain& w = WinMain::instance();
  if (w.ConnectEnCours && w.CpteActuel >= 0) {
    UidlOffert = offered;
    UidlSession = ids;
    w.ConnectEnCours = false;
    w.ResumeWorker(w.SupprOn ? w.ThreadSuppMess() : w.ThreadRelMess(), false);
  }
  Stamp();
}

void WinSocket::TCPSocketPop3_MessageDeleted(std::int64_t number) {
  WinMain& w = WinMain::instance();
  Supprimes << number;
  w.ReceptEnCours = false;
  w.ResumeWorker(w.ThreadSuppMess(), false);
  Stamp();
}

void WinSocket::TCPSocketPop3_QuitConfirmed() {
  // Only this answer commits the deletions: they go into the history file at once.
  QuitConfirme = true;
  if (WinMain::instance().SupprOn) ValiderSuppressions();
  Stamp();
}

void WinSocket::TCPSocketPop3_Disconnected() {
  WinMain& w = WinMain::instance();
  w.DeconnectEnCours = true;
  if (w.CpteActuel >= 0) {
    // What follows the pauses is the session's end, which a forced quit waits for too; it
    // touches the main window's state only.
    Fncts::Pause(10);
    Fncts::Pause(std::uint16_t(App::instance().ValSlidPause));
    if (w.ConnectEnCours && !Fncts::ArretUrg) SetStatus(Localisation::Txt_PasDeReponse() + AccountName());
  }
  w.Connecte = false;
  w.ResumeWorker(w.Worker(), true);
  w.DeconnectEnCours = false;
  Stamp();
}

void WinSocket::TCPSocketPop3_ServerError(std::int64_t code, const QString& text, std::int64_t) {
  CodeErrNo = std::int32_t(std::clamp<std::int64_t>(code, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
  TexteErrMess = text;
  DrapRelanceThread = true;
  ServeurErr();
}

void WinSocket::TimerConnect_Action() { socket_->Connect(); }

void WinSocket::TimerError_Action() { ServeurErr(); }

bool WinSocket::SuppressionsEnDoute() const {
  return WinMain::instance().SupprOn && !Supprimes.isEmpty() && !QuitConfirme;
}

void WinSocket::ServeurErr() {
  WinMain& w = WinMain::instance();
  const QString text = ServerText(TexteErrMess);
  const QString account = AccountName();
  // Deletions the server may or may not have made are never passed over in silence, not
  // even after a stop, and their report stays on the status line.
  const bool doubt = CodeErrNo == MailError::QuitNotConfirmed && SuppressionsEnDoute();
  auto report = [&w, doubt] { return (!Fncts::ArretUrg || doubt) && w.CpteActuel >= 0; };
  const QPointer<WinSocket> self(this);

  int answer = 2;
  if (report()) {
    const QString status = Localisation::Txt_Erreur() + Dec(CodeErrNo) + Localisation::Txt_sur() + account;
    SetStatus(status);
    if (doubt) w.StatutQuitEnDoute = status;
    Fncts::BeepNbT(1);
    if (w.DrapRelAuto) {
      answer = 1;
    } else {
      // While the question is open the session stands still: its worker neither runs nor
      // counts the server's silence, however long the user takes.
      const QPointer<WinMain> main(&w);
      platform::Thread* worker = w.Worker();
      worker->Hold();
      const QString question = Localisation::Txt_Message_erreur_serveur_sur_cpte();
      answer = Fncts::MyDialogBox(Fncts::FracTexte(question, 1) + account + Fncts::FracTexte(question, 2),
                                  Localisation::Txt_Code_erreur() + Dec(CodeErrNo) + QStringLiteral(" : ") + text,
                                  Localisation::Btn_Continuer(), Localisation::Btn_Arreter(), QString(), 0, nullptr,
                                  true);
      if (!main) return;  // the program has quit, its worker with it
      worker->Release();
    }
  }

  w.ConnectEnCours = false;
  w.ReceptEnCours = false;
  // A window closed while the question was open (by the quit) took its connection along.
  if (self && socket_->IsConnected()) {
    if (w.Connecte && !w.DeconnectEnCours) {
      DrapRelanceThread = false;
      w.DeconnectEnCours = true;
      if (report()) SetStatus(Localisation::Txt_Deconnexion_de() + account);
      socket_->DisconnectFromServer();
    }
  } else {
    if (report() && !doubt) SetStatus(Localisation::Txt_Deconnecte_de() + account);
    w.Connecte = false;
  }
  if (!self || DrapRelanceThread) w.ResumeWorker(w.Worker(), true);
  Stamp();
  if (answer == 2) Fncts::ArretUrg = true;
}
