// Provisional message-table routines: just enough for the fetch to list rows until the
// real decoding and classification replace this file.

#include "app/App.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"
#include "platform/mail/EmailMessage.h"

void WinMain::CreerTabEmail(const platform::EmailMessage& msg, bool) {
  EmailNo.append(std::make_shared<platform::EmailMessage>(msg));
  EmailTHtml.append(QString());
  EmailPText.append(QString::fromUtf8(msg.BodyPlainText()));
  EmailDestA.append(msg.ToAddress());
  EmailDestCC.append(msg.CCAddress());
  EmailTaille.append(QString::number(msg.RawSource().size()));
  EmailPJ.append(QString());
  EmailDate.append(platform::Now());
}

void WinMain::ResetListe(bool clearMem) {
  ListBoxMessages()->RemoveAllRows();
  NbTousMess = NbSpam = NbInconnu = NbConnu = NoMessage = 0;
  if (clearMem) NbTsMessMem = 0;
  for (int& n : NbMessage) n = -1;
  TxtAreaSource()->setText(QString());
  PtitRond = 1;
}

int WinMain::isSpam(int, bool, bool, bool) { return 1; }

void WinMain::CompterMessages(bool withClasses) {
  if (!withClasses) return;
  NbSpam = NbInconnu = NbConnu = 0;
  auto* list = ListBoxMessages();
  for (int row = 0; row < list->RowCount(); ++row) {
    const QString c = list->CellTextAt(row, 10);
    if (c == QLatin1String("spam")) ++NbSpam;
    else if (c == QLatin1String("connu")) ++NbConnu;
    else ++NbInconnu;
  }
}

void WinMain::ClicMessage(int, bool, bool) {}
void WinMain::RevertMessages(int, const QString&) {}
void WinMain::VerifierMessages() {}
bool WinMain::SiLignesSel(int row, bool) { return row >= 0 && row < NbTousMess; }
void WinMain::DicosCharger() {}
void WinMain::DicosSauver() {}
void WinMain::CreerTabDecHor() {}
QDateTime WinMain::Date_fd(const QString&) { return platform::Now(); }
QString WinMain::Date_ft(const QDateTime& d, bool, bool) { return d.toString(QStringLiteral("dd/MM/yy HH:mm")); }
