// The code table (characters with their quoted-printable code, named and numeric HTML
// entity) and the replacement of codes by characters and back.

#include "app/App.h"
#include "common/Fncts.h"
#include "app/Resources.h"
#include "decoding/Decoding.h"
#include "decoding/TextSearch.h"
#include "platform/core/MessageDialog.h"

#include <array>
#include <climits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Decodage {

// The table shipped with the program.
QByteArray TableCodesResource() { return Z_ListeCodeUTF8(); }

}  // namespace Decodage

namespace {

using Decodage::FinDeLigne;

const QString& kErreur = Fncts::kErreurAuteurs;

// The numeric value at the start of a text (blanks, an optional sign, then digits); 0
// when there is none.
qint64 valeur(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  qint64 v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i].unicode() - u'0');
    if (v > 0x10FFFF) return -1;  // far beyond any code point
  }
  return neg ? -v : v;
}

QString caractereDe(QStringView cell) {
  const qint64 cp = valeur(cell.mid(4, cell.size() - 5));
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return QString(QChar(QChar::ReplacementCharacter));
  const char32_t c = char32_t(cp);
  return QString::fromUcs4(&c, 1);
}

QString cellule(const QStringList& l, qsizetype i) { return i < l.size() ? l.at(i) : QString(); }

// Every code of one replacement kind, in a trie walked from each position of the text:
// codes that ignore letter case in one trie (folded), named entities in another (exact).
// A node keeps the code of lowest rank ending there, the rank being the row-and-column
// order of the table, so that where several codes start at one place the table's order
// decides.
class Remplaceur {
public:
  void ajoute(QStringView code, bool ignoreCasse, int rang, const QString& par) {
    if (code.isEmpty()) return;
    Trie& t = ignoreCasse ? replie_ : exact_;
    int node = 0;
    for (QChar c : code) {
      const char16_t u = ignoreCasse ? Decodage::Replie(c.unicode()) : c.unicode();
      if (node == 0) t.debut[u] = true;
      const quint64 key = (quint64(node) << 16) | u;
      auto it = t.aretes.find(key);
      if (it == t.aretes.end()) {
        t.rang.push_back(INT_MAX);
        t.sortie.push_back(-1);
        it = t.aretes.emplace(key, int(t.rang.size() - 1)).first;
      }
      node = it->second;
    }
    if (rang < t.rang[node]) {
      t.rang[node] = rang;
      t.sortie[node] = int(sorties_.size());
      sorties_.push_back(par);
    }
  }

  QString applique(const QString& texte) const {
    const char16_t* s = reinterpret_cast<const char16_t*>(texte.utf16());
    const qsizetype n = texte.size();
    QString out;
    qsizetype copie = 0;
    bool change = false;
    for (qsizetype i = 0; i < n;) {
      const char16_t u = s[i];
      const quint8 c = candidat_[u];
      if (!c) {
        ++i;
        continue;
      }
      const bool ex = c & 1;
      const bool re = c & 2;
      Trouve best;
      if (ex) exact_.cherche(s, n, i, false, best);
      if (re) replie_.cherche(s, n, i, true, best);
      if (best.longueur == 0) {
        ++i;
        continue;
      }
      if (!change) {
        out.reserve(n + 16);
        change = true;
      }
      out.append(QStringView(s + copie, i - copie));
      out.append(sorties_[best.sortie]);
      i += best.longueur;
      copie = i;
    }
    if (!change) return texte;
    out.append(QStringView(s + copie, n - copie));
    return out;
  }

  // Once every code is in: which characters can begin a code (bit 0 exact, bit 1 folded).
  void termine() {
    candidat_.assign(0x10000, 0);
    for (char32_t u = 0; u < 0x10000; ++u)
      candidat_[u] = quint8((exact_.debut[u] ? 1 : 0) | (replie_.debut[Decodage::Replie(char16_t(u))] ? 2 : 0));
  }

private:
  struct Trouve {
    int rang = INT_MAX;
    int sortie = -1;
    qsizetype longueur = 0;
  };
  struct Trie {
    std::unordered_map<quint64, int> aretes;
    std::vector<int> rang{INT_MAX};
    std::vector<int> sortie{-1};
    std::vector<bool> debut = std::vector<bool>(0x10000, false);

    void cherche(const char16_t* s, qsizetype n, qsizetype i, bool replie, Trouve& best) const {
      int node = 0;
      for (qsizetype j = i; j < n; ++j) {
        const char16_t u = replie ? Decodage::Replie(s[j]) : s[j];
        auto it = aretes.find((quint64(node) << 16) | u);
        if (it == aretes.end()) return;
        node = it->second;
        if (rang[node] < best.rang) {
          best.rang = rang[node];
          best.sortie = sortie[node];
          best.longueur = j - i + 1;
        }
      }
    }
  };
  Trie exact_;
  Trie replie_;
  QStringList sorties_;
  std::vector<quint8> candidat_ = std::vector<quint8>(0x10000, 0);
};

// The replacers of the table now in App, built on first use for each kind and dropped as
// soon as one of the four lists is another one (the lists are shared on copy, so a change
// to any of them detaches it from the copy kept here).
struct Cache {
  QStringList mime, thtml, chtml, ascii;
  std::array<std::unique_ptr<Remplaceur>, 6> parType;

  const Remplaceur& pour(const App& app, int type) {
    if (!mime.isSharedWith(app.Mime) || !thtml.isSharedWith(app.Thtml) || !chtml.isSharedWith(app.Chtml) ||
        !ascii.isSharedWith(app.Ascii)) {
      mime = app.Mime;
      thtml = app.Thtml;
      chtml = app.Chtml;
      ascii = app.Ascii;
      for (auto& r : parType) r.reset();
    }
    auto& r = parType[type];
    if (!r) r = construit(type);
    return *r;
  }

  std::unique_ptr<Remplaceur> construit(int type) const {
    auto r = std::make_unique<Remplaceur>();
    const qsizetype dernier = ascii.size() - 1;
    if (type == 0 || type == 1 || type == 5) {
      // Rows 3 to the last: "=", "&" and ";" are reached through their copies at the end.
      for (qsizetype row = 3; row <= dernier; ++row) {
        const int rang = int(row - 3) * 3;
        const QString& car = ascii.at(row);
        if (type != 1) r->ajoute(cellule(mime, row), true, rang, car);
        if (type != 0) {
          r->ajoute(cellule(thtml, row), false, rang + 1, car);
          r->ajoute(cellule(chtml, row), true, rang + 2, car);
        }
      }
    } else {
      // Rows 0 to the last but three: the copies at the end are skipped.
      for (qsizetype row = 0; row <= dernier - 3; ++row) {
        const QString& car = ascii.at(row);
        QString code = type == 2 ? cellule(mime, row) : cellule(chtml, row);
        if (type == 3 && code.isEmpty()) code = cellule(mime, row);
        if (!car.isEmpty() && !code.isEmpty()) r->ajoute(car, false, int(row), code);
      }
    }
    r->termine();
    return r;
  }
};

}  // namespace

void App::CreerTabCodes() { Decodage::LireTableCodes(*this, Decodage::TableCodesResource()); }

void Decodage::LireTableCodes(App& app, const QByteArray& resource) {
  QStringList& Chtml = app.Chtml;
  QStringList& Thtml = app.Thtml;
  QStringList& Mime = app.Mime;
  QStringList& Ascii = app.Ascii;
  QString texte = QString::fromUtf8(resource);
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texte.replace(u'\r', u'\n');
  const QStringList lignes = texte.split(u'\n');
  const QString& eol = FinDeLigne();

  int erreurs = 0;
  for (qsizetype i = 6; i < lignes.size(); ++i) {
    const QString& ligne = lignes.at(i);
    const QStringList cells = ligne.split(u'\t');
    if (cells.size() < 4) {
      if (ligne.isEmpty()) continue;
      if (erreurs < 3)
        platform::MessageBox(kErreur + eol + QStringLiteral("CreerTabCodes, should have at least 3 columns :") + eol +
                             u'\'' + ligne + u'\'');
      ++erreurs;
      continue;
    }
    Chtml.append(cells.at(0));
    Thtml.append(cells.at(1));
    const QString& code = cells.at(2);
    if (erreurs < 3 && !code.isEmpty() && code.size() != 3 && code.size() != 6) {
      platform::MessageBox(kErreur + eol + QStringLiteral("Should have 3 characters in code Mime.") + eol +
                           QStringLiteral("Mime(%1) = '%2' (%3 car) %4 %5")
                               .arg(QString::number(i), code, QString::number(code.size()), cells.at(0),
                                    cells.at(1)));
      ++erreurs;
    }
    Mime.append(code);
    const QString& car = cells.at(3);
    Ascii.append(car.startsWith(QStringLiteral("chr("), Qt::CaseInsensitive) ? caractereDe(car) : car);
  }

  static const QString premiers[8] = {QStringLiteral("="), QStringLiteral("&"), QStringLiteral(";"),
                                      QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("\r"),
                                      QStringLiteral("\x1b"), QStringLiteral("\"")};
  bool bon = Ascii.size() >= 8;
  for (int k = 0; bon && k < 8; ++k) bon = Ascii.at(k) == premiers[k];
  if (!bon) {
    platform::MessageBox(kErreur + eol + QStringLiteral("CreerTabCodes, problem with 8 firsts rows, mut be :") + eol +
                         QStringLiteral("= & ; tab LineFeed CarriageReturn Esc \""));
    return;
  }
  for (QStringList* col : {&Chtml, &Thtml, &Mime, &Ascii}) {
    // The four columns may have been given unequal lengths by another caller.
    for (int k = 0; k < 3; ++k) col->append(k < col->size() ? col->at(k) : QString());
  }
}

QString App::DecodeTexte(const QString& text, int kind) {
  if (kind != 0 && kind != 1 && kind != 2 && kind != 3 && kind != 5) {
    platform::MessageBox(kErreur + FinDeLigne() + QStringLiteral("DecodeTexte") + FinDeLigne() +
                         QStringLiteral("kind = %1").arg(kind));
    return text;
  }
  if (text.isEmpty()) return text;
  static Cache cache;
  return cache.pour(*this, kind).applique(text);
}
