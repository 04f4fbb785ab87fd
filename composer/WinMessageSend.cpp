// The composer's send: the Send and Stop commands, the message built from the fields and
// handed to the account's outgoing server, and the outcome (confirmed, refused, broken
// connection or silence).

#include "composer/WinMessage.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "common/FnctsCleanup.h"
#include "common/FnctsDialogs.h"
#include "common/FnctsFiles.h"
#include "common/FnctsSystem.h"
#include "common/FnctsTexts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/mail/MailErrors.h"
#include "platform/mail/TransferEncodings.h"
#include "texts/Localisation.h"

using namespace platform;

namespace {

const QString kEol = QStringLiteral("\n");

// The order of the replacements matters: the CR LF pair goes before the lone CR, or the pair would
// end as two line ends. The result has one entry per line, some of them possibly blank; adresses()
// trims the entries and drops the blank ones.
QString lignes(const QString& list) {
  QString t = Fncts::SepEmailsVirg(list, true, false);
  t.replace(QLatin1Char(','), QLatin1Char('\n'));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

// The addresses of a list, one by one.
QStringList adresses(const QString& list) {
  QStringList out;
  if (list.isEmpty()) return out;
  for (const QString& a : lignes(list).split(QLatin1Char('\n')))
    if (!a.trimmed().isEmpty()) out.append(a.trimmed());
  return out;
}

QString cle(const EmailMessage& m) { return m.ToAddress() + QLatin1Char('\t') + m.CCAddress() + QLatin1Char('\t') + m.BCCAddress(); }

// The client's own failures in the interface language; a failure Qt reports keeps Qt's
// words (translated with Qt's own texts) and a server's refusal the server's.
QString texteEchec(int code, const QString& text, const SMTPSecureSocket& smtp) {
  // The model text comes in two parts and the label of the SMTP button goes between them, so the
  // user reads the name the interface shows.
  const auto inPrefs = [](const QString& model) {
    return Fncts::FracTexte(model, 1) + Localisation::BevBtn_Smtp() + Fncts::FracTexte(model, 2);
  };
  switch (code) {
    case MailError::InvalidSetting:
      return inPrefs(smtp.Address().trimmed().isEmpty() ? Localisation::Txt_Smtp_SansServeur()
                                                        : Localisation::Txt_Smtp_ReglageInvalide());
    case MailError::MalformedReply: return Localisation::Txt_Smtp_HorsProtocole();
    case MailError::StartTlsUnavailable: return Localisation::Txt_Smtp_SansStartTls();
    case MailError::NoAuthMechanism: return Localisation::Txt_Smtp_SansIdentification();
    case MailError::InvalidAddress: return Localisation::Txt_Smtp_AdresseInutilisable();
    case MailError::NoRecipient: return Localisation::Txt_Smtp_SansDestinataire();
    default: return text;
  }
}

// Without a main window there is no sound and the caller goes on at once.
void jouer(const QString& name, bool wait) {
  if (WinMain* main = WinMain::existing()) main->JouerSon(name, wait);
}

}  // namespace

// ---- Send and Stop

void WinMessage::PushButtonSend_Pressed(DesktopButton*) {
  // The result 2 ends the command before the send flag, the progress bar or the buttons are
  // touched, so the window stays as it was.
  const int checked = FormatTxtFields();
  if (checked == 2) return;
  // The two lists and the client's queue must start empty, because whatever remains in
  // TabDestEmlErr at the end is read as not confirmed. The box gives last indexes: -1 for an empty
  // list, 0 for one leftover entry.
  if (!TabDestEmlErr.isEmpty() || !TabDestNomErr.isEmpty() || !WM_SocketSMTP()->Messages().isEmpty())
    platform::MessageBox(QStringLiteral("Error ! Please contact the authors, PushButtonSend") + kEol +
                         QStringLiteral("They should be empty") + kEol + QStringLiteral("TabDestEmlErr.LastIndex = ") +
                         QString::number(TabDestEmlErr.size() - 1) + kEol + QStringLiteral("TabDestNomErr.LastIndex = ") +
                         QString::number(TabDestNomErr.size() - 1) + kEol +
                         QStringLiteral("WM_SocketSMTP.Messages.LastIndex = ") +
                         QString::number(WM_SocketSMTP()->Messages().size() - 1));
  // Set before EnabDisBtns, which reads it to caption the button Stop rather than Cancel, and
  // before SendMessage, because the socket's handlers ignore outcomes while it is false.
  DrapEnvMail = true;
  ProgBarSend()->setVisible(true);
  EnabDisBtns(false, true);
  SendMessage(checked, int(App::instance().WmessDestEmail.size()) - 1);
}

void WinMessage::PushButtonCancel_Pressed(DesktopButton*) {
  // What the server has taken up to the press counts, not only up to the client's last look.
  if (DrapEnvMail) WM_SocketSMTP()->Poll();
  // The time-out is stopped first, so that it cannot run its own clean-up during the wait for the
  // sound below.
  if (TimerTimeOut()->RunMode() != Timer::RunModes::Off) TimerTimeOut()->setRunMode(Timer::RunModes::Off);
  // The flag is tested a second time because Poll may have run the handlers: MailSent may just
  // have ended the send, and then there is nothing left to stop.
  if (DrapEnvMail) {
    // Kept in a local because FinTransmise is cleared well before the user is told.
    const bool peutEtreRecu = FinTransmise;
    WM_SocketVideReset(int(WM_SocketSMTP()->Messages().size()) - 1);
    ProgBarSend()->setVisible(false);
    TabDestEmlErr.clear();
    TabDestNomErr.clear();
    // Cleared before the wait, so that late events of the socket are ignored, and before
    // EnabDisBtns, so that the caption goes back to Cancel.
    DrapEnvMail = false;
    FinTransmise = false;
    // Built before the wait and asked after it: when GoOn() says no, the method leaves without
    // touching the controls again.
    const Fncts::AfterWait wait(this);
    jouer(QStringLiteral("Zoum"), true);
    if (!wait.GoOn()) return;
    EnabDisBtns(true, true);
    if (peutEtreRecu) DirePeutEtreRecu(QString());
  } else {
    // With no send running the button means Cancel. The controls are disabled while DrapEnvMail is
    // still false, which keeps the Cancel caption; the flag is raised afterwards for the tick of
    // TimerClose.
    EnabDisBtns(false, false);
    DrapEnvMail = true;
    TimerClose()->setRunMode(Timer::RunModes::Single);
  }
}

// The cancel button has its own parameter because it must stay usable as Stop while the fields are
// locked. Its caption follows DrapEnvMail, so callers set that flag first. On enabling, the
// attachment buttons depend on the number of attachments; on disabling, both are simply turned
// off.
void WinMessage::EnabDisBtns(bool enable, bool cancelEnabled) {
  for (DesktopControl* c : std::initializer_list<DesktopControl*>{
           PopupMenuCompte(), CheckBoxExpCc(), EditFieldDestEmail(), EditFieldDestEmCc(), EditFieldDestEmBcc(),
           EditFieldObjet(), TxtAreaMessage(), PushButtonSend()})
    c->setEnabled(enable);
  PushButtonCancel()->setEnabled(cancelEnabled);
  PushButtonCancel()->setCaption(DrapEnvMail ? Localisation::Btn_Arreter() : Localisation::Btn_Annuler());
  if (enable) {
    EnabDisListBtns(int(App::instance().WmessPJ.size()));
  } else {
    PushButtAddPJ()->setEnabled(false);
    PushButtSuppPJ()->setEnabled(false);
  }
}

// ---- The message and its start

void WinMessage::SendMessage(int, int) {
  App& app = App::instance();
  const WinMain* main = WinMain::existing();
  const int k = PopupMenuCompte()->SelectedRowIndex();
  // The selected row indexes the main window's parallel account lists. No selection, or a list
  // shorter than the row, gives the fallback: row 2 with only two ports stored gives port 25.
  auto at = [k](const auto& list, auto fallback) { return k >= 0 && k < list.size() ? list.at(k) : fallback; };
  SMTPSecureSocket* smtp = WM_SocketSMTP();
  const auto developpeur = [](const QString& detail) {
    platform::MessageBox(QStringLiteral("Error ! Please contact the authors, SendMessage") + kEol + detail);
  };

  // A. The outgoing server of the account.
  if (main) {
    smtp->setAddress(at(main->ServerSMTP, QString()));
    smtp->setPort(at(main->PortOut, 25));
    const int ssl = at(main->SSLTypeOut, std::int16_t(0));
    // Only 1 and 3 to 6 are passed on. Any other value, the fallback 0 included, is reported and
    // leaves the client's connection type as it was.
    if (ssl == 1 || (ssl >= 3 && ssl <= 6)) smtp->setSSLConnectionType(ssl);
    else developpeur(QStringLiteral("App.SSLTypeOut = ") + QString::number(ssl));
    // The fallback -1 lies outside the two accepted modes, so a missing entry is reported instead
    // of passing for mode 0.
    const int mode = at(main->ModeSMTP, std::int16_t(-1));
    if (mode == 0 || mode == 1) smtp->setSMTPConnectionType(mode);
    else developpeur(QStringLiteral("App.ModeSMTP = ") + QString::number(mode));
    smtp->setSSLEnabled(at(main->SecureSLout, false));
    if (at(main->AuthentifOut, false)) {
      smtp->setUsername(at(main->UserNameOut, QString()));
      smtp->setPassword(at(main->UserPassOut, QString()));
    } else {
      // The same client object serves one send after another, so the user name of an account used
      // earlier has to be overwritten.
      smtp->setUsername(QString());
    }
  }

  // B. The message.
  const QString sender = AdresseExped();
  const QString to = EditFieldDestEmail()->Text();
  QString cc = EditFieldDestEmCc()->Text();
  const QString bcc = EditFieldDestEmBcc()->Text();
  if (CheckBoxExpCc()->Value()) {
    // A copy to oneself unless the sender's address is already among the recipients.
    const QString bare = Fncts::VrifLabelEmail(sender, true).trimmed();
    bool present = false;
    for (const QString& a : adresses(to) + adresses(cc) + adresses(bcc))
      if (a.compare(bare, Qt::CaseInsensitive) == 0) present = true;
    if (!present && !bare.isEmpty()) cc = cc.isEmpty() ? bare : cc + QStringLiteral(", ") + bare;
  }
  const QString subject = EditFieldObjet()->Text();
  QString body = TxtAreaMessage()->Text();
  // CR LF first: the other way round, one line end of the pair would become two.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The line end is added to the field as well as to the body, and the flag records that it came
  // from here. A second send of the same text finds it in place and adds nothing.
  if (!body.endsWith(QLatin1Char('\n'))) {
    body += QLatin1Char('\n');
    TxtAreaMessage()->setText(TxtAreaMessage()->Text() + kEol);
    FinAjouteeEnvoi = true;
  }

  // Cc or Bcc alone is not enough: with an empty To field no message is queued.
  if (to.isEmpty()) {
    Fncts::BeepNbT(3);
    developpeur(QStringLiteral("DestEmail shouldn't be empty !"));
  } else {
    EmailMessage m;
    m.setFromAddress(sender);
    // The subject goes wrapped in one word, so that the model takes it as typed (text that
    // looks like encoded words included) and encodes it by the MIME rules; the model
    // encodes the text and the attachment names too.
    m.setSubject(QStringLiteral("=?UTF-8?Q?") + QString::fromLatin1(EncodeQuotedPrintable(subject.toUtf8())) +
                 QStringLiteral("?="));
    // The bytes are UTF-8, as the Content-Type header below declares; the two must change
    // together.
    m.setBodyPlainText(body.toUtf8());
    m.Headers().AddHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=UTF-8"));
    m.Headers().AddHeader(QStringLiteral("X-Mailer"), QStringLiteral("Kestrelgate ") + (app.Version.isEmpty() ? QStringLiteral("3.3.1") : app.Version));
    for (const QString& a : adresses(to)) m.AddRecipient(a);
    for (const QString& a : adresses(cc)) m.AddCCRecipient(a);
    for (const QString& a : adresses(bcc)) m.AddBCCRecipient(a);
    // The key is taken once all the recipients are in, since later handlers compute it from the
    // full message. The name is appended at the same step, so both lists keep the same indexes.
    TabDestEmlErr.append(cle(m));
    TabDestNomErr.append(NomDestinat);
    for (const FolderItem& item : app.WmessPJ) {
      // Files are read at the time of the send. One that no longer exists or cannot be loaded is
      // left out and the message goes with the others.
      if (!Fncts::PasNil_Existe_Alias(item, true)) continue;
      EmailAttachment pj;
      if (!pj.LoadFromFile(Fncts::GetItemMoT_f(item, true))) continue;
      pj.setContentEncoding(QStringLiteral("base64"));
      pj.setName(item.Name());
      const QString type = RetTypeMimePJ(Fncts::Extension_f(item, true));
      // An extension without a known type leaves the attachment object's own type in place.
      if (!type.isEmpty()) pj.setMIMEType(type);
      m.Attachments().append(pj);
    }
    smtp->Messages().append(m);
  }

  // C. The start.
  if (smtp->Messages().isEmpty()) {
    if (!TabDestEmlErr.isEmpty() || !TabDestNomErr.isEmpty())
      developpeur(QStringLiteral("They should be -1") + kEol + QStringLiteral("TabDestEmlErr.LastIndex = ") +
                  QString::number(TabDestEmlErr.size() - 1) + kEol + QStringLiteral("TabDestNomErr.LastIndex = ") +
                  QString::number(TabDestNomErr.size() - 1));
    WM_SocketVideReset(-1);
    return;
  }
  // Left over from an earlier send, these two would make a plain failure of this one be told as a
  // message the server may have received.
  FinTransmise = false;
  ErreurApresFin.clear();
  // The wait for the answer to a previous message's end counts no more.
  TimerTimeOut()->setPeriod(int(app.BatchTmOutEml) * 1000);
  // The timer is armed before SendMail, so the wait covers the connection too. BatchTmOutEml
  // counts seconds: 30 gives a period of 30000 ms.
  if (TimerTimeOut()->RunMode() == Timer::RunModes::Off) {
    TimerTimeOut()->setRunMode(Timer::RunModes::Single);
  } else {
    developpeur(QStringLiteral("TimerTimeOut should be Off"));
    TimerTimeOut()->Reset();
  }
  smtp->SendMail();
}

// Takes the index of the last queued message; -1 means the queue is empty and skips the removal,
// while the purge and the close are done in both cases.
void WinMessage::WM_SocketVideReset(int lastIndex) {
  SMTPSecureSocket* smtp = WM_SocketSMTP();
  if (lastIndex != -1) smtp->RemoveAllMessages();
  smtp->Purge();
  smtp->Close();
}

// ---- Outcome

void WinMessage::WM_SocketSMTP_MessageSent(SMTPSecureSocket*, const EmailMessage& message) {
  // Confirmation takes the entry out of both lists at the same index, so what is left when
  // MailSent comes was not confirmed. An unknown key changes nothing.
  const int i = TabDestEmlErr.indexOf(cle(message));
  if (i < 0) return;
  TabDestEmlErr.removeAt(i);
  if (i < TabDestNomErr.size()) TabDestNomErr.removeAt(i);
}

void WinMessage::WM_SocketSMTP_EndOfDataTaken(SMTPSecureSocket*, const EmailMessage& message) {
  // The event counts only for a running send whose time-out is still armed and whose message still
  // awaits confirmation; otherwise it would lengthen a wait that is already over.
  if (!DrapEnvMail || TimerTimeOut()->RunMode() == Timer::RunModes::Off || !TabDestEmlErr.contains(cle(message))) return;
  // A server whose kernel holds the whole message may take minutes to answer (a filter, a
  // virus scan): a time-out now would make the user send a second copy.
  FinTransmise = true;
  // By default 600000 ms. TimerTimeOut_Action and the next SendMessage put the usual period back.
  TimerTimeOut()->setPeriod(AttenteReponseFin);
}

// Both callers come here last, with the controls already enabled again, so nothing remains to be
// done after the dialog. The detail is empty after Stop or plain silence.
void WinMessage::DirePeutEtreRecu(const QString& detail) {
  Fncts::BeepNbT(1);
  Fncts::MyDialogBox(Localisation::Txt_Smtp_PeutEtreRecu(), detail, Localisation::Btn_Ok(), QString(), QString(), 1,
                     nullptr, true);
}

// Only tells the refusal. The message's entry stays in TabDestEmlErr, and that is what makes
// MailSent keep the window open for another try.
void WinMessage::WM_SocketSMTP_ServerError(SMTPSecureSocket* sender, std::int64_t code, const QString& text,
                                           const EmailMessage&) {
  if (!DrapEnvMail) return;
  Fncts::BeepNbT(1);
  // Below 400 the client refused the message itself; from 400 on the server did.
  const QString told = code < 400 ? texteEchec(int(code), text, *sender) : text;
  Fncts::MyDialogBox(Localisation::Txt_Erreur() + QStringLiteral("WM_SocketSMTP"),
                     QStringLiteral("Err-Id n° ") + QString::number(code) + QStringLiteral(" - ") + told,
                     Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
}

void WinMessage::WM_SocketSMTP_Error(SMTPSecureSocket* sender, const RuntimeException& error) {
  const std::int16_t number = std::int16_t(error.ErrorNumber);
  if (DrapEnvMail && FinTransmise) {
    // Not a failure: the end of the send says so, with this as its cause.
    ErreurApresFin = QStringLiteral("Err-Ex n° ") + QString::number(number) + QStringLiteral(" - ") +
                     texteEchec(error.ErrorNumber, error.Message, *sender);
  } else if (DrapEnvMail) {
    Fncts::BeepNbT(1);
    const QString told = texteEchec(error.ErrorNumber, error.Message, *sender);
    const Fncts::AfterWait wait(this);
    Fncts::MyDialogBox(Localisation::Txt_Erreur() + QStringLiteral("WM_SocketSMTP"),
                       QStringLiteral("Err-Ex n° ") + QString::number(number) + QStringLiteral(" - ") + told,
                       Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
    if (!wait.GoOn()) return;
  }
  // The clean-up is left to TimerTimeOut_Action, 100 ms from now, instead of being repeated here.
  // Reset makes the delay count from this point even if the timer was already running.
  TimerTimeOut()->setPeriod(100);
  if (TimerTimeOut()->RunMode() != Timer::RunModes::Single) TimerTimeOut()->setRunMode(Timer::RunModes::Single);
  TimerTimeOut()->Reset();
}

void WinMessage::WM_SocketSMTP_MailSent(SMTPSecureSocket*) {
  if (!DrapEnvMail) return;
  if (TimerTimeOut()->RunMode() != Timer::RunModes::Off) TimerTimeOut()->setRunMode(Timer::RunModes::Off);
  const int q = int(WM_SocketSMTP()->Messages().size()) - 1;
  if (q != -1)
    platform::MessageBox(QStringLiteral("Error ! Please contact the authors, WM_Socket.MailSent, Messages should be empty !"));
  WM_SocketVideReset(q);
  ProgBarSend()->setVisible(false);
  FinTransmise = false;
  // An empty list means that each message was confirmed: the sound is played and the close timer
  // started. Otherwise the fields are unlocked with their text intact.
  if (TabDestEmlErr.isEmpty()) {
    const Fncts::AfterWait wait(this);
    jouer(QStringLiteral("Mail_Sent_t"), true);
    if (!wait.GoOn()) return;
    PushButtonCancel()->setEnabled(false);
    DrapEnvMail = false;
    TimerClose()->setRunMode(Timer::RunModes::Single);
  } else {
    TabDestEmlErr.clear();
    TabDestNomErr.clear();
    DrapEnvMail = false;
    EnabDisBtns(true, true);
  }
}

// Common end of a send for silence and for a broken connection, which WM_SocketSMTP_Error brings
// here by shortening the period.
void WinMessage::TimerTimeOut_Action(Timer* timer) {
  const std::int64_t period = std::int64_t(App::instance().BatchTmOutEml) * 1000;
  // A different period was set for one wait only: 100 ms after an error, or the long wait for the
  // final answer. The usual one, always a multiple of 1000, is restored and the timer is left off.
  if (timer->Period() != period) {
    timer->setPeriod(int(period));
    timer->setRunMode(Timer::RunModes::Off);
  }
  // Once the window is due to close, the send is already settled, so its state is left alone.
  if (TimerClose()->RunMode() != Timer::RunModes::Off) {
    platform::MessageBox(
        QStringLiteral("Error ! Please contact the authors, TimerTimeOut.Action launched while TimerClose was On"));
    return;
  }
  WM_SocketVideReset(int(WM_SocketSMTP()->Messages().size()) - 1);
  // Once the server had the whole message, giving up on its answer is no failure: no
  // error sound, the user is told the server may have it.
  const bool peutEtreRecu = DrapEnvMail && FinTransmise;
  // The outcome is copied into locals before the fields are cleared, because it is told only at
  // the very end, after the controls are usable again.
  const QString detail = ErreurApresFin;
  FinTransmise = false;
  ErreurApresFin.clear();
  if (!peutEtreRecu) {
    const Fncts::AfterWait wait(this);
    jouer(QStringLiteral("ErreurDG"), true);
    if (!wait.GoOn()) return;
  }
  ProgBarSend()->setVisible(false);
  TabDestEmlErr.clear();
  TabDestNomErr.clear();
  DrapEnvMail = false;
  EnabDisBtns(true, true);
  if (peutEtreRecu) DirePeutEtreRecu(detail);
}
