/*
 * Compiles the two word lists into a trie held in one vector of nodes. When the lists change,
 * setWords starts afresh: add lays down each folded word, build links the nodes to their
 * fallbacks, and buildTable may flatten both into one lookup per character. The scan, forEach in
 * the header, folds the text with the same function as the words, so the two can be compared unit
 * by unit.
 */
#include "messages/WordMatcher.h"

#include "decoding/TextSearch.h"

#include <algorithm>
#include <deque>

namespace Messages {

namespace {

// Letter case folded per UTF-16 unit (simple case folding, so lengths and positions stay).
QString Folded(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  const char16_t* s = text.utf16();
  for (qsizetype i = 0; i < text.size(); ++i) d[i] = Decodage::Replie(s[i]);
  return out;
}

}  // namespace

// Answers -1 for no child. The binary search relies on add inserting in character order.
std::int32_t WordMatcher::child(std::int32_t node, char16_t c) const {
  if (node == 0) return root_[c];
  const auto& next = nodes_[size_t(node)].next;
  auto it = std::lower_bound(next.begin(), next.end(), c, [](const auto& e, char16_t v) { return e.first < v; });
  return (it != next.end() && it->first == c) ? it->second : -1;
}

void WordMatcher::add(const QString& word, int index, bool pass) {
  if (word.isEmpty()) return;
  const QString f = Folded(word);
  std::int32_t node = 0;
  for (const QChar qc : f) {
    const char16_t c = qc.unicode();
    std::int32_t n = child(node, c);
    if (n < 0) {
      n = std::int32_t(nodes_.size());
      nodes_.emplace_back();
      if (node == 0) {
        root_[c] = n;
      } else {
        // Fetched only now, since emplace_back above may move the nodes and leave an earlier
        // reference dangling.
        auto& next = nodes_[size_t(node)].next;
        auto it = std::lower_bound(next.begin(), next.end(), c, [](const auto& e, char16_t v) { return e.first < v; });
        next.insert(it, {c, n});
      }
    }
    node = n;
  }
  const std::int32_t w = std::int32_t(words_.size());
  // Goes to the head of the words with the same folded text, so the last added is met first: for
  // Drug in the block list and drug in the pass list, the pass hit comes before the block one.
  words_.push_back({index, pass, int(word.size()), nodes_[size_t(node)].out});
  longest_ = std::max(longest_, int(word.size()));
  if (pass) ++passWords_;
  nodes_[size_t(node)].out = w;
}

void WordMatcher::build() {
  nodes_.assign(1, Node{});
  words_.clear();
  longest_ = 0;
  passWords_ = 0;
  root_.assign(0x10000, -1);
  for (int i = 0; i < block_.size(); ++i) add(block_[i], i, false);
  for (int i = 0; i < pass_.size(); ++i) add(pass_[i], i, true);
  // Breadth first: each node's fail link is the longest proper suffix that is a prefix.
  std::deque<std::int32_t> queue;
  std::vector<std::int32_t> order;  // breadth-first, root excluded
  order.reserve(nodes_.size());
  for (std::int32_t n : root_)
    if (n > 0) {
      nodes_[size_t(n)].fail = 0;
      queue.push_back(n);
    }
  while (!queue.empty()) {
    const std::int32_t n = queue.front();
    queue.pop_front();
    order.push_back(n);
    const Node& node = nodes_[size_t(n)];
    const std::int32_t f = node.fail;
    // The fail node is shallower, so the breadth-first order has already settled its outLink.
    nodes_[size_t(n)].outLink = nodes_[size_t(f)].out >= 0 ? f : nodes_[size_t(f)].outLink;
    for (const auto& [c, m] : node.next) {
      // With the words abc and bc, ab falls back to b, which has a child c, so abc falls back to
      // bc and its end reports both words.
      std::int32_t g = f;
      std::int32_t target = -1;
      while (true) {
        target = child(g, c);
        if (target >= 0 || g == 0) break;
        g = nodes_[size_t(g)].fail;
      }
      nodes_[size_t(m)].fail = (target >= 0 && target != m) ? target : 0;
      queue.push_back(m);
    }
  }
  buildTable(order);
  built_ = true;
  static std::uint64_t builds = 0;
  generation_ = ++builds;
}

void WordMatcher::buildTable(const std::vector<std::int32_t>& order) {
  classOf_.assign(0x10000, 0);
  dfa_.clear();
  std::vector<char16_t> charOf{0};
  for (const Node& node : nodes_)
    for (const auto& e : node.next)
      if (classOf_[e.first] == 0 && charOf.size() < 0xFFFF) {
        classOf_[e.first] = std::uint16_t(charOf.size());
        charOf.push_back(e.first);
      }
  // The root's children are in root_ and in no node's next, so the loop above misses letters that
  // only start words.
  for (char16_t c = 0; c < 0xFFFF; ++c)
    if (root_[c] >= 0 && classOf_[c] == 0 && charOf.size() < 0xFFFF) {
      classOf_[c] = std::uint16_t(charOf.size());
      charOf.push_back(c);
    }
  classes_ = std::int32_t(charOf.size());
  // Only when it stays within 16 M cells (64 MB); very large or very varied lists walk
  // the trie instead.
  if (double(nodes_.size()) * classes_ > 16.0 * 1024 * 1024) {
    classOf_.clear();
    return;
  }
  dfa_.assign(nodes_.size() * size_t(classes_), 0);
  // Column 0 stays 0 and the rows copied from this one inherit it: a character without a class
  // leads back to the root.
  for (std::int32_t k = 1; k < classes_; ++k) dfa_[size_t(k)] = std::max(0, root_[charOf[size_t(k)]]);
  for (const std::int32_t n : order) {
    std::int32_t* row = &dfa_[size_t(n) * size_t(classes_)];
    const std::int32_t* failRow = &dfa_[size_t(nodes_[size_t(n)].fail) * size_t(classes_)];
    // The fail node comes earlier in order, so its row is complete; the node's own children then
    // override what it inherits.
    std::copy(failRow, failRow + classes_, row);
    for (const auto& e : nodes_[size_t(n)].next) row[classOf_[e.first]] = e.second;
  }
}

void WordMatcher::setWords(const QStringList& block, const QStringList& pass) {
  if (built_ && block == block_ && pass == pass_) return;
  block_ = block;
  pass_ = pass;
  build();
}

std::vector<WordMatcher::Hit> WordMatcher::findAll(QStringView text) const {
  std::vector<Hit> hits;
  forEach(text, [&](const Hit& h) {
    hits.push_back(h);
    return true;
  });
  return hits;
}

}  // namespace Messages
