#pragma once
// The program's working state held by the main window: the account table, the arrays of
// the fetched messages, the state of the running fetch or purge with the message counts,
// the mailbox between the workers and the main thread, the word-list counts, the date
// tables, the sort after a fetch and a few interface values.
//
// Every part reads and writes these fields directly through WinMain::instance(); there
// are no accessors and no locks (the workers are cooperative fibers on the main thread).
// Counts, message numbers, list rows, ports and positions are int; codes that can never
// leave 16 bits stay std::int16_t.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform {
// The parsed message (headers and fetched top lines); defined with the mail model.
class EmailMessage;
}  // namespace platform

class WinMainState {
public:
  // ---- The account table: twenty parallel arrays, one element per account, indexed by
  // account number in the user's order. They always have the same size and change size
  // or order only all together.
  QStringList UserCpte;          // account name, unique
  QStringList UserEmail;         // the user's own addresses, separated by spaces
  QStringList UserNameIn;        // POP3 user name
  QStringList UserPassIn;        // POP3 password (never in the account block of the prefs)
  QList<bool> PassCrypt;         // log in with APOP
  QStringList ServerPOP;         // POP3 host
  QList<int> PortIn;             // POP3 port; negative: the default 110
  QList<bool> SecureSLin;        // POP3 over TLS
  QList<std::int16_t> SSLTypeIn; // connection-type code of the POP3 socket (1 by default)
  QList<bool> Include;           // takes part in a fetch of the included accounts
  QStringList UserNameOut;       // SMTP user name
  QStringList UserPassOut;       // SMTP password
  QStringList ServerSMTP;        // SMTP host
  QList<int> PortOut;            // SMTP port; negative: the default 25
  QList<bool> SecureSLout;       // SMTP over TLS
  QList<std::int16_t> SSLTypeOut; // connection-type code of the SMTP socket
  QList<std::int16_t> ModeSMTP;  // SMTP connection mode, 0 or 1
  QList<bool> AuthentifOut;      // the SMTP server requires authentication
  QStringList SignaturEm;        // signature of composed messages, may hold several lines
  QList<int> NbMessage;          // messages found by the last fetch; -1: no count

  // ---- The message arrays: one element per listed message; element i belongs to the
  // list row whose No is i + 1. Emptied together at the start of a fetch, one element
  // appended to each per message fetched.
  QList<std::shared_ptr<platform::EmailMessage>> EmailNo;  // the message as received
  QStringList EmailTHtml;        // the HTML body as plain text
  QStringList EmailPText;        // the plain-text body
  QStringList EmailDestA;        // To addresses, decoded
  QStringList EmailDestCC;       // Cc addresses, decoded
  // Where the header reads more than one way, the readings not shown, for their pass words
  // and the recipient check only (isSpam); empty otherwise: their texts and summary
  // fields, their To and Cc.
  QStringList EmailAutresTextes;
  QStringList EmailAutresDest;
  // By message: whether a pass word of those readings keeps it, with the word lists it was found
  // with, so that showing a message again does not search them again.
  QHash<int, std::pair<std::uint64_t, int>> EmailAutresClasse;
  // By message: the form its class in effect was found in when it is not the summary
  // with the plain text (a key held in the program while the fetch listed it): the
  // source, and the raw form. Its history record holds that form.
  QHash<int, std::pair<bool, bool>> EmailFormeClasse;
  QStringList EmailTaille;       // size text; begins with ">" when the message was cut
  QStringList EmailPJ;           // attachment names joined by ", "
  QList<QDateTime> EmailDate;    // sending date in the computer's time zone

  // ---- The running fetch or purge (at most one runs at a time).
  bool BtnReleverMessOn = false;  // a fetch is running
  bool BtnSupprMessOn = false;    // a purge is running
  bool SupprOn = false;           // the current run is a purge
  bool DrapRelAuto = false;       // the current run was started automatically
  int CpteArelever = 0;           // accounts to fetch: -3 included, -2 all, k account k
  int CpteActuel = 0;             // account being worked on; -1 once a run has finished
  bool ConnectEnCours = false;    // a connection attempt is in progress
  bool Connecte = false;          // the POP3 connection is established
  bool DeconnectEnCours = false;  // a disconnection (QUIT) is in progress
  bool ReceptEnCours = false;     // an answer to TOP or DELE is awaited
  int IdMessage = 0;              // server message number being fetched, re-read or deleted
  int NoMessage = 0;              // list number being fetched (fetch) or row index (purge)
  bool CtrlMail = false;          // purge identity check of the message re-read
  bool ErreurID = false;          // a TOP answer carried another message number
  std::int32_t NbLignChargees = 0;  // body lines asked with each TOP (20 to 999999)
  bool ArretUrg2 = false;         // a second emergency stop was asked
  // The status text of a QUIT left unanswered with deletions pending: it stays on the
  // status line until the next run starts; empty when none.
  QString StatutQuitEnDoute;

  // Message counts.
  int NbTousMess = 0;   // messages in the list (also the badge value)
  int NbSpam = 0;       // rows classed "spam"
  int NbConnu = 0;      // rows classed "connu"
  int NbInconnu = 0;    // rows classed "inco"
  int NbTsMessMem = 0;  // message total of the previous fetch (new mail detection)

  // ---- The mailbox: a worker leaves a request here, starts TimerThr and pauses.
  std::int16_t ThrNo = 0;  // request code
  QString ThrText;         // text argument of the request
  QString ThrTextB;        // second text of request 2
  QStringList ThrListBoxM = QStringList(11);  // copy of cells 0 to 10 of one list row
  QStringList TampAlerte;  // purge alert: empty, or message and explanation

  // ---- Word-list counts: rows of ListBoxMotsBloquer and ListBoxMotsPasser.
  int NbBloquer = 0;
  int NbPasser = 0;

  // ---- Date and time-zone tables (window-private).
  QStringList MoisTexte = QStringList(12);  // "Jan" to "Dec", set at opening
  QStringList MoisNbreT = QStringList(12);  // "01" to "12", set at opening
  double OrdiGMTdec = 0;                    // the computer's offset from GMT, seconds
  QStringList DecHorTexte;                  // time-zone names
  QList<double> DecHorNbre;                 // their offsets, seconds
  QString ShortDateSep;                     // date separator of the user's locale
  QString ShortTimeSep;                     // time separator of the user's locale

  // ---- The sort after a fetch.
  std::int16_t LBmessSortCol = 0;  // column of the message list
  bool LBmessSortDirAsc = false;   // ascending

  // ---- Interface values.
  std::int16_t PtitRond = 0;        // class dot: 0 red, 1 grey, 2 green
  int SepOrgY = 0;                  // (private) mouse offset inside the splitter
  int ClicX = 0;                    // (private) last mouse-down in TxtAreaSource
  int ClicY = 0;
  QString DefLargeColListMessages;  // (private) the list's built column widths
  bool DrapTimerFVM = false;        // (private) the quit timer is closing the window
  QStringList SonExt;               // extensions tried for a user's sound file
  QString TxtLogErr;                // send report of the message window
};
