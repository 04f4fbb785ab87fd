// The user's class commands on one, the selected or all rows, and the class counts.

#include "app/App.h"
#include "common/Fncts.h"
#include "common/FnctsSystem.h"
#include "mainwindow/WinMain.h"
#include "messages/MessagesShared.h"
#include "platform/core/MessageDialog.h"
#include "texts/Localisation.h"

namespace {

// The new class in effect for a command, from the present class and the word-list class;
// empty for a command or word-list class that is none of the known ones.
QString newClass(const QString& command, const QString& present, const QString& dico) {
  // Only "vrif" needs a known word-list class; the other commands treat an unknown one like any
  // class that is not "connu".
  const bool known = Messages::ClassCode(dico) >= 0;
  if (command == QLatin1String("spam")) return QStringLiteral("spam");
  if (command == QLatin1String("connu")) return dico == QLatin1String("connu") ? dico : QStringLiteral("inco");
  if (command == QLatin1String("insp")) return dico == QLatin1String("connu") ? dico : QStringLiteral("spam");
  if (command == QLatin1String("vrif")) return known ? dico : QString();
  // This command toggles: a row that is not spam becomes spam, and a spam row goes back to "connu"
  // if the word lists say so, else to "inco". A spam row whose word-list class is also "spam"
  // therefore becomes "inco".
  if (command == QLatin1String("inco")) {
    if (present != QLatin1String("spam")) return QStringLiteral("spam");
    return dico == QLatin1String("connu") ? dico : QStringLiteral("inco");
  }
  return {};
}

bool isCommand(const QString& c) {
  return c == QLatin1String("spam") || c == QLatin1String("connu") || c == QLatin1String("insp") ||
         c == QLatin1String("vrif") || c == QLatin1String("inco");
}

}  // namespace

// Here rows is a row index, -1 for all rows or -2 for the selected ones. Column 10 holds the
// present class, column 11 the word-list class.
void WinMain::RevertMessages(int rows, const QString& command) {
  auto* list = ListBoxMessages();
  // The row whose class the dot will show: an index, -1 while none is found, -2 once several are
  // selected.
  int s = rows >= 0 ? rows : -1;
  const int count = std::min(NbTousMess, list->RowCount());
  const QString eol = QStringLiteral("\n");
  for (int i = 0; i < count; ++i) {
    bool endWalk = false;
    if (i == rows || rows == -1 || (rows == -2 && list->RowSelectedAt(i))) {
      const QString dico = list->CellTextAt(i, 11);
      const QString cls = newClass(command, list->CellTextAt(i, 10), dico);
      if (cls.isEmpty()) {
        // A known command gives an empty class only for "vrif" with an unknown word-list class, so
        // the message then shows that class, otherwise the command.
        const QString detail = isCommand(command) ? QStringLiteral("RevertMessages Cell(nNbre, 11) = ") + dico
                                                  : QStringLiteral("RevertMessages Ftm = ") + command;
        platform::MessageBox(QStringLiteral("Error !") + eol + QStringLiteral("Please contact the authors.") + eol + eol +
                             detail);
        endWalk = true;
        i = count - 1;  // the selection step below looks at the last row
      } else {
        list->setCellTextAt(i, 10, cls);  // the row's dot follows
      }
    }
    if (list->RowSelectedAt(i)) {
      if (rows < 0) {
        // With rows 2, 5 and 7 selected, s goes from -1 to 2, then to -2, and stays there.
        s = s == -1 ? i : -2;
      } else if (i != rows) {
        platform::MessageBox(QStringLiteral("Error !") + eol + QStringLiteral("Please contact the authors.") + eol +
                             QStringLiteral("RevertMessages, should be equal") + eol + QStringLiteral("nNbre = ") +
                             QString::number(i) + eol + QStringLiteral("LignesAfaire = ") + QString::number(rows) + eol +
                             QStringLiteral("LigneSelect = ") + QString::number(s));
      }
    }
    // Rows handled before the failure keep their new class, and the sort and recount below still
    // run.
    if (endWalk) break;
  }

  // Read before the sort, which may move the row away from index s.
  if (s >= 0) {
    const QString cls = list->CellTextAt(s, 10);
    const int code = Messages::ClassCode(cls);
    if (code >= 0) PtitRond = std::int16_t(code);
    else platform::MessageBox(Fncts::kErreurAuteurs + eol + QStringLiteral("RevertMessages Which Case CoulPtitRond ? = ") + cls);
  } else {
    // With no single row to show, the source text is emptied and the dot takes 1, the code of
    // "inco".
    TxtAreaSource()->setText(QString());
    PtitRond = 1;
  }
  RefreshPtitRond();
  list->Sort();
  // The recount sets NbSpam, which the next line reads to enable the button.
  CompterMessages(true);
  PushButtPurger()->setEnabled(NbSpam > 0);
}

// Checks the message total against the accounts and the list before counting classes; without
// withClasses it stops after those checks.
void WinMain::CompterMessages(bool withClasses) {
  // A message, or a count output (11: the label text, 12: its help tag): performed at
  // once on the main thread, or left in the mailbox when the fetch thread itself counts.
  auto deliver = [this](std::int16_t request, const QString& text) {
    // One text and one number make up the mailbox, so both are filled before the timer starts, and
    // the fetch thread pauses before it can deliver the next one.
    ThrText = text;
    platform::Thread* fetch = ThreadRelMess();
    if (fetch && platform::Thread::Current() == fetch) {
      ThrNo = request;
      TimerThr()->setRunMode(platform::Timer::RunModes::Single);
      fetch->Pause();
      return;
    }
    if (request == 11) Messages::ShowSpamCount(text);
    else if (request == 12) Messages::ShowSpamCountHelpTag(text);
    else platform::MessageBox(text);
  };
  const QString eol = QStringLiteral("\n");
  const QString head = Fncts::kErreurAuteurs + eol + QStringLiteral("CompterMessages") + eol;

  int sum = 0;
  // ResetListe marks accounts with -1, so only positive counts are added: 3, -1 and 2 give 5.
  for (int i = 0; i < UserCpte.size() && i < NbMessage.size(); ++i)
    if (NbMessage[i] > 0) sum += NbMessage[i];
  // A zero total takes over the sum; a differing one is reported but kept.
  if (NbTousMess == 0) NbTousMess = sum;
  else if (NbTousMess != sum)
    deliver(0, head + QStringLiteral("NbTousMess = ") + QString::number(NbTousMess) + eol + QStringLiteral("TampNbre = ") +
                   QString::number(sum));

  auto* list = ListBoxMessages();
  // The class loop reads one row per message, so when the numbers differ the list is emptied and
  // no classes are counted.
  if (NbTousMess != list->RowCount()) {
    Fncts::BeepNbT(3);
    deliver(0, head + QStringLiteral("NbTotalMess = ") + QString::number(NbTousMess) + eol +
                   QStringLiteral("ListBoxMessages.RowCount = ") + QString::number(list->RowCount()));
    ResetListe(true);
    return;
  }
  if (!withClasses) return;

  NbSpam = NbInconnu = NbConnu = 0;
  for (int r = 0; r < NbTousMess; ++r) {
    const QString cls = list->CellTextAt(r, 10);
    switch (Messages::ClassCode(cls)) {
      case 0: ++NbSpam; break;
      case 1: ++NbInconnu; break;
      case 2: ++NbConnu; break;
      // A row with an unknown class enters none of the three counts, which then add up to less
      // than NbTousMess.
      default:
        Fncts::BeepNbT(1);
        deliver(0, head + QStringLiteral("Which case ? = ") + cls + QStringLiteral(" ≠ spam or connu or inco ?"));
        break;
    }
  }
  deliver(11, QString::number(NbSpam) + Localisation::Txt_spam());
  deliver(12, QStringLiteral("? : ") + QString::number(NbInconnu) + eol + QStringLiteral("• : ") + QString::number(NbConnu));
}
