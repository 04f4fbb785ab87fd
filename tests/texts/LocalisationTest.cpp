/*
 * Checks the interface texts from three sides: the defaults compiled into the program, the table
 * in FrenchTexts.txt, and the French and English translation files. Most checks walk
 * Localisation::Entries(), so a key added to the list is covered at once, though the expected
 * number of entries has to follow. The language is state shared by the whole process, so a test
 * that depends on it sets it first. Calling Lookup with kMissing as the default tells a text found
 * in a translation file from one that fell back.
 */
#include "common/FnctsTexts.h"
#include "texts/Localisation.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace {

// A single UTF-16 unit, which is why withoutMarker can drop it with mid(1).
const QString kMarker = QStringLiteral("‡");
// Stands where a value goes. FracTexte cuts a text at each one, so a text with two of them has
// three pieces.
const QString kInsert = QStringLiteral("¿%");
// Given as the default to tell "no entry" apart from any real text.
const QString kMissing = QStringLiteral("\x01missing");

// A language without any translation file: every text is its French default.
struct NoTranslations : ::testing::Test {
  // With a name that has no file, Lookup hands back the default it was given. An empty name would
  // not do here: it follows the locale and then falls back to the French file.
  void SetUp() override { Localisation::SetLanguage(QStringLiteral("xx")); }
  void TearDown() override { Localisation::SetLanguage(QString()); }
};

// Takes off one leading marker at most; a marker further inside stays and shows up in the
// comparisons.
QString withoutMarker(const QString& text) { return text.startsWith(kMarker) ? text.mid(1) : text; }
std::string str(const QString& text) { return text.toStdString(); }

bool speaksOfMac(const QString& text) {
  // These are case-sensitive substrings: "Machine" would count as a match, "machine" would not.
  for (const char* word : {"⌘", "⌥", "Dock", "Finder", "Mac", "Trousseau d'accès", "(security)", "Application Support"})
    if (text.contains(QString::fromUtf8(word))) return true;
  return false;
}

// The French texts as written down in tests/texts/FrenchTexts.txt: key TAB text.
std::map<QString, QString> writtenFrenchTexts() {
  std::map<QString, QString> out;
  QFile f(QStringLiteral(KG_SOURCE_DIR "/tests/texts/FrenchTexts.txt"));
  // EXPECT, because ASSERT needs a function returning void. If the file does not open, the map
  // stays empty and the size check in EveryAccessorGivesTheWrittenFrenchText stops that test.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << str(f.fileName());
  // Bytes can be split at LF before decoding, since UTF-8 never uses that byte inside a longer
  // character. The file is not opened in text mode, so a CR before the LF would become part of the
  // text.
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // Without a TAB this is -1: the whole line then serves as both key and text, and the count of
    // checked keys shows it unless a key has that name.
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    QString text;
    // Undoes the escapes: \r, \n and \t become control characters, and any other escaped character
    // stands for itself. A backslash that ends the line is kept. For example, the four characters
    // a\nb give three: a, LF, b.
    for (qsizetype i = tab + 1; i < line.size(); ++i) {
      if (line[i] != QLatin1Char('\\') || i + 1 == line.size()) {
        text += line[i];
        continue;
      }
      const QChar c = line[++i];
      text += c == QLatin1Char('r') ? QChar('\r') : c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c;
    }
    out[line.left(tab)] = text;
  }
  return out;
}

}  // namespace

TEST_F(NoTranslations, DefaultsComeBackExactlyWithTheirMarker) {
  // Empty and not "xx": the language reported is that of the file in use, not the one asked for.
  EXPECT_EQ(Localisation::CurrentLanguage(), QString());
  const struct {
    QString (*text)();
    const char16_t* expected;
  } cases[] = {
      {&Localisation::Txt_Deconnecte, u"‡Déconnecté"},
      // The only default without the marker.
      {&Localisation::Txt_EmailPasValide, u"L'adresse email “¿%” n'est pas valide."},
      // Blanks at either end belong to the text.
      {&Localisation::Txt_Connexion_a, u"‡Connexion… à "},
      {&Localisation::Txt_message_sur_le_cpte, u"‡ message(s) sur le compte "},
      {&Localisation::SliderHistMaxTaille_HT, u"‡ ko (≈ caractères)\rTaille maximum de l'historique"},
      // CR and LF line breaks stay as written.
      {&Localisation::Txt_Etes_vous_sur_supprimer_cpte, u"‡Êtes vous sûr de vouloir supprimer le compte\r“¿%” ?"},
      {&Localisation::Txt_AideNonDispo,
       u"‡L'aide n'est pas disponible pour ¿%.\nVeuillez lire “¿%”.\n \nCette version a été compilée pour ¿% avec ¿% le ¿%."},
      {&Localisation::Infos_StTextVersion, u"‡\n(⌥ clic pour copier dans le presse-papiers)"},
      {&Localisation::Messages_Liste_TitreCol, u"‡•\tNo\tID\tCpte\tDe\tObjet\tDate\tTaille\tԎ\t9\t10\t11\t12"},
  };
  for (const auto& c : cases) EXPECT_EQ(str(c.text()), str(QString::fromUtf16(c.expected)));
}

TEST_F(NoTranslations, JoinedTextsCarryOneMarkerPerLookedUpPiece) {
  // Three lookups give three markers; the time is a plain string and adds none.
  const QString idle = Localisation::Txt_Deconnecte() + Localisation::Txt_TiretEsp() +
                       Localisation::Txt_Prochain_releve_a() + QStringLiteral("14:05");
  EXPECT_EQ(str(idle), "‡Déconnecté‡ - ‡Prochain relevé à 14:05");
  EXPECT_EQ(str(Localisation::Txt_Connexion_a() + QStringLiteral("Travail")), "‡Connexion… à Travail");

  // The text is cut at its insert: piece 1 ends with the opening quote and piece 2 is the closing
  // quote, a blank and the question mark. Only piece 1 carries the marker.
  const QString ask = Fncts::FracTexte(Localisation::Txt_Etes_vous_sur_supprimer_cpte(), 1) + QStringLiteral("Travail") +
                      Fncts::FracTexte(Localisation::Txt_Etes_vous_sur_supprimer_cpte(), 2);
  EXPECT_EQ(str(ask), "‡Êtes vous sûr de vouloir supprimer le compte\r“Travail” ?");
  // The fourth piece of the help text is the separator of the build description.
  EXPECT_EQ(Fncts::FracTexte(Localisation::Txt_AideNonDispo(), 4), QStringLiteral(" avec "));
}

TEST_F(NoTranslations, EveryKeyHasItsOwnNonEmptyDefault) {
  const auto& entries = Localisation::Entries();
  // Has to change whenever a key is added to or removed from LocalisationKeys.def.
  EXPECT_EQ(entries.size(), 268u);
  QSet<QString> keys;
  for (const auto& e : entries) {
    SCOPED_TRACE(e.key);
    EXPECT_FALSE(keys.contains(QString::fromLatin1(e.key)));
    keys.insert(QString::fromLatin1(e.key));
    // qstrcmp gives 0 only for Txt_EmailPasValide, so the marker is required on every other
    // default and refused on that one.
    EXPECT_EQ(e.frenchDefault.startsWith(kMarker), qstrcmp(e.key, "Txt_EmailPasValide") != 0);
    EXPECT_FALSE(withoutMarker(e.frenchDefault).isEmpty());
    EXPECT_EQ(Localisation::Lookup(e.key, kMissing), kMissing);
  }
}

// Each key's accessor gives the French text written down for it, character for character
// (a table kept apart from the code, so a changed default shows here).
TEST_F(NoTranslations, EveryAccessorGivesTheWrittenFrenchText) {
  const std::map<QString, QString> written = writtenFrenchTexts();
  // Without this lower bound an empty table would pass, because the loop would check nothing and 0
  // would equal 0.
  ASSERT_GE(written.size(), 215u);
  int checked = 0;
  for (const auto& e : Localisation::Entries()) {
    const auto it = written.find(QString::fromLatin1(e.key));
    if (it == written.end()) continue;
    SCOPED_TRACE(e.key);
    EXPECT_EQ(str(e.text()), str(it->second));
    ++checked;
  }
  // Keys are distinct, so the two counts agree only if each written key was met among the entries.
  // Entries that are not in the table are skipped above.
  EXPECT_EQ(checked, int(written.size())) << "every written key exists";
}

TEST(Translations, FrenchHasEveryKeyWithoutTheMarker) {
  const std::map<QString, QString> written = writtenFrenchTexts();
  Localisation::SetLanguage(QStringLiteral("fr"));
  EXPECT_EQ(Localisation::CurrentLanguage(), "fr");
  for (const auto& e : Localisation::Entries()) {
    SCOPED_TRACE(e.key);
    const QString fr = Localisation::Lookup(e.key, kMissing);
    ASSERT_NE(fr, kMissing) << "no French entry";
    EXPECT_FALSE(fr.contains(kMarker));
    // A default naming Mac keys or places is reworded in the French file, so only its inserts can
    // be compared. Any other French text must equal its default apart from the marker.
    if (speaksOfMac(e.frenchDefault)) {
      // Our texts name the keys and places of a Linux desktop.
      EXPECT_FALSE(speaksOfMac(fr)) << str(fr);
      EXPECT_EQ(fr.count(kInsert), e.frenchDefault.count(kInsert));
    } else {
      EXPECT_EQ(str(fr), str(withoutMarker(e.frenchDefault)));
      const auto it = written.find(QString::fromLatin1(e.key));
      if (it != written.end()) {
        EXPECT_EQ(str(fr), str(withoutMarker(it->second)));
      }
    }
  }
  Localisation::SetLanguage(QString());
}

TEST(Translations, EnglishHasEveryKeyWithTheSameShape) {
  Localisation::SetLanguage(QStringLiteral("en"));
  EXPECT_EQ(Localisation::CurrentLanguage(), "en");
  for (const auto& e : Localisation::Entries()) {
    SCOPED_TRACE(e.key);
    const QString en = Localisation::Lookup(e.key, kMissing);
    ASSERT_NE(en, kMissing) << "no English entry";
    // English is measured against the default in the program, so this test does not depend on the
    // French file.
    const QString fr = withoutMarker(e.frenchDefault);
    EXPECT_FALSE(en.contains(kMarker));
    EXPECT_FALSE(speaksOfMac(en)) << str(en);
    // Callers fill the markers in order, split the headings at TABs, and join values
    // directly to a text that begins or ends with a blank.
    EXPECT_EQ(en.count(kInsert), fr.count(kInsert));
    EXPECT_EQ(en.count(QLatin1Char('\t')), fr.count(QLatin1Char('\t')));
    EXPECT_EQ(en.startsWith(QLatin1Char(' ')), fr.startsWith(QLatin1Char(' '))) << str(en);
    EXPECT_EQ(en.endsWith(QLatin1Char(' ')), fr.endsWith(QLatin1Char(' '))) << str(en);
  }
  EXPECT_EQ(Localisation::Txt_Deconnecte(), "Disconnected");
  Localisation::SetLanguage(QString());
}

// The translation files name exactly the keys of the program, each once.
TEST(Translations, FilesHoldNoUnknownOrRepeatedKey) {
  QSet<QString> keys;
  for (const auto& e : Localisation::Entries()) keys.insert(QString::fromLatin1(e.key));
  for (const char* name : {"kestrelgate_fr.ts", "kestrelgate_en.ts"}) {
    SCOPED_TRACE(name);
    QFile file(QStringLiteral(KG_SOURCE_DIR "/resources/translations/") + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QSet<QString> seen;
    while (!xml.atEnd()) {
      // Each pass advances the reader by one token, and readElementText moves on to the closing
      // tag, so a key is read once per source element.
      if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("source")) continue;
      const QString key = xml.readElementText();
      EXPECT_TRUE(keys.contains(key)) << key.toStdString();
      EXPECT_FALSE(seen.contains(key)) << key.toStdString();
      seen.insert(key);
    }
    // The loop also ends at a parse error, so this tells a malformed file from one read to its
    // end.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // With no unknown and no repeated key, equal sizes mean that the file holds every key.
    EXPECT_EQ(seen.size(), keys.size());
  }
}
