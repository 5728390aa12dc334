#include "platform/UI/KeyedList.hpp"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <unordered_set>

namespace Platform::UI {

struct ListBase::Entry {
  std::string id;
  QPointer<QWidget> row;
  std::unique_ptr<Animated<QRectF>> frame;
  // While an insertion or removal transition runs: the snapshot painted instead of the row.
  QPixmap ghost;
  std::unique_ptr<Animated<double>> presence;
  bool entering = false;
  std::size_t source = 0;  // the row's index in the latest pass (lazy lists build from it)
  double extent = -1;      // last measured along the axis; -1: not yet (lazy lists)
};

namespace {
// The size a row takes: its ideal size, or for an unbuilt lazy row its last measured or
// estimated extent along the axis.
QSize rowHint(const ListBase::Options& o, const QWidget* row, double extent) {
  if (row != nullptr) return row->sizeHint();
  const int main = static_cast<int>(std::ceil(extent >= 0 ? extent : o.estimatedExtent));
  return o.axis == Axis::vertical ? QSize(0, main) : QSize(main, 0);
}
}  // namespace

ListBase::ListBase(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {}

ListBase::~ListBase() = default;

std::vector<std::string> ListBase::ids() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e->id);
  return out;
}

QWidget* ListBase::rowWidget(const std::string& id) const {
  for (const auto& e : entries_) {
    if (e->id == id) return e->row;
  }
  return nullptr;
}

int ListBase::leavingCount() const { return static_cast<int>(leaving_.size()); }

int ListBase::rowsBuilt() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->row != nullptr; }));
}

QSize ListBase::sizeHint() const {
  // A shown list answers the sizes its last relayout measured: a row whose size changes asks the
  // list to lay out again (a layout request), which measures every row once more. A hidden list
  // hears no such request, so it measures afresh.
  if (hint_ && isVisible()) return *hint_;
  return sumOf(measureRows());
}

std::vector<QSize> ListBase::measureRows() const {
  std::vector<QSize> hints;
  hints.reserve(entries_.size());
  for (const auto& e : entries_) hints.push_back(rowHint(options_, e->row, e->extent));
  return hints;
}

QSize ListBase::sumOf(const std::vector<QSize>& hints) const {
  const bool vertical = options_.axis == Axis::vertical;
  double main = 0;
  double cross = 0;
  for (std::size_t i = 0; i < hints.size(); ++i) {
    const QSize s = hints[i];
    const double w = s.width() + options_.rowPadding.horizontal();
    const double h = s.height() + options_.rowPadding.vertical();
    main += (vertical ? h : w) + (i > 0 ? options_.spacing : 0);
    cross = std::max(cross, vertical ? w : h);
  }
  return vertical ? QSize(static_cast<int>(std::ceil(cross)), static_cast<int>(std::ceil(main)))
                  : QSize(static_cast<int>(std::ceil(main)), static_cast<int>(std::ceil(cross)));
}

std::vector<QRectF> ListBase::computeFrames(const QSizeF& size, const std::vector<QSize>& hints) const {
  const bool vertical = options_.axis == Axis::vertical;
  std::vector<QRectF> out;
  double position = 0;
  for (const QSize& hint : hints) {
    const Insets& p = options_.rowPadding;
    QRectF band = vertical ? QRectF(0, position, size.width(), hint.height() + p.vertical())
                           : QRectF(position, 0, hint.width() + p.horizontal(), size.height());
    const QRectF inner = p.inset(band);
    const QSizeF want = vertical ? QSizeF(std::min<double>(hint.width(), inner.width()), inner.height())
                                 : QSizeF(inner.width(), std::min<double>(hint.height(), inner.height()));
    out.push_back(vertical ? aligned(inner, want, options_.alignment, Alignment::fill)
                           : aligned(inner, want, Alignment::fill, options_.alignment));
    position += (vertical ? band.height() : band.width()) + options_.spacing;
  }
  return out;
}

void ListBase::applyIds(const std::vector<std::string>& ids, const Transaction& tx,
                        const std::function<QWidget*(std::size_t)>& make,
                        const std::function<void(std::size_t, QWidget&)>& refresh) {
  if (listsAsShown(ids)) {
    // The rows stand as they are (a row's content changed): each is refreshed where it is, as the
    // full pass below would keep them.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto& entry = *entries_[i];
      entry.source = i;
      if (entry.row) refresh(i, *entry.row);
    }
    if (options_.lazy) lazyMake_ = make;
    relayoutAndTell(tx);
    update();
    return;
  }
  std::unordered_map<std::string, std::unique_ptr<Entry>> old;
  std::unordered_map<std::string, std::size_t> oldIndex;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    oldIndex[entries_[i]->id] = i;
    old.emplace(entries_[i]->id, std::move(entries_[i]));
  }
  entries_.clear();
  std::vector<std::unique_ptr<Entry>> stillLeaving;
  std::unordered_map<std::string, std::unique_ptr<Entry>> leaving;
  for (auto& e : leaving_) leaving.emplace(e->id, std::move(e));
  leaving_.clear();

  std::unordered_set<std::string> seen;
  std::vector<int> keptOldOrder;  // old indices of kept rows, in new order
  std::vector<Entry*> kept;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[i];
    if (!seen.insert(id).second) {
      continue;  // a duplicate id would share one row; the first wins
    }
    std::unique_ptr<Entry> entry;
    if (auto it = old.find(id); it != old.end()) {
      entry = std::move(it->second);
      old.erase(it);
      keptOldOrder.push_back(static_cast<int>(oldIndex[id]));
      kept.push_back(entry.get());
    } else if (auto back = leaving.find(id); back != leaving.end()) {
      entry = std::move(back->second);  // returned while leaving: revived
      leaving.erase(back);
      entry->presence.reset();
      entry->ghost = {};
      if (entry->row) entry->row->show();
    }
    if (entry && (entry->row || options_.lazy)) {
      entry->source = i;
      if (entry->row) refresh(i, *entry->row);  // an unbuilt lazy row is made current when built
    } else {
      entry = std::make_unique<Entry>();
      entry->id = id;
      entry->source = i;
      entry->entering = true;
      if (!options_.lazy) {
        QWidget* row = make(i);
        ++made_;
        adoptRow(*row);
        entry->row = row;
      }
    }
    entries_.push_back(std::move(entry));
  }
  if (options_.lazy) lazyMake_ = make;  // the lazy list's maker reads items it keeps
  for (auto& [id, entry] : old) {
    startLeaving(std::move(entry), tx);
  }
  for (auto& [id, entry] : leaving) {
    leaving_.push_back(std::move(entry));
  }

  // Rows outside a longest increasing subsequence of old positions are the ones that moved: they
  // glide above the others.
  std::vector<int> tails;
  std::vector<int> tailIndex;
  std::vector<int> previous(keptOldOrder.size(), -1);
  for (std::size_t i = 0; i < keptOldOrder.size(); ++i) {
    const auto pos = std::lower_bound(tails.begin(), tails.end(), keptOldOrder[i]) - tails.begin();
    if (pos == static_cast<long>(tails.size())) {
      tails.push_back(keptOldOrder[i]);
      tailIndex.push_back(static_cast<int>(i));
    } else {
      tails[pos] = keptOldOrder[i];
      tailIndex[pos] = static_cast<int>(i);
    }
    previous[i] = pos > 0 ? tailIndex[pos - 1] : -1;
  }
  std::vector<bool> inSequence(keptOldOrder.size(), false);
  for (int i = tailIndex.empty() ? -1 : tailIndex.back(); i >= 0; i = previous[i]) inSequence[i] = true;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!inSequence[i] && kept[i]->row) kept[i]->row->raise();
  }

  relayoutAndTell(tx);
  update();
}

bool ListBase::listsAsShown(const std::vector<std::string>& ids) const {
  if (ids.size() != entries_.size()) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto& entry = *entries_[i];
    if (entry.id != ids[i] || (!entry.row && !options_.lazy)) return false;
  }
  return true;
}

void ListBase::relayoutAndTell(const Transaction& tx) {
  // The widgets around the list lay out again only when its size changed.
  const auto before = isVisible() ? hint_ : std::nullopt;
  relayout(tx);
  if (!before || hint_ != before) updateGeometry();
}

void ListBase::startLeaving(std::unique_ptr<Entry> entry, const Transaction& tx) {
  Transaction t = options_.removal.own ? tx.overriding(*options_.removal.own) : tx;
  if (!t.animates() || !entry->row || options_.removal.isIdentity()) {
    if (entry->row) entry->row->deleteLater();
    return;
  }
  entry->ghost = entry->row->grab();
  entry->row->hide();
  entry->presence = std::make_unique<Animated<double>>(this, 1.0);
  Entry* raw = entry.get();
  entry->presence->settled = [this, raw] {
    auto it = std::find_if(leaving_.begin(), leaving_.end(), [raw](const auto& e) { return e.get() == raw; });
    if (it == leaving_.end()) return;
    auto gone = std::move(*it);
    leaving_.erase(it);
    if (gone->row) gone->row->deleteLater();
    update();
    // `gone` owns the animated value running this callback; it runs a copy, so this is safe.
  };
  entry->presence->set(0.0, t);
  leaving_.push_back(std::move(entry));
}

QWidget* ListBase::build(Entry& e) {
  if (!lazyMake_) return nullptr;
  QWidget* row = lazyMake_(e.source);
  if (row == nullptr) return nullptr;
  ++made_;
  adoptRow(*row);
  e.row = row;
  return row;
}

void ListBase::adoptRow(QWidget& row) {
  row.setParent(this);  // owned by the list
  // A row made while Qt lays out the children of a widget it grabs (a transition's snapshot) comes
  // in while Qt has the list's updates off for that moment; Qt turns them on again for the list
  // alone, so the row would never paint. Its updates follow the list's once that moment is over.
  if (!updatesEnabled()) QMetaObject::invokeMethod(this, [this] { enableRowUpdates(); }, Qt::QueuedConnection);
}

void ListBase::enableRowUpdates() {
  if (!updatesEnabled()) return;
  for (const auto& e : entries_) {
    if (e->row && !e->row->updatesEnabled() && !e->row->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
      e->row->setUpdatesEnabled(true);
    }
  }
}

std::optional<QRectF> ListBase::buildWindow() const {
  for (QWidget* p = parentWidget(); p != nullptr; p = p->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(p);
    if (area == nullptr) continue;
    QWidget* viewport = area->viewport();
    if (!viewport->isAncestorOf(this)) return std::nullopt;
    const QRectF seen(QPointF(mapFrom(viewport, QPoint(0, 0))), QSizeF(viewport->size()));
    // What is on screen plus one viewport before and after it.
    return options_.axis == Axis::vertical ? seen.adjusted(0, -seen.height(), 0, seen.height())
                                           : seen.adjusted(-seen.width(), 0, seen.width(), 0);
  }
  return std::nullopt;  // not scrolled: everything is on screen
}

bool ListBase::materialize() {
  // Nothing is built before the list is on screen: until then no viewport has its size.
  if (!options_.lazy || !isVisible()) return false;
  const auto window = buildWindow();
  const bool vertical = options_.axis == Axis::vertical;
  const double from = !window ? 0 : vertical ? window->top() : window->left();
  const double to = !window ? 0 : vertical ? window->bottom() : window->right();
  const Insets& p = options_.rowPadding;
  const double before = vertical ? p.top : p.left;
  const double padding = vertical ? p.vertical() : p.horizontal();
  // Walks the rows' places along the axis as computeFrames lays them out, up to the window's end:
  // rows past it are not near, and the rows before need only their extent.
  bool built = false;
  double position = 0;
  for (const auto& entry : entries_) {
    auto& e = *entry;
    const QSize hint = rowHint(options_, e.row, e.extent);
    const double length = vertical ? hint.height() : hint.width();
    const double start = position + before;
    if (window && start > to && options_.spacing >= 0) break;  // later rows start later still
    const bool near = !window || (start + length >= from && start <= to);
    if (!e.row && near && build(e) != nullptr) built = true;
    position += length + padding + options_.spacing;
  }
  return built;
}

void ListBase::watchScrollArea() {
  if (!options_.lazy) return;
  QAbstractScrollArea* area = nullptr;
  for (QWidget* p = parentWidget(); p != nullptr && area == nullptr; p = p->parentWidget()) {
    area = qobject_cast<QAbstractScrollArea*>(p);
  }
  QWidget* viewport = area != nullptr ? area->viewport() : nullptr;
  if (viewport == watchedViewport_) return;
  if (watchedViewport_) watchedViewport_->removeEventFilter(this);
  watchedViewport_ = viewport;
  if (area == nullptr) return;
  viewport->installEventFilter(this);
  const auto scrolled = [this] {
    if (materialize()) {
      relayout(Transaction::none());
      updateGeometry();
    }
  };
  connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

bool ListBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedViewport_ && event->type() == QEvent::Resize && materialize()) {
    relayout(Transaction::none());
    updateGeometry();
  }
  return false;
}

void ListBase::relayout(const Transaction& tx) {
  // Bounded: each pass builds at least one row.
  for (std::size_t pass = 0; pass <= entries_.size() && materialize(); ++pass) {
  }
  // Each row is measured once a pass; the list's own size is their sum until the next pass.
  const auto hints = measureRows();
  hint_ = sumOf(hints);
  const auto frames = computeFrames(QSizeF(size()), hints);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto& e = *entries_[i];
    if (!e.row) {
      e.entering = false;  // built later by scrolling, not inserted
      continue;
    }
    const QSize hint = hints[i];
    e.extent = options_.axis == Axis::vertical ? hint.height() : hint.width();
    if (!e.frame) {
      e.frame = std::make_unique<Animated<QRectF>>(this, frames[i]);
      QPointer<QWidget> row = e.row;
      e.frame->onFrame = [row](const QRectF& r) {
        if (row) row->setGeometry(r.toAlignedRect());
      };
      e.row->setGeometry(frames[i].toAlignedRect());
      if (!e.entering) e.row->show();  // a lazy row built as it comes near the screen
    }
    if (e.entering) {
      e.entering = false;
      e.frame->set(frames[i], Transaction::none());
      const Transaction t = options_.insertion.own ? tx.overriding(*options_.insertion.own) : tx;
      if (t.animates() && !options_.insertion.isIdentity() && isVisible()) {
        e.ghost = e.row->grab();
        e.row->hide();
        e.presence = std::make_unique<Animated<double>>(this, 0.0);
        Entry* raw = &e;
        e.presence->settled = [this, raw] {
          for (auto& entry : entries_) {
            if (entry.get() == raw) {
              entry->ghost = {};
              if (entry->row) entry->row->show();
            }
          }
          update();
        };
        e.presence->set(1.0, t);
      } else {
        e.row->show();
      }
      continue;
    }
    // Without an animation, a pass to the same frame lets a running glide run on.
    if (tx.animates() || frames[i] != e.frame->target()) e.frame->set(frames[i], tx);
  }
}

void ListBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout(Transaction::current());
}

bool ListBase::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Hide:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::ChildPolished:
    case QEvent::FontChange:
    case QEvent::StyleChange:
      hint_.reset();
      break;
    default:
      break;
  }
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
    watchScrollArea();
    // Rows that changed while the list was hidden told it nothing, and rows built now as they come
    // near the screen may differ from their estimate: measured again, they take their frames.
    if (event->type() == QEvent::Show) relayoutAndTell(Transaction::current());
  }
  if (event->type() == QEvent::LayoutRequest) {
    // A row's ideal size changed: re-lay out the list under the change's transaction.
    relayoutAndTell(Transaction::current());
    return true;
  }
  return QWidget::event(event);
}

void ListBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const auto& e : entries_) {
    if (e->presence && !e->ghost.isNull()) {
      Transition::paint(painter, e->ghost, e->frame->value(), options_.insertion.insertion, e->presence->value());
    }
  }
  for (const auto& e : leaving_) {
    if (e->presence && !e->ghost.isNull() && e->frame) {
      Transition::paint(painter, e->ghost, e->frame->value(), options_.removal.removal, e->presence->value());
    }
  }
}

}  // namespace Platform::UI
