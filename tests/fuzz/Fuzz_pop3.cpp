// The POP3 reply reader: any bytes as what a server sends, read whole and in chunks of
// every size. The status lines say what follows them ("+OK T": a TOP text, "+OK U": a
// UIDL listing, "+OK S": a STAT count), so the input steers the reader through every
// kind of reply. Whatever the chunks, the replies are the same, and what the reader holds
// stays within its bounds.

#include "platform/mail/Pop3ReplyReader.h"

#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>

using platform::Pop3ReplyReader;
using Item = Pop3ReplyReader::Item;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Setup {
  Pop3ReplyReader::Limits limits;
  qsizetype cap = 0;
  qsizetype bodyRoom = 0;  // for a text opened by "TB": the header keeps cap, the body this
  std::int64_t upTo = 0;
};

// The replies as texts; holdsAtMost: checked whenever the reader needs more bytes.
QList<QByteArray> Read(const Setup& setup, const QList<QByteArrayView>& chunks) {
  Pop3ReplyReader reader(setup.limits);
  QList<QByteArray> out;
  const qsizetype holdsAtMost = std::max({setup.cap + setup.bodyRoom + 2, setup.limits.line + 1, qsizetype(90)});
  for (const QByteArrayView chunk : chunks) {
    reader.append(chunk);
    for (;;) {
      Item item = reader.next();
      if (item.kind == Item::None) {
        Check(reader.held() <= holdsAtMost);
        break;
      }
      switch (item.kind) {
        case Item::Status: {
          QByteArray text;
          const platform::Pop3Status status = platform::ParsePop3Status(item.line, &text);
          out << "status " + item.line;
          if (status != platform::Pop3Status::Ok) break;
          if (text.startsWith("TB"))
            reader.expectText(setup.cap, setup.bodyRoom);
          else if (text.startsWith('T'))
            reader.expectText(setup.cap);
          if (text.startsWith('U')) reader.expectListing(setup.upTo);
          if (text.startsWith('S')) {
            const std::optional<std::int64_t> count = platform::ParseStatCount(text.mid(2));
            Check(!count || *count >= 0);
            out << "count " + (count ? QByteArray::number(*count) : QByteArray("none"));
          }
          break;
        }
        case Item::Text: {
          Check(item.text.size() <= setup.cap + setup.bodyRoom);
          Check(item.cut || !item.headerCut);
          Check(item.text.isEmpty() || item.text.endsWith("\r\n"));
          out << "text " + QByteArray(item.headerCut ? "header cut " : item.cut ? "cut " : "") + item.text;
          break;
        }
        case Item::Listing: {
          Check(item.ids.size() <= setup.upTo);
          QSet<QByteArray> seen;
          QList<std::int64_t> numbers = item.ids.keys();
          std::sort(numbers.begin(), numbers.end());
          QByteArray listing = item.inForm ? "listing" : "not offered";
          for (const std::int64_t n : numbers) {
            const QByteArray& id = item.ids[n];
            std::int64_t parsed = 0;
            QByteArrayView parsedId;
            Check(n >= 1 && n <= setup.upTo && !seen.contains(id));
            Check(platform::ParseUidLine(QByteArray::number(n) + ' ' + id, parsed, parsedId) && parsed == n);
            seen.insert(id);
            listing += ' ' + QByteArray::number(n) + '=' + id;
          }
          out << listing;
          break;
        }
        case Item::TooLong:
          out << "too long";
          return out;
        case Item::None:
          break;
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Setup setup;
  setup.cap = qsizetype(data[0]) * 4;
  setup.bodyRoom = qsizetype(data[0]) * 2;
  setup.upTo = data[1] % 8;
  setup.limits.line = 8 + data[2] % 128;
  setup.limits.passedOver = 32 * (qsizetype(data[3]) + 1);
  const QByteArrayView stream(reinterpret_cast<const char*>(data) + 4, qsizetype(size) - 4);
  const QList<QByteArray> whole = Read(setup, {stream});
  // Chunks of sizes from 1 up, as a connection may deliver them.
  QList<QByteArrayView> chunks;
  for (qsizetype at = 0, n = 1; at < stream.size(); at += n, n = n % 7 + 1)
    chunks << stream.sliced(at, std::min(n, stream.size() - at));
  const QList<QByteArray> inChunks = Read(setup, chunks);
  if (inChunks != whole) {
    // What differs, for the one who reads the finding.
    fprintf(stderr, "whole:\n%s\nin chunks:\n%s\n", QByteArrayList(whole).join("\n|").toPercentEncoding(" |\n").constData(),
            QByteArrayList(inChunks).join("\n|").toPercentEncoding(" |\n").constData());
    __builtin_trap();
  }
  return 0;
}
