/*
 * Checks how Fncts::DefDossAppDataPref finds or creates the preferences folder below XDG_DATA_HOME
 * and stores it in Fncts::DossierPref. A test points the variable at a data home, prepares what
 * lies there, calls the function, then checks its result, the stored item and the permissions on
 * disk. The environment and DossierPref belong to the whole process, so the variable must be set
 * before the call and restored after it.
 */
#include "common/Fncts.h"
#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using platform::FolderItem;

namespace {

// Gives the permission bits, or -1 when the path cannot be read, which matches no expected mode. A
// link is followed, so the bits are those of its target.
int mode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

void setDataHome(const QString& path) { setenv("XDG_DATA_HOME", QFile::encodeName(path).constData(), 1); }

QString dataFolderIn(const QString& dataHome) { return dataHome + "/org.kestrelgate.Kestrelgate Datas"; }

// The cases share the process's data home: each starts without our folder there (nor a
// file or link in its place) and leaves the environment as it found it.
class PrefsFolder : public ::testing::Test {
protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    setDataHome(kgtest::TempHome() + "/xdg_data_home");
  }
  // The order matters: QFile::remove takes away a file or a link and fails harmlessly on a real
  // folder, which removeRecursively then deletes. With a link still in place, the second step
  // would work on the folder it points to.
  static void Clear() {
    const QString folder = dataFolderIn(kgtest::TempHome() + "/xdg_data_home");
    QFile::remove(folder);
    QDir(folder).removeRecursively();
  }
};

TEST_F(PrefsFolder, IsCreatedPrivateOnFirstStart) {
  const QString dataHome = kgtest::TempHome() + "/fresh/share";
  setDataHome(dataHome);
  ASSERT_FALSE(QFileInfo::exists(dataHome));
  EXPECT_TRUE(Fncts::DefDossAppDataPref());
  EXPECT_EQ(Fncts::DossierPref, FolderItem(dataFolderIn(dataHome)));
  EXPECT_TRUE(Fncts::DossierPref.IsFolder());
  EXPECT_EQ(mode(dataFolderIn(dataHome)), 0700);
  EXPECT_EQ(mode(dataHome), 0700) << "a missing data home is created too";
  // The parents created on the way must be private too, not just the last folder.
  EXPECT_EQ(mode(kgtest::TempHome() + "/fresh"), 0700);
  EXPECT_TRUE(QDir(dataFolderIn(dataHome)).isEmpty());
}

TEST_F(PrefsFolder, KeepsAnExistingFolderAndItsFiles) {
  const QString dataHome = kgtest::TempHome() + "/xdg_data_home";
  setDataHome(dataHome);
  ASSERT_TRUE(QDir().mkpath(dataFolderIn(dataHome)));
  QFile prefs(dataFolderIn(dataHome) + "/Kestrelgate Prefs.txt");
  ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
  prefs.write("Afficher HelpTag :@: True\n");
  prefs.close();
  EXPECT_TRUE(Fncts::DefDossAppDataPref());
  EXPECT_EQ(Fncts::DossierPref, FolderItem(dataFolderIn(dataHome)));
  EXPECT_TRUE(Fncts::DossierPref.Child("Kestrelgate Prefs.txt").Exists());
}

TEST_F(PrefsFolder, AnExistingFolderOpenToOthersBecomesPrivate) {
  const QString dataHome = kgtest::TempHome() + "/loose/share";
  setDataHome(dataHome);
  ASSERT_TRUE(QDir().mkpath(dataFolderIn(dataHome)));
  // Set explicitly because the mode that mkpath gives depends on the process's umask.
  ASSERT_EQ(::chmod(QFile::encodeName(dataFolderIn(dataHome)).constData(), 0775), 0);
  EXPECT_TRUE(Fncts::DefDossAppDataPref());
  EXPECT_EQ(mode(dataFolderIn(dataHome)), 0700);
}

TEST_F(PrefsFolder, FollowsALinkToAFolderElsewhere) {
  const QString dataHome = kgtest::TempHome() + "/xdg_data_home";
  setDataHome(dataHome);
  const QString elsewhere = kgtest::TempHome() + "/on-a-stick/prefs";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(QFile::link(elsewhere, dataFolderIn(dataHome)));
  EXPECT_TRUE(Fncts::DefDossAppDataPref());
  // The stored item is the link's target, not the link, so later paths built from it go straight
  // to the real folder.
  EXPECT_EQ(Fncts::DossierPref.NativePath(), QFileInfo(elsewhere).canonicalFilePath());
}

TEST_F(PrefsFolder, RefusesALinkWhoseTargetIsGone) {
  const QString dataHome = kgtest::TempHome() + "/xdg_data_home";
  setDataHome(dataHome);
  ASSERT_TRUE(QFile::link(kgtest::TempHome() + "/gone", dataFolderIn(dataHome)));
  EXPECT_FALSE(Fncts::DefDossAppDataPref());
  // On refusal DossierPref is null, so the return value has to be checked before the folder is
  // used.
  EXPECT_TRUE(Fncts::DossierPref.isNull());
  EXPECT_FALSE(QFileInfo::exists(kgtest::TempHome() + "/gone")) << "nothing is created at the link's target";
}

TEST_F(PrefsFolder, RefusesAFileInPlaceOfTheFolder) {
  const QString dataHome = kgtest::TempHome() + "/xdg_data_home";
  setDataHome(dataHome);
  QFile f(dataFolderIn(dataHome));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_FALSE(Fncts::DefDossAppDataPref());
  EXPECT_TRUE(Fncts::DossierPref.isNull());
}

TEST_F(PrefsFolder, ReportsACreationTheSystemRefuses) {
  QFile blocker(kgtest::TempHome() + "/not-a-folder");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A plain file stands where a parent folder is needed, so creation fails even for a user whom
  // permissions would not stop.
  setDataHome(kgtest::TempHome() + "/not-a-folder/share");
  kgtest::ScriptedDialogs dialogs;
  // The failure shows one message dialog, so one answer is queued; pending() at 0 proves that it
  // was used.
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message,
              "Error ! Please contact the authors.\nDefDossAppDataPref, problem while creating Preferences folder!");
  });
  platform::testing::ResetBeepCount();
  EXPECT_FALSE(Fncts::DefDossAppDataPref());
  EXPECT_EQ(platform::testing::BeepCount(), 3);
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(PrefsFolder, ThePortableFolderLivesBesideTheExecutable) {
  EXPECT_EQ(Fncts::RetDossCetApp(), FolderItem(QCoreApplication::applicationDirPath()));
}

}  // namespace
