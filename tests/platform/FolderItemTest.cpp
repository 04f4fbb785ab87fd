/*
 * Runs the platform's file layer against real files, from single path items up to desktop entries
 * and whole data files. Tests mostly build a small tree below the temporary home, run an operation
 * on it, and then look at the disk through Qt or stat rather than through the code under test.
 * Within a test the steps build on each other, so their order matters. The table-driven tests near
 * the end hand a path to a small maker function, which puts something there and returns the path
 * to use, and then compare the result with the row's expectation.
 */
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"
#include "platform/system/DesktopEntry.h"
#include "platform/system/FolderItem.h"
#include "platform/system/SystemFolders.h"
#include "platform/core/Testing.h"
#include "tests/support/NotAFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using platform::FolderItem;

namespace {

// The tests name files in folders that do not exist yet, so they rely on WriteFile to make the
// missing parents. The default content matters only in that the file is not empty.
FolderItem makeFile(const QString& path, const QByteArray& content = "x") {
  return FolderItem(kgtest::WriteFile(path, content));
}

// The marker keeps a file that cannot be opened apart from one that is empty, so a failed
// comparison shows which of the two happened.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(FolderItem, ChildrenStayInTheirFolder) {
  const FolderItem home(kgtest::TempHome());
  // Child takes one plain name. A step upwards, a path of two parts and an empty name all give a
  // null item instead of a path outside or equal to the folder.
  EXPECT_TRUE(home.Child("..").isNull());
  EXPECT_TRUE(home.Child("a/b").isNull());
  EXPECT_TRUE(home.Child("").isNull());
  makeFile(kgtest::TempHome() + "/kids/b.txt");
  makeFile(kgtest::TempHome() + "/kids/.a");
  makeFile(kgtest::TempHome() + "/kids/c/d.txt");
  // The names are compared unsorted, so the order of Children is part of the check. The folder "c"
  // is listed but its "d.txt" is not, because the listing goes one level deep.
  QStringList names;
  for (const FolderItem& c : home.Child("kids").Children()) names << c.Name();
  EXPECT_EQ(names, QStringList({".a", "b.txt", "c"}));
  // A leading dot makes an item invisible, yet Children still lists it, as the names above show.
  // Callers that want visible items must filter.
  EXPECT_FALSE(home.Child("kids").Child(".a").Visible());
  // The null parent of the root is what ends a walk upwards.
  EXPECT_TRUE(FolderItem("/").Parent().isNull());
  // The trailing slash must be dropped before the name is taken, or the part after the last slash
  // would be empty.
  EXPECT_EQ(FolderItem(kgtest::TempHome() + "/kids/").Name(), "kids");
}

TEST(FolderItem, FindsANameStoredInAnotherNormalForm) {
  // The stored name spells its last letter as "e" plus U+0301, while the lookup uses the single
  // U+00E9. In UTF-8 these are the bytes 65 CC 81 and C3 A9, so a file system that compares bytes
  // finds nothing under the second spelling, and Child has to compare normalized names.
  const FolderItem stored = makeFile(kgtest::TempHome() + QStringLiteral("/nf/Cafe\u0301.txt"));
  const FolderItem found = FolderItem(kgtest::TempHome() + "/nf").Child(QStringLiteral("Caf\u00e9.txt"));
  EXPECT_EQ(found, stored);
}

TEST(FolderItem, ResolvesLinksOnlyWhenTheyLeadSomewhere) {
  const FolderItem target = makeFile(kgtest::TempHome() + "/links/target.txt");
  // QFile::link takes the target first and the new link second. The second link leads to "none",
  // which is not created.
  ASSERT_TRUE(QFile::link(target.NativePath(), kgtest::TempHome() + "/links/good"));
  ASSERT_TRUE(QFile::link(kgtest::TempHome() + "/links/none", kgtest::TempHome() + "/links/broken"));
  const FolderItem folder(kgtest::TempHome() + "/links");
  // The second argument asks Child to follow the link. The expected path is the canonical one
  // because the temporary home may itself be reached through a link.
  EXPECT_EQ(folder.Child("good", true).NativePath(), QFileInfo(target.NativePath()).canonicalFilePath());
  EXPECT_TRUE(folder.Child("good").IsAlias());
  const FolderItem broken = folder.Child("broken", true);
  // A link to nothing is returned as itself even when following was asked for. It counts as
  // existing because the link is there, although a check that follows links would say no.
  EXPECT_TRUE(broken.IsAlias());
  EXPECT_TRUE(broken.Exists());
  // A folder is followed to; a device, a FIFO or a socket is no place for a file: the
  // link stands for itself.
  ASSERT_TRUE(QFile::link(kgtest::TempHome(), kgtest::TempHome() + "/links/home"));
  EXPECT_EQ(folder.Child("home", true).NativePath(), QFileInfo(kgtest::TempHome()).canonicalFilePath());
  for (const kgtest::NotAFile kind : {kgtest::NotAFile::LinkToDevZero, kgtest::NotAFile::Fifo}) {
    SCOPED_TRACE(kgtest::Describe(kind));
    const QString thing = kgtest::MakeNotAFile(kind, kgtest::TempHome() + "/links/thing");
    const QString link = kgtest::TempHome() + "/links/to thing";
    // Both rounds use the same link name, and QFile::link does not replace an existing name, so
    // the link of the first round must go.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(thing, link));
    // In the /dev/zero round the thing is itself a link, so this is a chain of two. The answer is
    // the outer link, not the step halfway.
    EXPECT_EQ(folder.Child("to thing", true).NativePath(), link);
  }
}

TEST(FolderItem, CreatesPrivateFoldersAndRemovesOnlyEmptyOnes) {
  const FolderItem folder(kgtest::TempHome() + "/made");
  EXPECT_TRUE(folder.CreateFolder());
  EXPECT_FALSE(folder.CreateFolder()) << "already there";
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder.NativePath()).constData(), &st), 0);
  // The mask strips the file type bits and leaves the permissions. 0700 admits the owner alone,
  // where a plain mkdir with mode 0777 under the common umask 022 would give 0755.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  makeFile(folder.NativePath() + "/f.txt");
  // Remove does not descend into a folder. The file has to go first, and then the same call on the
  // folder succeeds.
  EXPECT_FALSE(folder.Remove());
  EXPECT_TRUE(folder.Child("f.txt").Remove());
  EXPECT_TRUE(folder.Remove());
  EXPECT_FALSE(folder.Exists());
}

TEST(FolderItem, MovesCopiesAndRenamesWithoutOverwriting) {
  const QString root = kgtest::TempHome() + "/ops";
  // The item under test is the folder "data", reached as the parent of its file.
  const FolderItem src = makeFile(root + "/src/data/a.txt", "A").Parent();
  // The link holds the bare text "a.txt", which is resolved against the folder the link lies in.
  ASSERT_TRUE(QFile::link("a.txt", root + "/src/data/rel-link"));
  const FolderItem dest = makeFile(root + "/dest/placeholder").Parent();

  // CopyTo puts the item into the destination under its own name, so "src/data" arrives as
  // "dest/data".
  ASSERT_TRUE(src.CopyTo(dest));
  EXPECT_EQ(readAll(root + "/dest/data/a.txt"), "A");
  // symLinkTarget answers with an absolute path. Had the copy stored the resolved target instead
  // of the link's own text, this would name the file below "src".
  EXPECT_EQ(QFile::symLinkTarget(root + "/dest/data/rel-link"), root + "/dest/data/a.txt")
      << "a relative link still points inside the copy";
  EXPECT_FALSE(src.CopyTo(dest)) << "the copy is there already";
  EXPECT_FALSE(src.CopyTo(src)) << "never into itself";

  FolderItem renamed = dest.Child("data");
  // setName renames on disk and also updates the item, which is why the same object can be moved
  // further down. A name a sibling already has is refused.
  ASSERT_TRUE(renamed.setName("renamed"));
  EXPECT_EQ(renamed.Name(), "renamed");
  EXPECT_FALSE(renamed.setName("placeholder"));

  // Unlike setName, MoveTo leaves the item at its old path, so it no longer exists afterwards and
  // the moved folder must be looked up anew.
  ASSERT_TRUE(renamed.MoveTo(src));
  EXPECT_FALSE(renamed.Exists());
  EXPECT_EQ(readAll(root + "/src/data/renamed/a.txt"), "A");
  EXPECT_FALSE(src.Child("renamed").MoveTo(src)) << "onto itself";
}

TEST(FolderItem, MovesToAnotherVolumeByCopying) {
  // /dev/shm is a separate file system on most systems; without it this case cannot be made.
  struct stat home {}, shm {};
  // Equal st_dev values mean one file system, where a simple rename would do and the copying path
  // would not be tested.
  if (::stat(QFile::encodeName(kgtest::TempHome()).constData(), &home) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      home.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system to move to";
  // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder when the test
  // ends, also after a failed assertion.
  QTemporaryDir other(QStringLiteral("/dev/shm/kgtest-XXXXXX"));
  ASSERT_TRUE(other.isValid());
  const FolderItem src = makeFile(kgtest::TempHome() + "/mv/prefs/p.txt", "P").Parent();
  // rename cannot cross file systems (EXDEV), so the move has to copy the tree and then remove the
  // source. The two checks below cover one half each.
  ASSERT_TRUE(src.MoveTo(FolderItem(other.path())));
  EXPECT_FALSE(src.Exists());
  EXPECT_EQ(readAll(other.path() + "/prefs/p.txt"), "P");
}

TEST(FolderItem, OpensThroughTheDesktop) {
  // The record of opened addresses is shared by the process, so it is emptied before anything is
  // opened here.
  platform::testing::ClearOpenedUrls();
  const FolderItem file = makeFile(kgtest::TempHome() + "/open me.txt");
  EXPECT_TRUE(file.Open());
  // A missing file is refused before it reaches the desktop. The record therefore holds one
  // address, not two.
  EXPECT_FALSE(FolderItem(kgtest::TempHome() + "/missing").Open());
  EXPECT_EQ(platform::testing::OpenedUrls(), QStringList({QUrl::fromLocalFile(file.NativePath()).toString()}));
}

TEST(MountedVolumes, BeginWithTheRootFileSystem) {
  const auto volumes = platform::MountedVolumes();
  // This must be an ASSERT, because front() on an empty container is undefined.
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().name, "Root");
  EXPECT_EQ(volumes.front().root, FolderItem("/"));
  for (const auto& v : volumes) {
    // Testing the prefix also catches mounts nested below these, such as /proc/sys/fs/binfmt_misc.
    EXPECT_FALSE(v.root.NativePath().startsWith("/proc")) << v.root.NativePath().toStdString();
    EXPECT_FALSE(v.root.NativePath().startsWith("/sys")) << v.root.NativePath().toStdString();
  }
}

TEST(DesktopEntry, SplitsTheExecLine) {
  struct Case {
    QString exec;
    QStringList args;
  };
  // Codes for files and addresses (%u, %F) vanish, %% becomes one percent sign, and %k becomes the
  // path of the entry file. Quotes keep spaces inside one argument, and a backslash before an
  // inner quote makes it literal: the Exec text "--name=\"x\"" gives --name="x".
  const Case cases[] = {
      {"thunderbird %u", {"thunderbird"}},
      {"\"/opt/My Mail/run\" --new %F", {"/opt/My Mail/run", "--new"}},
      {"env A=1 mail \"--name=\\\"x\\\"\"", {"env", "A=1", "mail", "--name=\"x\""}},
      {"mail 100%%", {"mail", "100%"}},
      {"mail %k", {"mail", "/apps/mail.desktop"}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::SplitDesktopExec(c.exec, "/apps/mail.desktop"), c.args) << c.exec.toStdString();
}

TEST(DesktopEntry, ReadsTheMainGroupOnly) {
  // The file holds my\smail, where \s is the entry format's escape for a space. It is decoded
  // before the line is split, so the result is two arguments. The Exec of the action group must
  // not replace the main one.
  const FolderItem entry = makeFile(kgtest::TempHome() + "/apps/m.desktop",
                                    "[Desktop Entry]\nName=M\nExec=/usr/bin/my\\smail %U\n"
                                    "[Desktop Action compose]\nExec=other\n");
  EXPECT_EQ(platform::DesktopEntryCommand(entry.NativePath()), QStringList({"/usr/bin/my", "mail"}));
  const FolderItem actionOnly = makeFile(kgtest::TempHome() + "/apps/n.desktop", "[Desktop Action x]\nExec=other\n");
  EXPECT_TRUE(platform::DesktopEntryCommand(actionOnly.NativePath()).isEmpty());
}

TEST(DesktopEntry, FindsTheDefaultMailHandlerInTheDesktopsOrder) {
  const QString home = kgtest::TempHome();
  // All search roots point into the temporary home, so the settings of the machine running the
  // test cannot add handlers.
  setenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/cfg").constData(), 1);
  setenv("XDG_CONFIG_DIRS", QFile::encodeName(home + "/etcxdg").constData(), 1);
  setenv("XDG_DATA_HOME", QFile::encodeName(home + "/data").constData(), 1);
  setenv("XDG_DATA_DIRS", QFile::encodeName(home + "/sys").constData(), 1);
  // The desktop names are tried in lower case as file name prefixes. There is no list for "ubuntu"
  // here, so "gnome-mimeapps.list" is the first to contribute.
  setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
  makeFile(home + "/sys/applications/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=sys.desktop\n");
  makeFile(home + "/cfg/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/http=web.desktop\nx-scheme-handler/mailto=user.desktop;b.desktop;\n");
  makeFile(home + "/cfg/gnome-mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=gnome.desktop\n");
  // The desktop's own list comes before the user's plain one, and the system's data folder comes
  // last. Within one line the order is kept, the empty piece after the last semicolon is dropped,
  // and the http handler does not count.
  EXPECT_EQ(platform::DefaultMailHandlerIds(),
            QStringList({"gnome.desktop", "user.desktop", "b.desktop", "sys.desktop"}));
  EXPECT_TRUE(platform::SpecialFolder::DefaultMailApplication().isNull()) << "no entry file for any of them";
  // The id written below, "vendor-sys.desktop", stands for "vendor/sys.desktop": a dash in an id
  // can mean a subfolder. The content is only "x", so the lookup goes by the file's presence.
  const FolderItem sys = makeFile(home + "/sys/applications/vendor/sys.desktop");
  // With another desktop named, the GNOME list is no longer read. Once the user's list is removed
  // too, only the system's entry is left.
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  makeFile(home + "/sys/applications/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/mailto=vendor-sys.desktop\n");
  QFile::remove(home + "/cfg/mimeapps.list");
  EXPECT_EQ(platform::SpecialFolder::DefaultMailApplication(), sys);
}

}  // namespace

namespace {

// A data file in place of which stands a link, or a chain of links (relative and
// absolute): the file at the end of the chain is replaced, every link stays a link.
// Links that loop are refused, and nothing is written.
TEST(WriteFileAtomically, FollowsAChainOfLinksToItsEnd) {
  const QString dir = kgtest::TempHome() + "/chain";
  for (const int links : {1, 2, 3}) {
    SCOPED_TRACE(links);
    // Link names repeat from round to round, and an existing name would make QFile::link fail.
    QDir(dir).removeRecursively();
    const QString real = kgtest::WriteFile(dir + "/sub/real.txt", "old");
    // link k leads to link k - 1; link 0 is the file. Relative and absolute in turn.
    QString previous = real;
    QStringList chain;
    for (int k = 1; k <= links; ++k) {
      const QString link = dir + QStringLiteral("/link %1").arg(k);
      // With three links, link 1 holds "sub/real.txt", link 2 the absolute path of link 1, and
      // link 3 just "link 2". A relative step must be resolved against the link's folder, not the
      // working directory.
      ASSERT_TRUE(QFile::link(k % 2 ? QDir(dir).relativeFilePath(previous) : previous, link));
      chain << link;
      previous = link;
    }
    QString reason;
    ASSERT_TRUE(platform::WriteFileAtomically(previous, "new", &reason)) << reason.toStdString();
    EXPECT_EQ(readAll(real), "new");
    // isSymLink looks at the name itself. Renaming a new file over the link would leave a regular
    // file here.
    for (const QString& link : chain) EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_EQ(QDir(dir + "/sub").entryList(QDir::Files), QStringList{"real.txt"}) << "nothing left beside the file";
  }

  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  // Link a leads to b and b back to a, so following them has no end and must be cut off.
  ASSERT_TRUE(QFile::link(dir + "/b", dir + "/a"));
  ASSERT_TRUE(QFile::link(dir + "/a", dir + "/b"));
  QString reason;
  EXPECT_FALSE(platform::WriteFileAtomically(dir + "/a", "new", &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_TRUE(QFileInfo(dir + "/a").isSymLink());
  EXPECT_TRUE(QFileInfo(dir + "/b").isSymLink());
  QDir(dir).removeRecursively();
}

// Only a file is ever replaced: a device or a FIFO at the end of a link, or a folder, is
// refused and stays as it was; a FIFO or a socket at the name itself holds nothing and
// gives way to the file.
TEST(WriteFileAtomically, ReplacesFilesOnly) {
  const QString dir = kgtest::TempHome() + "/not files";
  QDir(dir).removeRecursively();
  struct Case {
    const char* name;
    std::function<QString(const QString&)> make;  // from the path, what is written to
    mode_t kindAfter;                             // what stands at the end of the links then
  };
  // The special file goes to "<path> thing" and the link to the path itself. The kind is captured
  // by value because the returned maker outlives this call. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  auto linkTo = [](kgtest::NotAFile kind) {
    return [kind](const QString& p) {
      EXPECT_TRUE(QFile::link(kgtest::MakeNotAFile(kind, p + " thing"), p));
      return p;
    };
  };
  const Case cases[] = {
      {"a link to a device", [](const QString& p) { return kgtest::MakeNotAFile(kgtest::NotAFile::LinkToDevZero, p); },
       S_IFCHR},
      {"a link to a FIFO", linkTo(kgtest::NotAFile::Fifo), S_IFIFO},
      {"a link to a socket", linkTo(kgtest::NotAFile::Socket), S_IFSOCK},
      {"a folder",
       [](const QString& p) {
         kgtest::WriteFile(p + "/inside", "kept");
         return p;
       },
       S_IFDIR},
      {"a FIFO", [](const QString& p) { return kgtest::MakeNotAFile(kgtest::NotAFile::Fifo, p); }, S_IFREG},
      {"a socket", [](const QString& p) { return kgtest::MakeNotAFile(kgtest::NotAFile::Socket, p); }, S_IFREG},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case its own name, f1 onwards. The folder case is the fourth, and the
    // check of "f4/inside" after the loop depends on that position.
    const QString path = c.make(dir + "/f" + QString::number(++n));
    QString reason;
    const bool written = platform::WriteFileAtomically(path, "new", &reason);
    // A regular file at the end doubles as the sign that the write should have succeeded.
    EXPECT_EQ(written, c.kindAfter == S_IFREG) << reason.toStdString();
    struct stat st {};
    // stat follows links, so for a refused link it reports the untouched device, FIFO or socket
    // behind it.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kindAfter);
    // Reading is limited to successful writes: opening a FIFO without a writer would block, and
    // /dev/zero has no end.
    if (written) {
      EXPECT_EQ(readAll(path), "new");
    }
  }
  EXPECT_EQ(readAll(dir + "/f4/inside"), "kept");
  QDir(dir).removeRecursively();
}

// A data file is read whole only when it is a regular file within its bound; anything
// else at its name is refused at once, never waited on (a FIFO without a writer) nor read
// without end (a device).
TEST(ReadDataFile, ReadsRegularFilesWithinTheirBoundAndRefusesTheRest) {
  using platform::DataFileRead;
  const QString dir = kgtest::TempHome() + "/data files";
  QDir(dir).removeRecursively();
  // The bound is inclusive: 1000 bytes are read, 1001 are too large.
  const QByteArray bound(1000, 'b');
  struct Case {
    const char* name;
    std::function<QString(const QString&)> make;  // from the path, what stands there
    DataFileRead::Outcome outcome;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"a file", [](const QString& p) { return kgtest::WriteFile(p, "one\ntwo\n"); }, DataFileRead::Read, "one\ntwo\n"},
      {"an empty file", [](const QString& p) { return kgtest::WriteFile(p, ""); }, DataFileRead::Read, ""},
      {"a file as long as the bound", [&](const QString& p) { return kgtest::WriteFile(p, bound); }, DataFileRead::Read,
       bound},
      {"a file one byte longer", [&](const QString& p) { return kgtest::WriteFile(p, bound + "x"); },
       DataFileRead::TooLarge, ""},
      {"a link to a file",
       [&](const QString& p) {
         EXPECT_TRUE(QFile::link(kgtest::WriteFile(p + " target", "linked"), p));
         return p;
       },
       DataFileRead::Read, "linked"},
      {"nothing", [](const QString& p) { return p; }, DataFileRead::Missing, ""},
      {"a link whose target is gone",
       [](const QString& p) {
         // A link without a target gives the same outcome as no file at all, so callers need not
         // tell them apart.
         EXPECT_TRUE(QFile::link(p + " gone", p));
         return p;
       },
       DataFileRead::Missing, ""},
      // A file where its folder should be (ENOTDIR): the data file is not there.
      {"a name under a file",
       [](const QString& p) {
         kgtest::WriteFile(p, "x");
         return p + "/inside";
       },
       DataFileRead::Missing, ""},
      {"a folder",
       [](const QString& p) {
         kgtest::WriteFile(p + "/inside", "x");
         return p;
       },
       DataFileRead::NotAFile, ""},
      {"a FIFO", [](const QString& p) { return kgtest::MakeNotAFile(kgtest::NotAFile::Fifo, p); }, DataFileRead::NotAFile,
       ""},
      {"a link to /dev/zero", [](const QString& p) { return kgtest::MakeNotAFile(kgtest::NotAFile::LinkToDevZero, p); },
       DataFileRead::NotAFile, ""},
      {"a socket", [](const QString& p) { return kgtest::MakeNotAFile(kgtest::NotAFile::Socket, p); },
       DataFileRead::NotAFile, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = c.make(dir + "/f" + QString::number(++n));
    // Should the read wait on the FIFO, the test ends here rather than hang.
    ::alarm(20);
    // SIGALRM ends the process by default. The alarm(0) that follows cancels it, so that it cannot
    // strike a later test.
    const DataFileRead r = platform::ReadDataFile(path, bound.size());
    ::alarm(0);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.bytes, c.bytes);
    // IsRegularFile judges the kind and not the size, so a file over the bound still counts, and
    // so does a link to a file.
    EXPECT_EQ(platform::IsRegularFile(path), c.outcome == DataFileRead::Read || c.outcome == DataFileRead::TooLarge);
  }
  QDir(dir).removeRecursively();
}

}  // namespace
