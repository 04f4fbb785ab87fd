// The word-list files: defaults for a missing file, one entry per line, atomic writes,
// and hostile files loaded as far as they can be.

#include "tests/messages/MessagesFixture.h"

#include "common/FnctsFiles.h"
#include "messages/MessagesShared.h"
#include "tests/support/NotAFile.h"
#include "texts/Localisation.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ListPath(const char* name) { return Fncts::DossierPref.NativePath() + QLatin1Char('/') + QLatin1String(name); }

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList Rows(platform::DesktopListBox* list) {
  QStringList out;
  for (int r = 0; r < list->RowCount(); ++r) out << list->CellTextAt(r, 0);
  return out;
}

}  // namespace

class WordListsTest : public MessagesTest {
protected:
  void SetUp() override {
    MessagesTest::SetUp();
    ASSERT_TRUE(Fncts::DefDossAppDataPref());
    // No list yet, nor a folder an earlier case put in a list's place, nor the copy kept
    // of a list that failed to load.
    for (const char* name : {"Dico Block Word.txt", "Dico LetPass Word.txt"}) {
      QFile::remove(ListPath(name));
      QDir(ListPath(name)).removeRecursively();
      QFile::remove(ListPath(name) + QStringLiteral(".bak"));
      for (const QString& rest : QDir(Fncts::DossierPref.NativePath()).entryList({QString::fromLatin1(name) + ".rest*"}))
        QFile::remove(Fncts::DossierPref.NativePath() + QLatin1Char('/') + rest);
    }
  }
};

TEST_F(WordListsTest, MissingFilesGiveTheDefaultsAndWriteNothing) {
  w().DicosCharger();
  EXPECT_EQ(w().NbBloquer, 14);
  EXPECT_EQ(w().NbPasser, 3);
  EXPECT_EQ(Rows(w().ListBoxMotsBloquer()).first(), QStringLiteral("*** spam ***"));
  for (const QString& entry : Rows(w().ListBoxMotsPasser())) EXPECT_TRUE(entry.contains(QLatin1String("example"))) << entry.toStdString();
  EXPECT_FALSE(QFileInfo::exists(ListPath("Dico Block Word.txt")));
  EXPECT_FALSE(QFileInfo::exists(ListPath("Dico LetPass Word.txt")));
}

TEST_F(WordListsTest, FilesLoadOneEntryPerLine) {
  const struct {
    const char* what;
    QByteArray content;
    QStringList entries;
  } cases[] = {
      {"empty file", "", {}},
      {"cases, blanks, an empty line, duplicates", "VIAGRA\n\n Make Money \nviagra\n", {"viagra", "", " make money ", "viagra"}},
      {"last line without line end", "a\nb", {"a", "b"}},
      {"CR LF and CR", "a\r\nb\rc\r\n", {"a", "b", "c"}},
      {"non-ASCII lowered without locale", "ÉTÉ\nİSTANBUL\nSTRAẞE\n", {"été", QString::fromUtf8("i̇stanbul"), "straße"}},
      {"invalid bytes dropped", "ab\xff" "c\n\xc3\xa9\n", {"abc", "é"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kgtest::WriteFile(ListPath("Dico Block Word.txt"), c.content);
    kgtest::WriteFile(ListPath("Dico LetPass Word.txt"), c.content);
    w().DicosCharger();
    EXPECT_EQ(Rows(w().ListBoxMotsBloquer()), c.entries);
    EXPECT_EQ(Rows(w().ListBoxMotsPasser()), c.entries);
    EXPECT_EQ(w().NbBloquer, c.entries.size());
    EXPECT_EQ(w().NbPasser, c.entries.size());
  }
}

TEST_F(WordListsTest, ListsRoundTripThroughQuitAndStart) {
  kgtest::WriteFile(ListPath("Dico Block Word.txt"), "VIAGRA\n\n Make Money \nviagra");
  kgtest::WriteFile(ListPath("Dico LetPass Word.txt"), "");
  w().DicosCharger();
  w().ListBoxMotsPasser()->AddRow(QStringLiteral("ami@example.org"));
  w().ListBoxMotsPasser()->AddRow(QStringLiteral("two\nlines"));
  w().NbPasser = 2;
  w().DicosSauver();
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt")), QByteArray("viagra\n\n make money \nviagra\n"));
  EXPECT_EQ(Read(ListPath("Dico LetPass Word.txt")), QByteArray("ami@example.org\ntwo\nlines\n"));
  EXPECT_EQ(QFileInfo(ListPath("Dico LetPass Word.txt")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  w().DicosCharger();
  EXPECT_EQ(Rows(w().ListBoxMotsPasser()), (QStringList{"ami@example.org", "two", "lines"}));
  // An emptied list is saved empty and stays empty.
  w().ListBoxMotsBloquer()->RemoveAllRows();
  w().NbBloquer = 0;
  w().DicosSauver();
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt")), QByteArray());
  w().DicosCharger();
  EXPECT_EQ(w().NbBloquer, 0);
  // No temporary file is left beside the lists.
  const QStringList left = QDir(Fncts::DossierPref.NativePath()).entryList(QDir::Files);
  for (const QString& f : left) EXPECT_FALSE(f.contains(QLatin1String("Dico")) && !f.endsWith(QLatin1String(".txt"))) << f.toStdString();
}

TEST_F(WordListsTest, HostileFilesLoadWhatTheyCan) {
  QByteArray binary;
  for (int i = 0; i < 4096; ++i) binary += char((i * 37) & 0xFF);
  QByteArray longLine(1024 * 1024, 'x');
  kgtest::WriteFile(ListPath("Dico Block Word.txt"), binary);
  kgtest::WriteFile(ListPath("Dico LetPass Word.txt"), "first\r\n" + longLine + "\r\nlast\r\n");
  w().DicosCharger();
  EXPECT_GT(w().NbBloquer, 0);
  EXPECT_EQ(w().NbBloquer, w().ListBoxMotsBloquer()->RowCount());
  for (const QString& e : Rows(w().ListBoxMotsBloquer())) EXPECT_FALSE(e.contains(QChar::ReplacementCharacter));
  EXPECT_EQ(w().NbPasser, 3);
  EXPECT_EQ(w().ListBoxMotsPasser()->CellTextAt(1, 0).size(), longLine.size());
  // Classification still works with such lists.
  w().CheckBoxVerifDest()->setValue(false);
  const int row = Add(Message("From: a@example.com\r\nSubject: last call", "body"));
  EXPECT_EQ(w().isSpam(row, false, false, false), 2);
}

TEST_F(WordListsTest, AnUnreadableFileIsKeptAsideReportedAndNeverOverwritten) {
  // A folder where the block list should be: it exists but cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(ListPath("Dico Block Word.txt")));
  kgtest::WriteFile(ListPath("Dico Block Word.txt") + QStringLiteral("/inside"), "keep");
  kgtest::WriteFile(ListPath("Dico LetPass Word.txt"), "friend\n");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_TRUE(r.message.contains(QLatin1String("Dico Block Word.txt"))) << r.message.toStdString();
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Quit());
  });
  w().DicosCharger();
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(Rows(w().ListBoxMotsPasser()), QStringList{"friend"});
  EXPECT_TRUE(App::instance().DrapOkQuit);
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt") + QStringLiteral("/inside")), QByteArray("keep"));
  EXPECT_EQ(Read(ListPath("Dico LetPass Word.txt")), QByteArray("friend\n"));
}

// A FIFO, a link to a device or a socket in a list's place is refused at once as a folder
// is, left as it stands (nothing is copied from it), and the program quits saving nothing.
TEST_F(WordListsTest, WhatIsNoFileIsRefusedAtOnceAndLeftAsItStands) {
  for (const kgtest::NotAFile kind : {kgtest::NotAFile::Fifo, kgtest::NotAFile::LinkToDevZero, kgtest::NotAFile::Socket}) {
    SCOPED_TRACE(kgtest::Describe(kind));
    App::instance().DrapOkQuit = false;
    QFile::remove(ListPath("Dico LetPass Word.txt.bak"));
    kgtest::WriteFile(ListPath("Dico Block Word.txt"), "casino\n");
    kgtest::MakeNotAFile(kind, ListPath("Dico LetPass Word.txt"));
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.contains(QLatin1String("Dico LetPass Word.txt"))) << r.message.toStdString();
      EXPECT_EQ(r.actionCaption, Localisation::Btn_Quit());
    });
    ::alarm(20);  // should the read wait on the FIFO, the test ends here rather than hang
    w().DicosCharger();
    ::alarm(0);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(Rows(w().ListBoxMotsBloquer()), QStringList{"casino"});
    EXPECT_TRUE(App::instance().DrapOkQuit);
    EXPECT_FALSE(QFileInfo::exists(ListPath("Dico LetPass Word.txt.bak")));
    struct stat left {};
    ASSERT_EQ(::lstat(QFile::encodeName(ListPath("Dico LetPass Word.txt")).constData(), &left), 0);
    EXPECT_NE(left.st_mode & S_IFMT, S_IFREG) << "left as it stands";
    QFile::remove(ListPath("Dico LetPass Word.txt"));
    QFile::remove(ListPath("Dico LetPass Word.txt zero device"));
  }
}

// A list far longer than any list can be is refused, not read to its end.
TEST_F(WordListsTest, AListFarTooLongIsRefused) {
  QByteArray huge;
  const QByteArray line = QByteArray(1023, 'w') + '\n';
  while (huge.size() <= 16 * 1024 * 1024) huge += line;
  kgtest::WriteFile(ListPath("Dico Block Word.txt"), huge);
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_TRUE(r.message.contains(QLatin1String("Dico Block Word.txt"))) << r.message.toStdString();
  });
  w().DicosCharger();
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(w().NbBloquer, 0);
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt")), huge) << "left as it was";
}

// A list over the read bound, however large (a sparse file costs nothing to make): refused
// with its message, kept aside as ".bak" without a byte copied, and left where it was.
TEST_F(WordListsTest, AListOverTheBoundIsKeptAsideWithoutACopy) {
  for (const qint64 size : {qint64(16 * 1024 * 1024 + 1), qint64(2) * 1024 * 1024 * 1024}) {
    SCOPED_TRACE(size);
    const QString path = ListPath("Dico LetPass Word.txt");
    QFile::remove(path + ".bak");
    QFile::remove(path);
    {
      QFile list(path);
      ASSERT_TRUE(list.open(QIODevice::WriteOnly));
      ASSERT_EQ(list.write("ami@example.org\n"), 16);
      ASSERT_TRUE(list.resize(size));
    }
    kgtest::WriteFile(ListPath("Dico Block Word.txt"), "casino\n");
    App::instance().DrapOkQuit = false;
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.contains(QLatin1String("Dico LetPass Word.txt"))) << r.message.toStdString();
      EXPECT_EQ(r.actionCaption, Localisation::Btn_Quit());
    });
    w().DicosCharger();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(App::instance().DrapOkQuit);
    EXPECT_EQ(Rows(w().ListBoxMotsBloquer()), QStringList{"casino"});
    struct stat list {}, bak {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &list), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path + ".bak").constData(), &bak), 0) << "kept aside";
    EXPECT_EQ(list.st_size, size) << "left where it was";
    EXPECT_EQ(bak.st_size, size);
    EXPECT_LT(qint64(bak.st_blocks) * 512, qint64(1024 * 1024)) << "nothing was written for it";
    QFile kept(path + ".bak");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.read(16), QByteArray("ami@example.org\n"));
  }
}

// A full disk at the quit: a list that cannot be written whole keeps its old file, and
// the failure is reported; the other list is written.
TEST_F(WordListsTest, AListThatCannotBeWrittenWholeKeepsItsOldFile) {
  const char* block = "Dico Block Word.txt";
  const char* pass = "Dico LetPass Word.txt";
  for (const char* tooLong : {block, pass}) {
    SCOPED_TRACE(tooLong);
    kgtest::WriteFile(ListPath(block), "old block\n");
    kgtest::WriteFile(ListPath(pass), "old pass\n");
    w().DicosCharger();
    platform::DesktopListBox* list = tooLong == block ? w().ListBoxMotsBloquer() : w().ListBoxMotsPasser();
    for (int i = 0; i < 400; ++i) list->AddRow(QStringLiteral("entry number %1").arg(i));
    (tooLong == block ? w().NbBloquer : w().NbPasser) = list->RowCount();
    platform::testing::ResetBeepCount();
    {
      kgtest::FileSizeLimit limit(2000);
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
        EXPECT_TRUE(r.message.contains(QLatin1String("EnregistrerDicos, problem while writing file!")))
            << r.message.toStdString();
      });
      w().DicosSauver();
      EXPECT_EQ(dialogs.pending(), 0) << "the failure is reported";
    }
    EXPECT_EQ(platform::testing::BeepCount(), 3);
    EXPECT_EQ(Read(ListPath(block)), QByteArray("old block\n"));
    EXPECT_EQ(Read(ListPath(pass)), QByteArray("old pass\n"));
    const QStringList left = QDir(Fncts::DossierPref.NativePath()).entryList(QDir::Files);
    for (const QString& f : left)
      EXPECT_FALSE(f.contains(QLatin1String("Dico")) && !f.endsWith(QLatin1String(".txt"))) << "left behind: " << f.toStdString();
  }
}

// A list holds 32,767 entries: a file with more is read to them and no further, the
// rest kept beside it byte for byte, and both lists said in one box. The copy is made
// once; the quit then writes what was read, and the next start has nothing to say.
TEST_F(WordListsTest, AListPastWhatItHoldsIsReadToItsLimitAndTheRestKeptBesideIt) {
  constexpr int max = Messages::kMaxWords;
  QByteArray block, pass;
  for (int i = 0; i < max; ++i) block += "Word" + QByteArray::number(i) + '\n';
  // What follows the last entry read, in every line-end shape, an empty entry included,
  // the last line without an end.
  const QByteArray blockRest = "After1\r\n\rafter3\r\nlast";
  block += blockRest;
  for (int i = 0; i < max; ++i) pass += "p" + QByteArray::number(i) + "\r\n";
  const QByteArray passRest = "\n";  // one empty entry past them
  pass += passRest;
  kgtest::WriteFile(ListPath("Dico Block Word.txt"), block);
  kgtest::WriteFile(ListPath("Dico LetPass Word.txt"), pass);

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    App::instance().DrapOkQuit = false;
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      for (const char* name : {"Dico Block Word.txt", "Dico LetPass Word.txt"}) {
        EXPECT_TRUE(r.message.contains(QLatin1String(name))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QLatin1String(name) + QLatin1String(".rest"))) << r.message.toStdString();
      }
      EXPECT_TRUE(r.message.contains(QLatin1String("32"))) << r.message.toStdString();
    });
    w().DicosCharger();
    EXPECT_EQ(dialogs.pending(), 0) << "said";
    EXPECT_EQ(dialogs.seen().size(), 1u) << "once, for both lists";
    EXPECT_FALSE(App::instance().DrapOkQuit) << "the start goes on";
    EXPECT_EQ(w().NbBloquer, max);
    EXPECT_EQ(w().NbPasser, max);
    EXPECT_EQ(w().ListBoxMotsBloquer()->CellTextAt(max - 1, 0), "word" + QString::number(max - 1));
    EXPECT_EQ(w().ListBoxMotsPasser()->CellTextAt(max - 1, 0), "p" + QString::number(max - 1));
    EXPECT_EQ(Read(ListPath("Dico Block Word.txt") + ".rest"), blockRest);
    EXPECT_EQ(Read(ListPath("Dico LetPass Word.txt") + ".rest"), passRest);
    EXPECT_FALSE(QFileInfo::exists(ListPath("Dico Block Word.txt") + ".rest2")) << "the same rest is kept once";
    EXPECT_EQ(Read(ListPath("Dico Block Word.txt")), block) << "the file stays until the quit";
  }

  // Another rest is never written over the first one.
  kgtest::WriteFile(ListPath("Dico Block Word.txt"), block + "\nmore");
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1);
    w().DicosCharger();
  }
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt") + ".rest"), blockRest);
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt") + ".rest2"), blockRest + "\nmore");

  w().DicosSauver();
  kgtest::ScriptedDialogs none;
  w().DicosCharger();
  EXPECT_TRUE(none.seen().empty());
  EXPECT_EQ(w().NbBloquer, max);
  EXPECT_EQ(w().NbPasser, max);

  // A full list takes no further word; one fewer takes it.
  w().EditFieldBloquer()->setText(QStringLiteral("one more"));
  platform::testing::ResetBeepCount();
  w().PushButtBloquerPlus_Pressed(w().PushButtBloquerPlus());
  EXPECT_EQ(w().NbBloquer, max);
  EXPECT_EQ(w().ListBoxMotsBloquer()->RowCount(), max);
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  w().ListBoxMotsBloquer()->RemoveRowAt(0);
  --w().NbBloquer;
  w().EditFieldBloquer()->setText(QStringLiteral("one more"));
  w().PushButtBloquerPlus_Pressed(w().PushButtBloquerPlus());
  EXPECT_EQ(w().NbBloquer, max);
  EXPECT_EQ(w().ListBoxMotsBloquer()->CellTextAt(max - 1, 0), "one more");
}

// A list the read takes whole may not fit its file once lower-cased ("İ" takes a byte
// more): the entries that would take it past what the read takes are left out, kept in a
// copy beside it and said; the file written reads back whole.
TEST_F(WordListsTest, WhatTheQuitWritesTheStartReadsBackWhole) {
  const qsizetype limit = 16 * 1024 * 1024;
  QByteArray upper;
  // Three entries of 4 MiB of "İ" (two bytes each) and a short last one: 12 MiB and a
  // little in the file, 18 MiB once lower-cased.
  const QByteArray dotted = QString(2 * 1024 * 1024, QChar(0x130)).toUtf8();
  for (int i = 0; i < 3; ++i) upper += dotted + '\n';
  upper += "END\n";
  ASSERT_LE(upper.size(), limit);
  kgtest::WriteFile(ListPath("Dico Block Word.txt"), upper);
  kgtest::WriteFile(ListPath("Dico LetPass Word.txt"), "");
  w().DicosCharger();
  ASSERT_EQ(w().NbBloquer, 4);
  const QByteArray lower = QString::fromUtf8("i\xcc\x87").repeated(2 * 1024 * 1024).toUtf8() + '\n';
  ASSERT_EQ(lower.size(), 3 * 2 * 1024 * 1024 + 1);
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_TRUE(r.message.contains(QLatin1String("Dico Block Word.txt.rest"))) << r.message.toStdString();
    });
    w().DicosSauver();
    EXPECT_EQ(dialogs.pending(), 0) << "said";
  }
  // Two entries fit; the third and the short one after it go together.
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt")), lower + lower);
  EXPECT_EQ(Read(ListPath("Dico Block Word.txt") + ".rest"), lower + "end\n");
  kgtest::ScriptedDialogs none;
  w().DicosCharger();
  EXPECT_TRUE(none.seen().empty());
  EXPECT_EQ(w().NbBloquer, 2);
}
