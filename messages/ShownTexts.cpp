#include "messages/ShownTexts.h"

#include "platform/mail/EmailMessage.h"

#include <QStringView>
#include <algorithm>
#include <limits>

namespace Messages {

namespace {

// Kept with the text shown last: a few very long messages or many ordinary ones, at a
// cost in memory the user can see (an ordinary text is composed again in a blink).
constexpr qint64 kKeptBytes = qint64(64) << 20;
constexpr std::size_t kKeptTexts = 64;

int gComposed = 0;
int gSearched = 0;
qint64 gStretchChars = 0;

// The same string data: a copy held here keeps it alive, so no other text can take its
// place in memory and pass for it.
bool Same(const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); }

}  // namespace

MarkSweep::MarkSweep(std::vector<Mark>& out, int longest) : out_(out) {
  int size = 1;
  while (size < longest) size *= 2;
  keys_.assign(std::size_t(size), -1);
  mask_ = size - 1;
}

void MarkSweep::add(const WordMatcher::Hit& h) {
  const int end = h.pos + h.length;
  // No hit to come reaches back further than the longest word.
  settle(end - int(keys_.size()));
  const int key = h.index * 2 + (h.pass ? 1 : 0);
  if (std::size_t(key) >= lastEnd_.size()) lastEnd_.resize(std::size_t(key) + 1, 0);
  // What its own last hit covered holds its colour or a weightier one already.
  for (int p = std::max(h.pos, lastEnd_[std::size_t(key)]); p < end; ++p) {
    int& k = keys_[std::size_t(p & mask_)];
    k = std::max(k, key);
  }
  lastEnd_[std::size_t(key)] = std::max(lastEnd_[std::size_t(key)], end);
  painted_ = std::max(painted_, end);
}

void MarkSweep::finish() { settle(std::numeric_limits<int>::max()); }

void MarkSweep::settle(int upTo) {
  if (upTo <= settled_) return;
  for (int p = settled_; p < std::min(upTo, painted_); ++p) {
    int& k = keys_[std::size_t(p & mask_)];
    if (k < 0) continue;
    const std::uint32_t pass = std::uint32_t(k & 1);
    k = -1;
    if (!out_.empty() && out_.back().start + int(out_.back().length) == p && out_.back().pass == pass)
      out_.back().length = out_.back().length + 1;
    else
      out_.push_back({p, 1, pass});
  }
  settled_ = upTo;
}

bool InData(const QList<QPair<int, int>>& data, int pos, int length) {
  for (const auto& [s, e] : data)
    if (pos >= s && pos + length <= e) return true;
  return false;
}

void LongHits::add(const WordMatcher::Hit& h) {
  if (h.length <= reach_) return;
  const std::size_t key = std::size_t(h.index) * 2 + (h.pass ? 1 : 0);
  if (key >= open_.size()) open_.resize(key + 1, -1);
  int& last = open_[key];
  // An entry's hits come in text order, all of one length.
  if (last >= 0 && h.pos <= hits_[std::size_t(last)].pos + hits_[std::size_t(last)].length) {
    WordMatcher::Hit& run = hits_[std::size_t(last)];
    run.length = h.pos + h.length - run.pos;
  } else {
    last = int(hits_.size());
    hits_.push_back(h);
  }
}

void LongHits::finish() {
  open_ = {};
  std::sort(hits_.begin(), hits_.end(), [](const auto& a, const auto& b) { return a.pos < b.pos; });
  furthest_.resize(hits_.size());
  int furthest = 0;
  for (std::size_t i = 0; i < hits_.size(); ++i) furthest_[i] = furthest = std::max(furthest, hits_[i].pos + hits_[i].length);
}

std::vector<WordMatcher::Hit> LongHits::over(int start, int end) const {
  std::vector<WordMatcher::Hit> out;
  const auto first = std::size_t(std::upper_bound(furthest_.begin(), furthest_.end(), start) - furthest_.begin());
  for (std::size_t i = first; i < hits_.size() && hits_[i].pos < end; ++i) {
    const WordMatcher::Hit& h = hits_[i];
    const int a = std::max(h.pos, start), b = std::min(h.pos + h.length, end);
    if (b > a) out.push_back({h.index, h.pass, a, b - a});
  }
  std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.pos + x.length < y.pos + y.length; });
  return out;
}

LongHits LongHits::In(const WordMatcher& matcher, QStringView text, const QList<QPair<int, int>>& data, int reach) {
  LongHits found(reach);
  if (matcher.longest() > reach) {
    matcher.forEach(text, [&](const WordMatcher::Hit& h) {
      if (h.length > reach && InData(data, h.pos, h.length)) found.add(h);
      return true;
    });
  }
  found.finish();
  return found;
}

std::vector<Mark> MarksIn(const WordMatcher& matcher, const LongHits& longHits, QStringView text,
                          const QList<QPair<int, int>>& data, int start, int end) {
  std::vector<Mark> marks;
  const int n = int(text.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  if (start == end || matcher.longest() == 0) return marks;
  // No hit over start..end of an entry searched for here begins or ends further from it
  // than the reach; those of the longer entries were found in the whole text.
  const int reach = longHits.reach();
  const int margin = std::min(matcher.longest(), reach);
  const int from = std::max(0, start - margin);
  const int to = int(std::min<qint64>(n, qint64(end) + margin));
  std::vector<WordMatcher::Hit> longer = longHits.over(start, end);
  int widest = std::min(matcher.longest(), to - from);
  for (WordMatcher::Hit& h : longer) {
    h.pos -= from;
    widest = std::max(widest, h.length);
  }
  std::size_t next = 0;
  MarkSweep sweep(marks, widest);
  // The sweep takes the hits in the order they end.
  const auto addLonger = [&](int upTo) {
    for (; next < longer.size() && longer[next].pos + longer[next].length <= upTo; ++next) sweep.add(longer[next]);
  };
  gStretchChars += to - from;
  matcher.forEach(text.mid(from, to - from), [&](const WordMatcher::Hit& h) {
    if (h.length > reach || !InData(data, from + h.pos, h.length)) return true;
    addLonger(h.pos + h.length);
    sweep.add(h);
    return true;
  });
  addLonger(std::numeric_limits<int>::max());
  sweep.finish();
  // Back to the text's positions, cut to the stretch.
  std::vector<Mark> cut;
  cut.reserve(marks.size());
  for (const Mark& m : marks) {
    const int a = std::max(from + m.start, start);
    const int b = std::min(from + m.start + int(m.length), end);
    if (b > a) cut.push_back({a, std::uint32_t(b - a), m.pass});
  }
  return cut;
}

struct ShownTexts::Entry {
  int k;
  std::weak_ptr<platform::EmailMessage> message;
  bool source;
  bool raw;
  QString body;  // the summary's body as the table held it, and its head
  QString head;
  ShownText shown;
  std::uint64_t used = 0;

  qint64 textBytes() const { return qint64(shown.text.size()) * qint64(sizeof(QChar)); }
  qint64 bytes() const {
    return textBytes() + qint64(head.size()) * qint64(sizeof(QChar));
  }
  bool listedIn(const MessageTable& table) const {
    if (k < 0 || k >= table.size() || !table[k]) return false;
    const auto& now = table[k];
    return !message.owner_before(now) && !now.owner_before(message);
  }
};

ShownTexts::ShownTexts() = default;
ShownTexts::~ShownTexts() = default;

void ShownTexts::dropGone(const MessageTable& table) {
  std::erase_if(entries_, [&](const std::unique_ptr<Entry>& e) { return !e->listedIn(table); });
}

ShownText* ShownTexts::find(const MessageTable& table, int k, bool source, bool raw, const QString& head,
                            const QString& body) {
  dropGone(table);
  for (const auto& e : entries_) {
    if (e->k != k || e->source != source) continue;
    if (source ? e->raw != raw : !Same(e->body, body) || e->head != head) continue;
    e->used = ++use_;
    return &e->shown;
  }
  return nullptr;
}

ShownText& ShownTexts::keep(const MessageTable& table, int k, bool source, bool raw, ShownText text,
                            const QString& body, const QString& head) {
  dropGone(table);
  // The same message in the same form composed otherwise (a new head or body) replaces it.
  std::erase_if(entries_, [&](const std::unique_ptr<Entry>& e) {
    return e->k == k && e->source == source && (!source || e->raw == raw);
  });
  auto entry = std::make_unique<Entry>();
  entry->k = k;
  if (k >= 0 && k < table.size()) entry->message = table[k];
  entry->source = source;
  entry->raw = raw;
  if (!source) {
    entry->body = body;
    entry->head = head;
  }
  entry->shown = std::move(text);
  entry->used = ++use_;
  ShownText& kept = entry->shown;
  entries_.push_back(std::move(entry));
  fit();
  return kept;
}

void ShownTexts::fit() {
  // The least recently shown go first, down to the bounds; the one shown last stays. Past
  // the bound in bytes the texts go first, then what is kept beside them.
  const auto older = [](const auto& a, const auto& b) { return a->used < b->used; };
  const auto oldest = [&](bool withText) {
    const auto last = std::max_element(entries_.begin(), entries_.end(), older);
    auto found = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it != last && (!withText || !(*it)->shown.text.isNull()) && (found == entries_.end() || older(*it, *found)))
        found = it;
    return found;
  };
  while (entries_.size() > kKeptTexts) entries_.erase(oldest(false));
  qint64 bytes = 0;
  for (const auto& e : entries_) bytes += e->bytes();
  while (bytes > kKeptBytes && entries_.size() > 1) {
    if (const auto it = oldest(true); it != entries_.end()) {
      bytes -= (*it)->textBytes();
      (*it)->shown.text = QString();
    } else {
      const auto gone = oldest(false);
      bytes -= (*gone)->bytes();
      entries_.erase(gone);
    }
  }
}

int TextsComposed() { return gComposed; }
int TextsSearched() { return gSearched; }
void CountComposed() { ++gComposed; }
void CountSearched() { ++gSearched; }
qint64 StretchCharsSearched() { return gStretchChars; }

}  // namespace Messages
