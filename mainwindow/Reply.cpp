// Answering the selected message: "@" hands a mailto link to the user's mail application,
// "✎" opens the program's own message window with the reply (with Ctrl and Alt held it
// gives the message list its built column widths back instead).

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/CompanionWindows.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"
#include "platform/mail/EmailMessage.h"
#include "platform/system/SystemFolders.h"
#include "texts/Localisation.h"

#include <QUrl>

namespace {

QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// The mailboxes of the message's fields, for a reply: the composer sends bare addresses
// only; the mail application gets each with its name, quoted where it needs to be. Built
// from the fields as parsed, never from their decoded text, where a comma or a quote of a
// name would split or end an address. A field whose reading leaves out an address its
// decoded text holds (GMime drops an address written as several encoded words) is given
// as the list shows it, decoded, so that nothing shown is lost: Send says what it cannot
// take, for the user to mend.
QString replyAddresses(const platform::EmailMessage& msg, std::initializer_list<QByteArrayView> fields, bool named) {
  QStringList out;
  for (const QByteArrayView field : fields) {
    const QList<platform::Mailbox> boxes = platform::Mailboxes(msg.HeaderRaw(field));
    const QString shown = msg.HeaderText(field).trimmed();
    qsizetype read = 0;
    for (const platform::Mailbox& m : boxes) read += m.address.count(u'@') + m.name.count(u'@');
    if (read < shown.count(u'@')) {
      out << shown;
      continue;
    }
    for (const platform::Mailbox& m : boxes) out << (named ? m.Written() : m.address);
  }
  return out.join(QStringLiteral(", "));
}

}  // namespace

void WinMain::PushButtRepOutApp_Pressed(platform::DesktopButton*) { RepEnvEmail(false); }

void WinMain::PushButtRepInApp_Pressed(platform::DesktopButton*) {
  if (Fncts::KbAsyncShCutKey() && platform::OptionKey()) {
    if (!DefLargeColListMessages.isEmpty()) ListBoxMessages()->setColumnWidths(DefLargeColListMessages);
    return;
  }
  RepEnvEmail(true);
}

void WinMain::RepEnvEmail(bool inside) {
  platform::DesktopListBox* list = ListBoxMessages();
  const int row = list->SelectedRowIndex();
  QString recipient, copy, subject, accountName;
  int account = inside ? -1 : -2;
  if (SiLignesSel(row, true)) {
    const int n = list->CellTextAt(row, 1).trimmed().toInt() - 1;
    const platform::EmailMessage* msg = n >= 0 && n < EmailNo.size() ? EmailNo.at(n).get() : nullptr;
    if (platform::OptionKey()) {
      // The message's own recipients go in the copy.
      if (msg) {
        copy = replyAddresses(*msg, {"To", "Cc"}, !inside);
      } else {
        const QString to0 = n >= 0 && n < EmailDestA.size() ? EmailDestA.at(n) : QString();
        const QString cc0 = n >= 0 && n < EmailDestCC.size() ? EmailDestCC.at(n) : QString();
        if (cc0.isEmpty()) copy = to0;
        else if (to0.isEmpty()) copy = cc0;
        else copy = to0 + QStringLiteral(" , ") + cc0;
      }
    }
    // A sender no mailbox can be read from is given as shown, for the user to mend.
    if (msg) recipient = replyAddresses(*msg, {"From"}, !inside);
    if (recipient.isEmpty()) recipient = list->CellTextAt(row, 4);
    subject = Localisation::Unmarked(Localisation::Txt_Re()) + list->CellTextAt(row, 5);
    accountName = list->CellTextAt(row, 3);
    account = -1;
  }
  for (int i = 0; i < UserCpte.size(); ++i)
    if (UserCpte.at(i) == accountName) {
      account = i;
      break;
    }
  if (account == -2) {
    Fncts::BeepNbT(1);
    return;
  }
  // The account that fetched the message, or the first one.
  if (account == -1) account = 0;

  if (!inside) {
    // Every part is percent-encoded: a crafted sender or subject cannot add a header.
    QString link = QStringLiteral("mailto:") + encoded(recipient) + QStringLiteral("?Subject=") + encoded(subject);
    if (!copy.isEmpty()) link += QStringLiteral("&cc=") + encoded(copy);
    // Without a mail handler the desktop would open nothing and say nothing.
    if (platform::SpecialFolder::DefaultMailApplication().isNull()) {
      Fncts::BeepNbT(1);
      Fncts::MyDialogBox(Localisation::Txt_AucuneAppliMail(), Localisation::Txt_ChoisirAppliMail(), Localisation::Btn_Ok(),
                         QString(), QString(), 0, nullptr, true);
      return;
    }
    platform::ShowURL(link);
    return;
  }

  TxtLogErr = QStringLiteral("-");
  const QString signature = account < SignaturEm.size() ? SignaturEm.at(account) : QString();
  CompanionWindows::ComposeReply(account, Fncts::VrifLabelEmail(recipient, true), Fncts::VrifLabelEmail(copy, true),
                                 subject, signature.isEmpty() ? QString() : QStringLiteral("\n") + signature,
                                 PopupTailleTextEdField()->SelectedRowText().trimmed().toInt());
}
