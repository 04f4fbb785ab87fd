// Each fetched message becomes one row of the message list; during a purge, the message
// read again is checked against the listed one before it may be deleted.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/Application.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/mail/EmailMessage.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"
#include "texts/Localisation.h"

#include <QPointer>
#include <algorithm>
#include <utility>

using namespace platform;

namespace {

bool SameHeader(const QByteArray& a, const QByteArray& b) {
  return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

QByteArray Field(const EmailMessage& m, QByteArrayView name) { return m.HeaderRaw(name).simplified(); }

// Whether what both reads hold after the header fields agrees, the empty line that ends
// them included: a header-only message may come without it. Each read keeps whole lines
// only, from the first on, so the shorter is a prefix of the longer when they are one
// message. A read that held the whole message ends it: the other may hold no more.
bool SameAfterFields(const EmailMessage& a, const EmailMessage& b) {
  const QByteArrayView x = a.AfterFields(), y = b.AfterFields();
  const qsizetype n = std::min(x.size(), y.size());
  if (x.first(n) != y.first(n)) return false;
  if (a.WholeBody() && y.size() > n) return false;
  if (b.WholeBody() && x.size() > n) return false;
  return true;
}

// Whether the message read again is the listed one. Sender and subject must agree, and
// then the strongest proof the two sessions allow: the unique ids when the fetch had
// one; the Message-ID when the listed message has one; with neither, the date and what
// both reads hold after the header fields. A proof the listed side has and the side now lacks is a
// different message.
bool SameMessage(const EmailMessage& listed, const QByteArray& listedUid, const EmailMessage& now,
                 const QByteArray& uidNow) {
  if (!SameHeader(now.FromAddress(), listed.FromAddress())) return false;
  if (!SameHeader(now.Subject(), listed.Subject())) return false;
  if (!listedUid.isEmpty() && uidNow != listedUid) return false;
  const QByteArray idListed = Field(listed, "Message-ID");
  if (!idListed.isEmpty() && Field(now, "Message-ID") != idListed) return false;
  if (WinSocket::BodyIsTheProof(listed, listedUid) &&
      (Field(now, "Date") != Field(listed, "Date") || !SameAfterFields(listed, now)))
    return false;
  return true;
}

// What the row of a fetched reply needs of the moment it arrived.
struct FetchedRow {
  int no;
  int id;
  int account;
  Qt::KeyboardModifiers keys;
  int hold;  // the hold of those keys (DesktopApplication::OwnModifiersHold)
  QByteArray uid;
};

const char* const kClassNames[] = {"spam", "inco", "connu"};

// The class a row is given: its cells, its count.
void Mark(WinMain& w, int r, int cls) {
  auto* list = w.ListBoxMessages();
  const QString name = QString::fromLatin1(kClassNames[cls]);
  list->setCellTextAt(r, 10, name);
  list->setCellTextAt(r, 11, name);
  ++(cls == 0 ? w.NbSpam : cls == 1 ? w.NbInconnu : w.NbConnu);
}

void ShowCounts(WinMain& w) {
  WinDetails& d = WinDetails::instance();
  d.StaticTextNbSpam()->setText(QString::number(w.NbSpam) + Localisation::Txt_spam());
  d.AffMasqHelpTag(d.StaticTextNbSpam()->Name(), QStringLiteral("? : %1\n• : %2").arg(w.NbInconnu).arg(w.NbConnu));
}

// The rows the fetch classed on another form while keys of the program were held, and
// that hold. Keys that then go with the keyboard to another window (Alt+Tab) were never
// meant for the program: those rows are classed again on the view, as without them.
struct RowsOfAHold {
  int hold = 0;
  QList<int> rows;
};
RowsOfAHold& KeyedRows() {
  static RowsOfAHold rows;
  return rows;
}

void KeysTakenAway(WinMain& w, int hold) {
  RowsOfAHold& keyed = KeyedRows();
  if (keyed.hold != hold) return;
  auto* list = w.ListBoxMessages();
  for (const int r : std::exchange(keyed.rows, {})) {
    // Still the row of that message, classed on that form (a new fetch empties the forms).
    if (!w.EmailFormeClasse.contains(r) || r >= list->RowCount() || list->CellTextAt(r, 1).trimmed().toInt() != r + 1)
      continue;
    const QString was = list->CellTextAt(r, 10);
    --(was == QLatin1String("spam") ? w.NbSpam : was == QLatin1String("inco") ? w.NbInconnu : w.NbConnu);
    w.EmailFormeClasse.remove(r);
    const int cls = w.isSpam(r, false, false, false);
    Mark(w, r, cls);
    if (r == list->RowCount() - 1) w.PtitRond = std::int16_t(cls);
  }
  w.RefreshPtitRond();
  ShowCounts(w);
}

// Listens once to the program's keys being taken away.
void FollowKeysTakenAway(WinMain& w) {
  static QPointer<platform::DesktopApplication> followed;
  platform::DesktopApplication* app = platform::DesktopApplication::current();
  if (!app || followed == app) return;
  followed = app;
  QObject::connect(app, &platform::DesktopApplication::ownModifiersTakenAway, &w,
                   [&w](int hold) { KeysTakenAway(w, hold); });
}

// One fetched message becomes the list's last row: its cells, the message decoded into
// the per-message arrays, its class, the counts and dot, the message shown, the list
// scrolled to it.
void ListFetchedRow(WinMain& w, const FetchedRow& row, const EmailMessage& message) {
  auto* list = w.ListBoxMessages();
  list->AddRow(QStringList(13));
  const int r = row.no - 1;
  list->setCellTextAt(r, 1, QString::number(row.no));
  list->setCellTextAt(r, 2, QString::number(row.id));
  list->setCellTextAt(r, 3, w.UserCpte.value(row.account));
  list->setCellTextAt(r, 4, WinSocket::TexteExpediteur(message.FromAddress()));
  list->setCellTextAt(r, 5, WinSocket::CreerSujet(message.Subject(), false));
  list->setCellTextAt(r, 9, QString::number(row.account));
  // Each body part is decoded by its own transfer encoding: no flag guessed here.
  w.CreerTabEmail(message, false);
  WinSocket::UidlListes.resize(w.EmailNo.size() - 1);  // beside its message, whatever came before
  WinSocket::UidlListes.append(row.uid);
  list->setCellTextAt(r, 6, w.Date_ft(w.EmailDate.value(r), false, true));
  list->setCellTextAt(r, 7, w.EmailTaille.value(r));
  const QString pj = w.EmailPJ.value(r);
  list->setCellTextAt(r, 8,
                      pj.isEmpty() ? QString()
                                   : QStringLiteral("Ԏ ") + QString::number(pj.split(QStringLiteral(", ")).size()));
  const bool source = row.keys.testFlag(Qt::AltModifier), raw = row.keys.testFlag(Qt::MetaModifier);
  w.PtitRond = std::int16_t(w.isSpam(r, true, source, raw));
  if (source || raw) {
    w.EmailFormeClasse.insert(r, {source, raw});
    RowsOfAHold& keyed = KeyedRows();
    if (keyed.hold != row.hold) keyed = {row.hold, {}};
    keyed.rows << r;
    FollowKeysTakenAway(w);
  }
  // The class in effect (the row's dot is drawn from it) and the word lists' class, and
  // the count of that class.
  const auto mark = [&](const QString& cls, auto& count) {
    list->setCellTextAt(r, 10, cls);
    list->setCellTextAt(r, 11, cls);
    ++count;
  };
  switch (w.PtitRond) {
    case 0: mark(QStringLiteral("spam"), w.NbSpam); break;
    case 1: mark(QStringLiteral("inco"), w.NbInconnu); break;
    case 2: mark(QStringLiteral("connu"), w.NbConnu); break;
    default:
      Fncts::BeepNbT(1);
      MessageBox(QStringLiteral("Error ! Please contact the authors.\nTopLinesRetrieved\nWhich case ? spam or "
                                "connu or inconnu ? = %1")
                     .arg(w.PtitRond));
  }
  w.RefreshPtitRond();
  ShowCounts(w);
  list->setScrollPosition(r + 1);
}

}  // namespace

bool WinSocket::BodyIsTheProof(const EmailMessage& listed, const QByteArray& listedUid) {
  return listedUid.isEmpty() && Field(listed, "Message-ID").isEmpty();
}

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
      const QByteArray uidNow = UidlOffert ? UidlSession.value(number) : QByteArray();
      bool same = listed && SameMessage(*listed, UidlListes.value(w.NoMessage), message, uidNow);
      if (number != w.IdMessage && WinDetails::instance().CheckBoxPasSupp()->Value()) same = false;
      w.CtrlMail = same;
      w.ResumeWorker(w.ThreadSuppMess(), false);
    } else {
      TLRetrievEnCours = true;
      // The worker's settle after this reply starts first; the row follows in the same
      // pass of the event loop, long before the worker wakes, so that building it does
      // not lengthen each message's turn.
      FetchedRow row{w.NoMessage, w.IdMessage, w.CpteActuel, KeyModifiers(), DesktopApplication::OwnModifiersHold(),
                     UidlOffert ? UidlSession.value(number) : QByteArray()};
      w.ResumeWorker(w.ThreadRelMess(), false);
      QMetaObject::invokeMethod(
          &w, [&w, row, message] { ListFetchedRow(w, row, message); }, Qt::QueuedConnection);
    }
  }
  w.ReceptEnCours = false;
  Stamp();
}
