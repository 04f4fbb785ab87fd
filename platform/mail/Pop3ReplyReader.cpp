#include "platform/mail/Pop3ReplyReader.h"

#include <QIODevice>

#include <algorithm>
#include <utility>

namespace platform {

Pop3Status ParsePop3Status(QByteArrayView line, QByteArray* text) {
  auto is = [&](QByteArrayView word) {
    return line.startsWith(word) && (line.size() == word.size() || line.at(word.size()) == ' ');
  };
  Pop3Status status;
  if (is("+OK"))
    status = Pop3Status::Ok;
  else if (is("-ERR"))
    status = Pop3Status::Err;
  else
    return Pop3Status::Bad;
  const qsizetype skip = status == Pop3Status::Ok ? 4 : 5;
  if (text) *text = line.size() > skip ? line.sliced(skip).toByteArray().trimmed() : QByteArray();
  return status;
}

namespace {

// A line of a listing in form is at most 18 digits, a blank, 70 characters and CR.
constexpr qsizetype kLongestUidLine = 18 + 1 + 70 + 1;

// 1 to 18 digits from i on; i moves past them.
std::optional<std::int64_t> Number(QByteArrayView text, qsizetype& i) {
  const qsizetype start = i;
  std::int64_t value = 0;
  while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '9') {
    if (i - start == 18) return std::nullopt;
    value = value * 10 + (text.at(i) - '0');
    ++i;
  }
  if (i == start) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int64_t> ParseStatCount(QByteArrayView text) {
  qsizetype i = 0;
  const std::optional<std::int64_t> count = Number(text, i);
  if (!count || i >= text.size() || text.at(i) != ' ') return std::nullopt;
  ++i;
  if (!Number(text, i) || (i < text.size() && text.at(i) != ' ')) return std::nullopt;
  return count;
}

bool ParseUidLine(QByteArrayView line, std::int64_t& number, QByteArrayView& id) {
  const qsizetype blank = line.indexOf(' ');
  if (blank < 1 || blank > 18 || line.at(0) == '0') return false;
  number = 0;
  for (qsizetype i = 0; i < blank; ++i) {
    const char c = line.at(i);
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  id = line.sliced(blank + 1);
  if (id.isEmpty() || id.size() > 70) return false;
  for (const char c : id)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

void Pop3ReplyReader::append(QByteArrayView bytes) {
  if (mode_ != Mode::Refused) buffer_.append(bytes);
}

void Pop3ReplyReader::readFrom(QIODevice& device) {
  const qint64 available = device.bytesAvailable();
  if (available <= 0) return;
  if (mode_ == Mode::Refused) {
    device.skip(available);
    return;
  }
  const qsizetype had = buffer_.size();
  buffer_.resize(had + qsizetype(available));
  const qint64 got = device.read(buffer_.data() + had, available);
  buffer_.resize(had + qsizetype(std::max<qint64>(got, 0)));
}

void Pop3ReplyReader::expectText(qsizetype cap, qsizetype bodyRoom) {
  mode_ = Mode::Text;
  cap_ = std::max<qsizetype>(0, cap);
  bodyRoom_ = bodyRoom;
  inHeader_ = true;
  body_.clear();
  overCap_ = false;
  passedOver_ = 0;
}

void Pop3ReplyReader::expectListing(std::int64_t upTo) {
  mode_ = Mode::Listing;
  upTo_ = std::max<std::int64_t>(0, upTo);
  ids_.clear();
  idsSeen_.clear();
  outOfForm_ = false;
  passedOver_ = 0;
}

void Pop3ReplyReader::clear() { *this = Pop3ReplyReader(limits_); }

Pop3ReplyReader::Item Pop3ReplyReader::next() {
  if (mode_ == Mode::Refused) return {};
  for (;;) {
    const qsizetype nl = buffer_.indexOf('\n', std::max(pos_, scanned_));
    if (nl < 0) break;
    qsizetype end = nl;
    if (end > pos_ && buffer_.at(end - 1) == '\r') --end;
    const QByteArrayView line(buffer_.constData() + pos_, end - pos_);
    const qsizetype length = nl + 1 - pos_;
    pos_ = nl + 1;
    if (mode_ == Mode::Status) {
      if (line.size() > limits_.line) return refuse(QStringLiteral("A reply line is too long"));
      Item item;
      item.kind = Item::Status;
      item.line = line.toByteArray();
      return item;
    }
    if (cutLine_) {
      cutLine_ = false;  // the end of a line dropped before
      passOver(length);
    } else if (line == ".") {
      return finish();
    } else if (mode_ == Mode::Listing) {
      passOver(length);  // a listing counts whole
      listingLine(line);
    } else {
      textLine(line, length);
    }
    if (passedOver_ > limits_.passedOver) return refuseLongReply();
  }
  // No whole line is left: what waits of the next one moves to the front.
  buffer_.remove(0, pos_);
  pos_ = 0;
  scanned_ = buffer_.size();
  switch (mode_) {
    case Mode::Status:
      // The line may still end with CR.
      if (buffer_.size() > limits_.line + 1) return refuse(QStringLiteral("A reply line is too long"));
      break;
    case Mode::Listing:
      // More of a line dropped before goes as it comes.
      if (cutLine_ || buffer_.size() > kLongestUidLine) {
        outOfForm_ = true;
        dropPartialLine();
      }
      break;
    case Mode::Text:
      // Past what is kept, an unfinished line is dropped as it comes (longer than ".\r",
      // it is not the end mark), and so is more of it.
      if (cutLine_ || (buffer_.size() > 2 && (overCap_ || body_.size() + buffer_.size() > cap_))) {
        overCap_ = true;
        dropPartialLine();
      }
      break;
    case Mode::Refused:
      break;
  }
  if (passedOver_ > limits_.passedOver) return refuseLongReply();
  return {};
}

void Pop3ReplyReader::textLine(QByteArrayView line, qsizetype length) {
  // A line that starts with the end mark was stuffed with one more.
  if (line.startsWith('.')) line = line.sliced(1);
  if (overCap_ || body_.size() + line.size() + 2 > cap_) {
    overCap_ = true;  // what was kept stands for the message
    passOver(length);
    return;
  }
  body_.append(line.data(), line.size());
  body_.append("\r\n", 2);
  if (inHeader_ && line.isEmpty()) {
    inHeader_ = false;
    if (bodyRoom_ >= 0) cap_ = body_.size() + bodyRoom_;
  }
}

void Pop3ReplyReader::listingLine(QByteArrayView line) {
  if (outOfForm_) return;
  std::int64_t number = 0;
  QByteArrayView id;
  // Ids that are not unique prove nothing: the whole listing counts as not offered.
  if (!ParseUidLine(line, number, id) || (number <= upTo_ && ids_.contains(number)) ||
      idsSeen_.contains(id.toByteArray())) {
    outOfForm_ = true;
    ids_.clear();
    idsSeen_.clear();
    return;
  }
  if (number > upTo_) return;
  ids_.insert(number, id.toByteArray());
  idsSeen_.insert(id.toByteArray());
}

void Pop3ReplyReader::dropPartialLine() {
  passOver(buffer_.size());
  buffer_.clear();
  scanned_ = 0;
  cutLine_ = true;
}

Pop3ReplyReader::Item Pop3ReplyReader::finish() {
  Item item;
  if (mode_ == Mode::Text) {
    item.kind = Item::Text;
    item.text = std::exchange(body_, {});
    item.cut = overCap_;
    item.headerCut = overCap_ && inHeader_;
  } else {
    item.kind = Item::Listing;
    item.inForm = !outOfForm_;
    if (item.inForm) item.ids = std::exchange(ids_, {});
  }
  mode_ = Mode::Status;
  overCap_ = outOfForm_ = false;
  ids_.clear();
  idsSeen_.clear();
  passedOver_ = 0;
  return item;
}

Pop3ReplyReader::Item Pop3ReplyReader::refuseLongReply() {
  return refuse(QStringLiteral("A reply longer than %1 bytes beyond what is kept of it").arg(limits_.passedOver));
}

Pop3ReplyReader::Item Pop3ReplyReader::refuse(const QString& what) {
  const Limits limits = limits_;
  *this = Pop3ReplyReader(limits);
  mode_ = Mode::Refused;
  Item item;
  item.kind = Item::TooLong;
  item.what = what;
  return item;
}

}  // namespace platform
