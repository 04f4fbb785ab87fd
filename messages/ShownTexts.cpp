#include "messages/ShownTexts.h"

#include "platform/mail/EmailMessage.h"

#include <QStringView>
#include <algorithm>

namespace Messages {

namespace {

// Kept beside the text shown last: a few very long messages or many ordinary ones, at a
// cost in memory the user can see (an ordinary text is composed again in a blink).
constexpr qint64 kKeptChars = qint64(32) << 20;
constexpr std::size_t kKeptTexts = 64;

int gComposed = 0;
int gSearched = 0;

// The same string data: a copy held here keeps it alive, so no other text can take its
// place in memory and pass for it.
bool Same(const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); }

}  // namespace

struct ShownTexts::Entry {
  int k;
  std::weak_ptr<platform::EmailMessage> message;
  bool source;
  bool raw;
  QString body;  // the summary's body as the table held it
  ShownText shown;
  std::uint64_t used = 0;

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
    if (source ? e->raw != raw
               : !Same(e->body, body) || e->shown.text.size() != head.size() + body.size() ||
                     QStringView(e->shown.text).left(head.size()) != head)
      continue;
    e->used = ++use_;
    return &e->shown;
  }
  return nullptr;
}

ShownText& ShownTexts::keep(const MessageTable& table, int k, bool source, bool raw, ShownText text,
                            const QString& body) {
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
  if (!source) entry->body = body;
  entry->shown = std::move(text);
  entry->used = ++use_;
  ShownText& kept = entry->shown;
  entries_.push_back(std::move(entry));

  // The least recently shown go first, down to the bound; the new one stays.
  qint64 chars = 0;
  for (const auto& e : entries_) chars += e->shown.text.size();
  while ((chars - kept.text.size() > kKeptChars || entries_.size() > kKeptTexts + 1) && entries_.size() > 1) {
    auto oldest = std::min_element(entries_.begin(), entries_.end() - 1,
                                   [](const auto& a, const auto& b) { return a->used < b->used; });
    chars -= (*oldest)->shown.text.size();
    entries_.erase(oldest);
  }
  return kept;
}

int TextsComposed() { return gComposed; }
int TextsSearched() { return gSearched; }
void CountComposed() { ++gComposed; }
void CountSearched() { ++gSearched; }

}  // namespace Messages
