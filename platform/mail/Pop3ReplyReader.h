#pragma once
// What a POP3 server sends, cut into replies (RFC 1939) apart from any connection: status
// lines, and the lines of a multi-line reply up to its end mark. The text of a TOP reply
// is unstuffed and kept up to a cap; a UIDL listing is checked line by line. The socket
// feeds the bytes as they come and says, after each status line that opens one, which
// multi-line reply follows.
//
// Everything is bounded. A status line longer than Limits::line is refused (TooLong); a
// line of a listing longer than any line in form is dropped as it comes (the listing is
// out of form). What one multi-line reply brings beyond what is kept of it (of a listing:
// all of it) may reach Limits::passedOver; past that the reply is refused.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

class QIODevice;

namespace platform {

// "+OK" or "-ERR", alone or followed by a blank and a text; text gets the text trimmed.
enum class Pop3Status { Ok, Err, Bad };
Pop3Status ParsePop3Status(QByteArrayView line, QByteArray* text = nullptr);

// The message count of a STAT reply's text: two numbers, a blank between them, then
// nothing or a blank. Nothing when the text is not so.
std::optional<std::int64_t> ParseStatCount(QByteArrayView text);

// A line of a UIDL listing in RFC 1939's form: the message number (no leading zero), one
// blank, and the unique id, 1 to 70 characters from 0x21 to 0x7E.
bool ParseUidLine(QByteArrayView line, std::int64_t& number, QByteArrayView& id);

class Pop3ReplyReader {
public:
  struct Limits {
    qsizetype line = 64 * 1024;
    qsizetype passedOver = qsizetype(64) * 1024 * 1024;
  };
  struct Item {
    enum Kind { None, Status, Text, Listing, TooLong };
    Kind kind = None;
    QByteArray line;      // Status: the line without its line end
    QByteArray text;      // Text: the lines kept, unstuffed, each ended by CR LF
    bool cut = false;     // Text: lines past the cap were left out
    bool headerCut = false;  // Text: the cut came before the blank line that ends the header
    bool inForm = false;  // Listing: every line in form, no number listed twice, no id given twice
    QHash<std::int64_t, QByteArray> ids;  // Listing in form: the id of each number from 1 to upTo
    QString what;         // TooLong
  };

  Pop3ReplyReader() = default;
  explicit Pop3ReplyReader(Limits limits) : limits_(limits) {}

  void append(QByteArrayView bytes);
  // Reads what the device has straight into the reader (no second copy).
  void readFrom(QIODevice& device);
  // The next whole item, None when more bytes are needed. After TooLong nothing more
  // comes until clear().
  Item next();
  // After a status line: the multi-line reply that follows it. The listing keeps the ids
  // of the numbers 1 to upTo; the later lines are checked and passed over.
  // A text keeps up to cap; with a body room, cap holds for the header alone and, once
  // the blank line that ends it has come, the body may add that room.
  void expectText(qsizetype cap, qsizetype bodyRoom = -1);
  void expectListing(std::int64_t upTo);
  bool inMultiLine() const { return mode_ != Mode::Status; }
  // Bytes held: those not yet cut into lines and the text kept so far.
  qsizetype held() const { return buffer_.size() - pos_ + body_.size(); }
  void clear();

private:
  enum class Mode { Status, Text, Listing, Refused };
  void textLine(QByteArrayView line, qsizetype length);
  void listingLine(QByteArrayView line);
  void passOver(qsizetype bytes) { passedOver_ += bytes; }
  void dropPartialLine();
  Item finish();
  Item refuse(const QString& what);
  Item refuseLongReply();

  Limits limits_;
  Mode mode_ = Mode::Status;
  QByteArray buffer_;
  qsizetype pos_ = 0;      // start of the bytes of buffer_ not yet cut into lines
  qsizetype scanned_ = 0;  // bytes of buffer_ already searched for a line end
  bool cutLine_ = false;   // the line being read was dropped in part
  qsizetype passedOver_ = 0;
  // Text
  qsizetype cap_ = 0;
  qsizetype bodyRoom_ = -1;
  bool inHeader_ = false;
  QByteArray body_;
  bool overCap_ = false;
  // Listing
  std::int64_t upTo_ = 0;
  bool outOfForm_ = false;
  QHash<std::int64_t, QByteArray> ids_;
  QSet<QByteArray> idsSeen_;
};

}  // namespace platform
