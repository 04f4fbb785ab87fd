// The purge run on its worker: every account with rows classed "spam" is connected, each
// such message is read again and checked against the listed one, the confirmed ones are
// deleted from the highest number down, and QUIT commits them. Only deletions the server
// committed go into the history.

#include "app/App.h"
#include "common/Fncts.h"
#include "history/HistoryStore.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"
#include "platform/mail/EmailMessage.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"
#include "session/WrapUp.h"
#include "texts/Localisation.h"

#include <algorithm>
#include <map>

using namespace platform;

namespace {

Thread* Self() { return Thread::Current(); }
void SleepMs(std::int64_t ms) { Self()->Sleep(int(std::max<std::int64_t>(0, ms))); }
std::int64_t PauseFactor() { return App::instance().ValSlidPause; }

// The records of the account being purged, by server number, until QUIT commits them.
std::map<std::int64_t, QString>& PendingRecords() {
  static std::map<std::int64_t, QString> records;
  return records;
}

// The records of deletions that cannot be undone are written at once.
void SaveHistory() {
  if (!Fncts::DossierPref.NativePath().isEmpty())
    App::instance().HistSauver(Fncts::DossierPref.Child(QStringLiteral("Historic Removed Mess.txt")),
                               Fncts::DefAppEncod);
}

// The identity read asks 20 lines where a unique id or the Message-ID proves the
// message. Where only the body can, it holds at least one line more than a listed read
// that held the whole message, and as much of each line: it asks as many lines as the
// fetch did, and one more than the listed read held when a server sent more than it was
// asked; at most the longest fetch and one. Either way it keeps no more bytes than the
// fetch's read of the message could.
constexpr int kLinesForAnId = 20;
constexpr qsizetype kMostLinesFetched = 999999;
void ReadAgain(std::int64_t number, const EmailMessage* listed, const QByteArray& listedUid) {
  int lines = kLinesForAnId;
  int room = kLinesForAnId;
  if (listed) {
    room = std::max(listed->LinesAsked(), kLinesForAnId);
    if (WinSocket::BodyIsTheProof(*listed, listedUid)) {
      const qsizetype held = listed->BodyLineCount();
      lines = int(std::clamp<qsizetype>(std::max<qsizetype>(listed->LinesAsked(), held + 1), kLinesForAnId,
                                        kMostLinesFetched + 1));
    }
  }
  WinSocket::instance().TCPSocketPop3()->RetrieveLines(number, lines, room);
}

void Alert(WinMain& w, bool& alert) {
  alert = true;
  if (Fncts::ArretUrg) return;
  Fncts::ArretUrg = true;
  w.TampAlerte = {Localisation::Txt_Pas_bon_email_a_eff(),
                  Localisation::Txt_CpteActuel() + w.UserCpte.value(w.CpteActuel)};
}

}  // namespace

void ValiderSuppressions() {
  WinMain& w = WinMain::instance();
  App& app = App::instance();
  WinSocket& s = WinSocket::instance();
  auto& pending = PendingRecords();
  if (pending.empty()) return;
  QString text;
  int committed = 0;
  if (s.QuitConfirme) {
    for (const auto& [number, record] : pending) {
      if (!s.Supprimes.contains(number)) continue;
      text += record;
      ++committed;
    }
  }
  pending.clear();
  if (committed > 0) {
    app.WlogEcrEnCours = true;
    app.HistMessSupp += text;
    w.PostThr(14, text);
    app.WlogEcrEnCours = false;
    SaveHistory();
  }
  // What the next fetch compares with: the messages really gone, never below zero.
  w.NbTsMessMem = std::max(0, w.NbTsMessMem - committed);
}

void WinMain::ThreadSuppMess_Run(Thread* sender) {
  sender->Sleep(10);
  SuppMessTsCptes();
}

void WinMain::SuppMessTsCptes() {
  App& app = App::instance();
  SleepMs(std::max<std::int64_t>(60, (app.DerServeurTicks + 60 - Ticks()) * 15));
  const int last = int(UserCpte.size()) - 1;
  for (CpteActuel = 0; CpteActuel <= last; ++CpteActuel) {
    if (DeconnectEnCours) {
      PostThr(0, QStringLiteral("Error ! Please contact the authors.\nSuppMessTsCptes\nDeconnectEnCours should be False."));
      SleepMs(1000);
    }
    int first = 0;
    for (int i = 0; i < CpteActuel; ++i) first += std::max(0, NbMessage.value(i));
    bool connect = false;
    for (int j = first; j < first + NbMessage.value(CpteActuel); ++j) {
      PostThr(16, QString::number(j));
      if (ThrListBoxM[3].compare(UserCpte.value(CpteActuel), Qt::CaseInsensitive) != 0 ||
          ThrListBoxM[10].compare(QLatin1String("spam"), Qt::CaseInsensitive) == 0) {
        connect = true;
        break;
      }
    }
    if (connect && !Fncts::ArretUrg) {
      ConnectServeur(true);
      SleepMs((PauseFactor() + 4) * 15);
      if (Connecte && !Fncts::ArretUrg)
        SupprimerMessages(first);
      else
        ConnectEnCours = false;
      ConnectServeur(false);
    }
  }
  CpteActuel = -1;
  app.DerServeurTicks = Ticks();
  TimerFinSuppMess()->setRunMode(Timer::RunModes::Single);
}

void WinMain::SupprimerMessages(int first) {
  const int k = CpteActuel;
  const QString name = UserCpte.value(k);
  QList<int> confirmed;
  bool alert = false;
  PendingRecords().clear();
  ReceptEnCours = false;
  PostThr(3, Localisation::Txt_Supp_mess_du_cpte() + name);
  SleepMs((PauseFactor() + 4) * 15);
  const int n = NbMessage.value(k);

  for (int i = first; i < first + n; ++i) {
    if (Fncts::ArretUrg || !Connecte) {
      ReceptEnCours = false;
      break;
    }
    PostThr(16, QString::number(i));
    if (ThrListBoxM[3].compare(name, Qt::CaseInsensitive) != 0) {
      Alert(*this, alert);
    } else if (ThrListBoxM[10].compare(QLatin1String("spam"), Qt::CaseInsensitive) == 0) {
      NoMessage = i;
      IdMessage = ThrListBoxM[2].trimmed().toInt();
      PostThr(2, Localisation::Txt_Supp_Message() + QString::number(i + 1) + Localisation::Txt_Slash(),
              Localisation::Txt_TiretEsp() + QString::number(IdMessage) + Localisation::Txt_Slash() +
                  QString::number(n) + Localisation::Txt_de_exped() + name);
      PostThr(8, QString::number(IdMessage) + QLatin1Char('\t'));
      ReceptEnCours = true;
      CtrlMail = false;
      ReadAgain(IdMessage, EmailNo.value(NoMessage).get(), WinSocket::UidlListes.value(NoMessage));
      AttendreReponse(int((PauseFactor() + 4) * 15));
      if (IdMessage != i - first + 1 || ThrListBoxM[1].trimmed().toInt() != i + 1) CtrlMail = false;
      if (CtrlMail)
        confirmed << IdMessage;
      else
        Alert(*this, alert);
    }
    SleepMs(60);
    Thread::YieldToNext();
  }
  if (alert) return;

  // Highest number first, and only while the connection holds.
  for (auto it = confirmed.rbegin(); it != confirmed.rend(); ++it) {
    if (!Connecte || DeconnectEnCours || !WinSocket::instance().TCPSocketPop3()->IsConnected()) break;
    const int number = *it;
    const int r = first + number - 1;
    PendingRecords()[number] = FaireHist(r, r);
    ReceptEnCours = true;
    WinSocket::instance().TCPSocketPop3()->RemoveMessageAt(number);
    AttendreReponse(60);
    Thread::YieldToNext();
  }
}

QString WinMain::FaireHist(int index, int row) {
  PostThr(16, QString::number(row));
  const QString nl = QStringLiteral("\n");
  const QString cc = EmailDestCC.value(index);
  QString record = Localisation::Txt_Date() + Date_ft(EmailDate.value(index), true, true) + nl +
                   Localisation::StText_Exped() + ThrListBoxM[4] + nl + Localisation::StText_Destinat() +
                   EmailDestA.value(index) + nl;
  if (!cc.isEmpty()) record += Localisation::StText_DestCc() + cc + nl;
  record += Localisation::StText_Objet() + ThrListBoxM[5] + nl;
  record += Localisation::Txt_Taille() + EmailTaille.value(index) + Localisation::Txt_octets() + nl;
  const QString pj = EmailPJ.value(index);
  record += Localisation::Txt_PiecesJointes() + (pj.isEmpty() ? Localisation::Txt_Aucune() : pj) + nl;
  // The text its class was found in (the one the view shows, or the source form the fetch
  // classed it on), so the line a message was deleted for is in its record.
  record += TexteClasse(index) + nl + QString(89, QLatin1Char('*')) + nl;
  return Hist::BornerEnregistrements(record, App::instance().HistMaxTaille);
}

void WinMain::TimerFinSuppMess_Action(Timer* timer) {
  if (!BeginWrapUp(*this, timer)) return;
  App& app = App::instance();
  WinDetails& d = WinDetails::instance();
  auto noFetchFollows = [this] { return Fncts::ArretUrg || !CheckBoxRelApPurge()->Value(); };
  const Fncts::AfterWait wait(this);
  if (noFetchFollows()) {
    ResetListe(false);
    d.StaticTextFin()->setText(Localisation::Txt_Attente_Releve());
    d.StaticTextNbSpam()->setText(QString::number(NbSpam) + Localisation::Txt_spam());
    d.AffMasqHelpTag(d.StaticTextNbSpam()->Name(), QStringLiteral("? : %1\n• : %2").arg(NbInconnu).arg(NbConnu));
    if (Fncts::ArretUrg) {
      Fncts::BeepNbT(1);
      if (StatutQuitEnDoute.isEmpty()) Infos()->setText(Localisation::Txt_SuppMess_a_ete_annulee());
      Fncts::Pause(std::uint16_t(app.ValSlidPause + 1));
    } else {
      JouerSon(QStringLiteral("Msg"), true);
    }
  }
  if (!TampAlerte.isEmpty()) {
    Fncts::BeepNbT(3);
    if (!DrapRelAuto)
      Fncts::MyDialogBox(TampAlerte.value(0), TampAlerte.value(1), Localisation::Btn_Arreter(), QString(), QString(), 1,
                         nullptr, true);
  }
  if (!RunGoesOn(*this, wait)) return;
  SupprOn = false;
  SaveHistory();
  if (noFetchFollows()) {
    ShowIdleStatus(*this);
    PushButtPurger()->setCaption(Localisation::Btn_Purger());
    BtnSupprMessOn = false;
    Fncts::ArretUrg = false;
    Fncts::DrapMenu = true;
    app.EnableMenuBoutons();
  } else {
    PushButtPurger()->setCaption(Localisation::Btn_Purger());
    BtnSupprMessOn = false;
    BevBtnRelAct(CpteArelever + 3, DrapRelAuto);
  }
  if (CheckBoxLappApPurge()->Value()) {
    // Started as a program (or through its desktop entry), never through a shell.
    const FolderItem mailApp = Fncts::GetFitemAbsPath(app.FaireMailAppPath(QString()), false);
    if (!Fncts::PasNil_Existe_Alias(mailApp, true) || !mailApp.Open()) {
      Fncts::BeepNbT(1);
      Fncts::MyDialogBox(Localisation::Txt_ImpoTrouvAppli(), app.MailAppLabel(), Localisation::Btn_Ok(), QString(),
                         QString(), 0, nullptr, true);
      CheckBoxLappApPurge()->setValue(false);
    }
  }
  RefreshPtitRond();
}
