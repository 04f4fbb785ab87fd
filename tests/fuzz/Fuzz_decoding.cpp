// The decoding routines: any text through the tag, HTML, code and charset routines, and
// any bytes through every encoding the program offers.

#include "app/App.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

// Each input becomes raw bytes and their UTF-8 text, which go through the App's routines with
// results dropped, so only a crash or sanitizer report counts. The App is built once and shared by
// later inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kgfuzz::Init();
  static App* app = [] {
    auto* a = new App();
    a->CreerEncodTab();
    a->CreerTabCodes();
    a->CreerEncodPopup(nullptr);
    return a;
  }();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);
  // A first byte of 0 gives -8 and 255 gives 247, so positions fall before, inside and past the
  // text; pos % 2 can be -1.
  const int pos = size ? int(data[0]) - 8 : 0;
  const QString start = text.left(2), end = text.mid(2, 2);
  (void)app->EntreTetT(text, start, end, pos % 2, pos, size % 2);
  (void)app->RemplTaT(text, start, end, pos % 2, pos, QStringLiteral("\n"));
  (void)app->NettoieIso(text);
  (void)app->NettoieHtml(text, false, false);
  (void)app->NettoieHtml(text, true, true);
  for (int kind : {0, 1, 2, 3, 5}) (void)app->DecodeTexte(text, kind);
  (void)app->CherchEncod2(text);
  (void)app->ChercheEncod(pos % 2, text, end);
  for (const platform::TextEncoding& e : app->EncodFich) {
    (void)e.isValid(bytes);
    (void)e.fromUnicode(e.toUnicode(bytes));
  }
  return 0;
}
