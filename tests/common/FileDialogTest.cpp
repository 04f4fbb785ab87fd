/*
 * Runs Fncts::MyDialogLoad and MyDialogSave against scripted answers instead of real dialogs. A
 * test queues answers in ScriptedDialogs, makes its calls, then checks the returned FolderItem and
 * the requests recorded in seen(). Answers are taken in the order queued, so the queue must match
 * the order in which dialogs open, nested ones included. Two shared flags, DrapMenu and
 * DrapDiagBox, change while a dialog is up and must come back afterwards.
 */
#include "common/Fncts.h"
#include "platform/system/SystemFolders.h"
#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::FolderItem;
using Kind = platform::testing::DialogRequest::Kind;

namespace {

FolderItem makeFile(const QString& path) { return FolderItem(kgtest::WriteFile(path)); }

TEST(FileDialogs, CancelGivesNilAndPutsTheFlagsBack) {
  kgtest::ScriptedDialogs dialogs;
  // Runs while the dialog is up, the one moment when the changed flags can be seen.
  const auto busy = [](const platform::testing::DialogRequest& r) {
    EXPECT_FALSE(Fncts::DrapMenu);
    EXPECT_TRUE(Fncts::DrapDiagBox);
  };
  dialogs.answer(0, busy).answer(0, busy);
  Fncts::DrapMenu = true;
  Fncts::DrapDiagBox = false;
  EXPECT_TRUE(Fncts::MyDialogLoad({}, "Choose", "any", nullptr, true).isNull());
  EXPECT_TRUE(Fncts::DrapMenu);
  EXPECT_FALSE(Fncts::DrapDiagBox);
  // The second round starts from false: code that simply set DrapMenu to true on closing would
  // pass the first round and fail here.
  Fncts::DrapMenu = false;
  EXPECT_TRUE(Fncts::MyDialogSave({}, "Save", "text", "Log.txt", nullptr, true).isNull());
  EXPECT_FALSE(Fncts::DrapMenu);
  EXPECT_FALSE(Fncts::DrapDiagBox);
  ASSERT_EQ(dialogs.seen().size(), 2u);
  EXPECT_EQ(dialogs.seen()[0].kind, Kind::OpenFile);
  EXPECT_EQ(dialogs.seen()[0].message, "Choose");
  EXPECT_EQ(dialogs.seen()[0].filter, "any");
  EXPECT_EQ(dialogs.seen()[1].kind, Kind::SaveFile);
  EXPECT_EQ(dialogs.seen()[1].explanation, "") << "the title stays empty";
}

// A message dialog shown while a file dialog is up (or the other way round) leaves the
// dialog flag up until the outer one has ended too.
TEST(FileDialogs, ShareTheDialogDepthWithMessageDialogs) {
  kgtest::ScriptedDialogs dialogs;
  Fncts::DrapMenu = true;
  Fncts::DrapDiagBox = false;
  auto inner = [](const char* what, auto&& open) {
    return [what, open](const platform::testing::DialogRequest&) {
      SCOPED_TRACE(what);
      open();
      EXPECT_TRUE(Fncts::DrapDiagBox) << "the outer dialog is still up";
      EXPECT_FALSE(Fncts::DrapMenu);
    };
  };
  // The outer file dialog takes the first answer, 0, and its callback opens the message dialog,
  // which takes the 1 queued behind it. The load therefore still ends as cancelled.
  dialogs.answer(0, inner("message in a file dialog", [] { Fncts::MyDialogBox("Q", "", "Ok", "", "", 0, nullptr, false); }))
      .answer(1);
  EXPECT_TRUE(Fncts::MyDialogLoad({}, "Choose", "any", nullptr, false).isNull());
  EXPECT_FALSE(Fncts::DrapDiagBox);
  EXPECT_TRUE(Fncts::DrapMenu);

  // Nested the other way: the outer message dialog takes the 1 and returns it, while the save
  // dialog inside it takes the 0.
  dialogs.answer(1, inner("file in a message dialog", [] { Fncts::MyDialogSave({}, "Save", "text", "Log.txt", nullptr, false); }))
      .answer(0);
  EXPECT_EQ(Fncts::MyDialogBox("Q", "", "Ok", "", "", 0, nullptr, false), 1);
  EXPECT_FALSE(Fncts::DrapDiagBox);
  EXPECT_TRUE(Fncts::DrapMenu);
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST(FileDialogs, AnswerTheChosenItem) {
  const QString chosen = kgtest::TempHome() + "/picked.txt";
  kgtest::ScriptedDialogs dialogs;
  // The second path is not created beforehand, since a save dialog may name a file that does not
  // exist yet.
  dialogs.answerPath(chosen).answerPath(kgtest::TempHome() + "/new name.txt");
  EXPECT_EQ(Fncts::MyDialogLoad({}, "p", "any", nullptr, true), FolderItem(chosen));
  const FolderItem saved = Fncts::MyDialogSave({}, "p", "text", "", nullptr, true);
  EXPECT_EQ(saved.Name(), "new name.txt");
  EXPECT_FALSE(saved.Exists());
}

TEST(FileDialogs, StartInTheRightFolderWithTheRightName) {
  const QString home = kgtest::TempHome();
  const FolderItem log = makeFile(home + "/exports/Log.txt");
  const FolderItem readme = makeFile(home + "/exports/Readme");
  // The accents are stored as letter plus combining mark, but the proposed name is expected in
  // composed form.
  const FolderItem accented = makeFile(home + QStringLiteral("/exports/Re\u0301sume\u0301.tar.txt"));
  const FolderItem folder = log.Parent();
  struct Case {
    FolderItem initial;
    QString suggested;
    QString folder;
    QString proposed;
  };
  // Without a suggestion the item's own name is proposed less its last extension, so .tar.txt
  // leaves .tar; a suggestion is kept whole. A folder is its own start and proposes no name.
  const Case cases[] = {
      {log, "", folder.NativePath(), "Log"},
      {log, "Log Kestrelgate.txt", folder.NativePath(), "Log Kestrelgate.txt"},
      {readme, "", folder.NativePath(), "Readme"},
      {accented, "", folder.NativePath(), QStringLiteral("R\u00e9sum\u00e9.tar")},
      {folder, "", folder.NativePath(), ""},
      {folder, "Log Kestrelgate.txt", folder.NativePath(), "Log Kestrelgate.txt"},
      {FolderItem(home + "/exports/not-yet.txt"), "", folder.NativePath(), "not-yet"},
  };
  kgtest::ScriptedDialogs dialogs;
  for (size_t i = 0; i < std::size(cases); ++i) dialogs.answer(0);
  for (const Case& c : cases) Fncts::MyDialogSave(c.initial, "p", "text", c.suggested, nullptr, true);
  ASSERT_EQ(dialogs.seen().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(dialogs.seen()[i].initialFolder, cases[i].folder) << i;
    EXPECT_EQ(dialogs.seen()[i].suggestedName, cases[i].proposed) << i;
  }
}

TEST(FileDialogs, WithoutAnItemStartInDocumentsOrTheHomeFolder) {
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(0).answer(0);
  const QString documents = kgtest::TempHome() + "/Documents";
  // With Documents gone the first dialog must fall back to the home folder; the second call comes
  // after the folder is made again.
  QDir(documents).removeRecursively();
  Fncts::MyDialogLoad({}, "p", "any", nullptr, true);
  ASSERT_TRUE(QDir().mkpath(documents));
  ASSERT_EQ(platform::SpecialFolder::Documents(), FolderItem(documents));
  Fncts::MyDialogLoad({}, "p", "any", nullptr, true);
  EXPECT_EQ(dialogs.seen()[0].initialFolder, kgtest::TempHome());
  EXPECT_EQ(dialogs.seen()[1].initialFolder, documents);
}

TEST(FileDialogs, ARootItemThatIsAFolderIsItsOwnStart) {
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(0);
  Fncts::MyDialogLoad(FolderItem("/"), "p", "app/exe", nullptr, false);
  EXPECT_EQ(dialogs.seen()[0].initialFolder, "/");
}

}  // namespace
