/*
 * Turns bytes of a named or numbered character encoding into Unicode text and back, and tells
 * whether bytes are well formed in it. A TextEncoding is a handle on a shared EncodingInfo:
 * known() builds those of the platform's table once, and adHoc() makes the others, of which those
 * asked for by name are remembered. ICU is preferred, iconv steps in where ICU has no converter,
 * and UTF-8 and Latin-1 need neither. A converter is used only with its description's lock held.
 * Conversions replace what they cannot represent, while isValid is the strict check.
 */
#include "platform/mail/TextEncoding.h"

#include <QHash>
#include <QStringDecoder>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <vector>

namespace platform {
namespace detail {

enum class Backend { None, Utf8, Latin1, Icu, Iconv };

// One encoding: what it is and how it is converted. Converters are opened on first use
// and kept; a mutex guards them because a converter holds state while it works.
struct EncodingInfo {
  // -1 marks an encoding known only by its internet name; operator== then compares names instead
  // of codes.
  int code = -1;
  QString platformName;
  // Empty for an entry of the table without a converter, but kept by adHoc() even when nothing can
  // convert it.
  QString internetName;
  Backend backend = Backend::None;
  QByteArray converter;

  // Mutable like the converters below, because conversions work on a const description shared by
  // several TextEncoding values.
  mutable std::mutex lock;
  mutable UConverter* icu = nullptr;
  // An iconv descriptor converts in one direction only, hence two of them, while a single ICU
  // converter serves both. iconv_t(-1) means not opened yet, the value iconv_open itself returns
  // on failure.
  mutable iconv_t toText = iconv_t(-1);
  mutable iconv_t fromText = iconv_t(-1);

  EncodingInfo() = default;
  EncodingInfo(const EncodingInfo&) = delete;
  EncodingInfo& operator=(const EncodingInfo&) = delete;
  ~EncodingInfo() {
    if (icu) ucnv_close(icu);
    if (toText != iconv_t(-1)) iconv_close(toText);
    if (fromText != iconv_t(-1)) iconv_close(fromText);
  }
};

struct Access {
  // Wraps an existing description, so that the new value shares its converters and its lock.
  static TextEncoding make(std::shared_ptr<const EncodingInfo> d) { return TextEncoding(std::move(d)); }
};

}  // namespace detail

namespace {

using detail::Backend;
using detail::EncodingInfo;
using InfoPtr = std::shared_ptr<const EncodingInfo>;

// The byte order is named so that iconv reads and writes bare QString units. With plain "UTF-16"
// it may add or expect a byte-order mark.
const char* hostUtf16() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE"; }

bool icuOffers(const QByteArray& name) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name.constData(), &err);
  if (c) ucnv_close(c);
  return U_SUCCESS(err) && c;
}

// Both directions have to open, or a charset could be chosen that can be read but not written.
bool iconvOffers(const QByteArray& name) {
  iconv_t a = iconv_open(hostUtf16(), name.constData());
  if (a == iconv_t(-1)) return false;
  iconv_close(a);
  iconv_t b = iconv_open(name.constData(), hostUtf16());
  if (b == iconv_t(-1)) return false;
  iconv_close(b);
  return true;
}

// Picks the converter for a charset: ICU under any of the names, else iconv.
void chooseConverter(EncodingInfo& e, const QList<QByteArray>& names) {
  // ICU is tried under every name before iconv is tried at all: an alias known to ICU wins over
  // the main name known to iconv. A null alias of the table arrives here as an empty name and is
  // skipped, as iconv can take an empty name for the charset of the locale.
  for (const QByteArray& n : names)
    if (!n.isEmpty() && icuOffers(n)) {
      e.backend = Backend::Icu;
      e.converter = n;
      return;
    }
  for (const QByteArray& n : names)
    if (!n.isEmpty() && iconvOffers(n)) {
      e.backend = Backend::Iconv;
      e.converter = n;
      return;
    }
  e.backend = Backend::None;
}

// The encodings of the platform: name, code (base | variant << 16 | format << 26), the
// charset name used in mail, and other names a converter may know it by.
struct Known {
  const char* name;
  int code;
  const char* charset;
  const char* alias;
};

// Base 0x100 with format 2 in the top six bits: 2 << 26 is 0x08000000. GetTextEncoding(0x100, 0,
// 2) composes the same number.
constexpr int kUTF8 = 0x08000100;
constexpr int kUTF16 = 0x00000100;

// The order matters where entries share a code or charset, since searches stop at the first match.
// WindowsANSI and WindowsLatin1 both have 0x500 and windows-1252: a search by code or by charset
// gives WindowsANSI, and only Encodings::Named reaches the other.
const Known kKnown[] = {
    {"UTF8", kUTF8, "UTF-8", nullptr},
    {"UTF16", kUTF16, "UTF-16", nullptr},
    {"UTF16BE", 0x10000100, "UTF-16BE", nullptr},
    {"UTF16LE", 0x14000100, "UTF-16LE", nullptr},
    {"UTF32", 0x0C000100, "UTF-32", nullptr},
    {"UTF32BE", 0x18000100, "UTF-32BE", nullptr},
    {"UTF32LE", 0x1C000100, "UTF-32LE", nullptr},
    {"ASCII", 0x600, "US-ASCII", nullptr},
    {"DOSArabic", 0x419, "IBM864", "cp864"},
    {"DOSBalticRim", 0x406, "IBM775", "cp775"},
    {"DOSCanadianFrench", 0x418, "IBM863", "cp863"},
    {"DOSChineseSimplif", 0x421, "GBK", "cp936"},
    {"DOSCyrillic", 0x413, "IBM855", "cp855"},
    {"DOSGreek", 0x405, "IBM737", "cp737"},
    {"DOSGreek1", 0x411, "IBM851", "cp851"},
    {"DOSGreek2", 0x41C, "IBM869", "cp869"},
    {"DOSHebrew", 0x417, "IBM862", "cp862"},
    {"DOSIcelandic", 0x416, "IBM861", "cp861"},
    {"DOSLatin1", 0x410, "IBM850", "cp850"},
    {"DOSLatin2", 0x412, "IBM852", "cp852"},
    {"DOSLatinUS", 0x400, "IBM437", "cp437"},
    {"DOSNordic", 0x41A, "IBM865", "cp865"},
    {"DOSPortuguese", 0x415, "IBM860", "cp860"},
    {"DOSRussian", 0x41B, "IBM866", "cp866"},
    {"DOSTurkish", 0x414, "IBM857", "cp857"},
    {"ISOLatin1", 0x201, "ISO-8859-1", nullptr},
    {"ISOLatin2", 0x202, "ISO-8859-2", nullptr},
    {"ISOLatin3", 0x203, "ISO-8859-3", nullptr},
    {"ISOLatin4", 0x204, "ISO-8859-4", nullptr},
    {"ISOLatin5", 0x209, "ISO-8859-9", nullptr},
    {"ISOLatin6", 0x20A, "ISO-8859-10", nullptr},
    {"ISOLatin7", 0x20D, "ISO-8859-13", nullptr},
    {"ISOLatin8", 0x20E, "ISO-8859-14", nullptr},
    {"ISOLatin9", 0x20F, "ISO-8859-15", nullptr},
    {"ISOLatinArabic", 0x206, "ISO-8859-6", nullptr},
    {"ISOLatinCyrillic", 0x205, "ISO-8859-5", nullptr},
    {"ISOLatinGreek", 0x207, "ISO-8859-7", nullptr},
    {"ISOLatinHebrew", 0x208, "ISO-8859-8", nullptr},
    {"KOI8_R", 0xA02, "KOI8-R", nullptr},
    {"MacArabic", 4, "x-mac-arabic", nullptr},
    {"MacArmenian", 24, "x-mac-armenian", nullptr},
    {"MacBengali", 13, "x-mac-bengali", nullptr},
    {"MacBurmese", 19, "x-mac-burmese", nullptr},
    {"MacCeltic", 39, "x-mac-celtic", nullptr},
    {"MacCentralEurRoman", 29, "x-mac-ce", "MAC-CENTRALEUROPE"},
    {"MacChineseSimp", 25, "x-mac-chinesesimp", nullptr},
    {"MacChineseTrad", 2, "x-mac-chinesetrad", nullptr},
    {"MacCroatian", 36, "x-mac-croatian", nullptr},
    {"MacCyrillic", 7, "x-mac-cyrillic", "MACCYRILLIC"},
    {"MacDevanagari", 9, "x-mac-devanagari", nullptr},
    {"MacDingbats", 34, "x-mac-dingbats", nullptr},
    {"MacEthiopic", 28, "x-mac-ethiopic", nullptr},
    {"MacExtArabic", 31, "x-mac-extarabic", nullptr},
    {"MacGaelic", 40, "x-mac-gaelic", nullptr},
    {"MacGeorgian", 23, "x-mac-georgian", nullptr},
    {"MacGreek", 6, "x-mac-greek", nullptr},
    {"MacGujarati", 11, "x-mac-gujarati", nullptr},
    {"MacGurmukhi", 10, "x-mac-gurmukhi", nullptr},
    {"MacHebrew", 5, "x-mac-hebrew", nullptr},
    {"MacIcelandic", 37, "x-mac-icelandic", "MAC-IS"},
    {"MacJapanese", 1, "x-mac-japanese", nullptr},
    {"MacKannada", 16, "x-mac-kannada", nullptr},
    {"MacKhmer", 20, "x-mac-khmer", nullptr},
    {"MacKorean", 3, "x-mac-korean", nullptr},
    {"MacLaotian", 22, "x-mac-laotian", nullptr},
    {"MacMalayalam", 17, "x-mac-malayalam", nullptr},
    {"MacMongolian", 27, "x-mac-mongolian", nullptr},
    {"MacOriya", 12, "x-mac-oriya", nullptr},
    {"MacRoman", 0, "macintosh", "MACINTOSH"},
    {"MacRomanian", 38, "x-mac-romanian", nullptr},
    {"MacSinhalese", 18, "x-mac-sinhalese", nullptr},
    {"MacSymbol", 33, "x-mac-symbol", nullptr},
    {"MacTamil", 14, "x-mac-tamil", nullptr},
    {"MacTelugu", 15, "x-mac-telugu", nullptr},
    {"MacThai", 21, "x-mac-thai", nullptr},
    {"MacTibetan", 26, "x-mac-tibetan", nullptr},
    {"MacTurkish", 35, "x-mac-turkish", nullptr},
    {"MacVietnamese", 30, "x-mac-vietnamese", nullptr},
    {"WindowsANSI", 0x500, "windows-1252", nullptr},
    {"WindowsArabic", 0x506, "windows-1256", nullptr},
    {"WindowsBalticRim", 0x507, "windows-1257", nullptr},
    {"WindowsCyrillic", 0x502, "windows-1251", nullptr},
    {"WindowsGreek", 0x503, "windows-1253", nullptr},
    {"WindowsHebrew", 0x505, "windows-1255", nullptr},
    {"WindowsKoreanJohab", 0x510, "Johab", "CP1361"},
    {"WindowsLatin1", 0x500, "windows-1252", nullptr},
    {"WindowsLatin2", 0x501, "windows-1250", nullptr},
    {"WindowsLatin5", 0x504, "windows-1254", nullptr},
    {"WindowsVietnamese", 0x508, "windows-1258", nullptr},
    {"MacFarsi", 0x8C, "x-mac-farsi", nullptr},
    {"UnicodeV1_1", 0x101, "ISO-10646-UCS-2", nullptr},
    {"JIS_X0201_76", 0x620, "JIS_X0201", nullptr},
    {"JIS_X0208_90", 0x622, "JIS_X0208-1990", nullptr},
    {"JIS_X0212_90", 0x623, "JIS_X0212-1990", nullptr},
    {"JIS_C6226_78", 0x624, "JIS_C6226-1978", nullptr},
    // The raw 94x94 set has no framing of its own: text in it is written as EUC-CN.
    {"GB_2312_80", 0x630, "GB2312", nullptr},
    {"KSC_5601_87", 0x640, "KS_C_5601-1987", nullptr},
    {"ISO_2022_JP", 0x820, "ISO-2022-JP", nullptr},
    {"ISO_2022_JP_2", 0x821, "ISO-2022-JP-2", nullptr},
    {"ISO_2022_CN", 0x830, "ISO-2022-CN", nullptr},
    {"ISO_2022_CN_EXT", 0x831, "ISO-2022-CN-EXT", nullptr},
    {"ISO_2022_KR", 0x840, "ISO-2022-KR", nullptr},
    {"EUC_JP", 0x920, "EUC-JP", nullptr},
    {"EUC_TW", 0x931, "EUC-TW", nullptr},
    {"HZ_GB_2312", 0xA05, "HZ-GB-2312", nullptr},
    {"NextStepLatin", 0xB01, "x-nextstep", "NEXTSTEP"},
    {"EBCDIC_CP037", 0xC02, "IBM037", "cp037"},
};

// Built once: every known encoding, with the converter this machine offers for it. One
// without a converter keeps its code and reports no internet name.
const std::vector<InfoPtr>& known() {
  // The first call tries the converters of the whole table. Afterwards the list never changes, so
  // it is read without a lock.
  static const std::vector<InfoPtr> list = [] {
    std::vector<InfoPtr> v;
    for (const Known& k : kKnown) {
      auto e = std::make_shared<EncodingInfo>();
      e->code = k.code;
      e->platformName = QString::fromLatin1(k.name);
      if (k.code == kUTF8) {
        e->backend = Backend::Utf8;
      } else if (k.code == 0x201) {
        e->backend = Backend::Latin1;
      } else {
        chooseConverter(*e, {QByteArray(k.charset), QByteArray(k.alias)});
      }
      // Without a name, the entry is passed over by the constructor that takes an internet name,
      // yet knownByCode and Encodings::Named still find it.
      if (e->backend != Backend::None) e->internetName = QString::fromLatin1(k.charset);
      v.push_back(std::move(e));
    }
    return v;
  }();
  return list;
}

InfoPtr knownByCode(int code) {
  for (const InfoPtr& e : known())
    if (e->code == code) return e;
  return nullptr;
}

InfoPtr adHoc(int code, const QString& name) {
  auto e = std::make_shared<EncodingInfo>();
  e->code = code;
  e->internetName = name;
  if (!name.isEmpty()) chooseConverter(*e, {name.toLatin1()});
  return e;
}

// --- ICU ------------------------------------------------------------------------------

UConverter* icuConverter(const EncodingInfo& e) {
  // The caller holds e.lock, as this writes to the shared description. A failed open is not
  // remembered: the next call tries again.
  if (!e.icu) {
    UErrorCode err = U_ZERO_ERROR;
    e.icu = ucnv_open(e.converter.constData(), &err);
    if (U_FAILURE(err)) {
      if (e.icu) ucnv_close(e.icu);
      e.icu = nullptr;
    }
  }
  return e.icu;
}

// Streams the bytes through the converter; with a null `out` only checks them.
bool icuToText(UConverter* c, QByteArrayView bytes, QString* out) {
  // The converter is kept between calls, so shift state left by an earlier text has to be cleared
  // first.
  ucnv_reset(c);
  const char* src = bytes.data();
  const char* srcEnd = src + bytes.size();
  QString scratch;
  QString& buf = out ? *out : scratch;
  // When only checking, a fixed buffer is filled again and again, so memory does not grow with the
  // input. For 5000 bytes of a single-byte charset, the first 4096 units overflow it, writing
  // restarts at its beginning, and the other 904 fit.
  buf.resize(out ? bytes.size() + 16 : qsizetype(4096));
  UChar* base = reinterpret_cast<UChar*>(buf.data());
  UChar* dst = base;
  bool ok = true;
  for (;;) {
    UErrorCode err = U_ZERO_ERROR;
    // The flush argument is true because all the input is given at once: a sequence cut off at the
    // end is then treated as malformed instead of being kept for a next call.
    ucnv_toUnicode(c, &dst, base + buf.size(), &src, srcEnd, nullptr, true, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      if (out) {
        // resize() may move the text, so the position is kept as an offset and the pointers are
        // made anew.
        const qsizetype used = dst - base;
        buf.resize(buf.size() * 2);
        base = reinterpret_cast<UChar*>(buf.data());
        dst = base + used;
      } else {
        dst = base;
      }
      continue;
    }
    // Malformed bytes make this false only under the stopping callback that isValid installs.
    // Under ICU's default callback they are substituted and the conversion succeeds.
    ok = U_SUCCESS(err);
    break;
  }
  if (out) buf.resize(dst - base);
  return ok;
}

// Writes one "?" (in the converter's own bytes) for each character it cannot hold, and
// counts them.
struct QuestionMarks {
  qsizetype count = 0;
  // Set while the "?" itself goes through the converter. If the encoding has no "?" either, ICU
  // calls questionMark again, and this flag ends the recursion.
  bool writing = false;
};

void U_CALLCONV questionMark(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                             UConverterCallbackReason reason, UErrorCode* err) {
  // The remaining reasons (reset, close, clone) announce events of the converter and concern no
  // character, so nothing may be written for them.
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  auto* marks = static_cast<QuestionMarks*>(const_cast<void*>(context));
  *err = U_ZERO_ERROR;
  ++marks->count;
  if (marks->writing) return;  // an encoding without "?" itself: the character is dropped
  marks->writing = true;
  static const UChar q = u'?';
  const UChar* src = &q;
  // Written through the converter and not as a plain byte, because the encoding decides its form:
  // in IBM037 "?" is 0x6F, not 0x3F, and a stateful encoding may need an escape sequence before
  // it.
  ucnv_cbFromUWriteUChars(args, &src, src + 1, 0, err);
  marks->writing = false;
}

QByteArray icuFromText(UConverter* c, QStringView text, qsizetype* replaced) {
  ucnv_reset(c);
  QuestionMarks marks;
  UConverterFromUCallback oldAction;
  const void* oldContext;
  UErrorCode cbErr = U_ZERO_ERROR;
  ucnv_setFromUCallBack(c, questionMark, &marks, &oldAction, &oldContext, &cbErr);
  const UChar* src = reinterpret_cast<const UChar*>(text.utf16());
  const UChar* srcEnd = src + text.size();
  QByteArray out;
  // Only a first guess, doubled on overflow. 100 units going to UTF-16BE need 200 bytes: the
  // buffer starts at 116, overflows once, and 232 is enough.
  out.resize(text.size() + 16);
  char* base = out.data();
  char* dst = base;
  for (;;) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_fromUnicode(c, &dst, base + out.size(), &src, srcEnd, nullptr, true, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      const qsizetype used = dst - base;
      out.resize(out.size() * 2);
      base = out.data();
      dst = base + used;
      continue;
    }
    break;
  }
  cbErr = U_ZERO_ERROR;
  // The old callback has to go back before returning: the converter lives on in the shared
  // description, while marks, which the callback writes to, is a local variable.
  ucnv_setFromUCallBack(c, oldAction, oldContext, nullptr, nullptr, &cbErr);
  out.resize(dst - base);
  if (replaced) *replaced = marks.count;
  return out;
}

// --- iconv ----------------------------------------------------------------------------

iconv_t iconvOpen(iconv_t& slot, const char* to, const char* from) {
  // Called with the description's lock held, as the slot belongs to it. After a failure the slot
  // stays at -1 and the next use tries again.
  if (slot == iconv_t(-1)) slot = iconv_open(to, from);
  return slot;
}

// Bytes to text; malformed input becomes U+FFFD (or, with a null `out`, answers false).
bool iconvToText(iconv_t cd, QByteArrayView bytes, QString* out) {
  // A call without input or output puts the kept descriptor back in its initial shift state.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  QString scratch;
  QString& buf = out ? *out : scratch;
  buf.resize(out ? bytes.size() + 16 : qsizetype(4096));
  char* base = reinterpret_cast<char*>(buf.data());
  char* o = base;
  // iconv counts bytes while buf counts 16-bit units, hence the factor 2 here and the division at
  // the end.
  size_t oLeft = size_t(buf.size()) * 2;
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = size_t(bytes.size());
  bool ok = true;
  // When only checking, starts again at the beginning of the buffer; otherwise doubles it and goes
  // on behind what is written. For 10 input bytes the buffer has 26 units, or 52 bytes; once they
  // are full it grows to 52 units and 52 more bytes are free.
  auto grow = [&] {
    if (!out) {
      o = base;
      oLeft = size_t(buf.size()) * 2;
      return;
    }
    const qsizetype used = o - base;
    buf.resize(buf.size() * 2);
    base = reinterpret_cast<char*>(buf.data());
    o = base + used;
    oLeft = size_t(buf.size()) * 2 - size_t(used);
  };
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &oLeft) != size_t(-1)) break;
    const int err = errno;
    if (err == E2BIG) {
      grow();
      continue;
    }
    ok = false;
    // A check is settled by the first fault. When converting, only malformed or unfinished input
    // is repaired, and any other error ends the loop with the text made so far.
    if (!out || (err != EILSEQ && err != EINVAL)) break;
    if (oLeft < 2) grow();
    const char16_t rep = u'\uFFFD';
    std::memcpy(o, &rep, 2);
    o += 2;
    oLeft -= 2;
    if (err == EINVAL) break;  // an unfinished sequence at the end
    // Only one byte is skipped, since the next one may begin a good character: where 0xFF is
    // invalid, 0xFF 0x41 gives U+FFFD and then "A".
    ++in;
    --inLeft;
  }
  for (;;) {
    // Without input but with an output buffer, iconv hands over what it still holds back. Only a
    // lack of room is worth another try.
    if (iconv(cd, nullptr, nullptr, &o, &oLeft) != size_t(-1) || errno != E2BIG) break;
    grow();
  }
  if (out) buf.resize((o - base) / 2);
  return ok;
}

// Each character the encoding cannot hold becomes one "?" converted like the text.
QByteArray iconvFromText(iconv_t cd, QStringView text, qsizetype* replaced) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  QByteArray out;
  out.resize(text.size() * 2 + 16);
  char* base = out.data();
  char* o = base;
  // Unlike in iconvToText, the output is counted in bytes throughout; only the input is in 16-bit
  // units.
  size_t oLeft = size_t(out.size());
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.utf16()));
  size_t inLeft = size_t(text.size()) * 2;
  qsizetype count = 0;
  auto grow = [&] {
    const qsizetype used = o - base;
    out.resize(out.size() * 2);
    base = out.data();
    o = base + used;
    oLeft = size_t(out.size() - used);
  };
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &oLeft) != size_t(-1)) break;
    if (errno == E2BIG) {
      grow();
      continue;
    }
    if (errno != EILSEQ) break;  // an unfinished pair at the end
    // Makes room beforehand for the "?" and a shift sequence that may precede it.
    if (oLeft < 16) grow();
    static const char16_t q = u'?';
    char* qIn = reinterpret_cast<char*>(const_cast<char16_t*>(&q));
    size_t qLeft = 2;
    // Sent through the same descriptor, so that the "?" has the encoding's own form and the shift
    // state stays right for the text after it.
    iconv(cd, &qIn, &qLeft, &o, &oLeft);
    ++count;
    const char16_t u = *reinterpret_cast<const char16_t*>(in);
    // A surrogate pair is one character of four bytes. U+1F600, stored as D83D DE00, gives one "?"
    // and adds one to the count; skipping two bytes would leave its low half to be met as a second
    // fault.
    const size_t skip = (QChar::isHighSurrogate(u) && inLeft >= 4) ? 4 : 2;
    in += skip;
    inLeft -= skip;
  }
  for (;;) {
    // Writes the return to the initial shift state, such as the escape back to ASCII that ends
    // ISO-2022-JP text. Without it, whatever follows these bytes would be misread.
    if (iconv(cd, nullptr, nullptr, &o, &oLeft) != size_t(-1) || errno != E2BIG) break;
    grow();
  }
  out.resize(o - base);
  if (replaced) *replaced = count;
  return out;
}

}  // namespace

// --- TextEncoding -----------------------------------------------------------------------

namespace {
// Names come from mail, whose variety has no limit. At the bound nothing is evicted: further names
// are just not stored.
constexpr qsizetype kMaxCachedNames = 256;
constexpr qsizetype kMaxCachedNameLength = 64;
std::mutex& othersLock() {
  static std::mutex lock;
  return lock;
}
QHash<QString, InfoPtr>& otherNames() {
  static QHash<QString, InfoPtr> names;
  return names;
}
}  // namespace

TextEncoding::TextEncoding(const QString& internetName) {
  if (internetName.isEmpty()) return;
  // The table comes first and needs no lock, so the cache only ever holds names outside it.
  // Entries without a converter have an empty name and are skipped.
  for (const InfoPtr& e : known())
    if (!e->internetName.isEmpty() && e->internetName.compare(internetName, Qt::CaseInsensitive) == 0) {
      d_ = e;
      return;
    }
  // Names from mail are remembered up to a bound; beyond it (or for a name no charset
  // has) each use gets its own description.
  std::lock_guard<std::mutex> g(othersLock());
  QHash<QString, InfoPtr>& others = otherNames();
  // Lower case makes spellings such as "X-Foo" and "x-foo" share one description and its
  // converters.
  const QString key = internetName.toLower();
  if (const auto it = others.constFind(key); it != others.constEnd()) {
    d_ = *it;
    return;
  }
  // Made with the lock still held, so two threads asking for the same new name do not both build
  // it. A name without a converter is stored too, which spares trying ICU and iconv for it again.
  d_ = adHoc(-1, internetName);
  if (others.size() < kMaxCachedNames && internetName.size() <= kMaxCachedNameLength) others.insert(key, d_);
}

int TextEncoding::CachedNameCount() {
  std::lock_guard<std::mutex> g(othersLock());
  return int(otherNames().size());
}

// Goes past both the table and the cache: each call makes a description with converters of its
// own.
TextEncoding::TextEncoding(int code, const QString& internetName) : d_(adHoc(code, internetName)) {}

TextEncoding TextEncoding::UTF8() { return detail::Access::make(knownByCode(kUTF8)); }
TextEncoding TextEncoding::UTF16() { return detail::Access::make(knownByCode(kUTF16)); }

int TextEncoding::code() const { return d_ ? d_->code : -1; }
QString TextEncoding::internetName() const { return d_ ? d_->internetName : QString(); }
QString TextEncoding::platformName() const { return d_ ? d_->platformName : QString(); }
bool TextEncoding::isAvailable() const { return d_ && d_->backend != Backend::None; }

bool TextEncoding::isValid(QByteArrayView bytes) const {
  // No bytes are valid in any encoding, even an unavailable one; other bytes are never valid
  // without a converter.
  if (bytes.isEmpty()) return true;
  if (!isAvailable()) return false;
  switch (d_->backend) {
    case Backend::Utf8: {
      // Stateless makes a sequence cut off at the end an error: a lone 0xC3 is invalid instead of
      // waiting for more.
      QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      // decode() returns a lazy object, and the decoder runs only when that becomes a QString.
      // Without this variable hasError() would have nothing to report.
      QString ignored = dec.decode(bytes);
      return !dec.hasError();
    }
    case Backend::Latin1:
      return true;
    case Backend::Icu: {
      std::lock_guard<std::mutex> g(d_->lock);
      UConverter* c = icuConverter(*d_);
      if (!c) return false;
      UConverterToUCallback oldAction;
      const void* oldContext;
      UErrorCode err = U_ZERO_ERROR;
      // The stopping callback makes the first malformed sequence an error. The old one is put back
      // below because toUnicode uses the same converter and relies on substitution.
      ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, &oldAction, &oldContext, &err);
      const bool ok = U_SUCCESS(err) && icuToText(c, bytes, nullptr);
      err = U_ZERO_ERROR;
      ucnv_setToUCallBack(c, oldAction, oldContext, nullptr, nullptr, &err);
      return ok;
    }
    case Backend::Iconv: {
      std::lock_guard<std::mutex> g(d_->lock);
      iconv_t cd = iconvOpen(d_->toText, hostUtf16(), d_->converter.constData());
      return cd != iconv_t(-1) && iconvToText(cd, bytes, nullptr);
    }
    case Backend::None:
      break;
  }
  return false;
}

QString TextEncoding::toUnicode(QByteArrayView bytes) const {
  if (bytes.isEmpty()) return QString();
  const Backend b = d_ ? d_->backend : Backend::None;
  switch (b) {
    case Backend::Utf8:
      return QString::fromUtf8(bytes);
    case Backend::Icu: {
      std::lock_guard<std::mutex> g(d_->lock);
      if (UConverter* c = icuConverter(*d_)) {
        QString out;
        icuToText(c, bytes, &out);
        return out;
      }
      break;
    }
    case Backend::Iconv: {
      std::lock_guard<std::mutex> g(d_->lock);
      iconv_t cd = iconvOpen(d_->toText, hostUtf16(), d_->converter.constData());
      if (cd != iconv_t(-1)) {
        QString out;
        iconvToText(cd, bytes, &out);
        return out;
      }
      break;
    }
    case Backend::Latin1:
    case Backend::None:
      break;
  }
  // Latin-1 gives each byte the character of the same number (0xE9 becomes U+00E9), so bytes
  // without a converter still yield text of the same length.
  return QString::fromLatin1(bytes);
}

namespace {

// UTF-8, or Latin-1 (one byte per code point below 256), with "?" for a lone surrogate
// or a character beyond the encoding.
QByteArray directFromText(QStringView text, bool utf8, qsizetype* replaced) {
  QByteArray out;
  out.reserve(text.size());
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      u = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(u)) {
      // One past the last code point, this fails both range tests below, so a lone surrogate ends
      // as a counted "?" in either encoding.
      u = 0x110000;  // no character
    }
    if (utf8 && u < 0x110000) {
      out.append(QString::fromUcs4(&u, 1).toUtf8());
    } else if (!utf8 && u < 0x100) {
      out.append(char(u));
    } else {
      out.append('?');
      ++count;
    }
  }
  if (replaced) *replaced = count;
  return out;
}

}  // namespace

QByteArray TextEncoding::fromUnicode(QStringView text, qsizetype* replaced) const {
  // Cleared first, since the paths through an empty text and toUtf8() return without setting it.
  if (replaced) *replaced = 0;
  if (text.isEmpty()) return QByteArray();
  const Backend b = d_ ? d_->backend : Backend::None;
  switch (b) {
    case Backend::Utf8: {
      // Looks for a surrogate without its partner. Well-formed text takes the quick toUtf8();
      // otherwise the slower loop is needed, as toUtf8() does not count what it replaces.
      bool lone = false;
      for (qsizetype i = 0; i < text.size() && !lone; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) ++i;
        else lone = QChar::isSurrogate(u);
      }
      return lone ? directFromText(text, true, replaced) : text.toUtf8();
    }
    case Backend::Icu: {
      std::lock_guard<std::mutex> g(d_->lock);
      if (UConverter* c = icuConverter(*d_)) return icuFromText(c, text, replaced);
      break;
    }
    case Backend::Iconv: {
      std::lock_guard<std::mutex> g(d_->lock);
      iconv_t cd = iconvOpen(d_->fromText, d_->converter.constData(), hostUtf16());
      if (cd != iconv_t(-1)) return iconvFromText(cd, text, replaced);
      break;
    }
    case Backend::Latin1:
    case Backend::None:
      break;
  }
  // Also the way out when there is no converter: characters up to U+00FF keep their number as one
  // byte, the others become "?".
  return directFromText(text, false, replaced);
}

bool TextEncoding::operator==(const TextEncoding& o) const {
  // Two empty values are equal, and an empty one differs from any that has a description.
  if (!d_ || !o.d_) return !d_ && !o.d_;
  if (d_ == o.d_) return true;
  if (d_->code >= 0 && o.d_->code >= 0) return d_->code == o.d_->code;
  return d_->internetName.compare(o.d_->internetName, Qt::CaseInsensitive) == 0;
}

TextEncoding GetTextEncoding(int base, int variant, int format) {
  // The masks keep 16, 10 and 6 bits, which fill the 32 bits without overlapping. Base 0x100,
  // variant 0 and format 4 give 0x10000100, the entry UTF16BE.
  const int code = (base & 0xFFFF) | ((variant & 0x3FF) << 16) | ((format & 0x3F) << 26);
  if (InfoPtr e = knownByCode(code)) return detail::Access::make(e);
  // An unknown combination keeps its code but has no name or converter, so isAvailable() is false.
  return detail::Access::make(adHoc(code, QString()));
}

namespace {

// The names of ISO-8859-1 and US-ASCII (IANA's aliases and the WHATWG labels of
// windows-1252), compared ignoring letter case.
bool namesWindows1252(QStringView name) {
  static const char* const labels[] = {
      "iso-8859-1", "iso_8859-1", "iso_8859-1:1987", "iso8859-1", "iso88591", "latin1", "l1", "iso-ir-100",
      "ibm819", "cp819", "csisolatin1", "us-ascii", "ascii", "us", "ansi_x3.4-1968", "ansi_x3.4-1986",
      "iso_646.irv:1991", "iso646-us", "iso-ir-6", "ibm367", "cp367", "csascii", "cp1252", "x-cp1252"};
  for (const char* l : labels)
    if (name.compare(QLatin1String(l), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

TextEncoding MailCharset(QStringView label) {
  QStringView name = label.trimmed();
  // Quotes go only as a matching pair, and the length test keeps a single quote mark from pairing
  // with itself.
  if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') && name.back() == name.front())
    name = name.mid(1, name.size() - 2).trimmed();
  // RFC 2231 lets a language follow the charset after an asterisk. A quoted "UTF-8*en" loses its
  // quotes above and the rest here, leaving UTF-8.
  if (const qsizetype star = name.indexOf(u'*'); star >= 0) name = name.left(star);
  if (name.isEmpty()) return {};
  if (namesWindows1252(name)) return Encodings::Named(u"WindowsANSI");
  const TextEncoding e(name.toString());
  return e.isAvailable() ? e : TextEncoding();
}

QString UndeclaredText(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  // UTF-8 is tried first because its strict pattern is seldom met by chance. The bytes 63 61 66 E9
  // end in an unfinished sequence, so they fail here and read as "café" in Windows-1252.
  if (!utf8.hasError()) return text;
  return Encodings::Named(u"WindowsANSI").toUnicode(bytes);
}

namespace Encodings {
// Platform names are matched exactly, letter case included. An entry is returned even when this
// machine has no converter for it; an unknown name gives an empty TextEncoding.
TextEncoding Named(QStringView platformName) {
  for (const InfoPtr& e : known())
    if (e->platformName == platformName) return detail::Access::make(e);
  return TextEncoding();
}
}  // namespace Encodings

}  // namespace platform
