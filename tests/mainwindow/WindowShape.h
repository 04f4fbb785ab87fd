#pragma once
// Checks of a window's shape that a broken layout fails: texts cut by their control, and
// visible controls lying over one another.

#include "platform/controls/DesktopBevelButton.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCheckBox.h"
#include "platform/controls/DesktopControl.h"
#include "platform/controls/DesktopSegmentedButton.h"
#include "platform/controls/DesktopTabPanel.h"
#include "platform/core/DesktopWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QTreeView>
#include <map>
#include <set>
#include <utility>

namespace shape {

inline QString key(const platform::DesktopControl* c) {
  return c->Index() >= 0 ? c->Name() + QString::number(c->Index()) : c->Name();
}

// One line per heading of a list that its column cuts while the list is sorted by that
// column (the sort indicator takes its room from the heading); empty when all fit.
inline QStringList HeadingsThatDoNotFit(const platform::DesktopControl* c, const QTreeView* view) {
  QStringList out;
  const QHeaderView* h = view->header();
  if (h->isHidden() || !h->model()) return out;
  for (int column = 0; column < h->count(); ++column) {
    if (h->isSectionHidden(column) || h->sectionSize(column) == 0) continue;
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.state |= QStyle::State_Horizontal;
    opt.orientation = Qt::Horizontal;
    opt.text = h->model()->headerData(column, Qt::Horizontal).toString();
    if (opt.text.trimmed().isEmpty()) continue;
    opt.sortIndicator = QStyleOptionHeader::SortDown;
    opt.rect = QRect(0, 0, h->sectionSize(column), h->isVisible() ? h->height() : h->sizeHint().height());
    const int room = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h).width();
    const int need = opt.fontMetrics.horizontalAdvance(opt.text);
    if (need > room)
      out << QStringLiteral("%1 heading %2 \"%3\": needs %4, has %5 beside the sort indicator")
                 .arg(key(c))
                 .arg(column)
                 .arg(opt.text)
                 .arg(need)
                 .arg(room);
  }
  return out;
}

// One line per text that its control cuts, in width or in height; empty when all fit.
inline QStringList TextsThatDoNotFit(const platform::DesktopWindow& w) {
  QStringList out;
  auto check = [&out](const platform::DesktopControl* c, const QString& text, const QFont& font, QRect room,
                      bool wrap = false) {
    if (text.trimmed().isEmpty()) return;
    const QFontMetrics fm(font);
    QSize need(fm.horizontalAdvance(text), fm.height());
    if (wrap) need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text).size();
    if (need.width() > room.width() || need.height() > room.height())
      out << QStringLiteral("%1 \"%2\": needs %3 x %4, has %5 x %6")
                 .arg(key(c), text)
                 .arg(need.width())
                 .arg(need.height())
                 .arg(room.width())
                 .arg(room.height());
  };
  for (int i = 0; i < w.ControlCount(); ++i) {
    const platform::DesktopControl* c = w.ControlAt(i);
    QWidget* widget = c->widget();
    QStyle* style = widget->style();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      check(c, label->text(), label->font(), label->contentsRect(), label->wordWrap());
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      QStyleOptionButton opt;
      opt.initFrom(box);
      opt.rect = box->rect();
      opt.text = box->text();
      check(c, box->text(), box->font(), style->subElementRect(QStyle::SE_CheckBoxContents, &opt, box));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QStyleOptionButton opt;
      opt.initFrom(button);
      opt.rect = button->rect();
      opt.text = button->text();
      check(c, button->text(), button->font(), style->subElementRect(QStyle::SE_PushButtonContents, &opt, button));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->isReadOnly()) {
      // What the program shows in a field the user does not type in.
      QStyleOptionFrame opt;
      opt.initFrom(edit);
      opt.rect = edit->rect();
      opt.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
      const QMargins margins = edit->textMargins();
      const QRect room = style->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                             .adjusted(margins.left() + 2, 0, -margins.right() - 2, 0);  // the field's own 2 px
      check(c, edit->text(), edit->font(), room);
    } else if (auto* view = qobject_cast<QTreeView*>(widget)) {
      out << HeadingsThatDoNotFit(c, view);
    } else if (auto* segmented = dynamic_cast<const platform::DesktopSegmentedButton*>(c)) {
      for (int s = 0; s < segmented->SegmentCount(); ++s) {
        QToolButton* b = segmented->SegmentAt(s)->button();
        check(c, b->text(), b->font(), b->rect().adjusted(2, 2, -2, -2));
      }
    }
  }
  return out;
}

// The controls drawn at window level now (their own visibility, their page shown), with a
// size. Controls inside another control and the tab panel that holds the pages are left out.
inline std::vector<const platform::DesktopControl*> DrawnControls(const platform::DesktopWindow& w) {
  std::vector<const platform::DesktopControl*> out;
  for (int i = 0; i < w.ControlCount(); ++i) {
    const platform::DesktopControl* c = w.ControlAt(i);
    QWidget* widget = c->widget();
    if (widget->parentWidget() != w.contentWidget() || widget->isHidden()) continue;
    if (dynamic_cast<const platform::DesktopTabPanel*>(c)) continue;
    if (widget->width() <= 0 || widget->height() <= 0) continue;
    out.push_back(c);
  }
  return out;
}

// One line per pair of drawn controls that lie over one another, but the pairs built to
// overlap (given by their keys, either order).
inline QStringList Overlaps(const platform::DesktopWindow& w, const std::set<std::pair<QString, QString>>& allowed) {
  QStringList out;
  const auto drawn = DrawnControls(w);
  for (std::size_t i = 0; i < drawn.size(); ++i)
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      const QString a = key(drawn[i]), b = key(drawn[j]);
      if (allowed.count({a, b}) || allowed.count({b, a})) continue;
      const QRect ra = drawn[i]->widget()->geometry(), rb = drawn[j]->widget()->geometry();
      if (ra.intersects(rb))
        out << QStringLiteral("%1 (%2,%3 %4x%5) and %6 (%7,%8 %9x%10)")
                   .arg(a)
                   .arg(ra.x())
                   .arg(ra.y())
                   .arg(ra.width())
                   .arg(ra.height())
                   .arg(b)
                   .arg(rb.x())
                   .arg(rb.y())
                   .arg(rb.width())
                   .arg(rb.height());
    }
  return out;
}

// The main window's pairs built to lie over one another: the class dot over the button
// that takes its clicks, and the splitter, a thin handle laid across the gap between the
// list and the message text, over their edges and over the dot at the text's corner.
inline const std::set<std::pair<QString, QString>> kMainWindowOverlaps = {
    {"BevButtTouchEsp", "CanvPtitRond"},  {"StaticTextSep", "ListBoxMessages"}, {"StaticTextSep", "TxtAreaSource"},
    {"StaticTextSep", "BevButtTouchEsp"}, {"StaticTextSep", "CanvPtitRond"}};

// Every control's place, by key, to compare two layouts.
inline std::map<QString, QRect> Places(const platform::DesktopWindow& w) {
  std::map<QString, QRect> out;
  for (int i = 0; i < w.ControlCount(); ++i) {
    const platform::DesktopControl* c = w.ControlAt(i);
    out[key(c)] = QRect(c->Left(), c->Top(), c->Width(), c->Height());
  }
  return out;
}

}  // namespace shape
