/*
 * Checks the file helpers of Fncts on real files, folders and links under the test's home. Display
 * paths, with a volume name and colons between folders, are written by AbsPath_f and read back by
 * GetFitemAbsPath, and the tests hold the two to being inverses. The other tests cover links,
 * extensions, counting, deletion and revealing. Volumes, beeps and opened addresses go through
 * platform::testing, whose state is shared by the whole process, so tests set or clear what they
 * depend on before using it.
 */
#include "common/Fncts.h"
#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using platform::FolderItem;

namespace {

FolderItem makeFile(const QString& path, const QByteArray& content = "x") {
  return FolderItem(kgtest::WriteFile(path, content));
}

FolderItem makeDir(const QString& path) {
  EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
  return FolderItem(path);
}

FolderItem makeLink(const QString& target, const QString& path) {
  EXPECT_TRUE(QFile::link(target, path)) << path.toStdString();
  return FolderItem(path);
}

// Resolves links along the whole path, so a comparison still holds when the test's home itself
// lies behind a link.
QString canonical(const FolderItem& item) { return QFileInfo(item.NativePath()).canonicalFilePath(); }

// Two volumes mounted on folders of the test's home.
class DisplayPaths : public ::testing::Test {
protected:
  // The folders must exist before they are declared as volumes. Tests that need another set of
  // volumes call SetMountedVolumes again, which replaces this list.
  void SetUp() override {
    base = kgtest::TempHome() + "/volumes";
    disk = makeDir(base + "/disk");
    backup = makeDir(base + "/backup");
    platform::testing::SetMountedVolumes(std::vector<platform::Volume>{{"Disk", disk}, {"Backup", backup}});
  }
  // Drops the made-up volumes, which would otherwise still be in force for the tests that follow
  // in this process.
  void TearDown() override { platform::testing::SetMountedVolumes(std::nullopt); }
  QString base;
  FolderItem disk, backup;
};

// The second argument asks for a closing colon on folders. A file gets none even with true, and a
// volume keeps its colon. As the colon separates folders, one inside a file name is shown as a
// slash: a:b.txt becomes a/b.txt.
TEST_F(DisplayPaths, NameTheVolumeThenTheFolders) {
  const FolderItem users = makeDir(disk.NativePath() + "/Users");
  const FolderItem log = makeFile(disk.NativePath() + "/Users/ann/Documents/Log.txt");
  const FolderItem colon = makeFile(backup.NativePath() + "/Mail/a:b.txt");
  EXPECT_EQ(Fncts::AbsPath_f(users, true), "Disk:Users:");
  EXPECT_EQ(Fncts::AbsPath_f(users, false), "Disk:Users");
  EXPECT_EQ(Fncts::AbsPath_f(disk, true), "Disk:");
  EXPECT_EQ(Fncts::AbsPath_f(log, true), "Disk:Users:ann:Documents:Log.txt");
  EXPECT_EQ(Fncts::AbsPath_f(colon, true), "Backup:Mail:a/b.txt");
}

// A path resolves with or without its closing colon. The result is null when the volume is empty
// or unknown, when a folder on the way is missing, or when a part between two colons is empty; a
// missing last part still gives an item.
TEST_F(DisplayPaths, ResolveBackToTheSameItem) {
  const FolderItem mail = makeDir(backup.NativePath() + "/Mail");
  const FolderItem colon = makeFile(backup.NativePath() + "/Mail/a:b.txt");
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup:Mail:a/b.txt", false), colon);
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup:Mail:", false), mail);
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup:Mail", false), mail);
  EXPECT_EQ(Fncts::GetFitemAbsPath("backup:Mail", false), mail) << "volume names ignore letter case";
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup", false), backup);
  EXPECT_TRUE(Fncts::GetFitemAbsPath(":Mail.app", false).isNull());
  EXPECT_TRUE(Fncts::GetFitemAbsPath("", false).isNull());
  EXPECT_TRUE(Fncts::GetFitemAbsPath("Nowhere:Mail", false).isNull());
  EXPECT_TRUE(Fncts::GetFitemAbsPath("Backup:NoFolder:x.txt", false).isNull());
  EXPECT_TRUE(Fncts::GetFitemAbsPath("Backup::x.txt", false).isNull());
  // A missing item in an existing folder, so that a caller can create it.
  const FolderItem missing = Fncts::GetFitemAbsPath("Backup:Mail:new.txt", false);
  EXPECT_EQ(missing, FolderItem(mail.NativePath() + "/new.txt"));
  EXPECT_FALSE(missing.Exists());
}

TEST_F(DisplayPaths, ResolveOnTheFirstVolumeThatHoldsThePath) {
  const FolderItem second = makeDir(base + "/backup2");
  // Two volumes may carry the same name, so the name alone does not settle which one is meant.
  platform::testing::SetMountedVolumes(std::vector<platform::Volume>{{"Disk", disk}, {"Backup", backup}, {"Backup", second}});
  makeDir(backup.NativePath() + "/Mail");
  const FolderItem onSecond = makeFile(second.NativePath() + "/Mail/x.txt");
  // The first Backup has a Mail folder but no x.txt, so the search has to go on to the second
  // instead of stopping at the first matching folder.
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup:Mail:x.txt", false), onSecond);
  // On neither: the first volume with the folder gives the missing item.
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup:Mail:y.txt", false), FolderItem(backup.NativePath() + "/Mail/y.txt"));
}

// The file lies below both mount points. The deeper one must win, giving Stick:x.txt and not
// Disk:mnt:stick:x.txt.
TEST_F(DisplayPaths, UseTheInnermostMountedVolume) {
  const FolderItem inner = makeDir(disk.NativePath() + "/mnt/stick");
  platform::testing::SetMountedVolumes(std::vector<platform::Volume>{{"Disk", disk}, {"Stick", inner}});
  const FolderItem file = makeFile(inner.NativePath() + "/x.txt");
  EXPECT_EQ(Fncts::AbsPath_f(file, true), "Stick:x.txt");
  EXPECT_EQ(Fncts::GetFitemAbsPath("Stick:x.txt", false), file);
}

TEST_F(DisplayPaths, ResolveTheLastAliasOnlyWhenAsked) {
  const FolderItem target = makeFile(backup.NativePath() + "/real.txt");
  const FolderItem link = makeLink(target.NativePath(), backup.NativePath() + "/link.txt");
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup:link.txt", false), link);
  // Asked to resolve, the function returns the target's canonical path, hence the comparison by
  // path with canonical() and not with the item as it was built.
  EXPECT_EQ(Fncts::GetFitemAbsPath("Backup:link.txt", true).NativePath(), canonical(target));
}

// Uses no fixture, so the paths go through the volumes of the machine itself and the volume name
// is not known in advance. The test therefore checks that each path starts with some name and
// leads back to its item.
TEST(DisplayPathsOnThisSystem, RoundTripUnderTheHomeFolder) {
  const QString home = kgtest::TempHome();
  const QString decomposed = QStringLiteral("Re\u0301sume\u0301 a:b.txt");
  const FolderItem items[] = {
      makeFile(home + "/Documents/Log Kestrelgate.txt"),
      makeFile(home + "/Mail/" + decomposed),
      makeDir(home + QStringLiteral("/\u00c9t\u00e9/sub folder")),
  };
  for (const FolderItem& item : items) {
    const QString display = Fncts::AbsPath_f(item, true);
    EXPECT_FALSE(display.startsWith(QLatin1Char(':'))) << display.toStdString();
    EXPECT_EQ(Fncts::GetFitemAbsPath(display, false), item) << display.toStdString();
  }
  // Displayed in composed form, found again in the form stored on disk.
  EXPECT_TRUE(Fncts::AbsPath_f(items[1], true).endsWith(QStringLiteral("R\u00e9sum\u00e9 a/b.txt")));
  EXPECT_EQ(Fncts::AbsPath_f(FolderItem("/"), true), "Root:");
  // Naff swaps the two separators: with false as second argument a slash becomes a colon, with
  // true a colon becomes a slash. The combining accent in the next check comes out unchanged, so
  // this call does not compose the text.
  EXPECT_EQ(Fncts::Naff("a/b", false, false), "a:b");
  EXPECT_EQ(Fncts::Naff(QStringLiteral("a:e\u0301"), true, false), QStringLiteral("a/e\u0301"));
}

TEST(Aliases, AreTestedAndResolved) {
  const QString home = kgtest::TempHome();
  const FolderItem target = makeDir(home + "/target");
  const FolderItem link = makeLink(target.NativePath(), home + "/link");
  // The target is not created, so the link exists while what it points to does not.
  const FolderItem broken = makeLink(home + "/gone", home + "/broken");
  const FolderItem file = makeFile(home + "/file.txt");

  EXPECT_EQ(Fncts::GetItemMoT_f(link, true).NativePath(), canonical(target));
  EXPECT_EQ(Fncts::GetItemMoT_f(link, false), link);
  // A broken link resolves to a null item, so callers that ask for resolution must test for null.
  // A plain file and the root come back as they are.
  EXPECT_TRUE(Fncts::GetItemMoT_f(broken, true).isNull());
  EXPECT_EQ(Fncts::GetItemMoT_f(file, true), file);
  EXPECT_TRUE(Fncts::GetItemMoT_f(FolderItem(), true).isNull());
  EXPECT_EQ(Fncts::GetItemMoT_f(FolderItem("/"), true), FolderItem("/"));

  EXPECT_TRUE(Fncts::PasNil_Existe_Alias(link, true));
  EXPECT_FALSE(Fncts::PasNil_Existe_Alias(broken, true));
  // With false the link itself is what must exist, so a broken one passes; with true its target
  // must exist as well.
  EXPECT_TRUE(Fncts::PasNil_Existe_Alias(broken, false));
  EXPECT_FALSE(Fncts::PasNil_Existe_Alias(FolderItem(home + "/nothing"), false));
  EXPECT_FALSE(Fncts::PasNil_Existe_Alias(FolderItem(), false));
}

TEST(Extension, GivesTheDottedExtensionOfFilesOnly) {
  const QString home = kgtest::TempHome();
  struct Case {
    FolderItem item;
    bool withoutFolders;
    QString expected;
  };
  // A leading dot does not start an extension, so .profile has none, and of several extensions the
  // last counts: archive.tar.gz gives .gz. The flag makes folders answer with an empty text,
  // whatever their name.
  const Case cases[] = {
      {makeFile(home + "/Report.pdf"), true, ".pdf"},
      {makeFile(home + "/Readme"), true, ""},
      {makeFile(home + "/.profile"), true, ""},
      {makeFile(home + "/archive.tar.gz"), true, ".gz"},
      {makeDir(home + "/conf.d"), true, ""},
      {makeDir(home + "/conf.d"), false, ".d"},
      {makeDir(home + "/App.app"), true, ""},  // no packages here: a folder
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fncts::Extension_f(c.item, c.withoutFolders), c.expected) << c.item.Name().toStdString();
  EXPECT_TRUE(Fncts::IsDoss_f(makeDir(home + "/App.app")));
  EXPECT_FALSE(Fncts::IsPackage_f(makeDir(home + "/App.app")));
  EXPECT_FALSE(Fncts::IsDoss_f(makeFile(home + "/Readme")));
}

// The count includes the folder itself, so an empty one gives 1. Visibility is judged by each
// entry's own name and not by its parents' names.
TEST(CountVisible, CountsTheFolderAndEveryVisibleEntryBelow) {
  const QString root = kgtest::TempHome() + "/count";
  EXPECT_EQ(Fncts::CountVis_fSH(makeDir(root + "/empty")), 1);

  const QString f = root + "/full";
  makeFile(f + "/a.txt");
  makeFile(f + "/.DS_Store");
  makeFile(f + "/sub/b.txt");
  makeFile(f + "/.hidden/c.txt");   // visible name inside a hidden folder: counted
  makeFile(f + "/.hidden/.d");
  makeFile(root + "/elsewhere/1.txt");
  makeFile(root + "/elsewhere/2.txt");
  makeLink(root + "/elsewhere", f + "/link");  // counted, not followed
  // full, a.txt, sub, sub/b.txt, .hidden/c.txt, link
  EXPECT_EQ(Fncts::CountVis_fSH(FolderItem(f)), 6);
  // Starting at the hidden folder, neither it nor .d counts, which leaves c.txt.
  EXPECT_EQ(Fncts::CountVis_fSH(FolderItem(f + "/.hidden")), 1);
  EXPECT_EQ(Fncts::CountVis_fSH(FolderItem(root + "/missing")), 0);
  // A copy counts the same as its original.
  ASSERT_TRUE(FolderItem(f).CopyTo(makeDir(root + "/copy")));
  EXPECT_EQ(Fncts::CountVis_fSH(FolderItem(root + "/copy/full")), 6);
}

// RemoveFileOrFolder returns true when it failed or was stopped, so the false expected here means
// success. The links placed at two depths would lead a careless recursion out to the files that
// must survive.
TEST(RemoveFileOrFolder, DeletesEverythingButNeverFollowsALink) {
  const QString root = kgtest::TempHome() + "/remove";
  const FolderItem outside = makeFile(root + "/keep/precious.txt");
  const FolderItem outsideFile = makeFile(root + "/keep-file.txt");
  const QString doomed = root + "/doomed";
  makeFile(doomed + "/a.txt");
  makeFile(doomed + "/.hidden");
  makeFile(doomed + "/sub/deeper/b.txt");
  makeLink(root + "/keep", doomed + "/sub/to-folder");
  makeLink(outsideFile.NativePath(), doomed + "/to-file");
  makeLink(root + "/gone", doomed + "/broken");

  platform::testing::ResetBeepCount();
  EXPECT_FALSE(Fncts::RemoveFileOrFolder(FolderItem(doomed), false));
  EXPECT_FALSE(FolderItem(doomed).Exists());
  EXPECT_TRUE(outside.Exists());
  EXPECT_TRUE(outsideFile.Exists());

  // The link itself as the item: the link goes, its folder stays.
  const FolderItem link = makeLink(root + "/keep", root + "/link-to-keep");
  EXPECT_FALSE(Fncts::RemoveFileOrFolder(link, false));
  EXPECT_FALSE(link.Exists());
  EXPECT_TRUE(outside.Exists());
}

TEST(RemoveFileOrFolder, ObeysAndRaisesTheEmergencyStop) {
  const QString root = kgtest::TempHome() + "/stop";
  const FolderItem file = makeFile(root + "/a.txt");
  Fncts::ArretUrg = true;
  // With true as second argument the raised ArretUrg stops the deletion before anything is
  // touched, and the call reports true.
  EXPECT_TRUE(Fncts::RemoveFileOrFolder(FolderItem(root), true));
  EXPECT_TRUE(file.Exists());
  // Without obeying, the flag does not matter.
  EXPECT_FALSE(Fncts::RemoveFileOrFolder(FolderItem(root), false));
  EXPECT_FALSE(file.Exists());

  Fncts::ArretUrg = false;
  // A missing item is a failure in both modes, but ArretUrg is raised in the obeying mode alone.
  // It is lowered first because the earlier part of the test left it set.
  EXPECT_TRUE(Fncts::RemoveFileOrFolder(FolderItem(root + "/missing"), false));
  EXPECT_FALSE(Fncts::ArretUrg);
  EXPECT_TRUE(Fncts::RemoveFileOrFolder(FolderItem(root + "/missing"), true));
  EXPECT_TRUE(Fncts::ArretUrg);
}

TEST(Reveal, ShowsTheItemOrOpensAVolumeRoot) {
  platform::testing::ClearOpenedUrls();
  const FolderItem file = makeFile(kgtest::TempHome() + "/reveal/x.txt");
  Fncts::RevealEltFinder(file);
  Fncts::RevealEltFinder(FolderItem("/"));
  EXPECT_EQ(platform::testing::OpenedUrls(), QStringList({file.URLPath(), "file:///"}));
}

}  // namespace

// A volume mounted on a folder whose name starts with "." is not named in display paths:
// the path goes through the volume that holds its mount point, and resolves back.
TEST_F(DisplayPaths, AMountPointWithADotNameResolvesBack) {
  const FolderItem hidden = makeDir(disk.NativePath() + "/.media");
  platform::testing::SetMountedVolumes(std::vector<platform::Volume>{{"Disk", disk}, {".media", hidden}});
  const FolderItem file = makeFile(hidden.NativePath() + "/Mail/x.txt");
  const FolderItem folder = FolderItem(hidden.NativePath() + "/Mail");
  for (const FolderItem& item : {file, folder, hidden}) {
    SCOPED_TRACE(item.NativePath().toStdString());
    // Both forms must resolve: the file, for one, reads Disk:.media:Mail:x.txt, with the hidden
    // folder as a plain step below Disk.
    for (bool folderColon : {false, true}) {
      const QString written = Fncts::AbsPath_f(item, folderColon);
      EXPECT_TRUE(written.startsWith("Disk:.media")) << written.toStdString();
      EXPECT_EQ(Fncts::GetFitemAbsPath(written, false), item) << written.toStdString();
    }
  }
}
