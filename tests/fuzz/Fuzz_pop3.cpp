// The POP3 reply reader: any bytes as what a server sends, read whole, in chunks of every
// size, and from a device the way the socket reads them, in chunks the input chooses. The
// status lines say what follows them ("+OK T": a TOP text, "+OK TB": one whose body has
// its own room, "+OK U": a UIDL listing, "+OK S": a STAT count), so the input steers the
// reader through every kind of reply. Whatever the chunks, the replies are the same, what
// the reader holds stays within its bounds, and after a refusal it holds nothing more.
//
// Input: 4 bytes of caps and limits; a byte n, then n % 8 + 1 chunk sizes for the device
// (taken in turn; 0 is a read that finds nothing); then the bytes of the server.

#include "platform/mail/Pop3ReplyReader.h"

#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>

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

// What a connection has received and not yet read.
class Received : public QIODevice {
public:
  Received() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  void add(QByteArrayView bytes) { pending_.append(bytes); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return pending_.size() + QIODevice::bytesAvailable(); }

protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = std::min<qint64>(max, pending_.size());
    if (n > 0) std::memcpy(data, pending_.constData(), size_t(n));
    pending_.remove(0, qsizetype(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray pending_;
};

// The replies as texts; holdsAtMost: checked whenever the reader needs more bytes.
// fromDevice: each chunk is read with readFrom, as the socket does, else appended.
QList<QByteArray> Read(const Setup& setup, const QList<QByteArrayView>& chunks, bool fromDevice) {
  Pop3ReplyReader reader(setup.limits);
  Received device;
  QList<QByteArray> out;
  const qsizetype holdsAtMost = std::max({setup.cap + setup.bodyRoom + 2, setup.limits.line + 1, qsizetype(90)});
  // The items the bytes so far complete; false once the reply is refused.
  auto readItems = [&]() -> bool {
    for (;;) {
      Item item = reader.next();
      if (item.kind == Item::None) {
        Check(reader.held() <= holdsAtMost);
        return true;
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
          return false;
        case Item::None:
          break;
      }
    }
  };
  bool refused = false;
  for (const QByteArrayView chunk : chunks) {
    if (fromDevice) {
      device.add(chunk);
      reader.readFrom(device);
      Check(device.bytesAvailable() == 0);  // the socket signals no more for what is left
    } else {
      reader.append(chunk);
    }
    if (refused) {
      // What comes after a refusal is taken and dropped.
      Check(reader.next().kind == Item::None && reader.held() == 0);
      continue;
    }
    refused = !readItems();
  }
  return out;
}

// A chunk size from one byte of the input: up to 199 bytes one by one, then by 512.
qsizetype ChunkSize(uint8_t b) { return b < 200 ? b : qsizetype(b - 199) * 512; }

void Differs(const char* how, const QList<QByteArray>& whole, const QList<QByteArray>& other) {
  if (other == whole) return;
  // What differs, for the one who reads the finding.
  fprintf(stderr, "whole:\n%s\n%s:\n%s\n", QByteArrayList(whole).join("\n|").toPercentEncoding(" |\n").constData(), how,
          QByteArrayList(other).join("\n|").toPercentEncoding(" |\n").constData());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  Setup setup;
  setup.cap = qsizetype(data[0]) * 4;
  setup.bodyRoom = qsizetype(data[0]) * 2;
  setup.upTo = data[1] % 8;
  setup.limits.line = 8 + data[2] % 128;
  setup.limits.passedOver = 32 * (qsizetype(data[3]) + 1);
  const size_t sizes = data[4] % 8 + 1;
  if (size < 5 + sizes) return 0;
  const QByteArrayView stream(reinterpret_cast<const char*>(data) + 5 + sizes, qsizetype(size - 5 - sizes));
  const QList<QByteArray> whole = Read(setup, {stream}, false);
  // Chunks of sizes from 1 up, as a connection may deliver them.
  QList<QByteArrayView> chunks;
  for (qsizetype at = 0, n = 1; at < stream.size(); at += n, n = n % 7 + 1)
    chunks << stream.sliced(at, std::min(n, stream.size() - at));
  Differs("in chunks", whole, Read(setup, chunks, false));
  // The socket's reads, in the sizes the input gives (0: a read that finds nothing).
  chunks.clear();
  const bool someBytes = std::any_of(data + 5, data + 5 + sizes, [](uint8_t b) { return ChunkSize(b) > 0; });
  for (qsizetype at = 0, i = 0; at < stream.size(); ++i) {
    const qsizetype left = stream.size() - at;
    const qsizetype n = someBytes ? std::min(ChunkSize(data[5 + size_t(i) % sizes]), left) : left;
    chunks << stream.sliced(at, n);
    at += n;
  }
  Differs("read from the device", whole, Read(setup, chunks, true));
  return 0;
}
