/*
 * Checks single text encodings and then the list of them that App offers. The first tests look
 * encodings up by name or code and convert both ways, with malformed bytes and characters an
 * encoding lacks among the input. The later ones follow the list: CreerEncodTab fills EncodFich in
 * a fixed order, then CreerEncodPopup removes unusable and repeated entries and fills TampTab,
 * where row k names entry k. The two lists must keep the same length, and a mismatch is reported
 * in a dialog.
 */
#include "decoding/Decoding.h"
#include "tests/decoding/DecodingFixture.h"

#include "platform/controls/DesktopPopupMenu.h"
#include "platform/core/DesktopWindow.h"

#include <set>

using platform::TextEncoding;
namespace Encodings = platform::Encodings;

TEST(TextEncodings, ConvertBothWaysWithIcuAndIconv) {
  struct Case {
    const char* name;
    // Samples with zero bytes state their length, because a QByteArray made from a plain literal
    // ends at the first zero: "h\0i\0" would shrink to one byte.
    QByteArray bytes;
    const char* text;
  } cases[] = {
      {"UTF8", "caf\xC3\xA9", "café"},
      {"ISOLatin1", "caf\xE9", "café"},
      {"ISOLatin9", "\xA4", "€"},
      {"WindowsANSI", "\x80\x93", "€“"},
      {"WindowsCyrillic", "\xCF\xF0\xE8", "При"},
      {"KOI8_R", "\xF0\xD2\xC9", "При"},
      {"MacRoman", "\x8E", "é"},
      {"DOSLatinUS", "\x82", "é"},
      {"UTF16LE", QByteArray("h\0i\0", 4), "hi"},
      {"UTF16BE", QByteArray("\0h\0i", 4), "hi"},
      {"UTF32LE", QByteArray("h\0\0\0", 4), "h"},
      {"ISO_2022_JP", "\x1B$B$3$s\x1B(B", "こん"},
      {"EUC_JP", "\xA4\xB3", "こ"},
      {"KSC_5601_87", "\xB0\xA1", "가"},
      {"EBCDIC_CP037", "\xC8\x85\x93\x93\x96", "Hello"},
      {"MacIcelandic", "\xDE\xDF", "Þþ"},
      {"WindowsKoreanJohab", "\x88\x61", "가"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEncoding e = Encodings::Named(QString::fromLatin1(c.name));
    ASSERT_TRUE(e.isAvailable());
    EXPECT_TRUE(e.isValid(c.bytes));
    EXPECT_EQ(e.toUnicode(c.bytes), U(c.text));
    // Encoding must give exactly the sample bytes. The UTF-16 and UTF-32 samples therefore have no
    // byte order mark, and the ISO-2022-JP one ends with the escape sequence that returns to
    // ASCII.
    EXPECT_EQ(e.fromUnicode(U(c.text)), c.bytes);
  }
}

TEST(TextEncodings, MalformedInputIsReportedAndReplaced) {
  struct Case {
    const char* name;
    // Literals such as "a\xFF" "b" are split because a hex escape takes in every hex digit that
    // follows, and b is one.
    QByteArray bytes;
    // Null means that the exact text is left open and at least one replacement character is
    // enough.
    const char* text;
  } cases[] = {
      {"UTF8", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"UTF8", "caf\xC3", "caf\xEF\xBF\xBD"},
      {"ASCII", "a\x80", "a\xEF\xBF\xBD"},
      {"UTF16LE", QByteArray("h\0i", 3), "h\xEF\xBF\xBD"},
      {"WindowsKoreanJohab", "a\xFF\xFF" "b", nullptr},
      {"ISO_2022_JP", "\x1B$B$", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEncoding e = Encodings::Named(QString::fromLatin1(c.name));
    // Input that stops too early is malformed as well: C3 starts a two-byte UTF-8 sequence that
    // never ends, and three bytes of UTF-16 leave half a unit over.
    EXPECT_FALSE(e.isValid(c.bytes));
    const QString text = e.toUnicode(c.bytes);
    if (c.text)
      EXPECT_EQ(text, U(c.text));
    else
      EXPECT_TRUE(text.contains(QChar(QChar::ReplacementCharacter))) << text.toStdString();
  }
  // ISO 8859-1 gives each byte value a character, so high bytes cannot make the input malformed.
  EXPECT_TRUE(Encodings::Named(u"ISOLatin1").isValid("\x80\xFF"));
}

TEST(TextEncodings, CharactersAnEncodingLacksBecomeItsSubstitute) {
  EXPECT_EQ(Encodings::Named(u"ISOLatin1").fromUnicode(U("a€b")), "a?b");
  EXPECT_EQ(Encodings::Named(u"MacIcelandic").fromUnicode(U("a日b")), "a?b");
  // Only the length is checked, as the substitute need not be "?" here: three characters must give
  // three bytes.
  EXPECT_EQ(Encodings::Named(u"WindowsCyrillic").fromUnicode(U("a日b")).size(), 3);
  EXPECT_EQ(Encodings::Named(u"UTF8").fromUnicode(QString(QChar(0xD800))), "?") << "a lone surrogate";
}

TEST(TextEncodings, IdentityNamesAndCodes) {
  EXPECT_EQ(TextEncoding("utf-8"), TextEncoding::UTF8());
  EXPECT_EQ(TextEncoding::UTF8().code(), 0x08000100);
  EXPECT_EQ(TextEncoding::UTF16().internetName(), "UTF-16");
  EXPECT_NE(TextEncoding::UTF8(), TextEncoding::UTF16());
  // The two names stand for one encoding, so comparing encodings cannot tell them apart; that
  // takes the platform name.
  EXPECT_EQ(Encodings::Named(u"WindowsANSI"), Encodings::Named(u"WindowsLatin1"));
  EXPECT_EQ(TextEncoding(), TextEncoding());
  EXPECT_TRUE(TextEncoding(QString()).isNull());
  // An unknown name gives a null encoding here, whereas the constructor given an unknown charset
  // name further down gives one that is not null, only unavailable.
  EXPECT_TRUE(Encodings::Named(u"NoSuchEncoding").isNull());
  EXPECT_EQ(platform::GetTextEncoding(0x201), Encodings::Named(u"ISOLatin1"));
  // The arguments 0x100, 0 and 2 name the encoding whose single code is 0x08000100, which equals
  // 0x100 + (2 << 26).
  EXPECT_EQ(platform::GetTextEncoding(0x100, 0, 2), TextEncoding::UTF8());

  // A code without a converter is kept rather than turned into null. Its empty internet name is
  // what lets the clean-up of the list drop it later.
  const TextEncoding farsi = platform::GetTextEncoding(140);
  EXPECT_FALSE(farsi.isNull());
  EXPECT_EQ(farsi.code(), 140);
  EXPECT_TRUE(farsi.internetName().isEmpty()) << "no converter offers Mac Farsi";
  EXPECT_EQ(platform::GetTextEncoding(4242).code(), 4242);

  const TextEncoding sjis("Shift_JIS");
  EXPECT_TRUE(sjis.isAvailable());
  EXPECT_EQ(sjis.toUnicode("\x82\xA0"), U("あ"));
  const TextEncoding none("x-no-such-charset");
  EXPECT_FALSE(none.isNull());
  EXPECT_FALSE(none.isAvailable());
  EXPECT_EQ(none.toUnicode("caf\xE9"), U("café")) << "bytes are kept, read as ISO 8859-1";
  EXPECT_FALSE(none.isValid("x"));
}

TEST(EncodingsList, IsBuiltInTheFixedOrder) {
  App app;
  app.CreerEncodTab();
  ASSERT_EQ(app.EncodFich.size(), 107u);
  EXPECT_EQ(app.EncodFich[0], TextEncoding::UTF8());
  // Position 25 matters: the entry built there is the default charset for mail and the answer when
  // a charset search finds nothing.
  EXPECT_EQ(app.EncodFich[25].platformName(), "ISOLatin1");
  EXPECT_EQ(app.EncodFich[78].platformName(), "WindowsANSI");
  EXPECT_EQ(app.EncodFich[85].platformName(), "WindowsLatin1");
  EXPECT_EQ(app.EncodFich[85].code(), 1280);
  EXPECT_EQ(app.EncodFich[89].code(), 140);
  EXPECT_EQ(app.EncodFich[106].code(), 3074);

  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message,
              "Error ! Please contact the authors.\nCreerEncodTab\nEncodFich should be empty (-1), and has 106 items");
  });
  // The second call reports that the list is not empty and then appends all the same, giving 2 *
  // 107 = 214 entries.
  app.CreerEncodTab();
  EXPECT_EQ(app.EncodFich.size(), 214u);
}

TEST_F(DecodingTest, CleanedListKeepsWhatTheConvertersOfferWithItsNames) {
  // Both lists have to shrink together, because a row number in the names is used as an index into
  // the encodings.
  ASSERT_EQ(app.TampTab.size(), qsizetype(app.EncodFich.size()));
  std::set<QString> names;
  for (size_t k = 0; k < app.EncodFich.size(); ++k) {
    const TextEncoding& e = app.EncodFich[k];
    SCOPED_TRACE(app.TampTab[k].toStdString());
    EXPECT_EQ(app.TampTab[k], e.platformName()) << "row k of the names stands for entry k";
    EXPECT_TRUE(e.isAvailable());
    EXPECT_FALSE(e.internetName().isEmpty());
    names.insert(e.internetName().toLower());
  }
  // Only the two names of code page 1252 share an internet name.
  EXPECT_EQ(names.size() + 1, app.EncodFich.size());
  // These names are in the list as built but have no usable converter, so the clean-up must take
  // them out.
  for (const char* gone : {"MacArabic", "MacFarsi", "NextStepLatin", "JIS_X0201_76"})
    EXPECT_FALSE(app.TampTab.contains(gone)) << gone;
  for (const char* kept : {"UTF8", "UTF16LE", "ASCII", "ISOLatin9", "KOI8_R", "MacRoman", "MacIcelandic",
                           "WindowsANSI", "WindowsLatin1", "WindowsKoreanJohab", "ISO_2022_JP", "EUC_JP", "EBCDIC_CP037"})
    EXPECT_TRUE(app.TampTab.contains(kept)) << kept;
  EXPECT_EQ(app.EncodMailDefaut().internetName(), "ISO-8859-1");
  EXPECT_EQ(app.EncodFich[25].internetName(), "ISO-8859-1") << "nothing before it lacks a converter here";

  // A later call adds and removes nothing.
  const auto before = app.EncodFich;
  const QStringList namesBefore = app.TampTab;
  // The list is already clean, so running the same step again must leave the entries and their
  // order alone.
  app.CreerEncodPopup(nullptr);
  EXPECT_EQ(app.EncodFich, before);
  EXPECT_EQ(app.TampTab, namesBefore);
}

TEST_F(DecodingTest, LaterCallReportsListsOfDifferentLengths) {
  // Lengthening one list alone puts the last indexes one apart, and the next call must report both
  // numbers.
  app.EncodFich.push_back(TextEncoding::UTF8());
  const int last = int(app.TampTab.size()) - 1;
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [&](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, QString("Error ! Please contact the authors. CreerEncodPopup\nEncodFich.LastIndex = %1\n"
                                 "TampTab.LastIndex = %2")
                             .arg(last + 1)
                             .arg(last));
  });
  app.CreerEncodPopup(nullptr);
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST(EncodingsList, CleanUpRemovesNamelessAndRepeatedEntries) {
  struct Entry {
    int code;
    const char* name;
    const char* display;
  };
  // An entry goes when it has no internet name, or when its code, internet name or display name
  // repeats an entry kept before it. Repeats of the entry displayed as WindowsANSI are spared, but
  // only against that entry: in "a repeat of a kept repeat goes", C may repeat WindowsANSI, yet it
  // also repeats the internet name of WindowsLatin1 and is removed.
  struct Case {
    const char* what;
    std::vector<Entry> in;
    QStringList kept;
  } cases[] = {
      {"no internet name, anywhere", {{1, "a", "A"}, {2, "", "B"}, {3, "c", "C"}, {4, "", "D"}}, {"A", "C"}},
      {"same code", {{1, "a", "A"}, {1, "b", "B"}, {2, "c", "C"}}, {"A", "C"}},
      {"same internet name, any case", {{1, "x-A", "A"}, {2, "X-a", "B"}}, {"A"}},
      {"same display name, any case", {{1, "a", "N"}, {2, "b", "n"}}, {"N"}},
      {"WindowsANSI keeps its repeats",
       {{1280, "windows-1252", "WindowsANSI"}, {1280, "windows-1252", "WindowsLatin1"}},
       {"WindowsANSI", "WindowsLatin1"}},
      {"WindowsANSI keeps repeats of its code or of its name",
       {{1280, "windows-1252", "WindowsANSI"}, {1280, "x-b", "B"}, {9, "Windows-1252", "C"}},
       {"WindowsANSI", "B", "C"}},
      {"a repeat of a kept repeat goes",
       {{1280, "windows-1252", "WindowsANSI"}, {1280, "windows-1252", "WindowsLatin1"}, {9, "WINDOWS-1252", "C"}},
       {"WindowsANSI", "WindowsLatin1"}},
      {"only the WindowsANSI entry keeps repeats",
       {{1280, "windows-1252", "WindowsLatin1"}, {1280, "windows-1252", "WindowsANSI"}}, {"WindowsLatin1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TextEncoding> encod;
    QStringList names;
    for (const Entry& e : c.in) {
      encod.emplace_back(e.code, QString::fromLatin1(e.name));
      names << QString::fromLatin1(e.display);
    }
    // The last argument and the result are last indexes, not counts: four entries go in as 3, and
    // two kept entries come back as 1.
    const int fin = Decodage::NettoyerEncodages(encod, names, int(encod.size()) - 1);
    EXPECT_EQ(names, c.kept);
    EXPECT_EQ(fin, int(c.kept.size()) - 1);
    EXPECT_EQ(encod.size(), size_t(c.kept.size()));
  }
}

TEST(EncodingsList, DefaultCharsetIsFoundByNameWhenEarlierEntriesGo) {
  App app;
  QStringList names;
  for (int k = 0; k < 30; ++k) {
    QString name = QString("enc-%1").arg(k);
    // Entry 3 has no name and is removed, so the later ones move down by one: ISO-8859-1 goes from
    // 25 to 24 and ISO-8859-2 takes place 25. Code that relied on the number 25 after the clean-up
    // would pick the wrong charset.
    if (k == 3) name.clear();
    if (k == 25) name = "ISO-8859-1";
    if (k == 26) name = "ISO-8859-2";
    app.EncodFich.emplace_back(1000 + k, name);
    names << QString("N%1").arg(k);
  }
  Decodage::NettoyerEncodages(app.EncodFich, names, 29);
  EXPECT_EQ(app.EncodFich[25].internetName(), "ISO-8859-2");
  EXPECT_EQ(app.EncodMailDefaut().internetName(), "ISO-8859-1");
  EXPECT_EQ(app.CherchEncod2("nothing known"), app.EncodFich[24]) << "entry 25 of the list as built";
}

TEST(EncodingsList, CleanUpReportsListsThatDoNotMatch) {
  std::vector<TextEncoding> encod = {TextEncoding(1, "a"), TextEncoding(2, "b"), TextEncoding(3, "c")};
  QStringList names = {"A", "B"};
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors. CreerEncodPopup\nFin_iNbre = 1\nEncodFich.LastIndex = 2\n"
                         "TampTab.LastIndex = 1");
  });
  // With three encodings and two names, the result is 1, the last index of the shorter list.
  EXPECT_EQ(Decodage::NettoyerEncodages(encod, names, 2), 1);
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(DecodingTest, FillsARealPopupWithTheCleanedNamesEachCall) {
  platform::DesktopWindow w("Log");
  platform::DesktopPopupMenu popup(&w, "PopupEncodSrc");
  // These rows must be gone after the first call. The second call then shows that filling replaces
  // the rows instead of adding to them.
  popup.AddAllRows({"stale", "rows"});
  kgtest::ScriptedDialogs dialogs;  // any developer message fails the test
  for (int call = 0; call < 2; ++call) {
    app.CreerEncodPopup(&popup);
    ASSERT_EQ(popup.RowCount(), int(app.TampTab.size()));
    ASSERT_EQ(popup.RowCount(), int(app.EncodFich.size()));
    for (int r = 0; r < popup.RowCount(); ++r) EXPECT_EQ(popup.RowTextAt(r), app.TampTab[r]) << r;
  }
  EXPECT_EQ(popup.RowTextAt(0), "UTF8");
  // Only the names up to the last index asked for.
  EXPECT_EQ(Decodage::RemplirPopup(popup, {"A", "B", "C"}, 1), 2);
  EXPECT_EQ(popup.RowTextAt(1), "B");
  EXPECT_EQ(Decodage::RemplirPopup(popup, {"A"}, -1), 0);
  EXPECT_EQ(dialogs.pending(), 0);
}
