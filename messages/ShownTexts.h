#pragma once
// The texts of the messages shown lately, each with the places of the list words in it:
// showing a message again hands the view the same text, and colours the same places,
// without copying or searching its body again. A text stays while its message is listed,
// among the last ones shown and within a bound in characters (the one shown last always).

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

// The text of a message as searched and shown, with the stretches that hold the message's
// own data (only those are searched, never the labels of the summary).
struct ShownText {
  QString text;
  QList<QPair<int, int>> data;  // start, end
  QString to, cc;
  int toPos = 0, ccPos = 0;
  // The list words found in the data, in the order they are coloured, the class they give
  // (2, 0 or 1), and the lists they were found with (WordMatcher::generation, 0: none).
  std::vector<WordMatcher::Hit> hits;
  int wordClass = 1;
  std::uint64_t words = 0;

  void label(const QString& l) { text += l; }
  int value(const QString& v) {
    const int start = int(text.size());
    text += v;
    data.append({start, int(text.size())});
    return start;
  }
};

using MessageTable = QList<std::shared_ptr<platform::EmailMessage>>;

class ShownTexts {
public:
  ShownTexts();
  ~ShownTexts();
  // The text kept for message k of the table in that form, when it is the one that would be
  // composed now: the same message, and in the summary form the same head (the text before
  // the body, as composed now) and the same body. Texts of messages no longer listed go.
  ShownText* find(const MessageTable& table, int k, bool source, bool raw, const QString& head, const QString& body);
  // Keeps a text just composed (head and body as given to find), and answers it.
  ShownText& keep(const MessageTable& table, int k, bool source, bool raw, ShownText text, const QString& body);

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

}  // namespace Messages
