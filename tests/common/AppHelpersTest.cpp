/*
 * Puts helpers of App through tables of inputs and expected results, then checks the registry of
 * file types. The port, socket and selection helpers are tried at the edges of their ranges. The
 * mail application tests work on desktop entries in a temporary home, where FaireMailAppPath
 * shortens a path it is given and, for an empty argument, expands the one stored in MailAppPath.
 * The registry has to be filled by _Initialize before its types and the dialog filters built on
 * them can be used.
 */
#include "app/App.h"
#include "app/FileTypes.h"
#include "common/Fncts.h"
#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using platform::FolderItem;

namespace {

// The second argument is the port to fall back on: 65535 is kept, while 65536 with a default of 25
// gives 25. Zero and negative numbers fall back too.
TEST(VrifPort, KeepsPortsFrom1To65535) {
  App app;
  const std::pair<std::pair<int, int>, int> cases[] = {
      {{-1, 110}, 110}, {{0, 25}, 25},         {{1, 110}, 1},         {{995, 110}, 995},
      {{40000, 110}, 40000}, {{65535, 25}, 65535}, {{65536, 25}, 25}, {{99999, 110}, 110},
  };
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(app.VrifPort(args.first, args.second), expected) << args.first;
}

// With true, codes 3 to 6 are kept and the others tried give 1. With false, 0 is kept and the
// others tried give 1, even 3.
TEST(VrifSockType, GivesTheCodeOrItsDefault) {
  App app;
  const std::pair<std::pair<int, bool>, int> cases[] = {
      {{2, true}, 1},  {{6, true}, 6},  {{0, true}, 1},  {{1, true}, 1},   {{3, true}, 3},  {{4, true}, 4},
      {{5, true}, 5},  {{7, true}, 1},  {{-1, true}, 1}, {{0, false}, 0},  {{1, false}, 1}, {{3, false}, 1},
      {{-1, false}, 1},
  };
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(app.VrifSockType(args.first, args.second), expected) << args.first << " " << args.second;
}

TEST(SelLignListe, MovesOrCollapsesTheSelection) {
  struct Case {
    std::set<int> selected;
    int step;
    int lastRow;
    bool beep;
    int row;
    int beeps;
  };
  // One selected row moves by the step and stays at the ends, with a beep if asked for. Several
  // rows collapse without moving: {1, 3} gives 1 for a step up and 3 for a step down. No selection
  // gives row 0, and an empty list, whose last row is -1, gives -1.
  const Case cases[] = {
      {{4}, +1, 4, false, 4, 0}, {{4}, +1, 4, true, 4, 1}, {{0}, -1, 4, false, 0, 0}, {{0}, -1, 4, true, 0, 1},
      {{2}, +1, 4, true, 3, 0},  {{2}, -1, 4, true, 1, 0}, {{1, 3}, -1, 4, true, 1, 0}, {{1, 3}, +1, 4, true, 3, 0},
      {{}, -1, 4, true, 0, 0},   {{}, +1, 4, true, 0, 0},  {{}, +1, -1, false, -1, 0}, {{}, -1, -1, true, -1, 1},
  };
  for (const Case& c : cases) {
    platform::testing::ResetBeepCount();
    const int row = App::SelLignListeRows([&](int r) { return c.selected.count(r) > 0; }, c.step, c.lastRow, c.beep);
    EXPECT_EQ(row, c.row) << c.step << " " << c.lastRow;
    EXPECT_EQ(platform::testing::BeepCount(), c.beeps) << c.step << " " << c.lastRow;
  }
}

TEST(SelLignListe, ReportsAStepOtherThanOne) {
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nSelLignListe\nnNbre = 2");
  });
  platform::testing::ResetBeepCount();
  // A wrong step is reported in a dialog, then answered with row 0 and one beep, although beep is
  // false and rows 1 and 3 are selected.
  EXPECT_EQ(App::SelLignListeRows([](int r) { return r == 1 || r == 3; }, 2, 4, false), 0);
  EXPECT_EQ(platform::testing::BeepCount(), 1);
}

// Desktop entries in a personal and a system folder, and the desktop's mail handler.
class MailApp : public ::testing::Test {
protected:
  // All the XDG folders are moved into the temporary home, so entries and handlers installed on
  // the machine cannot change a result. Each entry exists in just one of the two application
  // folders.
  void SetUp() override {
    const QString home = kgtest::TempHome();
    personal = home + "/data/applications";
    system = home + "/sys/applications";
    setenv("XDG_DATA_HOME", QFile::encodeName(home + "/data").constData(), 1);
    setenv("XDG_DATA_DIRS", QFile::encodeName(home + "/sys").constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config").constData(), 1);
    setenv("XDG_CONFIG_DIRS", QFile::encodeName(home + "/etc-xdg").constData(), 1);
    // The desktop's name can bring in a mimeapps.list of its own that goes before the general one,
    // so it is unset.
    unsetenv("XDG_CURRENT_DESKTOP");
    thunderbird = write(personal + "/thunderbird.desktop", "[Desktop Entry]\nExec=thunderbird %u\n");
    evolution = write(system + "/evolution.desktop", "[Desktop Entry]\nExec=evolution %U\n");
  }
  static FolderItem write(const QString& path, const QByteArray& content) {
    return FolderItem(kgtest::WriteFile(path, content));
  }
  QString personal, system;
  FolderItem thunderbird, evolution;
  App app;
};

// A path inside either applications folder is cut to a colon and the file name; the folder it came
// from is not recorded. A path from elsewhere stays whole.
TEST_F(MailApp, ShortensAPathInAnApplicationsFolder) {
  EXPECT_EQ(app.FaireMailAppPath(Fncts::AbsPath_f(thunderbird, true)), ":thunderbird.desktop");
  EXPECT_EQ(app.FaireMailAppPath(Fncts::AbsPath_f(evolution, true)), ":evolution.desktop");
  const QString elsewhere = Fncts::AbsPath_f(write(kgtest::TempHome() + "/bin/mymail", "#!/bin/sh\n"), true);
  EXPECT_EQ(app.FaireMailAppPath(elsewhere), elsewhere);
  // Paths are compared exactly: another letter case is another folder here.
  const QString otherCase = Fncts::AbsPath_f(thunderbird, true).replace("applications", "Applications");
  EXPECT_EQ(app.FaireMailAppPath(otherCase), otherCase);
}

// The short form does not say which folder is meant, so the entry is looked for: evolution is
// found in the system folder and thunderbird in the personal one. A name found in neither is
// placed in the personal folder. A stored full path comes back unchanged.
TEST_F(MailApp, ExpandsTheShortFormToAnEntryThatExists) {
  app.MailAppPath = ":evolution.desktop";
  EXPECT_EQ(Fncts::GetFitemAbsPath(app.FaireMailAppPath(""), false), evolution);
  app.MailAppPath = ":thunderbird.desktop";
  EXPECT_EQ(Fncts::GetFitemAbsPath(app.FaireMailAppPath(""), false), thunderbird);
  app.MailAppPath = ":missing.desktop";
  EXPECT_EQ(app.FaireMailAppPath(""), Fncts::AbsPath_f(FolderItem(personal), true) + "missing.desktop");
  app.MailAppPath = Fncts::AbsPath_f(FolderItem(kgtest::TempHome() + "/bin/mymail"), true);
  EXPECT_EQ(app.FaireMailAppPath(""), app.MailAppPath);
}

TEST_F(MailApp, TheDefaultIsTheDesktopsMailHandler) {
  // This stored value stands for whatever handles mailto on the desktop, so the result changes
  // with mimeapps.list although MailAppPath stays the same.
  app.MailAppPath = ":Mail.app";
  EXPECT_FALSE(Fncts::GetFitemAbsPath(app.FaireMailAppPath(""), false).Exists()) << "no handler set yet";
  // The two sections name different programs on purpose: the default application must win over the
  // added association listed before it.
  write(kgtest::TempHome() + "/config/mimeapps.list",
        "[Added Associations]\nx-scheme-handler/mailto=thunderbird.desktop;\n"
        "[Default Applications]\nx-scheme-handler/mailto=evolution.desktop;\n");
  EXPECT_EQ(Fncts::GetFitemAbsPath(app.FaireMailAppPath(""), false), evolution);
}

TEST(FileTypes, DefinesFourTypesOnce) {
  FileTypes::InitProperties();
  EXPECT_EQ(FileTypes::QueApp(), nullptr);
  EXPECT_TRUE(FileTypes::pAllFileTypes.empty());
  FileTypes::_Initialize();
  // An ASSERT, because the loop below indexes four entries and would read past the end of a
  // shorter list.
  ASSERT_EQ(FileTypes::pAllFileTypes.size(), 4u);
  const platform::FileType* inOrder[] = {FileTypes::QueApp(), FileTypes::QueText(), FileTypes::Any(),
                                         FileTypes::AcceptDrop()};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(FileTypes::pAllFileTypes[i].get(), inOrder[i]);
  // Asking again must give the same object, not a new one.
  EXPECT_EQ(FileTypes::QueApp(), FileTypes::QueApp());
  EXPECT_EQ(FileTypes::QueApp()->text(), "app/exe");
  EXPECT_EQ(FileTypes::QueText()->text(), "text");
  EXPECT_EQ(FileTypes::Any()->text(), "any");
  EXPECT_EQ(FileTypes::AcceptDrop()->text(), "acceptdrop");
  EXPECT_EQ(FileTypes::Any()->Extensions.split(';'), QStringList({".*"}));
  EXPECT_EQ(FileTypes::QueText()->ConformsTo, "public.text");
  for (const auto& t : FileTypes::pAllFileTypes) EXPECT_TRUE(t->Imported);

  // The dialogs know the registered types by their text form.
  EXPECT_EQ(platform::FileType::DialogNameFilters("text"), QStringList({"text (*.txt)", "* (*)"}));
  // A type with an extension of its own comes first, followed by the filter for all files. The
  // types without one, and a name that is not registered, get only the filter for all files.
  EXPECT_EQ(platform::FileType::DialogNameFilters("app/exe"), QStringList({"app/exe (*.desktop)", "* (*)"}));
  EXPECT_EQ(platform::FileType::DialogNameFilters("any"), QStringList({"* (*)"}));
  EXPECT_EQ(platform::FileType::DialogNameFilters("acceptdrop"), QStringList({"* (*)"}));
  EXPECT_EQ(platform::FileType::DialogNameFilters("unknown"), QStringList({"* (*)"}));
  // Every existing file dropped on the attachment list is accepted.
  EXPECT_TRUE(Fncts::RetAcceptFilDrop(false, false, "", true, true, FileTypes::Any()->Extensions.split(';')));
}

}  // namespace
