#pragma once
// Finds every occurrence of every word of two lists in a text in one pass (Aho-Corasick
// over case-folded UTF-16), letter case ignored without a locale. An empty word matches
// nothing.

#include "decoding/TextSearch.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace Messages {

class WordMatcher {
public:
  struct Hit {
    int index;   // row of the word in its list
    bool pass;   // in the pass list (else the block list)
    int pos;     // position in the text
    int length;  // length of the word
  };

  // Rebuilds only when the lists differ from those of the last call.
  void setWords(const QStringList& block, const QStringList& pass);
  // Built from these lists.
  bool holds(const QStringList& block, const QStringList& pass) const {
    return built_ && block == block_ && pass == pass_;
  }
  // Tells the lists apart: another number after each rebuild, of any matcher (0: none yet).
  std::uint64_t generation() const { return generation_; }
  // Every occurrence, overlapping ones included, in text order (by end position). Each
  // unit of the text is folded as it is read: no folded copy of a long text is made.
  std::vector<Hit> findAll(QStringView text) const;
  // The same occurrences, in the same order, each handed to found as it is met, without
  // gathering them; found answers false to stop.
  template <class Found>
  void forEach(QStringView text, Found&& found) const;
  // The length of the longest word (0: none).
  int longest() const { return longest_; }
  // Some pass entry can match.
  bool hasPass() const { return passWords_ > 0; }

private:
  struct Node {
    std::vector<std::pair<char16_t, std::int32_t>> next;  // sorted by character
    std::int32_t fail = 0;
    std::int32_t out = -1;      // first word ending here (index into words_)
    std::int32_t outLink = -1;  // nearest node on the fail chain that ends a word
  };
  struct Word {
    int index;
    bool pass;
    int length;
    std::int32_t nextSame = -1;  // another word with the same folded text
  };
  std::int32_t child(std::int32_t node, char16_t c) const;
  void add(const QString& word, int index, bool pass);
  void build();
  void buildTable(const std::vector<std::int32_t>& order);

  QStringList block_, pass_;
  bool built_ = false;
  std::uint64_t generation_ = 0;
  int longest_ = 0;
  int passWords_ = 0;
  std::vector<Node> nodes_;
  std::vector<Word> words_;
  std::vector<std::int32_t> root_;  // the root's children, one slot per UTF-16 unit
  // The full transition table when it stays small: one row per node, one column per
  // character class (0: a character no word holds, 1..: each character words hold).
  std::vector<std::uint16_t> classOf_;
  std::vector<std::int32_t> dfa_;
  std::int32_t classes_ = 0;
};

template <class Found>
void WordMatcher::forEach(QStringView text, Found&& found) const {
  if (!built_ || nodes_.size() < 2) return;
  const char16_t* s = text.utf16();
  std::int32_t state = 0;
  const bool table = !dfa_.empty();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = Decodage::Replie(s[i]);
    if (table) {
      state = dfa_[size_t(state) * size_t(classes_) + classOf_[c]];
      if (nodes_[size_t(state)].out < 0 && nodes_[size_t(state)].outLink < 0) continue;
    } else {
      std::int32_t n;
      while ((n = child(state, c)) < 0 && state != 0) state = nodes_[size_t(state)].fail;
      state = n < 0 ? 0 : n;
    }
    for (std::int32_t o = nodes_[size_t(state)].out >= 0 ? state : nodes_[size_t(state)].outLink; o > 0;
         o = nodes_[size_t(o)].outLink) {
      for (std::int32_t w = nodes_[size_t(o)].out; w >= 0; w = words_[size_t(w)].nextSame) {
        const Word& word = words_[size_t(w)];
        if (!found(Hit{word.index, word.pass, int(i + 1 - word.length), word.length})) return;
      }
    }
  }
}

}  // namespace Messages
