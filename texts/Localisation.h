#pragma once
// The interface texts: one accessor per key (Localisation::Btn_Ok()), each giving the text
// named "Localisation." + key in the current language, or the key's French default when the
// translation file of that language has no entry for it. The keys and their defaults are
// listed once, in texts/LocalisationKeys.def. Nothing is cached: each call looks up again.

#include <QString>
#include <vector>

namespace Localisation {

#define KG_TEXT(key, french) QString key();
#include "texts/LocalisationKeys.def"
#undef KG_TEXT

struct Entry {
  const char* key;
  QString frenchDefault;
  QString (*text)();
};
// Every key in the order of the list.
const std::vector<Entry>& Entries();

// The text of key in the current language; frenchDefault when there is none.
QString Lookup(const char* key, const QString& frenchDefault);

// text without the marker of a missing translation: for what leaves the program (mail).
QString Unmarked(const QString& text);

// The language to use. Empty (the start value) follows the desktop's locale, with French
// when no translation file matches it; a language name uses that language's file, or none
// at all (every text its French default) when there is no file for it.
void SetLanguage(const QString& language);
// The language whose translation file is in use ("fr", "en"), empty when none is.
QString CurrentLanguage();

}  // namespace Localisation
