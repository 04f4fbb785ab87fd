// Provisional message-table routines: just enough for the fetch to list rows until the
// real decoding and classification replace this file.

#include "app/App.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"
#include "platform/mail/EmailMessage.h"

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
