#pragma once
// The texts of the messages shown lately, each with the class its words give: showing a
// message again hands the view the same text without copying or searching its body again.
// The colours of the words are found for what comes on screen only, as it is drawn, so
// nothing is kept for each hit (but where the entries longer than a stretch's reach occur,
// found with the class). What is kept of a message stays while it is listed and
// among the last ones shown, within a bound in bytes (the one shown last always): past it
// the texts shown longest ago go first, their class stays, so that a long text is only
// copied again, never searched again.

#include "messages/WordMatcher.h"

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class EmailMessage;
}

namespace Messages {

// A stretch of a text coloured for the list words: green for a pass entry, else red.
// Where hits overlap they make one stretch per colour.
struct Mark {
  std::int32_t start;
  std::uint32_t length : 31;
  std::uint32_t pass : 1;
};

// Gathers the stretches from the hits as the matcher meets them (in the order they end):
// where hits overlap, the entry later in the lists colours (block entry j before pass
// entry j). The hits are neither kept nor sorted; only the last longest characters wait.
class MarkSweep {
public:
  MarkSweep(std::vector<Mark>& out, int longest);
  void add(const WordMatcher::Hit& h);
  // After the last hit.
  void finish();

private:
  void settle(int upTo);
  std::vector<Mark>& out_;
  std::vector<int> keys_;  // the weightiest entry over each waiting character, -1 none
  int mask_;
  int settled_ = 0;  // the characters before it are final
  int painted_ = 0;  // none from it on is coloured yet
  std::vector<int> lastEnd_;  // per entry, where its last hit ended
};

// The stretch pos..pos+length lies in one of data's stretches (start, end).
bool InData(const QList<QPair<int, int>>& data, int pos, int length);

// Where the entries longer than a reach occur in the data of a text, found once over the
// whole text (for a text and its lists): a stretch is then searched only that reach either
// side, however long the longest entry. The hits of one entry that overlap or touch make
// one, so what is kept stays small whatever the text holds.
class LongHits {
public:
  static constexpr int kReach = 1024;
  explicit LongHits(int reach = kReach) : reach_(reach) {}
  int reach() const { return reach_; }
  // The hits of the whole text's search that lie in its data, in the order met: only those
  // longer than the reach are kept.
  void add(const WordMatcher::Hit& h);
  // After the last.
  void finish();
  // Those over start..end, cut to it, in the order they end.
  std::vector<WordMatcher::Hit> over(int start, int end) const;
  // Found in one pass over the whole of text.
  static LongHits In(const WordMatcher& matcher, QStringView text, const QList<QPair<int, int>>& data,
                     int reach = kReach);

private:
  int reach_;
  std::vector<WordMatcher::Hit> hits_;  // by start once finished
  std::vector<int> furthest_;          // the furthest end of hits_[0..i]
  std::vector<int> open_;              // per entry, its last hit, -1 none (while adding)
};

// The text of a message as searched and shown, with the stretches that hold the message's
// own data (only those are searched, never the labels of the summary).
struct ShownText {
  QString text;
  QList<QPair<int, int>> data;  // start, end
  QString to, cc;
  int toPos = 0, ccPos = 0;
  // The class the list words found in the data give (2, 0 or 1), and the lists they were
  // found with (WordMatcher::generation, 0: none).
  int wordClass = 1;
  std::uint64_t words = 0;
  // Shown: the long entries' hits, found with the same lists.
  std::shared_ptr<const LongHits> longHits;

  void label(const QString& l) { text += l; }
  int value(const QString& v) {
    const int start = int(text.size());
    text += v;
    data.append({start, int(text.size())});
    return start;
  }
};

// The stretches the list words colour in the data of text over start..end, cut to it:
// only that stretch and the longest word's length either side, at most the reach of
// longHits (found in the same text with the same lists), are searched, and the stretches
// are those of the whole text's search, cut to it.
std::vector<Mark> MarksIn(const WordMatcher& matcher, const LongHits& longHits, QStringView text,
                          const QList<QPair<int, int>>& data, int start, int end);

using MessageTable = QList<std::shared_ptr<platform::EmailMessage>>;

class ShownTexts {
public:
  ShownTexts();
  ~ShownTexts();
  // What is kept for message k of the table in that form, when it is what would be composed
  // now: the same message, and in the summary form the same head (the text before the
  // body, as composed now) and the same body. Its text is null when it went: the caller
  // composes it again into it. What was kept of messages no longer listed goes.
  ShownText* find(const MessageTable& table, int k, bool source, bool raw, const QString& head, const QString& body);
  // Keeps a text just composed (head and body as given to find), and answers it.
  ShownText& keep(const MessageTable& table, int k, bool source, bool raw, ShownText text, const QString& body,
                  const QString& head);
  // After a kept text changed: the bound again, the one shown last kept.
  void fit();

private:
  struct Entry;
  void dropGone(const MessageTable& table);
  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t use_ = 0;
};

// Texts composed whole to be shown, and searched whole for the list words to be shown,
// since the start: a test can tell that showing a message again did neither.
int TextsComposed();
int TextsSearched();
void CountComposed();
void CountSearched();
// Characters searched for the stretches the view draws, since the start.
qint64 StretchCharsSearched();

}  // namespace Messages
