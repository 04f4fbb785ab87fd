// The history store: the trim by whole records, reading the history file (missing,
// unreadable, invalid text) and writing it or an export in a chosen encoding.

#include "app/App.h"
#include "common/Fncts.h"
#include "history/HistoryStore.h"
#include "tests/support/NotAFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cctype>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSep = QString(89, u'*') + "\n";

// One record as the purge writes it, its text made to the given length in bytes.
QString Record(int bytes, char fill = 'x') {
  const int body = bytes - int(kSep.size());
  return QString(body - 1, QLatin1Char(fill)) + "\n" + kSep;
}

QByteArray ReadBack(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class HistoryStore : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = std::make_unique<App>();
    Fncts::DefAppEncod = platform::TextEncoding::UTF8();
    app_->HistMaxTaille = 200;
    dir_ = kgtest::TempHome() + "/hist-" + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
    platform::testing::ResetBeepCount();
  }
  void TearDown() override { app_.reset(); }
  App& app() { return *app_; }
  QString Path(const QString& name = Hist::kFileName) const { return dir_ + "/" + name; }
  platform::FolderItem Item(const QString& name = Hist::kFileName) const { return platform::FolderItem(Path(name)); }

  std::unique_ptr<App> app_;
  QString dir_;
};

TEST(HistoryTrim, KeepsWholeRecordsBelowTheLimit) {
  // The worked example: 200,450 bytes against 200 kilobytes, excess 450; the first
  // separator line begins at 1,310, so the kept text begins at 1,400.
  QString history = Record(1400);
  for (int i = 0; i < 198; ++i) history += Record(1000);
  history += Record(1050);
  ASSERT_EQ(history.toUtf8().size(), 200'450);
  const QString kept = Hist::Rogner(history, 200);
  EXPECT_EQ(kept, history.mid(1400));
  EXPECT_EQ(kept.toUtf8().size(), 199'050);

  struct Case {
    const char* what;
    QString history;
    int limitKb;
    QString expected;
  };
  const QString a = Record(600, 'a'), b = Record(500, 'b');
  // A record whose text holds a run of asterisks just past the cut point.
  const QString withStars = "head\n" + QString(120, u'*') + " inside the text\n" + QString(300, u't') + "\n" + kSep;
  const QString afterStars = Record(int(1010 - withStars.size()));
  const QString accents = QString(300, u'é') + "\n" + kSep;  // 691 bytes, 391 characters
  // A text line that ends in the separator, just past the cut point, is no record end
  // either: only a line that is the separator alone closes a record.
  const QString withTail = "head\ntail " + QString(89, u'*') + "\n" + QString(300, u't') + "\n" + kSep;
  const QString afterTail = Record(int(1010 - withTail.size()));
  const Case cases[] = {
      {"exactly the limit", Record(400) + Record(600), 1, Record(400) + Record(600)},
      {"one byte over: the whole first record goes", Record(401, 'a') + Record(600), 1, Record(600)},
      {"the newest record alone is too long", Record(2500), 2, QString()},
      {"asterisks inside a text are no record end", withStars + afterStars, 1, afterStars},
      {"a line ending in the separator is no record end", withTail + afterTail, 1, afterTail},
      {"bytes are counted in UTF-8", accents + Record(400), 1, Record(400)},
      {"a limit of 0 (preferences not read) cuts nothing", a + b, 0, a + b},
      {"no record end far enough: the whole lines that fit", "old\n" + QString(1500, u'n') + "\nlast\n", 1, "last\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(Hist::Rogner(k.history, k.limitKb), k.expected) << k.what;
}

// A record longer than a tenth of the limit keeps its first lines, each cut to a tenth of
// that, as far as they fit before its separator line; every other record stays as it is.
TEST(HistoryRecordBound, ALongRecordKeepsItsFirstLinesAndTheOthersStay) {
  constexpr int kLimitKb = 100;      // the smallest limit: a record may take 10,000 bytes
  constexpr qsizetype kMax = 10'000, kLineMax = 1'000;
  const QString head = "Date : lundi 1 décembre 2025 10:02\nDe : spam@example.org\nÀ : me@example.org\n";
  const QString tail = "Objet : Grosse offre\nTaille : 1 800 000 octets\nPièces jointes : Aucune\n";
  QString manyLines;
  for (int i = 0; i < 100'000; ++i) manyLines += "ligne " + QString::number(i) + "\n";
  const QString small = Record(600);

  struct Case {
    const char* what;
    QString record;          // the record alone, without its separator line
    QStringList keptLines;   // lines the cut record begins with
  };
  const QString manyTo = "À : " + QStringList(3000, QStringLiteral("someone@example.org")).join(", ");
  const Case cases[] = {
      {"100,000 lines of text", head + tail + manyLines, (head + tail + "ligne 0\nligne 1").split('\n')},
      {"one line of text of 1.8 MB", head + tail + QString(1'800'000, u'x') + "\n",
       (head + tail + QString(kLineMax, u'x')).split('\n')},
      {"a recipient line of 60 KB comes before the subject and the size",
       "Date : 1\nDe : a@b.c\n" + manyTo + "\n" + tail + "texte\n",
       QStringList{"Date : 1", "De : a@b.c", QString::fromUtf8(manyTo.toUtf8().left(kLineMax)), "Objet : Grosse offre",
                   "Taille : 1 800 000 octets", QString::fromUtf8("Pièces jointes : Aucune"), "texte"}},
      {"a line of two-byte characters is cut between two of them", head + "a" + QString(5000, u'é') + "\n",
       (head + "a" + QString(kLineMax / 2 - 1, u'é')).split('\n')},
      {"a line of four-byte characters (surrogate pairs in the text) is cut between two of them",
       head + "ab" + QString::fromUtf8("😀").repeated(3000) + "\n" + tail,
       (head + "ab" + QString::fromUtf8("😀").repeated(kLineMax / 4 - 1) + "\n" + tail).chopped(1).split('\n')},
      {"a line ending in the separator does not end the record",
       head + QString(20'000, u'z') + "\nfin " + QString(89, u'*') + "\n" + manyLines,
       (head + QString(kLineMax, u'z') + "\nfin " + QString(89, u'*') + "\nligne 0").split('\n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString history = small + c.record + kSep + small;
    const QString bounded = Hist::BornerEnregistrements(history, kLimitKb);
    ASSERT_TRUE(bounded.startsWith(small));
    ASSERT_TRUE(bounded.endsWith(kSep + small));
    const QString cut = bounded.mid(small.size(), bounded.size() - 2 * small.size());
    EXPECT_LE(cut.toUtf8().size(), kMax);
    EXPECT_TRUE(cut.endsWith("\n" + kSep));
    const QStringList lines = cut.split('\n');
    EXPECT_EQ(lines.count(QString(89, u'*')), 1);
    for (const QString& line : lines) {
      EXPECT_LE(line.toUtf8().size(), kLineMax);
      EXPECT_EQ(QString::fromUtf8(line.toUtf8()), line) << "a character was split";
    }
    ASSERT_GE(lines.size(), c.keptLines.size());
    EXPECT_EQ(lines.mid(0, c.keptLines.size()), c.keptLines);
  }

  // At or below a tenth of the limit nothing changes, and a limit of 0 (the preferences
  // not read) cuts nothing.
  QString fits = head + tail;
  fits += QString(int(kMax - fits.toUtf8().size() - kSep.size() - 1), u'x') + "\n" + kSep;
  ASSERT_EQ(fits.toUtf8().size(), kMax);
  EXPECT_EQ(Hist::BornerEnregistrements(small + fits + small, kLimitKb), small + fits + small);
  const QString big = small + head + manyLines + kSep;
  EXPECT_EQ(Hist::BornerEnregistrements(big, 0), big);
  // What follows the last separator line (a file edited by hand) is left to the trim.
  EXPECT_EQ(Hist::BornerEnregistrements(small + manyLines, kLimitKb), small + manyLines);
}

// Text after the last separator line (a file damaged or edited by hand) becomes a record
// of its own, bounded as every record is; the whole records before it stay as they are.
TEST(HistoryLastRecord, AnOpenLastRecordIsClosed) {
  constexpr int kLimitKb = 100;  // a record may take 10,000 bytes
  const QString whole = Record(300, 'a') + Record(400, 'b');
  const QString stars(89, u'*');
  struct Case {
    const char* what;
    QString history;
    QString expected;
  };
  const Case cases[] = {
      {"every record closed", whole, whole},
      {"an empty history", QString(), QString()},
      {"a tail without its end of line", whole + "De : x\nfin", whole + "De : x\nfin\n" + kSep},
      {"a tail that ends its line", whole + "De : x\n", whole + "De : x\n" + kSep},
      {"no record at all", "notes by hand\n", "notes by hand\n" + kSep},
      {"a separator line that lacks only its end of line", whole + "De : x\n" + stars, whole + "De : x\n" + kSep},
      {"stars that do not begin their line", whole + "x" + stars, whole + "x" + stars + "\n" + kSep},
  };
  for (const Case& c : cases) EXPECT_EQ(Hist::FermerDernier(c.history, kLimitKb), c.expected) << c.what;

  // A long tail is cut as a long record is: its first lines, within a tenth of the limit.
  const QString tail = "Objet : gros\n" + QString(300'000, u't') + "\n";
  const QString closed = Hist::FermerDernier(whole + tail, kLimitKb);
  ASSERT_TRUE(closed.startsWith(whole));
  const QString record = closed.mid(whole.size());
  EXPECT_TRUE(record.startsWith("Objet : gros\n"));
  EXPECT_TRUE(record.endsWith("\n" + kSep));
  EXPECT_LE(record.toUtf8().size(), kLimitKb * 1000 / 10);
  EXPECT_EQ(record.count(stars), 1);
  EXPECT_EQ(Hist::FermerDernier(whole + tail, 0), whole + tail + kSep) << "a limit of 0 cuts nothing";
}

TEST_F(HistoryStore, TheFileIsInThePreferencesFolder) {
  const platform::FolderItem before = Fncts::DossierPref;
  Fncts::DossierPref = {};
  EXPECT_TRUE(Hist::Fichier().isNull());
  Fncts::DossierPref = platform::FolderItem(dir_);
  EXPECT_EQ(Hist::Fichier().NativePath(), Path());
  Fncts::DossierPref = before;
}

TEST_F(HistoryStore, AMissingFileLeavesTheHistoryAndTheFirstSaveCreatesIt) {
  app().HistMessSupp = "kept";
  app().HistCharger(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(app().HistMessSupp, "kept");
  EXPECT_EQ(platform::testing::BeepCount(), 0);

  app().HistMessSupp.clear();
  app().HistSauver(Item(), Fncts::DefAppEncod);
  EXPECT_TRUE(QFileInfo::exists(Path()));
  EXPECT_EQ(ReadBack(Path()), QByteArray()) << "an empty history is an empty file";
}

TEST_F(HistoryStore, ReadsAndWritesTheFileByteForByte) {
  const QString history = "Date : lundi 1 décembre 2025 10:02\nDe : Ève <eve@example.org>\n\ntexte ☃\n" + kSep +
                          "Objet : second\n\n" + kSep;
  kgtest::WriteFile(Path(), history.toUtf8());
  app().HistCharger(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(app().HistMessSupp, history);
  app().HistMessSupp += Record(300);
  app().HistSauver(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(ReadBack(Path()), (history + Record(300)).toUtf8());
  EXPECT_EQ(QFileInfo(Path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
      << "the history is the user's alone";
  EXPECT_FALSE(QFileInfo::exists(Path() + ".bak"));
}

TEST_F(HistoryStore, InvalidBytesAreDroppedAndTheFileIsKeptAsBak) {
  const QByteArray raw = "Objet : caf\xC3\xA9 \xFF\xFE ok\n" + kSep.toUtf8();
  kgtest::WriteFile(Path(), raw);
  app().HistCharger(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(app().HistMessSupp, "Objet : café  ok\n" + kSep);
  EXPECT_EQ(ReadBack(Path() + ".bak"), raw);
  app().HistSauver(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(ReadBack(Path()), app().HistMessSupp.toUtf8());
  EXPECT_EQ(ReadBack(Path() + ".bak"), raw) << "the copy survives the save";
}

TEST_F(HistoryStore, AnUnreadableFileIsReportedAndSetAsideNotOverwritten) {
  // A folder in the file's place cannot be read as one, whoever runs the test.
  ASSERT_TRUE(QDir().mkpath(Path()));
  kgtest::WriteFile(Path() + "/inside.txt", "precious");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nHistCharger, problem while reading file!");
  });
  app().HistMessSupp = "before";
  app().HistCharger(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(app().HistMessSupp, "before");
  EXPECT_EQ(platform::testing::BeepCount(), 3);

  // The save that follows keeps what could not be read aside, then writes the history.
  app().HistMessSupp.clear();
  app().HistSauver(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(ReadBack(Path() + ".bak/inside.txt"), "precious");
  EXPECT_EQ(ReadBack(Path()), QByteArray());
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(HistoryStore, AWriteFailureIsReportedAndTheTrimStaysInMemory) {
  ASSERT_TRUE(QDir().mkpath(Path("a folder")));
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nHistSauver, problem while writing file!");
  });
  app().HistMaxTaille = 1;
  app().HistMessSupp = Record(600, 'a') + Record(600, 'b');
  app().HistSauver(Item("a folder"), Fncts::DefAppEncod);
  EXPECT_EQ(app().HistMessSupp, Record(600, 'b'));
  EXPECT_EQ(platform::testing::BeepCount(), 3);
  EXPECT_TRUE(QFileInfo(Path("a folder")).isDir());
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(HistoryStore, ExportsInTheChosenEncodingReadBackByteForByte) {
  const QString history = "Objet : Réunion à Zürich, große Straße\n\ntexte\n" + kSep;
  struct Case {
    const char* name;
    QByteArray expected;
  };
  // UTF-16 with its byte-order mark, in the machine's order (little-endian here).
  QByteArray utf16{"\xFF\xFE", 2};
  for (QChar ch : history) {
    utf16 += char(ch.unicode() & 0xFF);
    utf16 += char(ch.unicode() >> 8);
  }
  const Case cases[] = {
      {"UTF8", history.toUtf8()},
      {"ISOLatin1", history.toLatin1()},
      {"UTF16", utf16},
  };
  for (const Case& c : cases) {
    const platform::TextEncoding enc = platform::Encodings::Named(QString::fromLatin1(c.name));
    ASSERT_FALSE(enc.isNull()) << c.name;
    app().HistMessSupp = history;
    const QString file = Path(QString("export-%1.txt").arg(c.name));
    app().HistSauver(platform::FolderItem(file), enc);
    const QByteArray back = ReadBack(file);
    EXPECT_EQ(back.toHex(' ').toStdString(), c.expected.toHex(' ').toStdString()) << c.name;
    EXPECT_EQ(enc.toUnicode(back), history) << c.name;
  }
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// GB 2312 is written with its EUC framing (ASCII as ASCII), the form every reader knows.
TEST_F(HistoryStore, GB2312ExportIsEucCnAndReadsBack) {
  const QString history = "Objet : 会议通知, fin\n" + kSep;
  const platform::TextEncoding enc = platform::GetTextEncoding(0x630);  // the list's GB_2312_80 entry
  ASSERT_EQ(enc, platform::Encodings::Named(u"GB_2312_80"));
  app().HistMessSupp = history;
  qsizetype replaced = -1;
  app().HistSauver(Item("export-gb.txt"), enc, &replaced);
  const QByteArray back = ReadBack(Path("export-gb.txt"));
  EXPECT_EQ(back.left(22).toHex(' '), QByteArray("4f 62 6a 65 74 20 3a 20 bb e1 d2 e9 cd a8 d6 aa 2c 20 66 69 6e 0a"));
  EXPECT_EQ(back.mid(22), kSep.toLatin1());
  EXPECT_EQ(enc.toUnicode(back), history);
  EXPECT_EQ(platform::TextEncoding(QStringLiteral("GB2312")).toUnicode(back), history);
  EXPECT_EQ(replaced, 0);
}

// What an encoding cannot hold becomes one "?" per character (a surrogate pair is one),
// never a control byte, and the export counts them.
TEST_F(HistoryStore, CharactersAnExportCannotHoldBecomeOneQuestionMarkEach) {
  const QString history = "Objet : café 😀 日\n" + kSep;
  const QString withE = "Objet : café ? ?\n" + kSep;
  const QString withoutE = "Objet : caf? ? ?\n" + kSep;
  const struct {
    const char* name;
    const QString& expected;
    qsizetype replaced;
  } cases[] = {
      {"ISOLatin1", withE, 2},  {"DOSLatinUS", withE, 2}, {"EBCDIC_CP037", withE, 2},
      {"MacIcelandic", withE, 2}, {"ASCII", withoutE, 3}, {"KOI8_R", withoutE, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::TextEncoding enc = platform::Encodings::Named(QString::fromLatin1(c.name));
    ASSERT_TRUE(enc.isAvailable());
    app().HistMessSupp = history;
    qsizetype replaced = -1;
    const QString name = QString("export-%1.txt").arg(c.name);
    app().HistSauver(Item(name), enc, &replaced);
    EXPECT_EQ(enc.toUnicode(ReadBack(Path(name))), c.expected);
    EXPECT_EQ(replaced, c.replaced);
  }
  // The history file itself, in UTF-8, replaces nothing.
  app().HistMessSupp = history;
  qsizetype replaced = -1;
  app().HistSauver(Item(), platform::TextEncoding::UTF8(), &replaced);
  EXPECT_EQ(ReadBack(Path()), history.toUtf8());
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// A full disk: the history file, and an export over an older one, keep their old
// content and the failure is reported.
TEST_F(HistoryStore, AFileThatCannotBeWrittenWholeKeepsItsOldContent) {
  for (const QString& name : {Hist::kFileName, QStringLiteral("export.txt")}) {
    SCOPED_TRACE(name.toStdString());
    kgtest::WriteFile(Path(name), "old history\n");
    app().HistMessSupp = Record(5000, 'n');
    platform::testing::ResetBeepCount();
    {
      kgtest::FileSizeLimit limit(2000);
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
        EXPECT_EQ(r.message, "Error ! Please contact the authors.\nHistSauver, problem while writing file!");
      });
      app().HistSauver(Item(name), Fncts::DefAppEncod);
      EXPECT_EQ(dialogs.pending(), 0);
    }
    EXPECT_EQ(platform::testing::BeepCount(), 3);
    EXPECT_EQ(ReadBack(Path(name)), "old history\n");
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files).size(), name == Hist::kFileName ? 1 : 2) << "no temporary file left";
  }
}

// A history file whose last record has no end: the records the next purge appends are
// not glued to it, so the trim that follows drops none of them, nor the whole records
// before it; the file as it was is kept aside.
TEST_F(HistoryStore, AnOpenLastRecordIsClosedAtReadSoThatTheTrimLosesNoNewRecord) {
  QString older;
  for (int i = 0; i < 20; ++i) older += "Objet : ancien " + QString::number(i) + "\n" + Record(2000);
  const QByteArray raw = (older + "Objet : à moitié\n" + QString(300'000, u'q') + "\nplus").toUtf8();
  kgtest::WriteFile(Path(), raw);
  app().HistCharger(Item(), Fncts::DefAppEncod);
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_EQ(ReadBack(Path() + ".bak"), raw);
  // What a purge appends: one batch of two records.
  const QString offers = "Objet : offer 1\n" + Record(900) + "Objet : offer 2\n" + Record(900);
  app().HistMessSupp += offers;
  app().HistSauver(Item(), Fncts::DefAppEncod);
  const QString saved = QString::fromUtf8(ReadBack(Path()));
  EXPECT_TRUE(saved.startsWith(older));
  EXPECT_TRUE(saved.endsWith(offers));
  EXPECT_TRUE(saved.contains("Objet : à moitié\nqqq"));
  EXPECT_EQ(saved.count(kSep), 20 + 1 + 2) << "every record closed";
  EXPECT_EQ(ReadBack(Path() + ".bak"), raw) << "the copy survives the save";
}

// Anything but a file in the history file's place (a FIFO, a link to a device, a socket)
// is refused as a folder is, at once: the read is reported, the history left as it was,
// and the save that follows sets the thing aside and writes the history in its place.
class HistoryNotAFile : public HistoryStore, public ::testing::WithParamInterface<kgtest::NotAFile> {};

TEST_P(HistoryNotAFile, IsReportedAndSetAsideByTheSave) {
  const platform::FolderItem before = Fncts::DossierPref;
  Fncts::DossierPref = platform::FolderItem(dir_);
  kgtest::MakeNotAFile(GetParam(), Path());
  // The item the program takes: a link to a device stands for itself.
  const platform::FolderItem file = Hist::Fichier();
  EXPECT_EQ(file.NativePath(), Path());
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nHistCharger, problem while reading file!");
  });
  app().HistMessSupp = "before";
  ::alarm(20);  // should the read wait on the FIFO, the test ends here rather than hang
  app().HistCharger(file, Fncts::DefAppEncod);
  ::alarm(0);
  EXPECT_EQ(app().HistMessSupp, "before");
  EXPECT_EQ(platform::testing::BeepCount(), 3);
  EXPECT_EQ(dialogs.pending(), 0);

  app().HistMessSupp = Record(300, 'r');
  app().HistSauver(Hist::Fichier(), Fncts::DefAppEncod);
  EXPECT_EQ(platform::testing::BeepCount(), 3) << "the save succeeds";
  EXPECT_EQ(ReadBack(Path()), Record(300, 'r').toUtf8());
  // What stood there is aside, as it was.
  struct stat aside {};
  ASSERT_EQ(::lstat(QFile::encodeName(Path() + ".bak").constData(), &aside), 0);
  const mode_t kinds[] = {S_IFIFO, S_IFLNK, S_IFSOCK};
  EXPECT_EQ(aside.st_mode & S_IFMT, kinds[int(GetParam())]);
  Fncts::DossierPref = before;
}

INSTANTIATE_TEST_SUITE_P(Kinds, HistoryNotAFile,
                         ::testing::Values(kgtest::NotAFile::Fifo, kgtest::NotAFile::LinkToDevZero,
                                           kgtest::NotAFile::Socket),
                         [](const auto& info) {
                           std::string name = kgtest::Describe(info.param);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A link to a folder in the history file's place is refused as a folder is; the save sets
// the link aside, never the folder it leads to, which stays where it is with all it holds.
TEST_F(HistoryStore, ALinkToAFolderIsSetAsideNotTheFolder) {
  const platform::FolderItem before = Fncts::DossierPref;
  Fncts::DossierPref = platform::FolderItem(dir_);
  const QString folder = QFileInfo(kgtest::WriteFile(Path("elsewhere/folder/inside.txt"), "precious")).absolutePath();
  ASSERT_TRUE(QFile::link(folder, Path()));
  const platform::FolderItem file = Hist::Fichier();
  EXPECT_EQ(file.NativePath(), Path());
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors.\nHistCharger, problem while reading file!");
  });
  app().HistCharger(file, Fncts::DefAppEncod);
  EXPECT_EQ(dialogs.pending(), 0);
  app().HistMessSupp = Record(300, 'r');
  app().HistSauver(Hist::Fichier(), Fncts::DefAppEncod);
  EXPECT_EQ(platform::testing::BeepCount(), 3) << "the save succeeds";
  EXPECT_EQ(ReadBack(Path()), Record(300, 'r').toUtf8());
  EXPECT_EQ(ReadBack(folder + "/inside.txt"), "precious");
  EXPECT_EQ(QFileInfo(Path() + ".bak").symLinkTarget(), folder);
  Fncts::DossierPref = before;
}

// A link in the history file's place: the file it leads to is rewritten, the link stays.
TEST_F(HistoryStore, ALinkAsTheFileIsKeptAndItsTargetWritten) {
  const QString target = kgtest::WriteFile(Path("elsewhere/real history.txt"), "old\n");
  ASSERT_TRUE(QFile::link(target, Path()));
  app().HistMessSupp = Record(300, 'r');
  app().HistSauver(Item(), Fncts::DefAppEncod);
  EXPECT_TRUE(QFileInfo(Path()).isSymLink());
  EXPECT_EQ(QFileInfo(Path()).symLinkTarget(), target);
  EXPECT_EQ(ReadBack(target), Record(300, 'r').toUtf8());
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// A preferences file may give a limit far past what the read takes: the save still keeps
// no more than a history the next start reads whole, in any encoding.
TEST_F(HistoryStore, ASaveKeepsNoMoreThanTheStartReads) {
  app().HistMaxTaille = 2'000'000;
  // 36 MB of records: 72 MB in UTF-16, past the 64 MiB the read takes.
  QString history;
  for (int i = 0; i < 36; ++i) history += Record(1'000'000, char('a' + i % 26));
  app().HistMessSupp = history;
  const platform::TextEncoding utf16 = platform::TextEncoding::UTF16();
  app().HistSauver(Item(), utf16);
  const QFileInfo written(Path());
  EXPECT_LE(written.size(), qint64(64) * 1024 * 1024);
  EXPECT_GT(written.size(), qint64(60) * 1000 * 1000) << "as much as fits";
  EXPECT_TRUE(history.endsWith(app().HistMessSupp)) << "the newest records kept";
  app().HistMessSupp.clear();
  app().HistCharger(Item(), utf16);
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(Path() + ".bak"));
  EXPECT_TRUE(history.endsWith(app().HistMessSupp));
  EXPECT_GT(app().HistMessSupp.size(), 30'000'000);
}

}  // namespace
