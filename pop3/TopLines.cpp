// Each fetched message becomes one row of the message list; during a purge, the message
// read again is checked against the listed one before it may be deleted.

#include "app/App.h"
#include "app/Resources.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/mail/EmailMessage.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"
#include "texts/Localisation.h"

using namespace platform;

namespace {

// The Message-ID of a message's header block (unfolded, trimmed), empty when it has none.
QByteArray MessageId(const EmailMessage& m) {
  const QByteArray raw = m.RawSource();
  qsizetype end = raw.indexOf("\r\n\r\n");
  const qsizetype endLf = raw.indexOf("\n\n");
  if (end < 0 || (endLf >= 0 && endLf < end)) end = endLf;
  const QByteArray head = end < 0 ? raw : raw.left(end);
  const QList<QByteArray> lines = head.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i];
    if (!line.toLower().startsWith("message-id:")) continue;
    QByteArray value = line.mid(11);
    for (qsizetype j = i + 1; j < lines.size() && (lines[j].startsWith(' ') || lines[j].startsWith('\t')); ++j)
      value += lines[j];
    return value.simplified();
  }
  return QByteArray();
}

bool SameHeader(const QByteArray& a, const QByteArray& b) {
  return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString WinSocket::TexteExpediteur(const QByteArray& from) {
  QString text = DecodeHeaderText(from);
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text;
}

QString WinSocket::CreerSujet(const QByteArray& subject, bool) {
  // Each encoded word is decoded with its own charset and letter; the transfer encoding
  // of the body has nothing to do with the header.
  QString text = DecodeHeaderText(subject);
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text.isEmpty() ? Localisation::Txt_AucunObj() : text;
}

void WinSocket::TCPSocketPop3_TopLinesRetrieved(std::int64_t number, const EmailMessage& message) {
  WinMain& w = WinMain::instance();
  WinDetails::instance().AffIDs(QString::number(w.IdMessage), QString::number(number));
  if (number != w.IdMessage) w.ErreurID = true;

  if (w.ReceptEnCours && !Fncts::ArretUrg && !w.DeconnectEnCours) {
    if (w.SupprOn) {
      // The message about to be deleted must still be the one listed.
      const auto listed = w.EmailNo.value(w.NoMessage);
      bool same = listed && SameHeader(message.FromAddress(), listed->FromAddress()) &&
                  SameHeader(message.Subject(), listed->Subject());
      if (same) {
        const QByteArray idNow = MessageId(message);
        const QByteArray idListed = MessageId(*listed);
        if (!idNow.isEmpty() && !idListed.isEmpty() && idNow != idListed) same = false;
      }
      if (number != w.IdMessage && WinDetails::instance().CheckBoxPasSupp()->Value()) same = false;
      w.CtrlMail = same;
      w.ResumeWorker(w.ThreadSuppMess(), false);
    } else {
      TLRetrievEnCours = true;
      auto* list = w.ListBoxMessages();
      list->AddRow(QStringList(13));
      const int r = w.NoMessage - 1;
      list->setCellTextAt(r, 1, QString::number(w.NoMessage));
      list->setCellTextAt(r, 2, QString::number(w.IdMessage));
      list->setCellTextAt(r, 3, w.UserCpte.value(w.CpteActuel));
      list->setCellTextAt(r, 4, TexteExpediteur(message.FromAddress()));
      list->setCellTextAt(r, 5, CreerSujet(message.Subject(), false));
      list->setCellTextAt(r, 9, QString::number(w.CpteActuel));
      // Each body part is decoded by its own transfer encoding: no flag guessed here.
      w.CreerTabEmail(message, false);
      list->setCellTextAt(r, 6, w.Date_ft(w.EmailDate.value(r), false, true));
      list->setCellTextAt(r, 7, w.EmailTaille.value(r));
      const QString pj = w.EmailPJ.value(r);
      list->setCellTextAt(r, 8,
                          pj.isEmpty() ? QString()
                                       : QStringLiteral("Ԏ ") + QString::number(pj.split(QStringLiteral(", ")).size()));
      const Qt::KeyboardModifiers keys = KeyModifiers();
      w.PtitRond = std::int16_t(
          w.isSpam(r, true, keys.testFlag(Qt::AltModifier), keys.testFlag(Qt::MetaModifier)));
      switch (w.PtitRond) {
        case 0:
          list->setRowImageAt(r, PtitPointRouge());
          list->setCellTextAt(r, 10, QStringLiteral("spam"));
          list->setCellTextAt(r, 11, QStringLiteral("spam"));
          ++w.NbSpam;
          break;
        case 1:
          list->setRowImageAt(r, PtitPointGris());
          list->setCellTextAt(r, 10, QStringLiteral("inco"));
          list->setCellTextAt(r, 11, QStringLiteral("inco"));
          ++w.NbInconnu;
          break;
        case 2:
          list->setRowImageAt(r, PtitPointVert());
          list->setCellTextAt(r, 10, QStringLiteral("connu"));
          list->setCellTextAt(r, 11, QStringLiteral("connu"));
          ++w.NbConnu;
          break;
        default:
          Fncts::BeepNbT(1);
          MessageBox(QStringLiteral("Error ! Please contact the authors.\nTopLinesRetrieved\nWhich case ? spam or "
                                    "connu or inconnu ? = %1")
                         .arg(w.PtitRond));
      }
      w.RefreshPtitRond();
      WinDetails& d = WinDetails::instance();
      d.StaticTextNbSpam()->setText(QString::number(w.NbSpam) + Localisation::Txt_spam());
      d.AffMasqHelpTag(d.StaticTextNbSpam()->Name(), QStringLiteral("? : %1\n• : %2").arg(w.NbInconnu).arg(w.NbConnu));
      list->setScrollPosition(r + 1);
      w.ResumeWorker(w.ThreadRelMess(), false);
    }
  }
  w.ReceptEnCours = false;
  Stamp();
}
