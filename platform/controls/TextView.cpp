#include "platform/controls/TextView.h"

#include "platform/controls/LineEnds.h"
#include "platform/core/Memory.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace platform {

namespace {

// A line is cut into segments of at most this many characters (where the line may break
// near the end, when it may): a segment is laid out whole each time it comes on screen.
constexpr int kSegmentChars = 1000;
constexpr int kBreakSearch = 100;
// Characters around the stretch searched for a break, for the rules that look at them.
constexpr int kBreakContext = 16;
// Characters indexed on one pass of the event loop.
constexpr int kIndexStep = 1 << 20;
// Space around the text, as a text edit leaves.
constexpr int kMargin = 4;
// Layouts kept for segments that went off screen, at most so many and of so many
// characters in all (a layout costs tens of bytes a character).
constexpr std::size_t kKeptLayouts = 256;
constexpr qint64 kKeptLayoutChars = 256 * 1024;
constexpr int kAutoScrollMs = 50;
// The scroll bar's steps in a segment, at most: a text of one long segment scrolls by the
// bar too.
constexpr int kBarSteps = 64;

// A styled stretch, weightier the later it comes.
struct StyleItem {
  int start, end;
  QColor colour;
  bool bold;
};

// One sweep over the items in their order of weight: the colour of the weightiest covering
// item, bold if any covering item is; stretches of one style that touch are one.
template <class Span>
void Flatten(const std::vector<StyleItem>& items, std::vector<Span>& flat) {
  struct Edge {
    int at;
    int item;
    bool opens;
  };
  std::vector<Edge> edges;
  edges.reserve(items.size() * 2);
  for (int k = 0; k < int(items.size()); ++k) {
    edges.push_back({items[std::size_t(k)].start, k, true});
    edges.push_back({items[std::size_t(k)].end, k, false});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
  std::vector<char> open(items.size(), 0);
  std::priority_queue<int> coloured;  // open items with a colour, weightiest on top
  int bold = 0;
  flat.clear();
  flat.reserve(items.size());
  for (std::size_t e = 0; e < edges.size();) {
    const int at = edges[e].at;
    for (; e < edges.size() && edges[e].at == at; ++e) {
      const StyleItem& it = items[std::size_t(edges[e].item)];
      open[std::size_t(edges[e].item)] = edges[e].opens;
      if (it.bold) bold += edges[e].opens ? 1 : -1;
      if (edges[e].opens && it.colour.isValid()) coloured.push(edges[e].item);
    }
    while (!coloured.empty() && !open[std::size_t(coloured.top())]) coloured.pop();
    if (e == edges.size()) break;
    const int next = edges[e].at;
    if (coloured.empty() && bold == 0) continue;
    const QColor colour = coloured.empty() ? QColor() : items[std::size_t(coloured.top())].colour;
    if (!flat.empty() && flat.back().end == at && flat.back().colour == colour && flat.back().bold == (bold > 0))
      flat.back().end = next;
    else
      flat.push_back({at, next, colour, bold > 0});
  }
}

// Where a cut would split what is drawn as one character.
inline bool Joins(const QChar* s, int at) {
  const QChar c = s[at];
  const char16_t before = s[at - 1].unicode();
  return c.isLowSurrogate() || c.isMark() || c.unicode() == 0x200D || before == 0x200D ||
         (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F);
}

// Where the character (grapheme) that begins at c is drawn: from the left of its glyphs to
// their right (empty when it has none).
std::pair<qreal, qreal> Drawn(const QTextLayout& layout, int c) {
  qreal left = std::numeric_limits<qreal>::max();
  qreal right = std::numeric_limits<qreal>::lowest();
  for (const QGlyphRun& run : layout.glyphRuns(c, layout.nextCursorPosition(c) - c)) {
    const QList<QPointF> at = run.positions();
    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
    for (qsizetype g = 0; g < at.size() && g < advances.size(); ++g) {
      left = std::min(left, at[g].x());
      right = std::max(right, at[g].x() + advances[g].x());
    }
  }
  return {left, right};
}
bool Holds(const std::pair<qreal, qreal>& drawn, qreal x) { return x >= drawn.first && x < drawn.second; }

// The character drawn under x on a row (past its end, its last one). Over a character
// drawn as several glyphs (a ZWJ sequence or a flag without a font of its own, an Indic
// cluster), Qt may name the character after it or a place inside it.
int CharacterAt(const QTextLayout& layout, const QTextLine& line, qreal x) {
  const int first = line.textStart();
  const int end = first + line.textLength();
  int at = line.xToCursor(x, QTextLine::CursorOnCharacter);
  if (at >= end) at = layout.previousCursorPosition(end);
  if (!layout.isValidCursorPosition(at)) at = layout.previousCursorPosition(at);
  at = std::max(at, first);
  if (Holds(Drawn(layout, at), x)) return at;
  const int before = layout.previousCursorPosition(at);
  return before >= first && before < at && Holds(Drawn(layout, before), x) ? before : at;
}

// The place between characters nearest x on a row: over a character, its nearer edge.
// Over a character drawn as several glyphs, Qt may name the end of the row or a place
// inside the character.
int PlaceAt(const QTextLayout& layout, const QTextLine& line, qreal x) {
  int at = line.xToCursor(x, QTextLine::CursorBetweenCharacters);
  if (!layout.isValidCursorPosition(at)) at = layout.previousCursorPosition(at);
  if (line.textLength() == 0) return at;
  const int on = CharacterAt(layout, line, x);
  const auto [left, right] = Drawn(layout, on);
  if (!Holds({left, right}, x)) return at;
  // Its leading edge is its left one unless it is written from the right.
  const qreal leading = line.cursorToX(on);
  const bool leftToRight = std::abs(leading - left) <= std::abs(leading - right);
  const bool nearerLeft = x - left < right - x;
  return nearerLeft == leftToRight ? on : layout.nextCursorPosition(on);
}

}  // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // The bar's arrows and trough move by rows, as the keys do, and its wheel is the
  // text's: a step of the bar is a part of a segment.
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: scrollRows(1); break;
      case QAbstractSlider::SliderSingleStepSub: scrollRows(-1); break;
      case QAbstractSlider::SliderPageStepAdd: scrollRows(pageRows()); break;
      case QAbstractSlider::SliderPageStepSub: scrollRows(-pageRows()); break;
      default: break;
    }
  });
  bar->installEventFilter(this);
  syncBar();
}

TextView::~TextView() = default;

// ---- The text and its index.

void TextView::setText(const QString& text) {
  stopAutoScroll();
  press_ = Press::None;
  const bool large = text_.size() > kIndexStep || segs_.size() > std::size_t(kIndexStep / 16);
  text_ = text;
  spans_.clear();
  spans_.shrink_to_fit();
  source_ = nullptr;
  const bool hadSelection = hasSelection();
  anchor_ = position_ = 0;
  top_ = {};
  followEnd_ = false;
  resetIndex();
  // What a long text took goes back to the system, not only to the allocator.
  if (large) ReturnFreedMemory();
  verticalScrollBar()->setSliderDown(false);
  syncBar();
  viewport()->update();
  if (hadSelection) emit selectionChanged();
  emit textChanged();
}

void TextView::appendText(const QString& text) {
  if (text.isEmpty()) return;
  const bool atEnd = followEnd_;
  // The last line may be cut again: the view keeps to the character it shows first.
  int first = firstShown();
  const int old = int(text_.size());
  text_ += text;
  // A CR shown last and an LF added make one line end: the line after it stays first.
  if (first == old && old > 0 && text_.at(old - 1) == u'\r' && text_.at(old) == u'\n') ++first;
  if (complete_) {
    // The last line goes on: indexed again from its open segment, or from the segment of
    // a CR that the new text may pair with an LF.
    if (old > 0 && text_.at(old - 1) == u'\r' && segs_.size() > 1) segs_.pop_back();
    scan_ = segs_.back();
    complete_ = false;
  }
  dropLayoutsFrom(int(segs_.size()) - 1);
  indexStep(kIndexStep);
  if (!complete_) indexTimer_.start(0, this);
  placeTop(atEnd ? lastPlace() : placeOf(first), atEnd);
  afterTopChange();
  emit textChanged();
}

void TextView::resetIndex() {
  indexTimer_.stop();
  dropLayouts();
  segs_.assign(1, 0);
  segs_.shrink_to_fit();
  scan_ = 0;
  complete_ = false;
  // A text of a few screens is indexed at once; a longer one goes on from the event loop.
  indexStep(kIndexStep);
  if (!complete_) indexTimer_.start(0, this);
}

int TextView::chooseCut(int start) const {
  const QChar* s = text_.constData();
  int cut = start + kSegmentChars;
  // The last place near the bound where the line may break (after a blank, a hyphen, a
  // semicolon, between two ideographs...), so that no word or number is cut on screen.
  const int from = std::max(start, cut - kBreakSearch - kBreakContext);
  const int to = std::min(int(text_.size()), cut + kBreakContext);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, s + from, to - from);
  finder.setPosition(cut - from);
  for (qsizetype b = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
       b > 0 && from + b >= cut - kBreakSearch; b = finder.toPreviousBoundary())
    if (from + b > start && !Joins(s, int(from + b))) return int(from + b);
  // None: in the middle, off what is drawn as one character.
  while (cut > start + kSegmentChars / 2 && Joins(s, cut)) --cut;
  if (s[cut].isLowSurrogate() && s[cut - 1].isHighSurrogate()) --cut;
  return cut;
}

void TextView::indexStep(int budget) {
  const QChar* s = text_.constData();
  const int n = int(text_.size());
  int start = segs_.back();
  int i = std::max(scan_, start);
  const int limit = int(std::min<qint64>(n, qint64(i) + budget));
  while (i < limit) {
    const int stop = std::min(n, start + kSegmentChars);
    int j = i;
    while (j < stop && !IsLineEnd(s[j].unicode())) ++j;
    if (j < stop) {
      int next = j + 1;
      if (s[j] == u'\r' && next < n && s[next] == u'\n') ++next;
      segs_.push_back(next);
      start = i = next;
    } else if (stop == n) {
      i = n;
    } else {
      start = i = chooseCut(start);
      segs_.push_back(start);
    }
  }
  scan_ = i;
  complete_ = i >= n;
}

int TextView::shownCount() const { return complete_ ? int(segs_.size()) : std::max(1, int(segs_.size()) - 1); }

int TextView::contentEnd(int seg) const {
  if (std::size_t(seg) + 1 >= segs_.size()) return complete_ ? int(text_.size()) : scan_;
  int end = segs_[std::size_t(seg) + 1];
  const QChar* s = text_.constData();
  if (end > segStart(seg) && IsLineEnd(s[end - 1].unicode())) {
    --end;
    if (s[end] == u'\n' && end > segStart(seg) && s[end - 1] == u'\r') --end;
  }
  return end;
}

int TextView::segmentAt(int position) const {
  const auto it = std::upper_bound(segs_.begin(), segs_.begin() + shownCount(), position);
  return std::max(0, int(it - segs_.begin()) - 1);
}

// ---- Layouts of the segments on screen.

qreal TextView::layoutWidth() const { return std::max<qreal>(16, viewport()->width() - 2 * kMargin); }

void TextView::dropLayouts() {
  cache_.clear();
  cachedChars_ = 0;
}

void TextView::dropLayoutsFrom(int seg) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->first < seg) {
      ++it;
      continue;
    }
    cachedChars_ -= it->second.layout->text().size();
    it = cache_.erase(it);
  }
}

TextView::Shown& TextView::shown(int seg) const {
  auto found = cache_.find(seg);
  if (found != cache_.end()) {
    found->second.used = ++use_;
    return found->second;
  }
  if (cache_.size() >= kKeptLayouts || cachedChars_ >= kKeptLayoutChars) {
    // The least recently drawn half goes.
    std::vector<quint64> ages;
    ages.reserve(cache_.size());
    for (const auto& [key, value] : cache_) ages.push_back(value.used);
    std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
    const quint64 oldest = ages[ages.size() / 2];
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (it->second.used > oldest) {
        ++it;
        continue;
      }
      cachedChars_ -= it->second.layout->text().size();
      it = cache_.erase(it);
    }
  }
  const int start = segStart(seg);
  const int end = contentEnd(seg);
  Shown& s = cache_[seg];
  s.used = ++use_;
  s.layout = std::make_unique<QTextLayout>(text_.mid(start, end - start), font(), viewport());
  cachedChars_ += end - start;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(layoutDirection());
  s.layout->setTextOption(option);
  s.layout->setFormats(formatsFor(start, end));
  s.layout->setCacheEnabled(true);
  const qreal width = layoutWidth();
  qreal y = 0;
  s.layout->beginLayout();
  for (QTextLine line = s.layout->createLine(); line.isValid(); line = s.layout->createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  s.layout->endLayout();
  s.height = y;
  return s;
}

int TextView::rows(int seg) const { return std::max(1, shown(seg).layout->lineCount()); }

qreal TextView::rowTop(int seg, int row) const {
  const QTextLayout* l = shown(seg).layout.get();
  return row > 0 && row < l->lineCount() ? l->lineAt(row).y() : 0;
}

int TextView::pageRows() const { return std::max(1, rowsPerPage() - 1); }

int TextView::rowsPerPage() const {
  const qreal line = std::max<qreal>(1, QFontMetricsF(font()).lineSpacing());
  return std::max(1, int((viewport()->height() - 2 * kMargin) / line));
}

std::vector<TextView::Span> TextView::spansIn(int start, int end) const {
  std::vector<Span> out;
  auto it = std::upper_bound(spans_.begin(), spans_.end(), start, [](int p, const Span& s) { return p < s.end; });
  if (!source_) {
    for (; it != spans_.end() && it->start < end; ++it)
      out.push_back({std::max(it->start, start), std::min(it->end, end), it->colour, it->bold});
    return out;
  }
  std::vector<StyleItem> items;
  for (const Run& r : source_(start, end)) {
    const int a = std::max(r.start, start);
    const int b = int(std::min<qint64>(qint64(r.start) + r.length, end));
    if (b > a) items.push_back({a, b, r.colour, r.bold});
  }
  for (; it != spans_.end() && it->start < end; ++it)
    items.push_back({std::max(it->start, start), std::min(it->end, end), it->colour, it->bold});
  Flatten(items, out);
  return out;
}

QList<QTextLayout::FormatRange> TextView::formatsFor(int start, int end) const {
  QList<QTextLayout::FormatRange> formats;
  for (const Span& s : spansIn(start, end)) {
    QTextLayout::FormatRange r;
    r.start = s.start - start;
    r.length = s.end - s.start;
    if (s.colour.isValid()) r.format.setForeground(s.colour);
    if (s.bold) r.format.setFontWeight(QFont::Bold);
    formats.push_back(r);
  }
  return formats;
}

// ---- Runs.

void TextView::addRuns(const std::vector<Run>& runs) {
  const int n = int(text_.size());
  std::vector<StyleItem> items;
  items.reserve(spans_.size() + runs.size());
  for (const Span& s : spans_) items.push_back({s.start, s.end, s.colour, s.bold});
  for (const Run& r : runs) {
    const int start = std::clamp(r.start, 0, n);
    const int end = int(std::clamp<qint64>(qint64(r.start) + r.length, 0, n));
    if (end > start) items.push_back({start, end, r.colour, r.bold});
  }
  std::vector<Span> flat;
  Flatten(items, flat);
  spans_ = std::move(flat);
  relayoutKeepingTop();
}

void TextView::setRunSource(RunSource source) {
  source_ = std::move(source);
  relayoutKeepingTop();
}

TextView::Style TextView::styleAt(int position) const {
  if (position < 0 || position >= text_.size()) return {};
  const std::vector<Span> here = spansIn(position, position + 1);
  if (here.empty()) return {};
  return {here.front().colour, here.front().bold};
}

// ---- Selection.

void TextView::setSelection(int anchor, int position) {
  const int n = int(text_.size());
  const auto fit = [&](int p) {
    p = std::clamp(p, 0, n);
    if (p > 0 && p < n && text_.at(p).isLowSurrogate() && text_.at(p - 1).isHighSurrogate()) --p;
    return p;
  };
  anchor = fit(anchor);
  position = fit(position);
  if (anchor == anchor_ && position == position_) return;
  const bool changed = hasSelection() || anchor != position;
  anchor_ = anchor;
  position_ = position;
  viewport()->update();
  if (changed) emit selectionChanged();
}

QString TextView::selectedText() const { return text_.mid(selectionStart(), selectionEnd() - selectionStart()); }

void TextView::copy() {
  if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void TextView::selectAll() { setSelection(0, int(text_.size())); }

void TextView::setPrimary() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (hasSelection() && clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
}

// ---- Where things are on screen.

int TextView::positionAt(QPoint point) const { return hit(point, false); }

int TextView::hit(QPoint point, bool character) const {
  const int count = shownCount();
  const int height = viewport()->height();
  qreal y = kMargin - rowTop(top_.seg, top_.row);
  for (int seg = top_.seg; seg < count; ++seg) {
    const Shown& s = shown(seg);
    const int firstRow = seg == top_.seg ? top_.row : 0;
    const bool last = seg + 1 == count || y + s.height >= height;
    if (point.y() < y + s.height || last) {
      const QTextLayout* l = s.layout.get();
      int row = firstRow;
      while (row + 1 < l->lineCount() && point.y() >= y + l->lineAt(row + 1).y()) ++row;
      if (l->lineCount() == 0) return segStart(seg);
      const QTextLine line = l->lineAt(row);
      const qreal x = point.x() - kMargin;
      if (character && line.textLength() > 0) return segStart(seg) + CharacterAt(*l, line, x);
      return segStart(seg) + PlaceAt(*l, line, x);
    }
    y += s.height;
  }
  return segStart(std::max(0, count - 1));
}

QRect TextView::cursorRect(int position) const {
  const int seg = segmentAt(std::clamp(position, 0, int(text_.size())));
  if (seg < top_.seg) return {};
  const int height = viewport()->height();
  qreal y = kMargin - rowTop(top_.seg, top_.row);
  for (int s = top_.seg; s < seg && y < height; ++s) y += shown(s).height;
  if (y >= height) return {};
  const QTextLayout* l = shown(seg).layout.get();
  const int local = std::clamp(position - segStart(seg), 0, int(l->text().size()));
  const QTextLine line = l->lineForTextPosition(local);
  if (!line.isValid() || y + line.y() < 0 || y + line.y() >= height) return {};
  return QRectF(kMargin + line.cursorToX(local), y + line.y(), 1, line.height()).toAlignedRect();
}

TextView::Place TextView::placeOf(int position) const {
  const int seg = segmentAt(std::clamp(position, 0, int(text_.size())));
  const QTextLayout* l = shown(seg).layout.get();
  const QTextLine line = l->lineForTextPosition(std::clamp(position - segStart(seg), 0, int(l->text().size())));
  return {seg, line.isValid() ? line.lineNumber() : 0};
}

int TextView::firstShown() const {
  const QTextLayout* top = shown(top_.seg).layout.get();
  return segStart(top_.seg) + (top->lineCount() > top_.row ? top->lineAt(top_.row).textStart() : 0);
}

void TextView::showPosition(int position) {
  placeTop(placeOf(position), false);
  afterTopChange();
}

std::pair<int, int> TextView::shownRange() const {
  const int count = shownCount();
  const int height = viewport()->height();
  const int first = firstShown();
  int last = first;
  qreal y = kMargin - rowTop(top_.seg, top_.row);
  for (int seg = top_.seg; seg < count && y < height; ++seg) {
    const Shown& s = shown(seg);
    const QTextLayout* l = s.layout.get();
    for (int row = seg == top_.seg ? top_.row : 0; row < l->lineCount(); ++row) {
      const QTextLine line = l->lineAt(row);
      if (y + line.y() >= height) break;
      last = segStart(seg) + line.textStart() + line.textLength();
    }
    if (l->lineCount() == 0) last = segStart(seg);
    y += s.height;
  }
  return {first, last};
}

// ---- Scrolling.

TextView::Place TextView::endPlace() const {
  const int count = shownCount();
  const qreal room = viewport()->height() - 2 * kMargin;
  qreal below = 0;
  for (int seg = count - 1; seg >= 0; --seg) {
    const Shown& s = shown(seg);
    if (below + s.height > room) {
      // Only the last rows of this one fit.
      const QTextLayout* l = s.layout.get();
      int row = 0;
      while (row + 1 < l->lineCount() && s.height - l->lineAt(row).y() + below > room) ++row;
      if (s.height - rowTop(seg, row) + below > room && seg + 1 < count && row + 1 >= l->lineCount()) return {seg + 1, 0};
      return {seg, row};
    }
    below += s.height;
  }
  return {};
}

void TextView::placeTop(Place p, bool followEnd) {
  const int count = shownCount();
  p.seg = std::clamp(p.seg, 0, count - 1);
  p.row = std::clamp(p.row, 0, rows(p.seg) - 1);
  if (complete_) {
    const Place end = endPlace();
    if (end < p) p = end;
    followEnd = followEnd || p == end;
  }
  top_ = p;
  followEnd_ = followEnd;
}

void TextView::afterTopChange() {
  syncBar();
  viewport()->update();
}

void TextView::scrollRows(int n) {
  Place p = top_;
  const int count = shownCount();
  const Place end = lastPlace();
  for (; n > 0 && p < end; --n) {
    if (p.row + 1 < rows(p.seg)) ++p.row;
    else if (p.seg + 1 < count) p = {p.seg + 1, 0};
    else break;
  }
  for (; n < 0; ++n) {
    if (p.row > 0) --p.row;
    else if (p.seg > 0) p = {p.seg - 1, rows(p.seg - 1) - 1};
    else break;
  }
  placeTop(p, false);
  afterTopChange();
}

void TextView::setTopLine(int line) {
  if (line >= shownCount() - 1 && (!complete_ || line >= shownCount())) {
    scrollToEnd();
    return;
  }
  placeTop({std::max(0, line), 0}, false);
  afterTopChange();
}

void TextView::scrollToTop() {
  placeTop({}, false);
  afterTopChange();
}

void TextView::scrollToEnd() {
  // Before the index is whole, the view keeps to the end of what is indexed until it is.
  placeTop(lastPlace(), true);
  afterTopChange();
}

int TextView::barSteps() const {
  return int(std::clamp<qint64>((std::numeric_limits<int>::max() - 1) / (qint64(segs_.size()) + 1), 1, kBarSteps));
}

int TextView::barValue(Place p) const {
  const int steps = barSteps();
  if (p.row == 0 || p.seg >= shownCount()) return p.seg * steps;
  return p.seg * steps + int(qint64(p.row) * steps / rows(p.seg));
}

TextView::Place TextView::barPlace(int value) const {
  const int steps = barSteps();
  const int seg = std::clamp(value / steps, 0, shownCount() - 1);
  // Rounded up, so that the value of a place gives that place back.
  return {seg, int((qint64(value - seg * steps) * rows(seg) + steps - 1) / steps)};
}

void TextView::syncBar() {
  QScrollBar* bar = verticalScrollBar();
  syncing_ = true;
  const int count = shownCount();
  // The bar's page is what one screen shows from the top.
  Place below = top_;
  for (int n = rowsPerPage(); n > 0 && below.seg < count;) {
    const int left = rows(below.seg) - below.row;
    if (n < left) {
      below.row += n;
      break;
    }
    n -= left;
    below = {below.seg + 1, 0};
  }
  const int top = barValue(top_);
  bar->setRange(0, barValue(lastPlace()));
  bar->setPageStep(std::max(1, barValue(below) - top));
  bar->setSingleStep(barSteps());
  if (!bar->isSliderDown()) bar->setValue(top);
  syncing_ = false;
}

void TextView::scrollContentsBy(int, int) {
  if (syncing_) return;
  // Moved by the user on the scroll bar.
  QScrollBar* bar = verticalScrollBar();
  const int value = bar->value();
  if (value >= bar->maximum() && value > 0) {
    placeTop(lastPlace(), true);
  } else {
    placeTop(barPlace(value), false);
  }
  viewport()->update();
}

bool TextView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == verticalScrollBar() && e->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(e));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, e);
}

void TextView::relayoutKeepingTop() {
  // The character first shown stays first; a view at the end stays there.
  top_.seg = std::clamp(top_.seg, 0, shownCount() - 1);
  const int first = firstShown();
  dropLayouts();
  cachedWidth_ = layoutWidth();
  placeTop(followEnd_ ? lastPlace() : placeOf(first), followEnd_);
  afterTopChange();
}

void TextView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  if (layoutWidth() != cachedWidth_) relayoutKeepingTop();
  else afterTopChange();
}

void TextView::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) relayoutKeepingTop();
  else if (e->type() == QEvent::LayoutDirectionChange) relayoutKeepingTop();
}

void TextView::timerEvent(QTimerEvent* e) {
  if (e->timerId() == indexTimer_.timerId()) {
    indexStep(kIndexStep);
    if (complete_) indexTimer_.stop();
    if (followEnd_) placeTop(lastPlace(), true);
    afterTopChange();
  } else if (e->timerId() == autoScroll_.timerId()) {
    if (press_ != Press::Select) {
      stopAutoScroll();
      return;
    }
    const int height = viewport()->height();
    const qreal line = std::max<qreal>(1, QFontMetricsF(font()).lineSpacing());
    int step = 0;
    if (lastMouse_.y() < 0) step = -1 - int(-lastMouse_.y() / line);
    else if (lastMouse_.y() >= height) step = 1 + int((lastMouse_.y() - height) / line);
    if (step == 0) {
      stopAutoScroll();
      return;
    }
    scrollRows(std::clamp(step, -rowsPerPage(), rowsPerPage()));
    extendTo(lastMouse_);
  } else if (e->timerId() == tripleClick_.timerId()) {
    tripleClick_.stop();
  } else {
    QAbstractScrollArea::timerEvent(e);
  }
}

// ---- Drawing.

void TextView::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  // The rows of the top segment above the first one shown stay out of the margin.
  const QRect clip = e->rect() & QRect(0, kMargin, viewport()->width(), viewport()->height() - kMargin);
  painter.setClipRect(clip);
  const QPalette::ColorGroup group =
      !isEnabled() ? QPalette::Disabled : (isActiveWindow() ? QPalette::Active : QPalette::Inactive);
  const QPalette::ColorGroup selectionGroup = hasFocus() ? QPalette::Active : QPalette::Inactive;
  const QPalette& pal = palette();
  painter.setPen(pal.color(group, QPalette::Text));
  QTextCharFormat selected;
  selected.setBackground(pal.brush(selectionGroup, QPalette::Highlight));
  selected.setForeground(pal.brush(selectionGroup, QPalette::HighlightedText));
  const int selStart = selectionStart();
  const int selEnd = selectionEnd();
  const int count = shownCount();
  const int height = viewport()->height();
  const qreal space = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));

  qreal y = kMargin - rowTop(top_.seg, top_.row);
  for (int seg = top_.seg; seg < count && y < height; ++seg) {
    const Shown& s = shown(seg);
    if (y + s.height > clip.top() && y < clip.bottom() + 1) {
      const int start = segStart(seg);
      const int end = contentEnd(seg);
      QList<QTextLayout::FormatRange> selections;
      if (selEnd > start && selStart < end) {
        QTextLayout::FormatRange r;
        r.start = std::max(selStart, start) - start;
        r.length = std::min(selEnd, end) - start - r.start;
        r.format = selected;
        selections.push_back(r);
      }
      s.layout->draw(&painter, QPointF(kMargin, y), selections, clip);
      // A selected line end shows as a blank's width of selection after the line.
      const int next = std::size_t(seg) + 1 < segs_.size() ? segStart(seg + 1) : end;
      if (next > end && selStart <= end && selEnd >= next && s.layout->lineCount() > 0) {
        const QTextLine last = s.layout->lineAt(s.layout->lineCount() - 1);
        painter.fillRect(QRectF(kMargin + last.naturalTextWidth(), y + last.y(), space, last.height()),
                         selected.background());
      }
    }
    y += s.height;
  }
}

// ---- Keys.

void TextView::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) {
    copy();
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    selectAll();
    setPrimary();
    return;
  }
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool plainOrCtrlShift = !(mods & ~(Qt::ControlModifier | Qt::ShiftModifier));
  switch (e->key()) {
    case Qt::Key_Up: scrollRows(-1); return;
    case Qt::Key_Down: scrollRows(1); return;
    case Qt::Key_Left:
    case Qt::Key_Right: return;  // the lines are wrapped: nothing to the side
    case Qt::Key_PageUp: scrollRows(-pageRows()); return;
    case Qt::Key_PageDown: scrollRows(pageRows()); return;
    case Qt::Key_Space:
      if (mods & ~Qt::ShiftModifier) break;
      scrollRows((mods & Qt::ShiftModifier ? -1 : 1) * pageRows());
      return;
    case Qt::Key_Home:
      if (!plainOrCtrlShift) break;
      scrollToTop();
      return;
    case Qt::Key_End:
      if (!plainOrCtrlShift) break;
      scrollToEnd();
      return;
    default: break;
  }
  e->ignore();
}

// ---- The mouse.

std::pair<int, int> TextView::wordAt(int position) const {
  const int seg = segmentAt(position);
  const int start = segStart(seg);
  const QString part = text_.mid(start, contentEnd(seg) - start);
  if (part.isEmpty()) return {position, position};
  const int at = std::clamp(position - start, 0, int(part.size()) - 1);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, part);
  finder.setPosition(at);
  const int from = finder.isAtBoundary() ? at : int(finder.toPreviousBoundary());
  finder.setPosition(at);
  int to = int(finder.toNextBoundary());
  if (to < 0) to = int(part.size());
  return {start + std::max(0, from), start + to};
}

std::pair<int, int> TextView::lineAt(int position) const {
  // The whole line of the text with its line end, whatever the segments it is cut in.
  int first = segmentAt(position);
  const QChar* s = text_.constData();
  while (first > 0 && !IsLineEnd(s[segStart(first) - 1].unicode())) --first;
  int last = segmentAt(position);
  while (last + 1 < shownCount() && contentEnd(last) == segStart(last + 1)) ++last;
  const int end = std::size_t(last) + 1 < segs_.size() ? segStart(last + 1) : contentEnd(last);
  return {segStart(first), end};
}

void TextView::extendTo(QPoint point) {
  if (unit_ == Unit::Chars) {
    setSelection(anchor_, positionAt(point));
    return;
  }
  const int position = hit(point, true);
  // By whole words or lines: the first one stays selected, the one under the mouse joins.
  const auto [from, to] = unit_ == Unit::Words ? wordAt(position) : lineAt(position);
  if (from < unitFirst_.first) setSelection(unitFirst_.second, from);
  else if (to > unitFirst_.second) setSelection(unitFirst_.first, to);
  else setSelection(unitFirst_.first, unitFirst_.second);
}

void TextView::selectUnit(Unit unit, int position) {
  unit_ = unit;
  unitFirst_ = unit == Unit::Words ? wordAt(position) : lineAt(position);
  setSelection(unitFirst_.first, unitFirst_.second);
  press_ = Press::Select;
}

void TextView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  lastMouse_ = at;
  const int position = positionAt(at);
  if (tripleClick_.isActive() &&
      (at - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
    tripleClick_.stop();
    selectUnit(Unit::Lines, position);
    return;
  }
  unit_ = Unit::Chars;
  if (e->modifiers() & Qt::ShiftModifier) {
    setSelection(anchor_, position);
    press_ = Press::Select;
    return;
  }
  if (hasSelection() && position > selectionStart() && position < selectionEnd()) {
    press_ = Press::MaybeDrag;
    pressPoint_ = at;
    return;
  }
  setSelection(position, position);
  press_ = Press::Select;
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  lastMouse_ = at;
  selectUnit(Unit::Words, hit(at, true));
  doubleClickPoint_ = at;
  tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
}

void TextView::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  lastMouse_ = e->position().toPoint();
  if (press_ == Press::MaybeDrag) {
    if ((lastMouse_ - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
      press_ = Press::None;
      startDrag();
    }
    return;
  }
  if (press_ != Press::Select) return;
  extendTo(lastMouse_);
  if (lastMouse_.y() < 0 || lastMouse_.y() >= viewport()->height()) {
    if (!autoScroll_.isActive()) autoScroll_.start(kAutoScrollMs, this);
  } else {
    autoScroll_.stop();
  }
}

void TextView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  stopAutoScroll();
  const QPoint at = e->position().toPoint();
  if (press_ == Press::MaybeDrag) {
    const int position = positionAt(at);
    setSelection(position, position);
  } else if (press_ == Press::Select) {
    // The selection ends where the button is let go.
    extendTo(at);
  }
  press_ = Press::None;
  setPrimary();
}

void TextView::stopAutoScroll() { autoScroll_.stop(); }

void TextView::startDrag() {
  auto* data = new QMimeData;
  data->setText(selectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

void TextView::wheelEvent(QWheelEvent* e) {
  const QPoint delta = e->angleDelta();
  if (delta.y() == 0) {
    e->ignore();
    return;
  }
  wheelRows_ -= delta.y() / 120.0 * QApplication::wheelScrollLines();
  const int whole = int(wheelRows_);
  wheelRows_ -= whole;
  if (whole != 0) scrollRows(whole);
  e->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu;
  QAction* copyItem = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
  copyItem->setEnabled(hasSelection());
  menu.addSeparator();
  QAction* allItem = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
  allItem->setEnabled(!text_.isEmpty());
  QPointer<TextView> self(this);
  QAction* chosen = menu.exec(e->globalPos());
  if (!self) return;
  if (chosen == copyItem) copy();
  else if (chosen == allItem) selectAll();
}

void TextView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  // A window that came up over a drag takes the release with it: the drag ends here.
  if (press_ == Press::Select) setPrimary();
  stopAutoScroll();
  press_ = Press::None;
  viewport()->update();
}

void TextView::hideEvent(QHideEvent* e) {
  stopAutoScroll();
  press_ = Press::None;
  QAbstractScrollArea::hideEvent(e);
}

}  // namespace platform
