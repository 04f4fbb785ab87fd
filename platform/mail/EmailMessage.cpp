#include "platform/mail/EmailMessage.h"

#include "platform/mail/HeaderReadings.h"
#include "platform/mail/TextEncoding.h"
#include "platform/mail/TransferEncodings.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

namespace platform {

using namespace headers;

namespace {

void initGMime() {
  static const bool done = [] {
    g_mime_init();
    return true;
  }();
  (void)done;
}

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFree>;

QByteArray takeString(char* s) {
  GString_ owner(s);
  return s ? QByteArray(s) : QByteArray();
}

QByteArray streamBytes(GMimeStream* stream) {
  if (!stream) return {};
  g_mime_stream_reset(stream);
  const gint64 length = g_mime_stream_length(stream);
  if (length >= 0) {
    // Read straight into the result: no buffer stream in between.
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < out.size()) {
      const gssize n = g_mime_stream_read(stream, out.data() + got, size_t(out.size() - got));
      if (n <= 0) break;
      got += n;
    }
    out.truncate(got);
    return out;
  }
  GPtr<GMimeStream> mem(g_mime_stream_mem_new());
  g_mime_stream_write_to_stream(stream, mem.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
  return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// GMime takes an address written as encoded words (a web form's
// "=?UTF-8?Q?jm=40example.com?=", or the whole "Name <address>" in base64) for the address
// itself. An address is one when it holds an "@" outside every encoded word; any other is
// read as its decoded text: the address in its closing angle brackets, the name before
// them (when GMime found none), else the whole text.
Mailbox readMailbox(const QString& addr, const QString& name) {
  if (!addr.contains(QLatin1String("=?"))) return {addr, name};
  static const QRegularExpression encodedWord(QStringLiteral("=\\?[^?\\s]+\\?[BbQq]\\?[^?\\s]*\\?="));
  QString outside = addr;
  outside.remove(encodedWord);
  if (outside.contains(u'@')) return {addr, name};
  QString decoded = DecodeHeaderText(addr.toUtf8());
  for (QChar& c : decoded)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
  decoded = decoded.simplified();
  const qsizetype open = decoded.endsWith(u'>') ? decoded.lastIndexOf(u'<') : -1;
  if (open < 0) return {decoded, name};
  Mailbox m{decoded.mid(open + 1, decoded.size() - open - 2).trimmed(), name};
  if (m.name.isEmpty()) {
    QString phrase = decoded.left(open).trimmed();
    if (phrase.size() >= 2 && phrase.startsWith(u'"') && phrase.endsWith(u'"')) {
      // A quoted name: its quotes and escapes go.
      const QString quoted = phrase.mid(1, phrase.size() - 2);
      phrase.clear();
      for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == u'\\' && i + 1 < quoted.size()) ++i;
        phrase += quoted[i];
      }
    }
    m.name = phrase;
  }
  return m;
}

void collectMailboxes(InternetAddressList* list, QList<Mailbox>& out) {
  if (!list) return;
  const int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
      const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
      const char* name = internet_address_get_name(a);
      if (!addr || !*addr) continue;
      Mailbox m = readMailbox(QString::fromUtf8(addr), QString::fromUtf8(name ? name : ""));
      if (!m.address.isEmpty()) out.append(std::move(m));
    } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
      collectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out);
    }
  }
}

// GMime's address parser recurses once per group level: a hostile header nesting
// thousands of groups would overflow the stack. A value is cut where its groups go
// deeper than this, before the parser sees it.
constexpr int kMaxGroupDepth = 16;

// Where the group depth of the value at p passes the limit, or n when it never does.
qsizetype deepGroupsCut(const char* p, qsizetype n) {
  int depth = 0, comment = 0;
  bool quoted = false, angle = false;
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
    } else if (comment > 0) {
      if (c == '\\') ++i;
      else if (c == '(') ++comment;
      else if (c == ')') --comment;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      comment = 1;
    } else if (c == '<') {
      angle = true;
    } else if (c == '>') {
      angle = false;
    } else if (!angle && c == ':') {
      if (++depth > kMaxGroupDepth) return i;
    } else if (!angle && c == ';' && depth > 0) {
      --depth;
    }
  }
  return n;
}

void cutDeepGroups(QByteArray& value) { value.truncate(deepGroupsCut(value.constData(), value.size())); }

void addressesOf(const QByteArray& value, QStringList& out) {
  for (const Mailbox& m : Mailboxes(value)) out.append(m.address);
}

// The address fields GMime parses when it reads a message, forwarded ones included.
bool isAddressField(QByteArrayView name) {
  static const char* const names[] = {"From",        "To",          "Cc",        "Bcc",        "Reply-To",
                                      "Sender",      "Resent-From", "Resent-To", "Resent-Cc",  "Resent-Bcc",
                                      "Resent-Sender", "Resent-Reply-To"};
  for (const char* n : names)
    if (name.compare(QByteArrayView(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Every address field in text (a MIME part whose sub-parts may hold whole messages) is
// blanked from where its groups go too deep, in place (the line ends stay, so the
// fields keep their shape); text without such fields is left untouched.
void cutDeepGroupsInFields(char* data, qsizetype n) {
  auto lineEnd = [&](qsizetype from) {
    const void* nl = from < n ? std::memchr(data + from, '\n', size_t(n - from)) : nullptr;
    return nl ? static_cast<const char*>(nl) - data : n;
  };
  qsizetype pos = 0;
  while (pos < n) {
    const qsizetype end = lineEnd(pos);
    qsizetype colon = pos;
    while (colon < end && data[colon] != ':' && data[colon] != ' ' && data[colon] != '\t') ++colon;
    if (colon < end && data[colon] == ':' && isAddressField(QByteArrayView(data + pos, colon - pos))) {
      // The field runs on over its folded lines.
      qsizetype fieldEnd = end;
      while (fieldEnd + 1 < n && (data[fieldEnd + 1] == ' ' || data[fieldEnd + 1] == '\t')) fieldEnd = lineEnd(fieldEnd + 1);
      qsizetype colons = 0;  // only fields with more ":" than the depth allows are written
      for (qsizetype i = colon + 1; i < fieldEnd && colons <= kMaxGroupDepth; ++i) colons += data[i] == ':';
      if (colons > kMaxGroupDepth) {
        char* field = data + colon + 1;
        const qsizetype length = fieldEnd - colon - 1;
        for (qsizetype i = deepGroupsCut(field, length); i < length; ++i)
          if (field[i] != '\r' && field[i] != '\n') field[i] = ' ';
      }
      pos = fieldEnd + 1;
      continue;
    }
    pos = end + 1;
  }
}


// A decoded file name: GMime gives UTF-8 after RFC 2231 and RFC 2047; raw bytes that are
// not valid UTF-8 are read as windows-1252.
QString nameOf(const QByteArray& bytes) { return UndeclaredText(bytes); }

struct PartWalk {
  QByteArray plain, html;
  EmailBodyInfo plainInfo, htmlInfo;
  bool havePlain = false, haveHtml = false;
  bool haveText = false;     // a text part that is no attachment came
  QString firstTextCharset;  // the charset the first of them names
  QList<EmailAttachment> attachments;
};

EmailAttachment attachmentOf(GMimeObject* object, const char* filename) {
  EmailAttachment a;
  a.setName(nameOf(QByteArray(filename ? filename : "")));
  if (GMimeContentType* ct = g_mime_object_get_content_type(object)) {
    a.setMIMEType(QString::fromUtf8(takeString(g_mime_content_type_get_mime_type(ct))));
  }
  if (GMIME_IS_PART(object)) {
    const GMimeContentEncoding enc = g_mime_part_get_content_encoding(GMIME_PART(object));
    if (enc != GMIME_CONTENT_ENCODING_DEFAULT) a.setContentEncoding(QString::fromLatin1(g_mime_content_encoding_to_string(enc)));
    else a.setContentEncoding(QStringLiteral("7bit"));
  }
  return a;
}

void walk(GMimeObject* object, PartWalk& w) {
  if (!object) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* mp = GMIME_MULTIPART(object);
    const int n = g_mime_multipart_get_count(mp);
    for (int i = 0; i < n; ++i) walk(g_mime_multipart_get_part(mp, i), w);
    return;
  }
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  const bool isAttachment = disposition && g_mime_content_disposition_is_attachment(disposition);
  const char* filename = nullptr;
  if (disposition) filename = g_mime_content_disposition_get_parameter(disposition, "filename");
  if (!filename) {
    if (GMimeContentType* ct = g_mime_object_get_content_type(object)) filename = g_mime_content_type_get_parameter(ct, "name");
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    // A forwarded message is one attachment, whatever it holds.
    w.attachments.append(attachmentOf(object, filename));
    return;
  }
  if (!GMIME_IS_PART(object)) return;
  if (isAttachment || filename) {
    w.attachments.append(attachmentOf(object, filename));
    return;
  }
  GMimeContentType* ct = g_mime_object_get_content_type(object);
  if (!ct) return;
  const bool isText = g_mime_content_type_is_type(ct, "text", "*");
  if (!isText) return;
  if (!w.haveText) {
    w.firstTextCharset = QString::fromUtf8(g_mime_content_type_get_parameter(ct, "charset")).trimmed();
    w.haveText = true;
  }
  GMimePart* part = GMIME_PART(object);
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  auto body = [&] { return content ? streamBytes(g_mime_data_wrapper_get_stream(content)) : QByteArray(); };
  auto info = [&] {
    EmailBodyInfo i;
    i.ContentType = QString::fromUtf8(takeString(g_mime_content_type_get_mime_type(ct))).toLower();
    i.Charset = QString::fromUtf8(g_mime_content_type_get_parameter(ct, "charset")).trimmed();
    i.TransferEncoding = QString::fromUtf8(g_mime_object_get_header(object, "Content-Transfer-Encoding")).trimmed();
    return i;
  };
  if (g_mime_content_type_is_type(ct, "text", "html")) {
    if (!w.haveHtml) {
      w.html = body();
      w.htmlInfo = info();
      w.haveHtml = true;
    }
  } else if (g_mime_content_type_is_type(ct, "text", "plain")) {
    if (!w.havePlain) {
      w.plain = body();
      w.plainInfo = info();
      w.havePlain = true;
    }
  }
}

// A text given as encoded words, decoded; nothing when it is no such text.
// One word is read leniently (blanks, soft breaks and long lines allowed, "_" kept), since
// it is the composer's own wrapping of quoted-printable or base64 text; several words
// are read as RFC 2047 has them.
std::optional<QString> decodeWrappedWord(const QByteArray& text) {
  static const QRegularExpression word(QStringLiteral("^=\\?([!-~]+?)\\?([BbQq])\\?(.*)\\?=$"),
                                       QRegularExpression::DotMatchesEverythingOption);
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 126) return std::nullopt;
  }
  const QRegularExpressionMatch m = word.match(QString::fromLatin1(text.trimmed()));
  if (!m.hasMatch()) return std::nullopt;
  const QByteArray payload = m.captured(3).toLatin1();
  if (payload.contains("=?")) {  // no wrapping of ours: an "=" is always encoded there
    const QString decoded = DecodeHeaderText(text.trimmed());
    if (decoded.contains(QLatin1String("=?"))) return std::nullopt;
    return decoded;
  }
  const TextEncoding charset = MailCharset(m.captured(1));
  if (charset.isNull()) return std::nullopt;
  const bool isBase64 = m.captured(2).compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0;
  return charset.toUnicode(isBase64 ? DecodeBase64(payload) : DecodeQuotedPrintable(payload));
}

// Text that may go in a header as it stands: printable ASCII holding no "=?", which a
// reader would take for an encoded word.
bool plainHeaderText(const QString& text) {
  if (text.contains(QLatin1String("=?"))) return false;
  for (const QChar c : text)
    if ((c.unicode() < 0x20 || c.unicode() >= 0x7F) && c != u'\t') return false;
  return true;
}

// The length in UTF-16 units of the character at i: a surrogate pair is one character.
qsizetype characterLength(const QString& text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// A header value as RFC 2047 Q words of UTF-8 on folded lines ("Subject: " and a word stay
// within 76 characters), split between characters; nothing when the text may go as it
// stands.
std::optional<QByteArray> encodedWords(const QString& text) {
  if (text.isEmpty() || plainHeaderText(text)) return std::nullopt;
  constexpr qsizetype kMaxPayload = 66 - 12;  // "=?UTF-8?Q?" and "?=" around it
  QByteArray value;
  QByteArray payload;
  auto endWord = [&] {
    if (!payload.isEmpty()) value += " =?UTF-8?Q?" + payload + "?=\n";
    payload.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = characterLength(text, i);
    QByteArray piece;
    for (const char c : text.mid(i, length).toUtf8()) {
      const auto b = static_cast<unsigned char>(c);
      if (b == ' ') piece += '_';
      else if (b < 0x80 && b > 0 && (std::isalnum(b) || std::strchr("!*+-/", c))) piece += c;
      else piece += '=' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    if (payload.size() + piece.size() > kMaxPayload) endWord();
    payload += piece;
    i += length - 1;
  }
  endWord();
  return value;
}

// A parameter as RFC 2231 UTF-8 text, percent-encoded, in numbered sections of whole
// characters on folded lines of at most 76 characters; for the raw value of a header.
QByteArray extendedParameter(const QByteArray& attribute, const QString& value) {
  constexpr qsizetype kMaxSection = 58;
  QList<QByteArray> sections;
  QByteArray section = "UTF-8''";
  for (qsizetype i = 0; i < value.size();) {
    const qsizetype length = characterLength(value, i);
    QByteArray escaped;
    for (const char c : value.mid(i, length).toUtf8()) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80 && (std::isalnum(b) || std::strchr("!#$&+-.^_`|~", c))) escaped += c;
      else escaped += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    if (section.size() + escaped.size() > kMaxSection && !section.endsWith('\'')) {
      sections << section;
      section.clear();
    }
    section += escaped;
    i += length;
  }
  sections << section;
  if (sections.size() == 1) return attribute + "*=" + section;
  QByteArray out;
  for (qsizetype k = 0; k < sections.size(); ++k)
    out += (k ? ";\n " : "") + attribute + '*' + QByteArray::number(k) + "*=" + sections[k];
  return out;
}

QByteArray oneLine(const QString& value) {
  QString v = value;
  v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return v.toUtf8();
}

bool validFieldName(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QChar c : name) {
    if (c.unicode() < 33 || c.unicode() > 126 || c == QLatin1Char(':')) return false;
  }
  return true;
}

bool validToken(const QString& t) {
  static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+$"));
  return token.match(t).hasMatch();
}

void addAddress(InternetAddressList* list, const QString& text) {
  if (text.trimmed().isEmpty()) return;
  QByteArray utf8 = oneLine(text);
  cutDeepGroups(utf8);
  GPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, utf8.constData()));
  if (parsed && internet_address_list_length(parsed.get()) > 0) {
    internet_address_list_append(list, parsed.get());
    return;
  }
  GPtr<InternetAddress> mailbox(internet_address_mailbox_new(nullptr, utf8.constData()));
  internet_address_list_add(list, mailbox.get());
}

GMimeContentEncoding encodingNamed(const QString& name, GMimeContentEncoding fallback) {
  if (name.trimmed().isEmpty()) return fallback;
  const GMimeContentEncoding e = g_mime_content_encoding_from_string(name.trimmed().toLatin1().constData());
  return e == GMIME_CONTENT_ENCODING_DEFAULT ? fallback : e;
}

}  // namespace

void EmailHeaders::AddHeader(const QString& name, const QString& value) {
  fields_.append({name.trimmed(), value});
}

QString EmailHeaders::Value(const QString& name) const {
  for (const auto& f : fields_) {
    if (f.first.compare(name, Qt::CaseInsensitive) == 0) return f.second;
  }
  return {};
}

bool EmailAttachment::LoadFromFile(const FolderItem& file) {
  data_.clear();
  QFile f(file.NativePath());
  if (file.isNull() || !f.open(QIODevice::ReadOnly)) return false;
  data_ = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    data_.clear();
    return false;
  }
  if (name_.isEmpty()) name_ = file.Name();
  return true;
}

namespace {
// The parser lets go of the last message's stream: only what the model keeps is held.
void releaseStream(GMimeParser* parser) {
  static GMimeStream* const nothing = g_mime_stream_mem_new();
  g_mime_parser_init_with_stream(parser, nothing);
}
}  // namespace

EmailMessage EmailMessage::Parse(const QByteArray& raw) { return parse(raw, false); }

namespace {

// A body read as it came (no transfer encoding to undo), in a charset that reads 7-bit
// ASCII as ASCII.
bool readAsItCame(const EmailBodyInfo& info) {
  const QString enc = info.TransferEncoding.trimmed().toLower();
  const QString cs = info.Charset.trimmed().toLower();
  const bool identity = enc.isEmpty() || enc == u"7bit" || enc == u"8bit" || enc == u"binary";
  return identity && !cs.startsWith(u"utf-16") && !cs.startsWith(u"utf-32") && !cs.startsWith(u"utf-7") &&
         !cs.startsWith(u"ucs") && !cs.startsWith(u"unicode");
}

// A reading's body that ends with the shown one's, both read as they came and the shared
// end in 7-bit ASCII, reads that end as the shown one does: it keeps only its lines in
// front, and a large message is not held twice.
void keepFrontOnly(QByteArray& text, const EmailBodyInfo& info, const QByteArray& shown, const EmailBodyInfo& shownInfo) {
  if (shown.isEmpty() || !text.endsWith(shown) || !readAsItCame(info) || !readAsItCame(shownInfo)) return;
  if (!std::all_of(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
  text = QByteArray(text.constData(), text.size() - shown.size());
}

}  // namespace

struct EmailMessage::Split {
  HeaderBlock block;
  const ShownPart* shown = nullptr;        // another reading: what the shown one decoded
  std::vector<QByteArray>* read = nullptr;  // what the readings before it decoded
  bool dropFirst = false;                   // its base64 text is read without its first line
};

EmailMessage EmailMessage::parse(const QByteArray& raw, bool withSource) {
  initGMime();
  // The header block is split here (RFC 5322); GMime parses the MIME part that the
  // Content fields and the body make. Giving it the whole message would have it build an
  // object for every trace field, which costs as much as the rest of the parse.
  Split shown{splitHeaders(raw)};
  EmailMessage m = parse(raw, shown, withSource);
  if (withSource) return m;
  const QList<HeaderBlock> others = otherReadings(raw, shown.block);
  const TextPlan plan = others.isEmpty() ? TextPlan() : planOf(raw, shown.block, false);
  if (others.isEmpty() && !plan.raggedFirst && !m.partless_) return m;
  const ShownPart part{shown.block.textStart, shown.block.textEnd, plan.decoderStart, plan.contentFields};
  std::vector<QByteArray> read;
  for (const HeaderBlock& b : others) {
    m.readings_.push_back(parse(raw, Split{b, &part, &read, false}, false));
    // A multipart whose boundary the lenient reading finds, and the shown one does not, is
    // shown as that reading's parts: never its preamble, field lines or a base64 part's
    // letters as text.
    EmailMessage& r = m.readings_.back();
    if (m.partless_ && b.lenient && r.parts_) {
      m.plain_ = r.plain_;
      m.html_ = r.html_;
      m.plainInfo_ = r.plainInfo_;
      m.htmlInfo_ = r.htmlInfo_;
      m.attachments_ = r.attachments_;
      m.charset_ = r.charset_;
      m.nonField_ = r.nonField_;
      m.parts_ = true;
      m.partless_ = false;
    }
    keepFrontOnly(r.plain_, r.plainInfo_, m.plain_, m.plainInfo_);
    keepFrontOnly(r.html_, r.htmlInfo_, m.html_, m.htmlInfo_);
  }
  // A first line that may be a wrapped word as well as the text's: the text without it too.
  if (plan.raggedFirst) m.readings_.push_back(parse(raw, Split{shown.block, &part, &read, true}, false));
  // A multipart no reading finds a part of: its text as it came, where it shows none, can
  // only keep it.
  if (m.partless_ && m.plain_.isEmpty() && m.html_.isEmpty()) {
    EmailMessage asItCame;
    asItCame.parsed_ = true;
    asItCame.raw_ = raw;
    asItCame.nonField_ = textOf(raw, shown.block.skipped, shown.block.textStart, shown.block.textEnd);
    m.readings_.push_back(std::move(asItCame));
  }
  return m;
}

EmailMessage EmailMessage::parse(const QByteArray& raw, const Split& split, bool withSource) {
  EmailMessage m;
  m.parsed_ = true;
  m.raw_ = raw;
  const HeaderBlock& block = split.block;
  // The text, less the lines of it that are not read as text.
  auto textOf = [&](qsizetype from, qsizetype to) { return headers::textOf(raw, block.skipped, from, to); };
  const TextPlan plan = planOf(raw, block, split.dropFirst);
  // The lines at the start of a base64 text that cannot be base64 are not given to its
  // decoder: they stay lines that are no field.
  const qsizetype textStart = plan.decoderStart;
  QByteArray notBase64;
  if (plan.base64) {
    const QByteArray lead = textOf(block.textStart, textStart);
    for (qsizetype a = 0; a < lead.size();) {  // each with its line end as received
      const qsizetype nl = lead.indexOf('\n', a);
      const qsizetype e = nl < 0 ? lead.size() : nl + 1;
      const QByteArrayView line = QByteArrayView(lead).sliced(a, e - a);
      if (line != "\n" && line != "\r\n") notBase64 += line;
      a = e;
    }
  }
  // A reading not shown decodes no text another reading decoded the same way.
  qsizetype textEnd = std::max(textStart, decoderEnd(raw, block, plan, split.shown, split.dropFirst));
  if (split.read) {
    QByteArray key = plan.contentFields + '\n' + QByteArray::number(textStart) + ' ' + QByteArray::number(textEnd);
    for (const auto& [a, b] : block.skipped)
      if (a < textEnd && b > textStart) key += ' ' + QByteArray::number(a) + '-' + QByteArray::number(b);
    if (std::find(split.read->begin(), split.read->end(), key) != split.read->end()) textEnd = textStart;
    else split.read->push_back(key);
  }
  // Without lines left out, the text is read where it stands: no copy of a large message.
  const bool whole = std::none_of(block.skipped.begin(), block.skipped.end(),
                                  [&](const auto& span) { return span.first < textEnd && span.second > textStart; });
  const QByteArray gathered = whole ? QByteArray() : textOf(textStart, textEnd);
  const QByteArrayView text = whole ? QByteArrayView(raw).sliced(textStart, textEnd - textStart) : QByteArrayView(gathered);
  const qsizetype textSize = text.size();
  // The MIME part is made once, where GMime reads it (the stream takes the array): a large
  // message is not copied again on its way to the parser.
  GByteArray* part = g_byte_array_sized_new(guint(textSize + 256));
  auto appendToPart = [part](const char* data, qsizetype size) {
    g_byte_array_append(part, reinterpret_cast<const guint8*>(data), guint(size));
  };
  QByteArray messageFields;
  bool haveFrom = false, haveSubject = false;  // the first of each counts
  m.fieldsEnd_ = block.fieldsEnd;
  m.bodyStart_ = block.bodyStart;
  m.fields_.reserve(block.fields.size());
  for (const HeaderField& f : block.fields) {
    if (f.name.isEmpty()) {
      // The rebuilt source keeps it where it stood; the text, with its line end as received.
      messageFields.append(f.line);
      messageFields.append('\n');
      const qsizetype start = f.line.data() - raw.constData();
      qsizetype end = start + f.line.size();
      if (end < raw.size() && raw[end] == '\r') ++end;
      if (end < raw.size() && raw[end] == '\n') ++end;
      m.nonField_.append(textOf(start, end));
      continue;
    }
    m.fields_.append({f.name.toByteArray(), unfolded(f.text)});
    if (!haveFrom && f.name.compare("From", Qt::CaseInsensitive) == 0) {
      m.from_ = unfolded(f.text);
      haveFrom = true;
    } else if (!haveSubject && f.name.compare("Subject", Qt::CaseInsensitive) == 0) {
      m.subject_ = unfolded(f.text);
      haveSubject = true;
    } else if (f.name.compare("To", Qt::CaseInsensitive) == 0) {
      addressesOf(unfolded(f.text), m.to_);
    } else if (f.name.compare("Cc", Qt::CaseInsensitive) == 0) {
      addressesOf(unfolded(f.text), m.cc_);
    }
    if (f.name.size() <= 8 || qstrnicmp(f.name.data(), "Content-", 8) != 0) {
      messageFields.append(f.line);
      messageFields.append('\n');
    }
  }
  m.nonField_ += notBase64;
  appendToPart(plan.contentFields.constData(), plan.contentFields.size());
  appendToPart("\n", 1);
  appendToPart(text.constData(), textSize);
  // Forwarded messages in the body have address fields GMime parses too.
  cutDeepGroupsInFields(reinterpret_cast<char*>(part->data), qsizetype(part->len));

  // One parser serves every message: making one costs as much as a small message.
  static GMimeParser* const parser = g_mime_parser_new();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(part));
  g_mime_parser_init_with_stream(parser, stream.get());
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  GPtr<GMimeObject> body(g_mime_parser_construct_part(parser, nullptr));
  // Lines the server counts as header that begin a text giving no text part (a type that
  // is no text, a part that is a file, a multipart without a part) stay as they came: no
  // such line is lost to the reader. A multipart's parts are read as in any message.
  const auto keepHeaderText = [&] {
    if (textStart < block.headerEnd) m.nonField_.append(textOf(textStart, std::min(block.headerEnd, textEnd)));
  };
  if (!body) {
    releaseStream(parser);
    keepHeaderText();
    if (withSource) m.source_ = messageFields.replace("\r\n", "\n") + '\n' + text.toByteArray().replace("\r\n", "\n");
    return m;
  }
  PartWalk w;
  walk(body.get(), w);
  m.plain_ = w.plain;
  m.html_ = w.html;
  m.plainInfo_ = w.plainInfo;
  m.htmlInfo_ = w.htmlInfo;
  m.attachments_ = w.attachments;
  m.parts_ = GMIME_IS_MULTIPART(body.get()) && g_mime_multipart_get_count(GMIME_MULTIPART(body.get())) > 0;
  // A multipart without a part (its boundary not found) shows the lines of the header that
  // begin its text; the text as it came goes to a reading that can only keep (Parse). So
  // does a message whose Content-Type says multipart where a later one, a part's field
  // among the header's, gave it another type.
  m.partless_ = (GMIME_IS_MULTIPART(body.get()) || plan.multipart) && !m.parts_ && textEnd > textStart;
  if (!w.havePlain && !w.haveHtml && !m.parts_) keepHeaderText();
  if (GMimeContentType* ct = g_mime_object_get_content_type(body.get()))
    m.charset_ = QString::fromUtf8(g_mime_content_type_get_parameter(ct, "charset")).trimmed();
  if (m.charset_.isEmpty()) m.charset_ = w.firstTextCharset;

  if (!withSource) {
    releaseStream(parser);
    return m;
  }
  // The source rebuilt from the parts: the message fields, then the MIME part as GMime
  // writes it (its Content fields, its body and sub-parts), LF line ends.
  // Written through a stream: a NUL in the text must not end the source there.
  messageFields.replace("\r\n", "\n");
  GPtr<GMimeStream> written(g_mime_stream_mem_new());
  g_mime_stream_write(written.get(), messageFields.constData(), size_t(messageFields.size()));
  g_mime_object_write_to_stream(body.get(), nullptr, written.get());
  releaseStream(parser);
  m.source_ = streamBytes(written.get());
  return m;
}

QByteArrayView EmailMessage::AfterFields() const {
  return QByteArrayView(raw_).sliced(std::min(fieldsEnd_, raw_.size()));
}

qsizetype EmailMessage::BodyLineCount() const {
  // The header ends at its first empty line, whatever lines that are no field stand
  // before it: the server counts the lines after that one.
  const QByteArrayView after = AfterFields();
  for (qsizetype start = 0; start < after.size();) {
    const qsizetype nl = after.indexOf('\n', start);
    if (nl < 0) break;
    if (nl == start || (nl == start + 1 && after[start] == '\r')) return after.sliced(nl + 1).count('\n');
    start = nl + 1;
  }
  return after.count('\n');
}

QByteArray EmailMessage::HeaderRaw(QByteArrayView name) const {
  for (const auto& f : fields_)
    if (QByteArrayView(f.first).compare(name, Qt::CaseInsensitive) == 0) return f.second;
  return {};
}

bool EmailMessage::HasHeader(QByteArrayView name) const {
  for (const auto& f : fields_)
    if (QByteArrayView(f.first).compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString EmailMessage::HeaderText(QByteArrayView name) const {
  QString text = DecodeHeaderText(HeaderRaw(name));
  for (QChar& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

// A fetched message's source is rebuilt when asked (rarely): a parse that made it every
// time would copy a large message twice more.
QByteArray EmailMessage::Source() const { return parsed_ ? parse(raw_, true).source_ : build(); }

QList<Mailbox> Mailboxes(const QByteArray& value) {
  initGMime();
  QByteArray cut = value;
  cutDeepGroups(cut);
  QList<Mailbox> out;
  GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, cut.constData()));
  if (list) collectMailboxes(list.get(), out);
  return out;
}

QString Mailbox::Written() const {
  QString shown;
  for (const QChar c : name) shown += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u' ') : c;
  shown = shown.simplified();
  if (shown.isEmpty()) return address;
  // Words: letters, digits, the signs an atom may hold and any character past ASCII.
  static const QString atomSigns = QStringLiteral("!#$%&'*+-/=?^_`{|}~ ");
  const bool words = std::all_of(shown.begin(), shown.end(), [](QChar c) {
    return c.unicode() >= 0x80 || std::isalnum(c.unicode()) || atomSigns.contains(c);
  });
  if (!words) {
    shown.replace(u'\\', QStringLiteral("\\\\"));
    shown.replace(u'"', QStringLiteral("\\\""));
    shown = u'"' + shown + u'"';
  }
  return shown + QStringLiteral(" <") + address + u'>';
}

QString EmailMessage::SenderAddress() const {
  const QString from = QString::fromUtf8(from_).trimmed();
  const int open = from.lastIndexOf(QLatin1Char('<'));
  const int close = from.lastIndexOf(QLatin1Char('>'));
  if (open >= 0 && close > open) return from.mid(open + 1, close - open - 1).trimmed();
  return from;
}

QByteArray EmailMessage::build() const {
  initGMime();
  GPtr<GMimeMessage> message(g_mime_message_new(FALSE));
  GMimeObject* top = GMIME_OBJECT(message.get());

  addAddress(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_FROM), QString::fromUtf8(from_));
  for (const QString& a : to_) addAddress(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO), a);
  for (const QString& a : cc_) addAddress(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC), a);

  // A decoded word may hold line breaks of its own: no value may start a header line.
  const QByteArray subject = oneLine(decodeWrappedWord(subject_).value_or(QString::fromUtf8(subject_)));
  g_mime_message_set_subject(message.get(), subject.constData(), "utf-8");
  // GMime would write text that looks like encoded words as it stands (a reader would
  // decode it) and long text as one overlong word.
  if (const std::optional<QByteArray> words = encodedWords(QString::fromUtf8(subject))) {
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(top), "Subject");
    if (header) g_mime_header_set_raw_value(header, words->constData());
  }

  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(message.get(), now);
  g_date_time_unref(now);
  // Only the characters of a domain name go into the Message-Id.
  QByteArray domain;
  if (SenderAddress().contains(QLatin1Char('@'))) {
    for (const char c : SenderAddress().section(QLatin1Char('@'), -1).toUtf8())
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') domain.append(c);
  }
  if (domain.isEmpty()) domain = "localhost";
  g_mime_message_set_message_id(message.get(), takeString(g_mime_utils_generate_message_id(domain.constData())).constData());
  g_mime_object_set_header(top, "MIME-Version", "1.0", nullptr);

  QString textType, textEncoding;
  for (int i = 0; i < headers_.Count(); ++i) {
    const QString name = headers_.Name(i);
    if (!validFieldName(name)) continue;
    if (name.compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) == 0) {
      textType = headers_.Value(i);
    } else if (name.compare(QStringLiteral("Content-Transfer-Encoding"), Qt::CaseInsensitive) == 0) {
      textEncoding = headers_.Value(i);
    } else if (name.compare(QStringLiteral("MIME-Version"), Qt::CaseInsensitive) == 0 ||
               name.compare(QStringLiteral("Bcc"), Qt::CaseInsensitive) == 0) {
      continue;
    } else {
      g_mime_object_append_header(top, name.toLatin1().constData(), oneLine(headers_.Value(i)).constData(), "utf-8");
    }
  }

  // The text part.
  GPtr<GMimeTextPart> text(g_mime_text_part_new());
  GMimeObject* textObject = GMIME_OBJECT(text.get());
  if (!textType.isEmpty()) {
    GPtr<GMimeContentType> ct(g_mime_content_type_parse(nullptr, oneLine(textType).constData()));
    if (ct && g_mime_content_type_is_type(ct.get(), "text", "*")) g_mime_object_set_content_type(textObject, ct.get());
  }
  const GMimeContentEncoding declared = encodingNamed(textEncoding, GMIME_CONTENT_ENCODING_DEFAULT);
  if (declared != GMIME_CONTENT_ENCODING_DEFAULT) {
    // Already encoded by the caller: written as it is.
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(plain_.constData(), size_t(plain_.size())));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), declared));
    g_mime_part_set_content(GMIME_PART(text.get()), wrapper.get());
    g_mime_part_set_content_encoding(GMIME_PART(text.get()), declared);
  } else {
    // Kept in UTF-8 (GMime would pick the smallest charset); encoded for a 7-bit line.
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(plain_.constData(), size_t(plain_.size())));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(text.get()), wrapper.get());
    g_mime_text_part_set_charset(text.get(), "utf-8");
    g_mime_object_encode(textObject, GMIME_ENCODING_CONSTRAINT_7BIT);
  }
  if (!g_mime_content_type_get_parameter(g_mime_object_get_content_type(textObject), "charset")) {
    g_mime_text_part_set_charset(text.get(), "utf-8");
  }

  if (attachments_.isEmpty()) {
    g_mime_message_set_mime_part(message.get(), textObject);
  } else {
    GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    g_mime_multipart_add(mixed.get(), textObject);
    for (const EmailAttachment& a : attachments_) {
      QString type = QStringLiteral("application"), subtype = QStringLiteral("octet-stream");
      const QStringList halves = a.mimeType_.trimmed().split(QLatin1Char('/'));
      if (halves.size() == 2 && validToken(halves[0]) && validToken(halves[1])) {
        type = halves[0];
        subtype = halves[1];
      }
      GPtr<GMimePart> part(g_mime_part_new_with_type(type.toLatin1().constData(), subtype.toLatin1().constData()));
      GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(a.data_.constData(), size_t(a.data_.size())));
      GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
      g_mime_part_set_content(part.get(), wrapper.get());
      g_mime_part_set_content_encoding(part.get(), encodingNamed(a.contentEncoding_, GMIME_CONTENT_ENCODING_BASE64));
      g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "attachment");
      const QByteArray rawName = a.name_.toUtf8();
      const QByteArray name = oneLine(decodeWrappedWord(rawName).value_or(a.name_));
      if (!name.isEmpty()) g_mime_part_set_filename(part.get(), name.constData());
      // GMime would write a name of printable ASCII as a quoted string, where readers
      // decode what looks like an encoded word: such names, and all others that are not
      // plain, go in RFC 2231 form.
      if (const QString typed = QString::fromUtf8(name); !typed.isEmpty() && !plainHeaderText(typed)) {
        GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(part.get()));
        const QByteArray typeValue = ' ' + type.toLatin1() + '/' + subtype.toLatin1() + ";\n " +
                                     extendedParameter("name", typed) + '\n';
        const QByteArray dispositionValue = " attachment;\n " + extendedParameter("filename", typed) + '\n';
        if (GMimeHeader* h = g_mime_header_list_get_header(list, "Content-Type"))
          g_mime_header_set_raw_value(h, typeValue.constData());
        if (GMimeHeader* h = g_mime_header_list_get_header(list, "Content-Disposition"))
          g_mime_header_set_raw_value(h, dispositionValue.constData());
      }
      g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
    }
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
  }

  GMimeFormatOptions* options = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  g_mime_format_options_set_param_encoding_method(options, GMIME_PARAM_ENCODING_METHOD_RFC2231);
  QByteArray out = takeString(g_mime_object_to_string(top, options));
  g_mime_format_options_free(options);
  return out;
}

namespace {

// An RFC 2047 encoded word at p: "=?" charset "?" B|Q "?" text "?=", no blank inside.
struct EncodedWord {
  QByteArray charset;  // the RFC 2231 language, if any, still on it
  QByteArray bytes;    // the text undone from B or Q
  qsizetype end = 0;   // just past its "?="
};

// `nextClose` keeps the last "?=" found (-1: none left), so that a long value of
// unclosed words is not searched again for each of them.
std::optional<EncodedWord> encodedWordAt(const QByteArray& text, qsizetype p, qsizetype& nextClose) {
  if (!text.mid(p, 2).startsWith("=?")) return std::nullopt;
  const qsizetype q1 = text.indexOf('?', p + 2);
  if (q1 < 0 || q1 == p + 2 || q1 + 2 >= text.size() || text[q1 + 2] != '?') return std::nullopt;
  const char letter = char(std::toupper(static_cast<unsigned char>(text[q1 + 1])));
  if (letter != 'B' && letter != 'Q') return std::nullopt;
  if (nextClose >= 0 && nextClose < q1 + 3) nextClose = text.indexOf("?=", q1 + 3);
  const qsizetype close = nextClose;
  if (close < 0) return std::nullopt;
  const QByteArrayView charset(text.constData() + p + 2, q1 - p - 2);
  const QByteArrayView payload(text.constData() + q1 + 3, close - q1 - 3);
  for (const QByteArrayView part : {charset, payload})
    for (const char c : part)
      if (c == ' ' || c == '\t' || c == '?') return std::nullopt;
  EncodedWord w;
  w.charset = charset.toByteArray();
  if (letter == 'B') {
    w.bytes = DecodeBase64(payload.toByteArray());
  } else {
    QByteArray q = payload.toByteArray();
    q.replace('_', ' ');
    w.bytes = DecodeQuotedPrintable(q);
  }
  w.end = close + 2;
  return w;
}

}  // namespace

QString DecodeHeaderText(const QByteArray& raw) {
  if (raw.isEmpty()) return {};
  // Unfolded first: a line break and the blank after it are one blank, so words on
  // folded lines are adjacent. A NUL is a blank.
  QByteArray text;
  text.reserve(raw.size());
  for (const char c : raw) {
    if (c == '\r' || c == '\n') continue;
    text.append(c == '\0' ? ' ' : c);
  }
  // Adjacent encoded words of one charset are decoded together (a character may be split
  // between two words); the blanks between encoded words go.
  QString out;
  QByteArray runCharset, runBytes;
  auto flushRun = [&] {
    if (runBytes.isEmpty()) return;
    const TextEncoding e = MailCharset(QString::fromLatin1(runCharset));
    out += e.isNull() ? UndeclaredText(runBytes) : e.toUnicode(runBytes);
    runBytes.clear();
  };
  qsizetype plainStart = 0;
  qsizetype nextClose = 0;
  bool afterWord = false;
  auto plainUpTo = [&](qsizetype end) {
    const QByteArray plain = text.mid(plainStart, end - plainStart);
    bool blanksOnly = true;
    for (const char c : plain) blanksOnly = blanksOnly && (c == ' ' || c == '\t');
    if (afterWord && blanksOnly && end < text.size()) return;  // between two encoded words
    flushRun();
    out += UndeclaredText(plain);
  };
  for (qsizetype p = text.indexOf("=?"); p >= 0;) {
    const std::optional<EncodedWord> w = encodedWordAt(text, p, nextClose);
    if (!w) {
      if (nextClose < 0) break;  // no word can close any more
      p = text.indexOf("=?", p + 1);
      continue;
    }
    plainUpTo(p);
    if (runCharset.compare(w->charset, Qt::CaseInsensitive) != 0) flushRun();
    runCharset = w->charset;
    runBytes += w->bytes;
    afterWord = true;
    plainStart = w->end;
    p = text.indexOf("=?", plainStart);
  }
  if (plainStart < text.size()) {
    plainUpTo(text.size());
  }
  flushRun();
  return out;
}

}  // namespace platform
