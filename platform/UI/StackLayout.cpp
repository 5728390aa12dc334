/*
 * Lays children out in a row, a column or on top of each other, and animates them as they move,
 * enter and leave. Each child or spacer is an Entry, whose ideal, minimum and maximum sizes feed
 * both the cached totals that Qt asks for and frames(), which divides the given rectangle without
 * moving anything. setGeometry() then applies those frames under the current transaction.
 * setShown() only marks a child that enters and asks for a layout pass, which starts its snapshot;
 * a child that leaves is grabbed first, then taken out of the layout.
 */
#include "platform/UI/StackLayout.hpp"

#include <QWidgetItem>

#include "platform/UI/GhostLayer.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace Platform::UI {

// One slot of the stack. Deleting an entry deletes its layout item, so code that hands the item
// out has to null the pointer first; for a widget only the QWidgetItem goes, not the widget.
struct StackLayout::Entry {
  QLayoutItem* item = nullptr;  // owned; null for a spacer
  ItemOptions options;
  bool spacer = false;
  std::optional<double> spacerMinimum;
  std::unique_ptr<Animated<QRectF>> glide;
  std::unique_ptr<Animated<QRectF>> outer;  // the frame given, as presented (backgrounds follow it)
  bool hidden = false;                      // out of the layout, not removed
  // A live control coming in: it takes its space while hidden, and a snapshot is painted until
  // its transition ends.
  std::optional<Transition> entering;
  std::function<void()> enteringDone;
  bool ghosted = false;
  ~Entry() { delete item; }
  // Entries that are empty get no frame and no spacing. A ghosted one counts although its widget
  // is hidden, because QWidgetItem reports a hidden widget as empty and the space would otherwise
  // close up during the entrance.
  bool empty() const {
    if (spacer) return false;
    if (hidden || item == nullptr) return true;
    return !ghosted && item->isEmpty();
  }
};

namespace {

constexpr double widgetMax = QWIDGETSIZE_MAX;

double along(QSizeF s, bool horizontal) { return horizontal ? s.width() : s.height(); }
double across(QSizeF s, bool horizontal) { return horizontal ? s.height() : s.width(); }
QSizeF make(double main, double cross, bool horizontal) {
  return horizontal ? QSizeF(main, cross) : QSizeF(cross, main);
}

}  // namespace

StackLayout::StackLayout(Kind kind, Options options, QWidget* parent) : QLayout(parent), kind_(kind), options_(options) {
  setContentsMargins(0, 0, 0, 0);
}

StackLayout::~StackLayout() {
  // A nested layout tells its parent when it is deleted (takeAt): let it find nothing.
  auto entries = std::move(entries_);
  entries_.clear();
  entries.clear();
}

// The widget is reparented to the layout's parent widget, which owns it; the entry owns only the
// wrapper item made here.
void StackLayout::add(QWidget* widget, ItemOptions options) {
  addChildWidget(widget);
  auto entry = std::make_unique<Entry>();
  entry->item = new QWidgetItem(widget);
  entry->options = options;
  entries_.push_back(std::move(entry));
  invalidate();
}

void StackLayout::add(QLayout* layout, ItemOptions options) {
  addChildLayout(layout);
  auto entry = std::make_unique<Entry>();
  entry->item = layout;
  entry->options = options;
  entries_.push_back(std::move(entry));
  invalidate();
}

void StackLayout::addSpacer(std::optional<double> minLength) {
  auto entry = std::make_unique<Entry>();
  entry->spacer = true;
  entry->spacerMinimum = minLength;
  entries_.push_back(std::move(entry));
  invalidate();
}

void StackLayout::addItem(QLayoutItem* item) {
  auto entry = std::make_unique<Entry>();
  entry->item = item;
  entries_.push_back(std::move(entry));
  forgetSizes();
}

// Indices count only the entries that have an item, so they differ from positions in entries_.
// With widget, spacer, widget, index 1 is the second widget and count() is 2. takeAt() and count()
// have to keep the same numbering, since Qt walks a layout through all three.
QLayoutItem* StackLayout::itemAt(int index) const {
  int i = 0;
  for (const auto& e : entries_) {
    if (e->item != nullptr && i++ == index) {
      return e->item;
    }
  }
  return nullptr;
}

QLayoutItem* StackLayout::takeAt(int index) {
  int i = 0;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->item != nullptr && i++ == index) {
      // Emptying the pointer before the erase keeps ~Entry from deleting the item, which now
      // belongs to the caller.
      QLayoutItem* item = std::exchange((*it)->item, nullptr);
      entries_.erase(it);
      invalidate();
      return item;
    }
  }
  return nullptr;
}

int StackLayout::count() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->item != nullptr; }));
}

// A control coming in is hidden while its snapshot shows, and a hidden widget's item reports no
// size: ask the widget itself.
QSizeF StackLayout::hint(const Entry& e) {
  if (QWidget* w = e.ghosted ? e.item->widget() : nullptr) return QSizeF(w->sizeHint());
  return QSizeF(e.item->sizeHint());
}

// The size an entry would like. Fixed lengths replace the hint, minimums then raise the result,
// and padding is added last, so the lengths in the options do not include it: width 100, minWidth
// 120 and 8 of padding on both sides give 136.
QSizeF StackLayout::ideal(const Entry& e) const {
  if (e.spacer) {
    return {0, 0};
  }
  QSizeF s = hint(e);
  if (e.options.width) s.setWidth(*e.options.width);
  if (e.options.height) s.setHeight(*e.options.height);
  s.setWidth(std::max(s.width(), e.options.minWidth));
  s.setHeight(std::max(s.height(), e.options.minHeight));
  return s + QSizeF(e.options.padding.horizontal(), e.options.padding.vertical());
}

QSizeF StackLayout::minimum(const Entry& e) const {
  if (e.spacer) {
    // A spacer without a minimum of its own is still one spacing long, on top of the gaps around
    // it.
    const double m = e.spacerMinimum.value_or(options_.spacing);
    return kind_ == Kind::horizontal ? QSizeF(m, 0) : QSizeF(0, m);
  }
  // A fixed-size entry has its ideal as its minimum, so frames() finds nothing to take from it
  // when space is short.
  if (e.options.fixedSize) {
    return ideal(e);
  }
  QWidget* coming = e.ghosted ? e.item->widget() : nullptr;
  QSizeF s = coming != nullptr ? QSizeF(coming->minimumSizeHint().expandedTo(coming->minimumSize())) : QSizeF(e.item->minimumSize());
  s.setWidth(e.options.width ? *e.options.width : std::max(s.width(), e.options.minWidth));
  s.setHeight(e.options.height ? *e.options.height : std::max(s.height(), e.options.minHeight));
  return s + QSizeF(e.options.padding.horizontal(), e.options.padding.vertical());
}

// How far an entry may grow. On each axis a fixed length wins, then a maximum of 0 or more, and a
// negative maximum means that none was set: the item's expanding directions decide between no
// limit and the ideal size. A set maximum does not go below the ideal: maximum 50 with ideal 80
// gives 80.
QSizeF StackLayout::maximum(const Entry& e) const {
  if (e.spacer) {
    return kind_ == Kind::horizontal ? QSizeF(widgetMax, 0) : QSizeF(0, widgetMax);
  }
  const QSizeF id = ideal(e);
  const auto dirs = e.item->expandingDirections();
  auto axis = [&](std::optional<double> fixed, double max, double idealSize, Qt::Orientation o, double padding) {
    if (fixed) return *fixed + padding;
    if (max >= 0) return std::isinf(max) ? widgetMax : std::max(max + padding, idealSize);
    return (dirs & o) ? widgetMax : idealSize;
  };
  return {axis(e.options.width, e.options.maxWidth, id.width(), Qt::Horizontal, e.options.padding.horizontal()),
          axis(e.options.height, e.options.maxHeight, id.height(), Qt::Vertical, e.options.padding.vertical())};
}

// Measured once and kept until forgetSizes(), as are the minimum and the maximum; a change that
// affects sizes has to go through invalidate() or forgetSizes() to be seen.
QSize StackLayout::sizeHint() const {
  if (!sizes_.hint) sizes_.hint = measureHint();
  return *sizes_.hint;
}

QSize StackLayout::measureHint() const {
  const bool h = kind_ == Kind::horizontal;
  double main = 0;
  double cross = 0;
  int visible = 0;
  for (const auto& e : entries_) {
    if (e->empty()) continue;
    // A spacer's ideal is zero, so its minimum is used here. In a row with spacing 8, widgets of
    // 40 and 60 around a plain spacer need 40 + 8 + 60 plus two gaps of 8, which is 124.
    const QSizeF s = e->spacer ? minimum(*e) : ideal(*e);
    if (kind_ == Kind::overlay) {
      main = std::max(main, s.width());
      cross = std::max(cross, s.height());
    } else {
      main += along(s, h);
      cross = std::max(cross, across(s, h));
    }
    ++visible;
  }
  if (kind_ != Kind::overlay && visible > 1) main += options_.spacing * (visible - 1);
  const QMargins m = contentsMargins();
  const QSizeF s = kind_ == Kind::overlay ? QSizeF(main, cross) : make(main, cross, h);
  // Rounded up, so that a fractional length does not leave the children a pixel short.
  return QSize(static_cast<int>(std::ceil(s.width())) + m.left() + m.right(),
               static_cast<int>(std::ceil(s.height())) + m.top() + m.bottom());
}

QSize StackLayout::minimumSize() const {
  if (!sizes_.minimum) sizes_.minimum = measureMinimum();
  return *sizes_.minimum;
}

QSize StackLayout::measureMinimum() const {
  const bool h = kind_ == Kind::horizontal;
  double main = 0;
  double cross = 0;
  int visible = 0;
  for (const auto& e : entries_) {
    if (e->empty()) continue;
    const QSizeF s = minimum(*e);
    if (kind_ == Kind::overlay) {
      main = std::max(main, s.width());
      cross = std::max(cross, s.height());
    } else {
      main += along(s, h);
      cross = std::max(cross, across(s, h));
    }
    ++visible;
  }
  if (kind_ != Kind::overlay && visible > 1) main += options_.spacing * (visible - 1);
  const QMargins m = contentsMargins();
  const QSizeF s = kind_ == Kind::overlay ? QSizeF(main, cross) : make(main, cross, h);
  return QSize(static_cast<int>(std::ceil(s.width())) + m.left() + m.right(),
               static_cast<int>(std::ceil(s.height())) + m.top() + m.bottom());
}

QSize StackLayout::maximumSize() const {
  if (!sizes_.maximum) sizes_.maximum = measureMaximum();
  return *sizes_.maximum;
}

QSize StackLayout::measureMaximum() const {
  // A stack grows as far as what it holds: a row with a spacer fills the width.
  const bool h = kind_ == Kind::horizontal;
  double main = 0;
  double cross = 0;
  int visible = 0;
  for (const auto& e : entries_) {
    if (e->empty()) continue;
    const QSizeF s = maximum(*e);
    if (kind_ == Kind::overlay) {
      main = std::max(main, s.width());
      cross = std::max(cross, s.height());
    } else {
      // The sum stops at Qt's largest widget size, so several unlimited children still give a
      // value that expandingDirections() recognises as unlimited.
      main = std::min(widgetMax, main + along(s, h));
      cross = std::max(cross, across(s, h));
    }
    ++visible;
  }
  if (kind_ != Kind::overlay && visible > 1) main = std::min(widgetMax, main + options_.spacing * (visible - 1));
  // The maximum is not allowed below the size hint, which also covers margins and a stack with
  // nothing visible in it.
  const QSize floor = sizeHint();
  const QSizeF s = kind_ == Kind::overlay ? QSizeF(main, cross) : make(main, cross, h);
  return QSize(std::max(floor.width(), static_cast<int>(std::min(widgetMax, s.width()))),
               std::max(floor.height(), static_cast<int>(std::min(widgetMax, s.height()))));
}

// A stack expands where its maximum is unlimited. An enclosing stack reads this in maximum(), and
// so a spacer deep inside a nested row lets the outer entry grow too.
Qt::Orientations StackLayout::expandingDirections() const {
  const QSize max = maximumSize();
  Qt::Orientations o;
  if (max.width() >= QWIDGETSIZE_MAX) o |= Qt::Horizontal;
  if (max.height() >= QWIDGETSIZE_MAX) o |= Qt::Vertical;
  return o;
}

void StackLayout::invalidate() {
  forgetSizes();
  QLayout::invalidate();
}

// Goes down only through stacks nested directly as layouts; a layout of another kind ends the
// descent on that branch.
void StackLayout::forgetTree() {
  sizes_ = {};
  for (const auto& e : entries_) {
    if (auto* nested = e->item != nullptr ? dynamic_cast<StackLayout*>(e->item->layout()) : nullptr) nested->forgetTree();
  }
}

void StackLayout::forgetSizes() {
  // Qt tells a widget's top layout when a child widget's size changes, not the stack holding it,
  // and a widget's size is its layout's: every stack of the widget forgets, then those of the
  // widgets around it.
  for (StackLayout* stack = this; stack != nullptr;) {
    // Climbs to the outermost stack of this widget first, so that the walk down also reaches
    // sibling stacks.
    StackLayout* top = stack;
    while (auto* up = dynamic_cast<StackLayout*>(top->parent())) top = up;
    top->forgetTree();
    QWidget* owner = top->parentWidget();
    // A window is not laid out by its parent widget, so the walk ends there. It also ends at a
    // surrounding widget whose layout is not a stack.
    QWidget* around = owner != nullptr && !owner->isWindow() ? owner->parentWidget() : nullptr;
    stack = around != nullptr ? dynamic_cast<StackLayout*>(around->layout()) : nullptr;
  }
}

// Spacers alone leave a stack empty, although Entry::empty() counts them as present: a nested
// stack whose children are all hidden then takes no space or spacing in its parent.
bool StackLayout::isEmpty() const {
  return std::all_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->spacer || e->empty(); });
}

// Computes one frame per entry, at the same index as in entries_; empty entries keep a null
// rectangle. Padding is still part of the frames and the offset is not applied yet: setGeometry()
// and place() see to both.
std::vector<QRectF> StackLayout::frames(const QRectF& outer) const {
  const QMargins m = contentsMargins();
  const QRectF rect = outer.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  std::vector<QRectF> out(entries_.size());
  if (kind_ == Kind::overlay) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const auto& e = *entries_[i];
      if (e.empty()) continue;
      const QSizeF id = ideal(e);
      const QSizeF max = maximum(e);
      // Grows to the maximum, keeps at least the ideal, and stays within the rectangle in any
      // case. With ideal 80 and maximum 120, a width of 200 gives 120 and a width of 60 gives 60.
      const QSizeF size(std::min(rect.width(), std::max(id.width(), std::min(max.width(), rect.width()))),
                        std::min(rect.height(), std::max(id.height(), std::min(max.height(), rect.height()))));
      const Alignment a = e.options.alignment.value_or(options_.alignment);
      out[i] = aligned(rect, size, a, e.options.verticalAlignment.value_or(a));
    }
    return out;
  }
  const bool h = kind_ == Kind::horizontal;
  std::vector<std::size_t> visible;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i]->empty()) visible.push_back(i);
  }
  if (visible.empty()) return out;
  const double available = along(rect.size(), h) - options_.spacing * static_cast<double>(visible.size() - 1);
  std::vector<double> size(entries_.size(), 0);
  std::vector<double> lo(entries_.size(), 0);
  std::vector<double> hi(entries_.size(), 0);
  double total = 0;
  for (auto i : visible) {
    const auto& e = *entries_[i];
    lo[i] = along(minimum(e), h);
    hi[i] = along(maximum(e), h);
    // Everything starts at its ideal length, spacers at their minimum; only the difference from
    // the available length is then shared out.
    size[i] = e.spacer ? lo[i] : std::max(lo[i], along(ideal(e), h));
    total += size[i];
  }
  double surplus = available - total;
  if (surplus > 1e-9) {
    // Equal shares to whatever can still grow, until the surplus is gone or nothing can.
    for (int round = 0; round < 64 && surplus > 1e-9; ++round) {
      std::vector<std::size_t> growing;
      for (auto i : visible) {
        if (size[i] < hi[i] - 1e-9) growing.push_back(i);
      }
      if (growing.empty()) break;
      // Each round either uses up the surplus or brings at least one entry to its maximum. A
      // surplus of 90 over entries with room for 10, 50 and 50 has a share of 30: they take 10, 30
      // and 30, and the next round splits the remaining 20 between the last two.
      const double share = surplus / static_cast<double>(growing.size());
      for (auto i : growing) {
        const double add = std::min(share, hi[i] - size[i]);
        size[i] += add;
        surplus -= add;
      }
    }
  } else if (surplus < -1e-9) {
    // The deficit comes from the lowest priority first, in equal shares down to each minimum.
    std::map<double, std::vector<std::size_t>> byPriority;
    for (auto i : visible) byPriority[entries_[i]->options.priority].push_back(i);
    double deficit = -surplus;
    // The map runs through its keys in ascending order. With a deficit of 30, a priority 0 entry
    // that can give up 20 does so before a priority 1 entry gives the other 10. What is left when
    // all are at their minimum stays, and the last frames run past the end of the rectangle.
    for (auto& [priority, group] : byPriority) {
      for (int round = 0; round < 64 && deficit > 1e-9; ++round) {
        std::vector<std::size_t> shrinking;
        for (auto i : group) {
          if (size[i] > lo[i] + 1e-9) shrinking.push_back(i);
        }
        if (shrinking.empty()) break;
        const double share = deficit / static_cast<double>(shrinking.size());
        for (auto i : shrinking) {
          const double take = std::min(share, size[i] - lo[i]);
          size[i] -= take;
          deficit -= take;
        }
      }
      if (deficit <= 1e-9) break;
    }
  }
  double position = h ? rect.x() : rect.y();
  const double crossStart = h ? rect.y() : rect.x();
  const double crossExtent = across(rect.size(), h);
  for (auto i : visible) {
    const auto& e = *entries_[i];
    double crossSize = 0;
    Alignment a = e.options.alignment.value_or(options_.alignment);
    if (!e.spacer) {
      const double maxCross = across(maximum(e), h);
      const double idealCross = across(ideal(e), h);
      // Across the stack an entry grows up to its maximum or the extent, whichever is smaller;
      // unless it fills, its ideal is a lower bound within that extent.
      crossSize = a == Alignment::fill ? std::min(maxCross, crossExtent)
                                       : std::min(crossExtent, std::max(idealCross, std::min(maxCross, crossExtent)));
      crossSize = std::max(crossSize, std::min(crossExtent, across(minimum(e), h)));
      // A filling child whose maximum is smaller than the extent cannot cover it, so it sits at
      // the leading edge.
      if (a == Alignment::fill) a = Alignment::leading;
    }
    // The band spans the whole extent across and exactly the entry's length along, so alignment
    // only has an effect across.
    const QRectF band = h ? QRectF(position, crossStart, size[i], crossExtent)
                          : QRectF(crossStart, position, crossExtent, size[i]);
    out[i] = h ? aligned(band, QSizeF(size[i], crossSize), Alignment::leading, a)
               : aligned(band, QSizeF(crossSize, size[i]), a, Alignment::leading);
    position += size[i] + options_.spacing;
  }
  return out;
}

// Moves one child to its frame, gliding there if the transaction animates and the widget is on
// screen, otherwise at once. A nested layout has no widget and is set directly; if it is a stack,
// its own children glide in its setGeometry().
void StackLayout::place(Entry& e, const QRectF& frame) {
  // Padding comes off the frame; a fixed frame larger than its child aligns the child inside.
  QRectF inner = e.options.padding.inset(frame);
  if (e.options.width || e.options.height) {
    const QSizeF hint = e.item->sizeHint();
    QSizeF child(e.options.width ? std::min(inner.width(), std::max<double>(hint.width(), 0)) : inner.width(),
                 e.options.height ? std::min(inner.height(), std::max<double>(hint.height(), 0)) : inner.height());
    // A child that expands takes the whole fixed frame. One that does not keeps its hint: 40 wide
    // in a frame of 100, it has 30 free on either side.
    if (e.item->expandingDirections() & Qt::Horizontal) child.setWidth(inner.width());
    if (e.item->expandingDirections() & Qt::Vertical) child.setHeight(inner.height());
    inner = centred(inner, child);
  }
  inner.translate(e.options.offset);
  QWidget* widget = e.item->widget();
  const Transaction& tx = Transaction::current();
  if (widget != nullptr && tx.animates() && widget->isVisible()) {
    if (!e.glide) {
      // The glide starts from where the widget is now and is kept for later moves.
      e.glide = std::make_unique<Animated<QRectF>>(widget, QRectF(widget->geometry()));
      QPointer<QWidget> guard(widget);
      e.glide->onFrame = [guard](const QRectF& r) {
        if (guard) guard->setGeometry(r.toAlignedRect());
      };
    }
    e.glide->set(inner, tx);
    return;
  }
  if (e.glide) {
    // Without this return, a plain layout pass in the middle of a glide would make the widget jump
    // to its end.
    if (e.glide->isAnimating() && e.glide->target() == inner) return;  // a later pass lets the glide run on
    // For a new target the glide is set there without animation, so that its old course does not
    // pull the widget back.
    e.glide->set(inner, Transaction::none());
  }
  e.item->setGeometry(inner.toRect());
}

void StackLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const auto all = frames(QRectF(rect));
  const Transaction& tx = Transaction::current();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto& e = *entries_[i];
    if (e.spacer || e.empty()) continue;
    const QRectF outer = all[i].translated(e.options.offset);
    // The first frame is taken as it is, since there is nothing to animate from. Later only a
    // changed target is set, which leaves a running animation undisturbed by repeated passes.
    if (!e.outer) {
      e.outer = std::make_unique<Animated<QRectF>>(parentWidget(), outer);
    } else if (outer != e.outer->target()) {
      e.outer->set(outer, tx);
    }
    if (e.entering) {
      // A control coming in is placed at once; its snapshot shows the transition.
      e.item->setGeometry(e.options.padding.inset(all[i]).translated(e.options.offset).toRect());
      QWidget* widget = e.item->widget();
      // Taken out of the entry so that the entrance starts once; the next pass treats the child
      // like any other.
      const Transition t = *std::exchange(e.entering, std::nullopt);
      auto done = std::exchange(e.enteringDone, {});
      const Transaction run = t.own ? tx.overriding(*t.own) : tx;
      QPointer<QWidget> guard(widget);
      // Used only to compare addresses: the entry may have been removed by the time the snapshot
      // ends, so it is looked up in entries_ before it is touched.
      Entry* raw = &e;
      auto finish = [this, guard, raw, done] {
        for (auto& entry : entries_) {
          if (entry.get() == raw) {
            entry->ghosted = false;  // measured as the widget it is again
            forgetSizes();
          }
        }
        if (guard) guard->show();
        if (done) done();
      };
      // Without a visible parent or an animating transaction there is no snapshot, and the widget
      // is shown straight away.
      if (widget != nullptr && parentWidget() != nullptr && parentWidget()->isVisible() && run.animates()) {
        // A widget that has not been shown yet may lack its style, and the snapshot has to look
        // like the widget that replaces it. It already has its final geometry from above.
        widget->ensurePolished();
        GhostLayer::of(*parentWidget())
            .add(widget->grab(), QRectF(widget->geometry()), t.insertion, 0.0, 1.0, run, std::move(finish));
      } else {
        finish();
      }
      continue;
    }
    place(e, all[i]);
  }
}

// Spacers have a null item, so a null argument must not match them.
StackLayout::Entry* StackLayout::find(const QLayoutItem* item) const {
  for (const auto& e : entries_) {
    if (e->item == item && item != nullptr) return e.get();
  }
  return nullptr;
}

// The frame as animated at this moment, with padding and offset; nothing for an unknown item or
// one not laid out yet.
std::optional<QRectF> StackLayout::presentedFrame(const QLayoutItem* item) const {
  const Entry* e = find(item);
  if (e == nullptr || !e->outer) return std::nullopt;
  return e->outer->value();
}

std::optional<ItemOptions> StackLayout::options(const QLayoutItem* item) const {
  const Entry* e = find(item);
  if (e == nullptr) return std::nullopt;
  return e->options;
}

void StackLayout::setOptions(const QLayoutItem* item, const ItemOptions& options) {
  if (Entry* e = find(item)) {
    e->options = options;
    invalidate();
  }
}

// Changes only whether the item takes part in the layout. The widget's own visibility is left
// alone, unlike in setShown().
void StackLayout::setItemHidden(const QLayoutItem* item, bool hidden) {
  if (Entry* e = find(item); e != nullptr && e->hidden != hidden) {
    e->hidden = hidden;
    invalidate();
  }
}

void StackLayout::setShown(QWidget* widget, bool shown, const Transaction& tx, const Transition& transition,
                           std::function<void()> done) {
  Entry* e = nullptr;
  for (const auto& entry : entries_) {
    if (entry->item != nullptr && entry->item->widget() == widget && widget != nullptr) e = entry.get();
  }
  if (e == nullptr) {
    if (done) done();
    return;
  }
  // Laying out at once, inside the scope, makes the siblings move under this transaction. While
  // the parent is not visible the change waits for a later pass, and so does an entrance.
  const auto relayout = [this](const Transaction& t) {
    invalidate();
    if (parentWidget() != nullptr && parentWidget()->isVisible()) {
      TransactionScope scope(t);
      activate();
    }
  };
  if (shown) {
    if (!e->hidden && !widget->isHidden() && !e->ghosted) {
      if (done) done();
      return;
    }
    e->hidden = false;
    e->ghosted = true;  // takes its space while its snapshot comes in
    e->entering = transition;
    e->enteringDone = std::move(done);
    relayout(tx);
    return;
  }
  if (e->hidden) {
    if (done) done();
    return;
  }
  const Transaction run = transition.own ? tx.overriding(*transition.own) : tx;
  QWidget* host = parentWidget();
  const bool visible = widget->isVisible() && host != nullptr && host->isVisible();
  // The picture and the frame are taken before the widget is hidden and the siblings move in; the
  // snapshot then fades at the old place.
  QPixmap image = visible && run.animates() ? widget->grab() : QPixmap();
  const QRectF frame(widget->geometry());
  e->hidden = true;
  e->ghosted = false;
  // An entrance still waiting for a layout pass is dropped, or that pass would start it for a
  // child that has left.
  e->entering.reset();
  widget->hide();
  relayout(run);
  // The callback waits for the snapshot to end, or runs now if none was taken. Slot deletes its
  // old child in it.
  if (host != nullptr && !image.isNull()) {
    GhostLayer::of(*host).add(std::move(image), frame, transition.removal, 1.0, 0.0, run, std::move(done));
  } else if (done) {
    done();
  }
}

}  // namespace Platform::UI
