// The POP3 reply reader on its own: replies cut from a byte stream however it arrives,
// dot-unstuffing, the cap of a TOP text, the UIDL listing's form, and the bounds.

#include "platform/mail/Pop3ReplyReader.h"
#include "tests/platform_mail/MailTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using platform::Pop3ReplyReader;
using Item = Pop3ReplyReader::Item;

namespace {

// What follows each status line, in order; a status line not listed opens nothing.
struct Opens {
  enum { Nothing, Text, Listing } kind = Nothing;
  qsizetype cap = 0;
  std::int64_t upTo = 0;
  qsizetype bodyRoom = -1;  // a text: the cap holds for the header alone, the body gets this
};

// Feeds the chunks as a socket would, opening what the plan says after each status line;
// each item as a short text.
QStringList Read(Pop3ReplyReader& reader, const QList<QByteArray>& chunks, const QList<Opens>& plan) {
  QStringList out;
  qsizetype statuses = 0;
  for (const QByteArray& chunk : chunks) {
    reader.append(chunk);
    for (Item item = reader.next(); item.kind != Item::None; item = reader.next()) {
      switch (item.kind) {
        case Item::Status: {
          out << QStringLiteral("status ") + QString::fromLatin1(item.line);
          const Opens o = plan.value(statuses++);
          if (o.kind == Opens::Text) reader.expectText(o.cap, o.bodyRoom);
          if (o.kind == Opens::Listing) reader.expectListing(o.upTo);
          break;
        }
        case Item::Text:
          out << QStringLiteral("text%1 ").arg(item.headerCut ? QStringLiteral(" header cut")
                                               : item.cut     ? QStringLiteral(" cut")
                                                              : QString()) +
                     QString::fromLatin1(item.text);
          break;
        case Item::Listing: {
          QStringList ids;
          for (auto it = item.ids.cbegin(); it != item.ids.cend(); ++it)
            ids << QStringLiteral("%1=%2").arg(it.key()).arg(QString::fromLatin1(it.value()));
          ids.sort();
          out << (item.inForm ? QStringLiteral("listing ") + ids.join(QLatin1Char(',')) : QStringLiteral("not offered"));
          break;
        }
        case Item::TooLong:
          out << QStringLiteral("too long");
          return out;
        case Item::None:
          break;
      }
    }
  }
  return out;
}

QStringList ReadWhole(const QByteArray& stream, const QList<Opens>& plan, Pop3ReplyReader::Limits limits = {}) {
  Pop3ReplyReader reader(limits);
  return Read(reader, {stream}, plan);
}

// Every stuffing and cut case in one session, small caps so each path is taken.
const QByteArray kSession =
    "+OK ready\r\n"
    "+OK\r\nSubject: a\r\n\r\n..dot\r\n...two\r\n.x\r\nlast\r\n.\r\n"
    "+OK\r\nSubject: b\r\n\r\n" + QByteArray(70, 'y') + "\r\nfits\r\n.\r\n"
    "+OK\r\n1 one\r\n2 two\r\n3 three\r\n.\r\n"
    "+OK\r\n1 one\r\n2 one\r\n.\r\n"
    "+OK\r\n1 " + QByteArray(150, 'z') + "\r\n2 two\r\n.\r\n"
    "-ERR no\r\n"
    "+OK 2 300\r\n";
const QList<Opens> kPlan = {{}, {Opens::Text, 200}, {Opens::Text, 40}, {Opens::Listing, 0, 2}, {Opens::Listing, 0, 2},
                            {Opens::Listing, 0, 2}};

TEST(Pop3Reader, CutsASessionIntoItsReplies) {
  EXPECT_EQ(ReadWhole(kSession, kPlan),
            QStringList({"status +OK ready", "status +OK", "text Subject: a\r\n\r\n.dot\r\n..two\r\nx\r\nlast\r\n",
                         "status +OK",
                         // The long line passes the cap: it and every line after it are left out.
                         "text cut Subject: b\r\n\r\n", "status +OK", "listing 1=one,2=two", "status +OK",
                         "not offered", "status +OK", "not offered", "status -ERR no", "status +OK 2 300"}));
}

TEST(Pop3Reader, TheItemsDoNotDependOnHowTheBytesArrive) {
  struct Case {
    QByteArray stream;
    QList<Opens> plan;
    Pop3ReplyReader::Limits limits;
  };
  // The second: a line dropped past the cap counts toward the bound as it comes, its
  // last two bytes too.
  for (const Case& c : {Case{kSession, kPlan, {}}, Case{"+OK\r\nabcde", {{Opens::Text, 0}}, {64, 4}}}) {
    SCOPED_TRACE(c.stream.left(20).toStdString());
    const QStringList whole = ReadWhole(c.stream, c.plan, c.limits);
    QList<QByteArray> bytes;
    for (const char b : c.stream) bytes << QByteArray(1, b);
    Pop3ReplyReader byByte(c.limits);
    EXPECT_EQ(Read(byByte, bytes, c.plan), whole);
    for (qsizetype at = 1; at < c.stream.size(); ++at) {
      Pop3ReplyReader reader(c.limits);
      ASSERT_EQ(Read(reader, {c.stream.left(at), c.stream.mid(at)}, c.plan), whole) << "cut at " << at;
    }
  }
}

// Lines are kept whole as long as they fit under the cap, and from the first one that
// does not, none: the text is the longest run of whole lines that fits.
TEST(Pop3Reader, EveryWholeLineThatFitsUnderTheCapIsKept) {
  const QByteArray lines = "Subject: s\r\n\r\n" + QByteArray(10, 'a') + "\r\n" + QByteArray(10, 'b') + "\r\n";
  for (const qsizetype cap : {lines.size() - 1, lines.size(), lines.size() + 1}) {
    SCOPED_TRACE(cap);
    // One more line after them, which could fit on its own but comes after a cut.
    const QStringList items = ReadWhole("+OK\r\n" + lines + QByteArray(cap, 'c') + "\r\nd\r\n.\r\n", {{Opens::Text, cap}});
    const QByteArray kept = cap < lines.size() ? lines.left(lines.size() - 12) : lines;
    EXPECT_EQ(items, QStringList({"status +OK", "text cut " + QString::fromLatin1(kept)}));
  }
}

// With a room of its own, the header is kept the same whatever the body's room; the body
// gets its room once the header has ended. A cut inside the header says so.
TEST(Pop3Reader, TheHeaderKeepsItsOwnRoomWhateverTheBody) {
  const QByteArray header = "X-Big: " + QByteArray(30, 'h') + "\r\nFrom: a@b\r\n\r\n";
  const QByteArray body = QByteArray(8, 'b') + "\r\n" + QByteArray(8, 'c') + "\r\n";
  const QByteArray blankLines = QByteArray("\r\n").repeated(10) + "end\r\n";
  struct Case {
    const char* name;
    qsizetype headerRoom, bodyRoom;
    QString expected;
    QByteArray body;
  };
  for (const Case& c : {
           Case{"both whole", header.size(), body.size(), "text " + QString::fromLatin1(header + body), body},
           Case{"body cut, header whole", header.size(), 10, "text cut " + QString::fromLatin1(header + body.left(10)),
                body},
           Case{"no body room", header.size() + 10, 0, "text cut " + QString::fromLatin1(header), body},
           // Only the blank line that ends the header opens the body's room.
           Case{"blank lines in the body", header.size(), 6,
                "text cut " + QString::fromLatin1(header + QByteArray("\r\n").repeated(3)), blankLines},
           // The blank line does not fit: the header was not read to its end.
           Case{"header cut", header.size() - 1, 1000, "text header cut " + QString::fromLatin1(header.chopped(2)), body},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadWhole("+OK\r\n" + header + c.body + ".\r\n", {{Opens::Text, c.headerRoom, 0, c.bodyRoom}}),
              QStringList({"status +OK", c.expected}));
  }
}

// An endless reply holds no more than what is kept of it and what one read brings; once
// what is passed over reaches its bound, the reply is refused. A line of a listing longer
// than any line in form goes as it comes, and blank lines in a body give it no more room.
TEST(Pop3Reader, AnEndlessReplyHoldsNoMoreThanItKeeps) {
  constexpr qsizetype kCap = qsizetype(2) << 20;
  constexpr qsizetype kBodyRoom = 1000;
  constexpr qsizetype kLongestUidLine = 18 + 1 + 70 + 1;
  const QByteArray header = "Subject: endless\r\n\r\n";
  struct Case {
    const char* name;
    QByteArray start;
    Opens opens;
    QByteArray chunk;
    qsizetype keeps;
  };
  for (const Case& c : {
           Case{"text line", header + "first\r\n", {Opens::Text, kCap}, QByteArray(64 * 1024, 'y'), kCap},
           Case{"listing line", "1 a\r\n2 ", {Opens::Listing, 0, 5}, QByteArray(64 * 1024, '7'), kLongestUidLine},
           Case{"blank body lines", header, {Opens::Text, kCap, 0, kBodyRoom}, QByteArray("\r\n").repeated(32 * 1024),
                header.size() + kBodyRoom},
       }) {
    SCOPED_TRACE(c.name);
    Pop3ReplyReader reader;
    reader.append("+OK\r\n");
    ASSERT_EQ(reader.next().kind, Item::Status);
    if (c.opens.kind == Opens::Text) reader.expectText(c.opens.cap, c.opens.bodyRoom);
    else reader.expectListing(c.opens.upTo);
    reader.append(c.start);
    qsizetype sent = c.start.size();
    Item item = reader.next();
    for (; item.kind == Item::None && sent < (qsizetype(80) << 20); sent += c.chunk.size()) {
      reader.append(c.chunk);
      item = reader.next();
      ASSERT_LE(reader.held(), c.keeps + c.chunk.size()) << "after " << sent << " bytes";
    }
    EXPECT_EQ(item.kind, Item::TooLong);
    EXPECT_GT(sent, qsizetype(64) << 20);
    EXPECT_LT(sent, (qsizetype(64) << 20) + c.keeps + 2 * c.chunk.size());
    EXPECT_EQ(reader.held(), 0);
  }
}

TEST(Pop3Reader, WhatAReplyPassesOverIsBounded) {
  const Pop3ReplyReader::Limits limits{100, 1000};
  const QByteArray line = QByteArray(48, 'x') + "\r\n";
  QByteArray lines;
  for (int i = 0; i < 25; ++i) lines += line;  // 1250 bytes
  struct Case {
    const char* name;
    QByteArray stream;
    Opens opens;
    bool refused;
  };
  for (const Case& c : {
           Case{"text kept whole", "+OK\r\n" + lines + ".\r\n", {Opens::Text, 2000}, false},
           Case{"text passed over up to the bound", "+OK\r\n" + lines.left(1100) + ".\r\n", {Opens::Text, 100}, false},
           Case{"text passed over past the bound", "+OK\r\n" + lines + ".\r\n", {Opens::Text, 100}, true},
           Case{"listing up to the bound", "+OK\r\n" + lines.left(1000) + ".\r\n", {Opens::Listing, 0, 5}, false},
           Case{"listing past the bound", "+OK\r\n" + lines + ".\r\n", {Opens::Listing, 0, 5}, true},
           Case{"status line at the limit", "+OK " + QByteArray(96, 's') + "\r\n", {}, false},
           Case{"status line past the limit", "+OK " + QByteArray(97, 's') + "\r\n", {}, true},
           Case{"status line that never ends", "+OK " + QByteArray(500, 's'), {}, true},
       }) {
    SCOPED_TRACE(c.name);
    const QStringList items = ReadWhole(c.stream, {c.opens}, limits);
    EXPECT_EQ(items.contains(QStringLiteral("too long")), c.refused) << items.join(" | ").toStdString();
  }
}

// A listing out of RFC 1939's form, or one that gives one id to two numbers, proves
// nothing: it is not offered, and what follows it is read as usual.
TEST(Pop3Reader, AListingOutOfFormIsNotOffered) {
  const QByteArray good = "1 a\r\n2 b\r\n3 c\r\n";
  for (const QByteArray& listing :
       {QByteArray("0 zero\r\n"), QByteArray("01 lead\r\n"), QByteArray("1  two-blanks\r\n"), QByteArray("1\r\n"),
        QByteArray("1 \r\n"), QByteArray("x abc\r\n"), QByteArray("1 a b\r\n"), QByteArray("1 caf\xc3\xa9\r\n"),
        QByteArray("1\tabc\r\n"), QByteArray("1 trailing \r\n"), "1 " + QByteArray(71, 'a') + "\r\n",
        QByteArray("1 a\r\n2 b\r\n1 c\r\n"), QByteArray("1 same\r\n2 same\r\n"),
        // An id given again to a number past those kept.
        QByteArray("1 a\r\n2 b\r\n9 a\r\n"), QByteArray("1234567890123456789 big\r\n"),
        "1 " + QByteArray(64 * 1024, '7') + "\r\n"}) {
    SCOPED_TRACE(listing.left(40).toStdString());
    for (const QByteArray& stream : {"+OK\r\n" + listing + good.mid(listing.startsWith("1 a\r\n") ? 10 : 5) + ".\r\n",
                                     "+OK\r\n" + good + listing + ".\r\n"}) {
      EXPECT_EQ(ReadWhole(stream + "+OK 3 30\r\n", {{Opens::Listing, 0, 3}}),
                QStringList({"status +OK", "not offered", "status +OK 3 30"}));
    }
  }
  EXPECT_EQ(ReadWhole("+OK\r\n" + good + "4 d\r\n.\r\n", {{Opens::Listing, 0, 3}}),
            QStringList({"status +OK", "listing 1=a,2=b,3=c"}));
}

TEST(Pop3Reader, StatusLinesAndStatCounts) {
  QByteArray text;
  EXPECT_EQ(platform::ParsePop3Status("+OK", &text), platform::Pop3Status::Ok);
  EXPECT_EQ(text, "");
  EXPECT_EQ(platform::ParsePop3Status("-ERR  no such  message ", &text), platform::Pop3Status::Err);
  EXPECT_EQ(text, "no such  message");
  for (const char* bad : {"+OKAY", "+ok", "-ER", " +OK", "", "OK"})
    EXPECT_EQ(platform::ParsePop3Status(bad), platform::Pop3Status::Bad) << bad;

  EXPECT_EQ(platform::ParseStatCount("3 120"), 3);
  EXPECT_EQ(platform::ParseStatCount("0 0 messages"), 0);
  EXPECT_EQ(platform::ParseStatCount("123456789012345678 1"), 123456789012345678);
  for (const char* bad : {"lots", "3", "3  120", "3\t120", "-3 120", "3 120x", "3 -1", "1234567890123456789 1", ""})
    EXPECT_FALSE(platform::ParseStatCount(bad)) << bad;
}

}  // namespace
