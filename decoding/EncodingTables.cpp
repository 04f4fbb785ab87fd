// The ordered list of known text encodings, its display names, and the charset of a
// message part found from its headers.

#include "app/App.h"
#include "common/Fncts.h"
#include "decoding/Decoding.h"
#include "decoding/TextSearch.h"
#include "platform/core/MessageDialog.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

using Decodage::FinDeLigne;

const QString& kErreur = Fncts::kErreurAuteurs;

// The list in its fixed order: display name, and the base code for the entries that are
// taken by code (-1: the platform's encoding of that name).
struct Entree {
  // Also the lookup key: CreerEncodTab passes this same text to Encodings::Named when base is
  // negative, so changing a display name changes which encoding is asked for.
  const char* nom;
  int base;
};

// CreerEncodTab and CreerEncodPopup both walk this table from top to bottom, so equal indices in
// EncodFich and TampTab mean the same entry. The order also settles duplicates: NettoyerEncodages
// keeps the earlier of two entries, and CherchEncod2 answers the first one that matches.
const Entree kEntrees[] = {
    {"UTF8", -1},
    {"UTF16", -1},
    {"UTF16BE", -1},
    {"UTF16LE", -1},
    {"UTF32", -1},
    {"UTF32BE", -1},
    {"UTF32LE", -1},
    {"ASCII", -1},
    {"DOSArabic", -1},
    {"DOSBalticRim", -1},
    {"DOSCanadianFrench", -1},
    {"DOSChineseSimplif", -1},
    {"DOSCyrillic", -1},
    {"DOSGreek", -1},
    {"DOSGreek1", -1},
    {"DOSGreek2", -1},
    {"DOSHebrew", -1},
    {"DOSIcelandic", -1},
    {"DOSLatin1", -1},
    {"DOSLatin2", -1},
    {"DOSLatinUS", -1},
    {"DOSNordic", -1},
    {"DOSPortuguese", -1},
    {"DOSRussian", -1},
    {"DOSTurkish", -1},
    {"ISOLatin1", -1},
    {"ISOLatin2", -1},
    {"ISOLatin3", -1},
    {"ISOLatin4", -1},
    {"ISOLatin5", -1},
    {"ISOLatin6", -1},
    {"ISOLatin7", -1},
    {"ISOLatin8", -1},
    {"ISOLatin9", -1},
    {"ISOLatinArabic", -1},
    {"ISOLatinCyrillic", -1},
    {"ISOLatinGreek", -1},
    {"ISOLatinHebrew", -1},
    {"KOI8_R", -1},
    {"MacArabic", -1},
    {"MacArmenian", -1},
    {"MacBengali", -1},
    {"MacBurmese", -1},
    {"MacCeltic", -1},
    {"MacCentralEurRoman", -1},
    {"MacChineseSimp", -1},
    {"MacChineseTrad", -1},
    {"MacCroatian", -1},
    {"MacCyrillic", -1},
    {"MacDevanagari", -1},
    {"MacDingbats", -1},
    {"MacEthiopic", -1},
    {"MacExtArabic", -1},
    {"MacGaelic", -1},
    {"MacGeorgian", -1},
    {"MacGreek", -1},
    {"MacGujarati", -1},
    {"MacGurmukhi", -1},
    {"MacHebrew", -1},
    {"MacIcelandic", -1},
    {"MacJapanese", -1},
    {"MacKannada", -1},
    {"MacKhmer", -1},
    {"MacKorean", -1},
    {"MacLaotian", -1},
    {"MacMalayalam", -1},
    {"MacMongolian", -1},
    {"MacOriya", -1},
    {"MacRoman", -1},
    {"MacRomanian", -1},
    {"MacSinhalese", -1},
    {"MacSymbol", -1},
    {"MacTamil", -1},
    {"MacTelugu", -1},
    {"MacThai", -1},
    {"MacTibetan", -1},
    {"MacTurkish", -1},
    {"MacVietnamese", -1},
    {"WindowsANSI", -1},
    {"WindowsArabic", -1},
    {"WindowsBalticRim", -1},
    {"WindowsCyrillic", -1},
    {"WindowsGreek", -1},
    {"WindowsHebrew", -1},
    {"WindowsKoreanJohab", -1},
    {"WindowsLatin1", -1},
    {"WindowsLatin2", -1},
    {"WindowsLatin5", -1},
    {"WindowsVietnamese", -1},
    {"MacFarsi", 140},
    {"UnicodeV1_1", 257},
    {"JIS_X0201_76", 1568},
    {"JIS_X0208_90", 1570},
    {"JIS_X0212_90", 1571},
    {"JIS_C6226_78", 1572},
    {"GB_2312_80", 1584},
    {"KSC_5601_87", 1600},
    {"ISO_2022_JP", 2080},
    {"ISO_2022_JP_2", 2081},
    {"ISO_2022_CN", 2096},
    {"ISO_2022_CN_EXT", 2097},
    {"ISO_2022_KR", 2112},
    {"EUC_JP", 2336},
    {"EUC_TW", 2353},
    {"HZ_GB_2312", 2565},
    {"NextStepLatin", 2817},
    {"EBCDIC_CP037", 3074},
};
// Adding or removing a row means changing this number too; the lists start with last index 106.
static_assert(std::size(kEntrees) == 107);

bool memeTexte(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Shows last indices, not sizes, so an empty list appears as -1.
void messageTailles(int fin, qsizetype dernierNom) {
  platform::MessageBox(kErreur + QStringLiteral(" CreerEncodPopup") + FinDeLigne() +
                       QStringLiteral("EncodFich.LastIndex = ") + QString::number(fin) + FinDeLigne() +
                       QStringLiteral("TampTab.LastIndex = ") + QString::number(dernierNom));
}

// Only ASCII letters, digits, hyphen and underscore continue a name. A quote, a question mark, a
// space or a dot therefore ends one.
bool caractereDeNom(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
         u == u'_';
}

}  // namespace

namespace Decodage {

// A hit counts only when neither neighbour could belong to a longer name. For example,
// "iso-8859-1" is found at 0 in "iso-8859-15", but the "5" after it rejects the hit and the search
// goes on from position 1.
bool ContientNom(QStringView text, QStringView name) {
  // ChercheSansCasse finds an empty needle at its start position, so an encoding without an
  // internet name could otherwise match a text.
  if (name.isEmpty()) return false;
  for (qsizetype p = ChercheSansCasse(text, name, 0); p >= 0; p = ChercheSansCasse(text, name, p + 1)) {
    const qsizetype apres = p + name.size();
    if ((p == 0 || !caractereDeNom(text[p - 1])) && (apres == text.size() || !caractereDeNom(text[apres])))
      return true;
  }
  return false;
}

int NettoyerEncodages(std::vector<platform::TextEncoding>& encod, QStringList& noms, int fin) {
  // Bounds fin by the shorter list, so both can be indexed up to it. If either list is empty, fin
  // becomes -1, the loops do not run and -1 is returned.
  fin = std::min<int>(fin, int(std::min<qsizetype>(qsizetype(encod.size()), noms.size())) - 1);
  // Removes index k from both lists and lowers fin together, which keeps each name beside its
  // encoding. The next entry moves into k, so the caller must not advance its index after this
  // call.
  auto retire = [&](int k) {
    encod.erase(encod.begin() + k);
    noms.removeAt(k);
    --fin;
  };
  int i = 0;
  while (i <= fin) {
    if (encod[i].internetName().isEmpty()) {
      retire(i);
      continue;
    }
    // The WindowsANSI entry keeps its repeats (WindowsLatin1 is the same code page).
    const bool garde = encod[i].code() == 1280 && memeTexte(encod[i].internetName(), QStringLiteral("windows-1252")) &&
                       memeTexte(noms[i], QStringLiteral("WindowsANSI"));
    // Only later entries are compared, so the first of a set of repeats stays. The exemption
    // covers the entries that follow WindowsANSI, not WindowsANSI itself: an earlier entry with
    // the same code would still remove it.
    int j = i + 1;
    while (j <= fin) {
      const bool double_ = encod[j].code() == encod[i].code() ||
                           memeTexte(encod[j].internetName(), encod[i].internetName()) ||
                           memeTexte(noms[j], noms[i]);
      if (double_ && !garde)
        retire(j);
      else
        ++j;
    }
    ++i;
  }
  // Each removal shortened both lists and fin by one, so a difference here was already there on
  // entry. With 110 encodings, 107 names and fin 106, nothing removed leaves last indices 109 and
  // 106: the message appears and 106 is returned.
  const int dernierEncod = int(encod.size()) - 1;
  const int dernierNom = int(noms.size()) - 1;
  if (fin != dernierEncod || fin != dernierNom) {
    platform::MessageBox(kErreur + QStringLiteral(" CreerEncodPopup") + FinDeLigne() + QStringLiteral("Fin_iNbre = ") +
                         QString::number(fin) + FinDeLigne() + QStringLiteral("EncodFich.LastIndex = ") +
                         QString::number(dernierEncod) + FinDeLigne() + QStringLiteral("TampTab.LastIndex = ") +
                         QString::number(dernierNom));
    fin = std::min({fin, dernierEncod, dernierNom});
  }
  return fin;
}

}  // namespace Decodage

// Appends one encoding per row of kEntrees, in table order. It has to run before the first
// CreerEncodPopup, which builds the names from the same table and then cleans both lists in step.
void App::CreerEncodTab() {
  if (!EncodFich.empty())
    platform::MessageBox(kErreur + FinDeLigne() + QStringLiteral("CreerEncodTab") + FinDeLigne() +
                         QStringLiteral("EncodFich should be empty (-1), and has ") +
                         QString::number(qsizetype(EncodFich.size()) - 1) + QStringLiteral(" items"));
  for (const Entree& e : kEntrees)
    EncodFich.push_back(e.base < 0 ? platform::Encodings::Named(QString::fromLatin1(e.nom))
                                   : platform::GetTextEncoding(e.base, 0, 0));
}

// The first call builds TampTab and cleans it together with EncodFich; later calls find TampTab
// filled and only check the sizes and fill the popup. Popups filled from the same lists thus have
// rows whose indices are those of EncodFich.
void App::CreerEncodPopup(platform::DesktopPopupMenu* popup) {
  int fin = int(EncodFich.size()) - 1;
  if (TampTab.isEmpty()) {
    for (const Entree& e : kEntrees) TampTab.append(QString::fromLatin1(e.nom));
    // Checked before the clean-up, while both lists should still have one entry per table row; the
    // smaller last index is used if they differ.
    if (fin != TampTab.size() - 1) {
      messageTailles(fin, TampTab.size() - 1);
      fin = std::min<int>(fin, int(TampTab.size()) - 1);
    }
    fin = Decodage::NettoyerEncodages(EncodFich, TampTab, fin);
  } else if (fin != TampTab.size() - 1) {
    messageTailles(fin, TampTab.size() - 1);
    fin = std::min<int>(fin, int(TampTab.size()) - 1);
  }
  // A null popup is allowed: the call then only prepares the two lists.
  if (!popup) return;
  const int lignes = Decodage::RemplirPopup(*popup, TampTab, fin);
  // fin is a last index, so fin + 1 rows are expected; with fin at -1 that is an empty popup.
  if (lignes != fin + 1)
    platform::MessageBox(kErreur + QStringLiteral(" CreerEncodPopup") + FinDeLigne() +
                         QStringLiteral("CePopUp.RowCount = ") + QString::number(lignes) + FinDeLigne() +
                         QStringLiteral("Fin_iNbre + 1 = ") + QString::number(fin + 1));
}

// Prefers the entry of EncodFich and asks the platform by name only if the list has none, so it
// also gives an answer while the list is still empty.
platform::TextEncoding App::EncodMailDefaut() const {
  for (const platform::TextEncoding& e : EncodFich)
    if (memeTexte(e.internetName(), QStringLiteral("ISO-8859-1"))) return e;
  return platform::Encodings::Named(u"ISOLatin1");
}

// Tries the names of the list first, then other labels, then the default. In the first step the
// order of EncodFich decides, not the position in the text.
platform::TextEncoding App::CherchEncod2(const QString& text) {
  for (const platform::TextEncoding& e : EncodFich)
    if (Decodage::ContientNom(text, e.internetName())) return e;
  // Labels the list does not hold (gb2312, shift_jis, latin1, utf8, ...): any alias a
  // converter knows, as the charset of an encoded word or as the text's first word.
  static const QRegularExpression label(QStringLiteral("(?:=\\?|^[\"'\\s]*)([A-Za-z0-9][A-Za-z0-9_.:+-]*)"));
  // A label is read after "=?" anywhere, or at the very start of the text past quotes and spaces.
  // From "=?gb2312?B?" it captures "gb2312", as the question mark ends it. A label without a
  // converter is passed over for the next match.
  for (auto it = label.globalMatch(text); it.hasNext();) {
    const platform::TextEncoding e(it.next().captured(1));
    if (e.isAvailable()) return e;
  }
  return EncodMailDefaut();
}

// Looks for the "charset=" that belongs to the wanted part's Content-type header, then for the
// first one in the body, and falls back to EncodMailDefaut. A position of -1 means not found
// throughout.
platform::TextEncoding App::ChercheEncod(bool htmlWanted, const QString& headers, const QString& body) {
  using Decodage::ChercheSansCasse;
  static const QString html = QStringLiteral("Content-type: text/html");
  static const QString plain = QStringLiteral("Content-type: text/plain");
  static const QString charset = QStringLiteral("charset=");
  const QString& h = headers;
  const qsizetype g = ChercheSansCasse(h, html, 0);
  qsizetype l = ChercheSansCasse(h, plain, 0);
  qsizetype m;
  if (htmlWanted) {
    if (g < 0) {
      m = ChercheSansCasse(h, charset, 0);
      if (m >= 0) {
        // Without an HTML header the second charset is preferred, and the first is used if it is
        // the only one.
        const qsizetype second = ChercheSansCasse(h, charset, m + charset.size());
        if (second >= 0) m = second;
      }
    } else {
      m = ChercheSansCasse(h, charset, g + html.size());
      // A plain-text header between the HTML header and the charset means the charset belongs to
      // the plain part. With HTML at 0 (23 characters), plain at 40 and charset at 70, 23 < 40 <
      // 70 holds and the charset is dropped.
      if (g + html.size() < l && l < m) m = -1;
    }
  } else if (l < 0) {
    m = ChercheSansCasse(h, charset, 0);
    // The mirror case: an HTML header standing before the first charset claims it, so the plain
    // part has none in the headers.
    if (-1 < g && g < m) m = -1;
  } else {
    // From here l is the end of the plain header, so the search and the comparison with g both
    // start behind it.
    l += plain.size();
    m = ChercheSansCasse(h, charset, l);
    if (l < g && g < m) m = -1;
  }
  const QString* s = &h;
  if (m < 0) {
    s = &body;
    m = ChercheSansCasse(body, charset, 0);
  }
  if (m < 0) return EncodMailDefaut();
  qsizetype p = m + charset.size();
  const QStringView v(*s);
  if (p < v.size() && v[p] == u'"')
    p += 1;
  else if (v.mid(p).startsWith(u"3D", Qt::CaseInsensitive))
    p += 2;
  else if (v.mid(p).startsWith(u"=3D", Qt::CaseInsensitive))
    p += 3;
  // The end of the label is not looked for: up to 20 characters are passed on and CherchEncod2
  // picks the name out of them.
  return CherchEncod2(s->mid(p, 20));
}
