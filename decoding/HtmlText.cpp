// HTML body to readable text by a fixed, ordered list of tag rules.

#include "app/App.h"
#include "decoding/TextSearch.h"

#include <vector>

namespace {

// What takes the place of a matched tag or span; remplacement turns these values into text.
enum class Par { Rien, Fdl, DeuxFdl, Separateur };

// With fin set, the whole span from debut through fin is replaced, including what stands between.
// That is why "<font" with ">" removes a tag whatever its attributes, while "<head>" with
// "</head>" removes the content too.
struct Regle {
  const char16_t* debut;
  const char16_t* fin;  // nullptr: the text itself is replaced wherever it stands
  Par par;
};

// Rows 1 to 11 act in both modes, row 12 only on plain text, rows 13 to 64 only on HTML.
const Regle kRegles[64] = {
    {u"</br>", nullptr, Par::Rien},          {u"<br/>", nullptr, Par::Fdl},
    {u"<br />", nullptr, Par::Fdl},          {u"<B>", nullptr, Par::Rien},
    {u"</B>", nullptr, Par::Rien},           {u"<u>", nullptr, Par::Rien},
    {u"</u>", nullptr, Par::Rien},           {u"<i>", nullptr, Par::Rien},
    {u"</i>", nullptr, Par::Rien},           {u"<s>", nullptr, Par::Rien},
    {u"</s>", nullptr, Par::Rien},           {u"<BR>", nullptr, Par::Fdl},
    {u"<strong>", nullptr, Par::Rien},       {u"</strong>", nullptr, Par::Rien},
    {u"<l>", nullptr, Par::Rien},            {u"</l>", nullptr, Par::Rien},
    {u"<em>", nullptr, Par::Rien},           {u"</em>", nullptr, Par::Rien},
    {u"<center>", nullptr, Par::Rien},       {u"</center>", nullptr, Par::Fdl},
    {u"<head>", u"</head>", Par::Rien},      {u"<style", u"</style>", Par::Rien},
    {u"<meta", u"</meta>", Par::Rien},       {u"<title", u">", Par::Rien},
    {u"</title>", nullptr, Par::Fdl},        {u"<body", u">", Par::Rien},
    {u"</body>", nullptr, Par::Rien},        {u"<tbody", u">", Par::Rien},
    {u"</tbody>", nullptr, Par::Rien},       {u"<!DOC", u">", Par::Rien},
    {u"<!--", u">", Par::Rien},              {u"<html", u">", Par::Rien},
    {u"</html>", nullptr, Par::Fdl},         {u"<img", u">", Par::Rien},
    {u"</img>", nullptr, Par::Rien},         {u"<font", u">", Par::Rien},
    {u"</font>", nullptr, Par::Rien},        {u"{font", u"}", Par::Rien},
    {u"{/font}", nullptr, Par::Rien},        {u"<span", u">", Par::Rien},
    {u"</span>", nullptr, Par::Rien},        {u"<div", u">", Par::Fdl},
    {u"</div>", nullptr, Par::Fdl},          {u"<BR", u">", Par::Fdl},
    {u"<p", u">", Par::DeuxFdl},             {u"</p>", nullptr, Par::DeuxFdl},
    {u"<o:p", u">", Par::DeuxFdl},           {u"</o:p>", nullptr, Par::DeuxFdl},
    {u"<table", u">", Par::Rien},            {u"</table>", nullptr, Par::Rien},
    {u"<tr", u">", Par::Rien},               {u"</tr>", nullptr, Par::Fdl},
    {u"<td", u">", Par::Rien},               {u"</td>", nullptr, Par::Rien},
    {u"<BLOCKQUOTE", u">", Par::Separateur}, {u"</BLOCKQUOTE>", nullptr, Par::Separateur},
    {u"<form", u">", Par::Rien},             {u"</form>", nullptr, Par::Rien},
    {u"<input", u">", Par::Rien},            {u"</input>", nullptr, Par::Rien},
    {u"<select", u">", Par::Rien},           {u"</select>", nullptr, Par::Rien},
    {u"<option", u">", Par::Rien},           {u"</option>", nullptr, Par::Rien},
};

// The strings are built once and returned by reference, so applique can hold the result without a
// copy. The separator is 30 em dashes and one line end.
const QString& remplacement(Par p) {
  static const QString rien;
  static const QString fdl = Decodage::FinDeLigne();
  static const QString deux = Decodage::FinDeLigne() + Decodage::FinDeLigne();
  static const QString sep = QString(30, QChar(0x2014)) + Decodage::FinDeLigne();
  switch (p) {
    case Par::Rien: return rien;
    case Par::Fdl: return fdl;
    case Par::DeuxFdl: return deux;
    case Par::Separateur: return sep;
  }
  return rien;
}

// Every occurrence of the text, letter case ignored, in one pass.
QString remplaceTout(const QString& t, QStringView quoi, const QString& par) {
  // The text to find must not be empty: it would be found again at the same position and the loop
  // below would not end. The table's start texts all have characters.
  qsizetype p = Decodage::ChercheSansCasse(t, quoi, 0);
  if (p < 0) return t;
  QString out;
  out.reserve(t.size());
  qsizetype copie = 0;
  while (p >= 0) {
    out.append(QStringView(t).mid(copie, p - copie));
    out.append(par);
    // The search goes on in the source text behind the match, so inserted text is not searched
    // within the same rule.
    copie = p + quoi.size();
    p = Decodage::ChercheSansCasse(t, quoi, copie);
  }
  out.append(QStringView(t).mid(copie));
  return out;
}

}  // namespace

// Each rule works on the result of the one before, so their order matters. "<b>Hi</b><br/>you"
// first gets its line end from row 2, then loses the bold tags in rows 4 and 5, giving "Hi", a
// line end and "you". stopAtEOL has an effect only in HTML mode, because rows 1 to 12 have no end
// text.
QString App::NettoieHtml(const QString& html, bool stopAtEOL, bool convBR) {
  struct Textes {
    QString debut, fin;
  };
  // Converted on the first call and kept, with the same indices as kRegles.
  static const std::vector<Textes> textes = [] {
    std::vector<Textes> v;
    for (const Regle& r : kRegles) v.push_back({QString::fromUtf16(r.debut), r.fin ? QString::fromUtf16(r.fin) : QString()});
    return v;
  }();
  QString t = html;
  auto applique = [&](int row) {
    // Rows are counted from 1 as in the table's comment, hence the index row - 1.
    const Regle& r = kRegles[row - 1];
    const QString& par = remplacement(r.par);
    // The pointer decides, not the converted string: RemplTaT takes an empty end tag as "up to the
    // limit", which would delete the text behind a simple tag.
    if (r.fin)
      t = RemplTaT(t, textes[row - 1].debut, textes[row - 1].fin, stopAtEOL, 0, par);
    else
      t = remplaceTout(t, textes[row - 1].debut, par);
  };
  for (int row = 1; row <= 11; ++row) applique(row);
  // For plain text only "<BR>" is still turned into a line end; other markup is left as it stands.
  if (convBR) {
    applique(12);
    return t;
  }
  // The head rule (21) comes before the title rules (24 and 25), so a title inside a removed head
  // goes with it, while one that remains loses its tags and keeps its text.
  for (int row = 13; row <= 64; ++row) applique(row);
  return t;
}
