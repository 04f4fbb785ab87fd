#include "platform/mail/HeaderReadings.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <cstring>

namespace platform::headers {

namespace {

// Of the spans `skipped` (in order, apart), the first that ends after `pos`: a cursor that
// costs no walk over the spans before it.
qsizetype firstSkippedAfter(const QList<std::pair<qsizetype, qsizetype>>& skipped, qsizetype pos) {
  return std::partition_point(skipped.begin(), skipped.end(), [pos](const auto& span) { return span.second <= pos; }) -
         skipped.begin();
}

// One line of a header: [start, end) without its line end, next after it.
struct HeaderLine {
  enum Kind { Empty, Field, Indented, Blanks, Other };
  qsizetype start = 0, end = 0, next = 0;
  qsizetype nameEnd = 0, colon = 0;  // a field's name ends at nameEnd, its colon stands at colon
  Kind kind = Empty;
};

HeaderLine headerLineAt(const QByteArray& raw, qsizetype pos) {
  const char* p = raw.constData();
  HeaderLine l;
  l.start = pos;
  const qsizetype nl = raw.indexOf('\n', pos);
  l.next = nl < 0 ? raw.size() : nl + 1;
  l.end = nl < 0 ? raw.size() : nl;
  if (l.end > pos && p[l.end - 1] == '\r') --l.end;
  if (l.end == pos) return l;
  if (p[pos] == ' ' || p[pos] == '\t') {
    const bool blanks = std::all_of(p + pos, p + l.end, [](char c) { return c == ' ' || c == '\t'; });
    l.kind = blanks ? HeaderLine::Blanks : HeaderLine::Indented;
    return l;
  }
  qsizetype nameEnd = pos;
  while (nameEnd < l.end && p[nameEnd] != ':' && static_cast<unsigned char>(p[nameEnd]) > 32 &&
         static_cast<unsigned char>(p[nameEnd]) < 127) {
    ++nameEnd;
  }
  qsizetype colon = nameEnd;
  while (colon < l.end && (p[colon] == ' ' || p[colon] == '\t')) ++colon;  // obsolete "Name :"
  // A link ("https://...") at the start of a line of text is no field.
  const bool link = colon == nameEnd && colon + 2 < l.end && p[colon + 1] == '/' && p[colon + 2] == '/';
  l.kind = nameEnd == pos || colon == l.end || p[colon] != ':' || link ? HeaderLine::Other : HeaderLine::Field;
  l.nameEnd = nameEnd;
  l.colon = colon;
  return l;
}

bool isNamed(const QByteArray& raw, const HeaderLine& l, QByteArrayView name) {
  return QByteArrayView(raw.constData() + l.start, l.nameEnd - l.start).compare(name, Qt::CaseInsensitive) == 0;
}

// The boundary a Content-Type value declares for a multipart body, else nothing. Only its
// first 64 KB are read: no real value is longer, and a hostile one is not parsed twice.
QByteArray multipartBoundary(QByteArrayView value) {
  QByteArray text;
  for (const char c : value.first(std::min<qsizetype>(value.size(), 64 * 1024)))
    if (c != '\r' && c != '\n') text.append(c == '\0' ? ' ' : c);
  GMimeContentType* ct = g_mime_content_type_parse(nullptr, text.constData());
  if (!ct) return {};
  QByteArray boundary;
  if (g_mime_content_type_is_type(ct, "multipart", "*")) boundary = g_mime_content_type_get_parameter(ct, "boundary");
  g_object_unref(ct);
  return boundary;
}

// A line that opens or closes the multipart boundary: "--" and the boundary, "--" after
// it when it closes, then only blanks.
bool opensBoundary(const QByteArray& raw, const HeaderLine& l, const QByteArray& boundary) {
  if (boundary.isEmpty() || l.kind == HeaderLine::Indented || l.kind == HeaderLine::Blanks) return false;
  QByteArrayView line(raw.constData() + l.start, l.end - l.start);
  if (!line.startsWith("--") || !line.sliced(2).startsWith(boundary)) return false;
  line = line.sliced(2 + boundary.size());
  if (line.startsWith("--")) line = line.sliced(2);
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A field a relay adds on the way: it says nothing of the message, and no reading makes it
// text (a header read without its text keeps them below a line that is no field). Named
// in any letter case.
bool isTraceField(const QByteArray& raw, const HeaderLine& l) {
  static const char* const names[] = {"Received", "Return-Path", "X-Received", "Received-SPF", "Authentication-Results",
                                      "DKIM-Signature", "Delivered-To", "X-Original-To"};
  for (const char* n : names)
    if (isNamed(raw, l, n)) return true;
  const QByteArrayView name(raw.constData() + l.start, l.nameEnd - l.start);
  const auto startsWith = [&](const char* prefix) {
    const qsizetype n = qsizetype(std::strlen(prefix));
    return name.size() > n && qstrnicmp(name.data(), prefix, size_t(n)) == 0;
  };
  return startsWith("Resent-") || startsWith("ARC-");
}

// The fields of a header from its top to `end` (or its empty line): every line that starts
// a field is one, an indented line or a line of blanks continues the line above; the
// other lines stand apart with what continues them. Read `lenient`, a line that is no
// field continues the field above it too, and a line of blanks that no indented line
// follows ends the fields as an empty line would. Answers where it stopped.
qsizetype readFields(const QByteArray& raw, HeaderBlock& block, qsizetype end, qsizetype& firstStray,
                     bool lenient = false) {
  const char* p = raw.constData();
  qsizetype pos = 0;
  while (pos < end) {
    const HeaderLine l = headerLineAt(raw, pos);
    if (l.kind == HeaderLine::Empty) break;
    const bool endsFields = l.next >= end || headerLineAt(raw, l.next).kind != HeaderLine::Indented;
    if (lenient && l.kind == HeaderLine::Blanks && endsFields) break;
    pos = l.next;
    if (l.kind == HeaderLine::Field) {
      block.fields.append({QByteArrayView(p + l.start, l.nameEnd - l.start), QByteArrayView(p + l.start, l.end - l.start),
                           QByteArrayView(p + l.colon + 1, l.end - l.colon - 1)});
      continue;
    }
    HeaderField* last = block.fields.isEmpty() ? nullptr : &block.fields.last();
    if (last && (l.kind != HeaderLine::Other || last->name.isEmpty() || lenient)) {
      last->line = QByteArrayView(last->line.data(), p + l.end - last->line.data());
      if (!last->name.isEmpty()) last->text = QByteArrayView(last->text.data(), p + l.end - last->text.data());
      if (l.kind == HeaderLine::Other && firstStray < 0) firstStray = l.start;
      continue;
    }
    if (firstStray < 0) firstStray = l.start;
    block.fields.append({QByteArrayView(), QByteArrayView(p + l.start, l.end - l.start), QByteArrayView()});
  }
  return pos;
}

bool sameReading(const HeaderBlock& a, const HeaderBlock& b) {
  if (a.textStart != b.textStart || a.textEnd != b.textEnd || a.skipped != b.skipped ||
      a.fields.size() != b.fields.size())
    return false;
  for (qsizetype i = 0; i < a.fields.size(); ++i) {
    const HeaderField &x = a.fields[i], &y = b.fields[i];
    if (x.name.size() != y.name.size() || x.line.data() != y.line.data() || x.line.size() != y.line.size())
      return false;
  }
  return true;
}

bool isBase64Sign(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A line of a base64 text as RFC 2045 reads it: the blanks, tabs and CRs around it do not
// count; a blank between signs, a sign outside the alphabet or an "=" before its end
// ("format=flowed") make it no line of the text.
enum class SignLine { NotEncoded, Whole, Ragged };
SignLine signLine(QByteArrayView line, qsizetype* length = nullptr) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!line.isEmpty() && blank(line.front())) line = line.sliced(1);
  while (!line.isEmpty() && blank(line.back())) line.chop(1);
  if (length) *length = line.size();
  if (line.isEmpty()) return SignLine::NotEncoded;
  bool padding = false;
  for (const char c : line) {
    if (c == '=') padding = true;
    else if (!isBase64Sign(c) || padding) return SignLine::NotEncoded;
  }
  return line.size() % 4 == 0 ? SignLine::Whole : SignLine::Ragged;
}

// Where the decoder of a base64 text begins: past its leading lines that cannot be lines
// of the encoded text: empty or blanks only, a blank between signs, a sign outside the
// alphabet, an "=" before its end, or signs only but not whole 4-sign groups and shorter
// than the next encoded line (a wrapped word before full lines: encoders write their full
// lines first). A text of lines of any width the encoder chose keeps its first line.
// The lines `skipped` are passed over.
qsizetype base64Start(const QByteArray& raw, const HeaderBlock& block, bool dropFirst, bool& ragged) {
  ragged = false;
  const qsizetype end = block.textEnd;
  auto lineAt = [&](qsizetype pos) {
    for (qsizetype i = firstSkippedAfter(block.skipped, pos); i < block.skipped.size() && block.skipped[i].first <= pos; ++i)
      pos = block.skipped[i].second;
    return pos;
  };
  for (qsizetype pos = lineAt(block.textStart); pos < end; pos = lineAt(pos)) {
    const HeaderLine l = headerLineAt(raw, pos);
    const qsizetype next = std::min(l.next, end);
    qsizetype length = 0;
    const SignLine kind = signLine(QByteArrayView(raw.constData() + l.start, std::min(l.end, end) - l.start), &length);
    if (kind == SignLine::NotEncoded) {
      pos = next;
      continue;
    }
    if (kind == SignLine::Ragged) {
      qsizetype following = -1;
      for (qsizetype q = lineAt(next); q < end && following < 0; q = lineAt(headerLineAt(raw, q).next)) {
        const HeaderLine f = headerLineAt(raw, q);
        qsizetype n = 0;
        const QByteArrayView line(raw.constData() + f.start, std::min(f.end, end) - f.start);
        if (signLine(line, &n) != SignLine::NotEncoded) following = n;
      }
      if (length < following) {
        pos = next;
        continue;
      }
      ragged = length > following;
      if (ragged && dropFirst) {
        dropFirst = false;
        pos = next;
        continue;
      }
    }
    return pos;
  }
  return end;
}

}  // namespace

QByteArray textOf(const QByteArray& raw, const QList<std::pair<qsizetype, qsizetype>>& skipped, qsizetype from,
                  qsizetype to) {
  QByteArray t;
  for (qsizetype i = firstSkippedAfter(skipped, from); i < skipped.size() && skipped[i].first < to; ++i) {
    const auto& [a, b] = skipped[i];
    if (a > from) t.append(raw.constData() + from, a - from);
    from = std::max(from, b);
  }
  if (to > from) t.append(raw.constData() + from, to - from);
  return t;
}

HeaderBlock splitHeaders(const QByteArray& raw) {
  HeaderBlock block;
  const qsizetype n = raw.size();
  // The header's end, its last field and, where a boundary line stands in it, the end of
  // its fields.
  qsizetype lastField = -1, cut = -1;
  qsizetype contentType = -1, contentTypeEnd = -1;  // the value still gathering its folded lines
  QByteArray boundary;
  block.headerEnd = block.bodyStart = n;
  bool wellFormed = true;
  for (qsizetype pos = 0; pos < n;) {
    const HeaderLine l = headerLineAt(raw, pos);
    if (l.kind == HeaderLine::Empty) {
      block.headerEnd = pos;
      block.bodyStart = l.next;
      block.oneReading = wellFormed;
      break;
    }
    pos = l.next;
    wellFormed = wellFormed && (l.kind == HeaderLine::Field || (l.kind == HeaderLine::Indented && l.start > 0));
    if (cut >= 0) continue;
    if (contentType >= 0 && l.kind != HeaderLine::Indented && l.kind != HeaderLine::Blanks) {
      boundary = multipartBoundary(QByteArrayView(raw.constData() + contentType, contentTypeEnd - contentType));
      contentType = -1;
    }
    if (opensBoundary(raw, l, boundary)) {
      cut = l.start;
      continue;
    }
    if (l.kind == HeaderLine::Field) {
      lastField = l.start;
      if (isNamed(raw, l, "Content-Type")) contentType = l.colon + 1;
    }
    if (contentType >= 0) contentTypeEnd = l.end;
  }
  const bool atBoundary = cut >= 0;
  if (!atBoundary) cut = block.headerEnd;
  // The text goes on after the empty line (one that only ends what was read may be the
  // server's, added to a message that is all header to it).
  const bool textAfterEmptyLine = block.bodyStart < n;

  const char* p = raw.constData();
  auto extend = [&](HeaderField& f, const HeaderLine& l) {
    f.line = QByteArrayView(f.line.data(), p + l.end - f.line.data());
    if (!f.name.isEmpty()) f.text = QByteArrayView(f.text.data(), p + l.end - f.text.data());
  };
  qsizetype firstStray = -1;
  qsizetype pos = 0;
  // Above the last field: fields, and lines that are no field with what continues them.
  for (; pos < cut && pos <= lastField;) {
    const HeaderLine l = headerLineAt(raw, pos);
    pos = l.next;
    if (l.kind == HeaderLine::Field) {
      block.fields.append({QByteArrayView(p + l.start, l.nameEnd - l.start), QByteArrayView(p + l.start, l.end - l.start),
                           QByteArrayView(p + l.colon + 1, l.end - l.colon - 1)});
      continue;
    }
    if (l.kind != HeaderLine::Other && !block.fields.isEmpty()) {
      extend(block.fields.last(), l);
      continue;
    }
    if (firstStray < 0) firstStray = l.start;
    if (!block.fields.isEmpty() && block.fields.last().name.isEmpty()) extend(block.fields.last(), l);  // one run
    else block.fields.append({QByteArrayView(), QByteArrayView(p + l.start, l.end - l.start), QByteArrayView()});
  }
  // Under the last field: the indented lines right under it continue it.
  while (lastField >= 0 && pos < cut) {
    const HeaderLine l = headerLineAt(raw, pos);
    if (l.kind != HeaderLine::Indented) break;
    extend(block.fields.last(), l);
    pos = l.next;
  }
  block.textStart = pos;
  if (pos < cut) {
    // A relay's field keeps its folds over lines of blanks, whatever follows.
    bool onlyFolding =
        atBoundary || textAfterEmptyLine || (lastField >= 0 && isTraceField(raw, headerLineAt(raw, lastField)));
    for (qsizetype q = pos; onlyFolding && q < cut;) {
      const HeaderLine l = headerLineAt(raw, q);
      onlyFolding = l.kind == HeaderLine::Indented || l.kind == HeaderLine::Blanks;
      q = l.next;
    }
    const HeaderLine first = headerLineAt(raw, pos);
    if (lastField >= 0 && onlyFolding) {
      for (qsizetype q = pos; q < cut;) {
        const HeaderLine l = headerLineAt(raw, q);
        extend(block.fields.last(), l);
        q = l.next;
      }
      block.textStart = cut;
    } else if (lastField >= 0 && first.kind == HeaderLine::Blanks) {
      block.textStart = first.next;  // it stands for the empty line
    }
  }
  if (!atBoundary && block.textStart >= block.headerEnd) block.textStart = block.bodyStart;
  // An empty line that only ends what was read is not text.
  block.textEnd = !textAfterEmptyLine && block.textStart <= block.headerEnd ? block.headerEnd : n;
  block.fieldsEnd = std::min(block.textStart, block.headerEnd);
  if (firstStray >= 0) block.fieldsEnd = std::min(block.fieldsEnd, firstStray);
  return block;
}

QList<HeaderBlock> otherReadings(const QByteArray& raw, const HeaderBlock& shown) {
  QList<HeaderBlock> out;
  if (shown.oneReading) return out;
  const qsizetype n = raw.size();
  auto add = [&](HeaderBlock b) {
    // A relay's field in the header's lines read as text is left out, with all its folds,
    // over lines of blanks too.
    for (qsizetype pos = b.textStart; pos < shown.headerEnd;) {
      const HeaderLine l = headerLineAt(raw, pos);
      pos = l.next;
      if (l.kind != HeaderLine::Field || !isTraceField(raw, l)) continue;
      for (HeaderLine f; pos < shown.headerEnd; pos = f.next) {
        f = headerLineAt(raw, pos);
        if (f.kind != HeaderLine::Indented && f.kind != HeaderLine::Blanks) break;
      }
      b.skipped.append({l.start, std::min(pos, shown.headerEnd)});
    }
    if (sameReading(b, shown)) return;
    for (const HeaderBlock& o : out)
      if (sameReading(b, o)) return;
    out.append(b);
  };
  for (const bool lenient : {false, true}) {
    HeaderBlock standard;
    standard.headerEnd = shown.headerEnd;
    standard.bodyStart = shown.bodyStart;
    qsizetype firstStray = -1;
    const qsizetype stop = readFields(raw, standard, shown.headerEnd, firstStray, lenient);
    standard.textStart = stop < shown.headerEnd ? headerLineAt(raw, stop).next : standard.bodyStart;
    standard.textEnd = n;
    standard.fieldsEnd = firstStray >= 0 ? std::min(firstStray, shown.headerEnd) : shown.headerEnd;
    standard.lenient = lenient;
    add(standard);
  }

  // Where the last Content field stands.
  qsizetype lastContent = -1;
  for (qsizetype pos = 0; pos < shown.headerEnd;) {
    const HeaderLine l = headerLineAt(raw, pos);
    if (l.kind == HeaderLine::Field && l.nameEnd - l.start > 8 && qstrnicmp(raw.constData() + l.start, "Content-", 8) == 0)
      lastContent = l.start;
    pos = l.next;
  }
  qsizetype textStart = -1;
  for (qsizetype pos = lastContent < 0 ? 0 : headerLineAt(raw, lastContent).next; pos < shown.headerEnd;) {
    const HeaderLine l = headerLineAt(raw, pos);
    if (l.kind == HeaderLine::Other || l.kind == HeaderLine::Blanks || (l.kind == HeaderLine::Indented && pos == 0)) {
      textStart = pos;
      break;
    }
    pos = l.next;
  }
  if (textStart < 0) return out;  // the text after the empty line: the standard reading
  HeaderBlock fromContent;
  fromContent.headerEnd = shown.headerEnd;
  fromContent.bodyStart = shown.bodyStart;
  qsizetype firstStray = -1;
  readFields(raw, fromContent, textStart, firstStray);
  fromContent.textStart = textStart;
  fromContent.textEnd = n;
  fromContent.fieldsEnd = firstStray >= 0 ? std::min(firstStray, textStart) : textStart;
  add(fromContent);
  return out;
}

QByteArray unfolded(QByteArrayView text) {
  QByteArray value;
  value.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      value.append(c);
      ++i;
      continue;
    }
    bool blank = false;
    for (; i < text.size(); ++i) {
      const char b = text[i];
      if (b == ' ' || b == '\t') blank = true;
      else if (b != '\r' && b != '\n') break;
    }
    if (blank) value.append(' ');
  }
  return value.trimmed();
}

TextPlan planOf(const QByteArray& raw, const HeaderBlock& block, bool dropFirst) {
  TextPlan plan;
  QByteArrayView encoding, type;
  for (const HeaderField& f : block.fields) {
    if (f.name.size() <= 8 || qstrnicmp(f.name.data(), "Content-", 8) != 0) continue;
    // A line that is no field continuing it (read leniently) goes to the parser as a fold.
    for (qsizetype i = 0; i < f.line.size(); ++i) {
      plan.contentFields.append(f.line[i]);
      const bool unfoldedLine = f.line[i] == '\n' && i + 1 < f.line.size() && f.line[i + 1] != ' ' && f.line[i + 1] != '\t';
      if (unfoldedLine) plan.contentFields.append(' ');
    }
    plan.contentFields.append('\n');
    if (encoding.isEmpty() && f.name.compare("Content-Transfer-Encoding", Qt::CaseInsensitive) == 0) encoding = f.text;
    if (type.isEmpty() && f.name.compare("Content-Type", Qt::CaseInsensitive) == 0) type = f.text;
  }
  const QByteArray typeName = unfolded(type).toLower();
  plan.multipart = typeName.startsWith("multipart/");
  plan.base64 = unfolded(encoding).compare("base64", Qt::CaseInsensitive) == 0 && !plan.multipart &&
                !typeName.startsWith("message/");
  plan.decoderStart = plan.base64 ? base64Start(raw, block, dropFirst, plan.raggedFirst) : block.textStart;
  return plan;
}

qsizetype decoderEnd(const QByteArray& raw, const HeaderBlock& block, const TextPlan& plan, const ShownPart* shown,
                     bool dropFirst) {
  if (!shown || dropFirst || plan.contentFields != shown->contentFields || block.textEnd != shown->textEnd)
    return block.textEnd;
  for (const auto& [a, b] : block.skipped)
    if (b > shown->textStart && a < block.textEnd) return block.textEnd;
  if (plan.base64) return plan.decoderStart == shown->decoderStart ? plan.decoderStart : block.textEnd;
  const qsizetype from = std::min(block.textStart, shown->textStart), to = std::max(block.textStart, shown->textStart);
  const QByteArrayView front = QByteArrayView(raw).sliced(from, to - from);
  if (plan.multipart) {
    if (front.startsWith("--") || front.contains("\n--")) return block.textEnd;
  } else {
    QByteArrayView last = front;
    while (!last.isEmpty() && last.back() != 0 && std::strchr("\n\r \t", last.back())) last.chop(1);
    if (last.endsWith('=')) return block.textEnd;
  }
  return to;
}


}  // namespace platform::headers
