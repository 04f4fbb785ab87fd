// The class commands on one, the selected or all rows; the class counts.

#include "tests/messages/MessagesFixture.h"

#include "messages/MessagesShared.h"
#include "texts/Localisation.h"

namespace {

// Rows with these word-list classes (and the same class in effect).
void Rows(WinMain& w, const QStringList& dico) {
  // Column 10 holds the class in effect, which the commands change, and column 11 the word-list
  // class. Both start equal here, so a later difference comes from the command under test.
  auto* list = w.ListBoxMessages();
  list->RemoveAllRows();
  for (int i = 0; i < dico.size(); ++i) {
    list->AddRow(QStringList{QString(), QString::number(i + 1), QString(), QString(), QString(), QString(), QString(),
                             QString(), QString(), QStringLiteral("0"), dico[i], dico[i], QString()});
  }
  // The total and the account's count must match the rows just added: when they differ from the
  // row count, CompterMessages reports it and empties the list.
  w.NbTousMess = int(dico.size());
  w.NbMessage = QList<int>{int(dico.size())};
}

QStringList Classes(WinMain& w) {
  QStringList out;
  for (int r = 0; r < w.ListBoxMessages()->RowCount(); ++r) out << w.ListBoxMessages()->CellTextAt(r, 10);
  return out;
}

}  // namespace

// One row of each class shows what a command does to every starting class. For example "connu"
// turns the spam row to "inco" and leaves the other two, while "insp" turns the "inco" row to spam
// and spares "connu".
TEST_F(MessagesTest, CommandsOnAllRowsFollowTheTable) {
  const QStringList dico{QStringLiteral("spam"), QStringLiteral("inco"), QStringLiteral("connu")};
  const struct {
    const char* command;
    QStringList after;
  } cases[] = {
      {"spam", {"spam", "spam", "spam"}},
      {"connu", {"inco", "inco", "connu"}},
      {"insp", {"spam", "spam", "connu"}},
      {"vrif", {"spam", "inco", "connu"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The rows are built anew for each case, since the command before has changed their classes.
    Rows(w(), dico);
    // Row -1 stands for all rows, whatever is selected.
    w().RevertMessages(-1, QString::fromLatin1(c.command));
    EXPECT_EQ(Classes(w()), c.after);
    EXPECT_EQ(w().PushButtPurger()->Enabled(), c.after.contains(QStringLiteral("spam")));
    EXPECT_EQ(w().NbSpam, c.after.count(QStringLiteral("spam")));
    EXPECT_EQ(w().NbConnu, c.after.count(QStringLiteral("connu")));
    EXPECT_EQ(Messages::LastSpamCountText(), QString::number(w().NbSpam) + Localisation::Txt_spam());
    EXPECT_EQ(Messages::LastSpamCountHelpTag(), QStringLiteral("? : %1\n• : %2").arg(w().NbInconnu).arg(w().NbConnu));
  }
}

TEST_F(MessagesTest, ToggleOnOneRowAndOnTheSelection) {
  Rows(w(), {QStringLiteral("connu"), QStringLiteral("spam"), QStringLiteral("inco")});
  auto* list = w().ListBoxMessages();
  // "inco" twice: connu -> spam -> connu; spam -> inco -> spam.
  list->setSelectedRowIndex(0);
  // The class in effect alone does not decide the result: from spam, row 0 goes back to "connu"
  // but row 1 goes to "inco". The two rows differ in their word-list class in column 11.
  w().RevertMessages(0, QStringLiteral("inco"));
  EXPECT_EQ(list->CellTextAt(0, 10), QStringLiteral("spam"));
  // The dot is 0 for spam, 1 for grey and 2 for "connu".
  EXPECT_EQ(w().PtitRond, 0);
  w().RevertMessages(0, QStringLiteral("inco"));
  EXPECT_EQ(list->CellTextAt(0, 10), QStringLiteral("connu"));
  EXPECT_EQ(w().PtitRond, 2);
  list->setSelectedRowIndex(1);
  w().RevertMessages(1, QStringLiteral("inco"));
  w().RevertMessages(1, QStringLiteral("inco"));
  EXPECT_EQ(list->CellTextAt(1, 10), QStringLiteral("spam"));
  // The selected rows (-2): two rows selected, the dot grey and the text emptied.
  w().TxtAreaSource()->setText(QStringLiteral("shown"));
  // This adds row 2 to the selection, which already holds row 1. Row 0 stays outside it and must
  // keep "connu".
  list->setRowSelectedAt(2, true);
  w().RevertMessages(-2, QStringLiteral("spam"));
  EXPECT_EQ(Classes(w()), (QStringList{"connu", "spam", "spam"}));
  // Both selected rows are spam, yet the dot is grey and not 0, because more than one row is
  // selected.
  EXPECT_EQ(w().PtitRond, 1);
  EXPECT_TRUE(w().TxtAreaSource()->Text().isEmpty());
  // No row selected: nothing changes, counts recomputed.
  list->setSelectedRowIndex(-1);
  w().RevertMessages(-2, QStringLiteral("connu"));
  EXPECT_EQ(Classes(w()), (QStringList{"connu", "spam", "spam"}));
  EXPECT_EQ(w().NbSpam, 2);
  EXPECT_TRUE(w().PushButtPurger()->Enabled());
  // All rows with one selected: the dot shows its new class; the text stays.
  list->setSelectedRowIndex(0);
  w().TxtAreaSource()->setText(QStringLiteral("shown"));
  w().RevertMessages(-1, QStringLiteral("connu"));
  EXPECT_EQ(w().PtitRond, 2);
  EXPECT_EQ(w().TxtAreaSource()->Text(), QStringLiteral("shown"));
  // Row 0 was "connu" already and the command takes the two others out of spam, so nothing is left
  // to purge.
  EXPECT_FALSE(w().PushButtPurger()->Enabled());
}

TEST_F(MessagesTest, StrayCommandsAndClassesAreReported) {
  Rows(w(), {QStringLiteral("spam"), QStringLiteral("inco"), QStringLiteral("connu")});
  auto* list = w().ListBoxMessages();
  for (int r = 0; r < 3; ++r) list->setRowSelectedAt(r, true);
  kgtest::ScriptedDialogs dialogs;
  // The answer is queued before the call because the dialog opens during it; pending() at 0 then
  // proves that it was shown.
  dialogs.answer(1, [](const auto& r) { EXPECT_TRUE(r.message.contains(QLatin1String("RevertMessages Ftm = bogus"))); });
  w().RevertMessages(-2, QStringLiteral("bogus"));
  EXPECT_EQ(Classes(w()), (QStringList{"spam", "inco", "connu"}));
  EXPECT_EQ(dialogs.pending(), 0);

  // A stray class is counted nowhere, with one beep and one message.
  list->setCellTextAt(1, 10, QStringLiteral("odd"));
  platform::testing::ResetBeepCount();
  dialogs.answer(1, [](const auto& r) { EXPECT_TRUE(r.message.contains(QLatin1String("Which case ? = odd"))); });
  w().CompterMessages(true);
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  // Three rows are listed, but the "odd" one adds to none of the three counts.
  EXPECT_EQ(w().NbSpam + w().NbInconnu + w().NbConnu, 2);

  // A row count that differs from the total empties the list.
  w().NbTousMess = 5;
  // The account's count is raised along with the total so that the two agree at 5, and only the 3
  // rows listed contradict them.
  w().NbMessage = QList<int>{5};
  dialogs.answer(1, [](const auto& r) { EXPECT_TRUE(r.message.contains(QLatin1String("ListBoxMessages.RowCount = 3"))); });
  w().CompterMessages(true);
  // The beep count was not reset since the stray class gave 1, so this call adds 3.
  EXPECT_EQ(platform::testing::BeepCount(), 4);
  EXPECT_EQ(list->RowCount(), 0);
  EXPECT_EQ(w().NbTousMess, 0);
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(MessagesTest, CountAtTheEndOfAFetchTakesTheAccountsSum) {
  Rows(w(), {QStringLiteral("spam"), QStringLiteral("inco"), QStringLiteral("connu")});
  w().UserCpte = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  // An account at -1 adds nothing to the sum: 2 + 1 gives 3, the number of rows. Adding the -1
  // would give 2, and the mismatch would empty the list.
  w().NbMessage = QList<int>{2, -1, 1};
  w().NbTousMess = 0;
  w().CompterMessages(true);
  EXPECT_EQ(w().NbTousMess, 3);
  EXPECT_EQ(w().NbSpam, 1);
}
