/*
 * Finds a text by key in the translator of the current language and otherwise returns the default
 * passed in. SetLanguage only records the wish: the next Lookup or CurrentLanguage loads the files
 * through choose(), and later calls reuse them until the language is set again. The accessors and
 * the Entries table are generated from the same list, so they hold the same keys.
 */
#include "texts/Localisation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace Localisation {

namespace {

// The translations are compiled from resources/translations and embedded in the program.
const QString kDirectory = QStringLiteral(":/translations");
const QString kFilePrefix = QStringLiteral("kestrelgate");

struct State {
  bool chosen = false;
  QString wanted;
  QString language;
  std::unique_ptr<QTranslator> translator;
  // Qt's own texts (its file dialogs, the edit menu of text fields) in the same language.
  std::unique_ptr<QTranslator> qtTranslator;
};

State& state() {
  static State s;
  return s;
}

// Null when no file loads; "fr" asks for kestrelgate_fr.
std::unique_ptr<QTranslator> load(const QString& language) {
  auto t = std::make_unique<QTranslator>();
  if (!t->load(kFilePrefix + QLatin1Char('_') + language, kDirectory)) return nullptr;
  return t;
}

void choose() {
  State& s = state();
  if (s.chosen) return;
  // Set before loading, so a language without a file is not tried again at each lookup.
  s.chosen = true;
  s.translator.reset();
  if (s.wanted.isEmpty()) {
    auto t = std::make_unique<QTranslator>();
    if (t->load(QLocale::system(), kFilePrefix, QStringLiteral("_"), kDirectory)) {
      s.translator = std::move(t);
    } else {
      s.translator = load(QStringLiteral("fr"));
    }
  } else {
    s.translator = load(s.wanted);
  }
  // Taken from the loaded file, so it can differ from the wanted name or the locale.
  s.language = s.translator ? s.translator->language() : QString();

  // The application holds only a pointer, so the old translator is taken out before it is
  // destroyed.
  if (s.qtTranslator) QCoreApplication::removeTranslator(s.qtTranslator.get());
  s.qtTranslator.reset();
  // Without an application object Qt's texts are left alone until SetLanguage is called again.
  if (s.language.isEmpty() || !QCoreApplication::instance()) return;
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_") + s.language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(qt.get()))
    s.qtTranslator = std::move(qt);
}

}  // namespace

QString Lookup(const char* key, const QString& frenchDefault) {
  choose();
  if (const QTranslator* t = state().translator.get()) {
    // The name looked up is "Localisation." + key: context "Localisation", source key.
    QString text = t->translate("Localisation", key);
    // An empty translation counts as missing.
    if (!text.isEmpty()) return text;
  }
  return frenchDefault;
}

QString Unmarked(const QString& text) {
  return text.startsWith(QChar(0x2021)) ? text.mid(1) : text;
}

void SetLanguage(const QString& language) {
  State& s = state();
  s.wanted = language;
  s.chosen = false;
}

QString CurrentLanguage() {
  choose();
  return state().language;
}

#define KG_TEXT(key, french) \
  QString key() { return Lookup(#key, QStringLiteral(french)); }
#include "texts/LocalisationKeys.def"
#undef KG_TEXT

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
#define KG_TEXT(key, french) {#key, QStringLiteral(french), &key},
#include "texts/LocalisationKeys.def"
#undef KG_TEXT
  };
  return entries;
}

}  // namespace Localisation
