/*
 * Shows a data source's sections and items as widgets on a scrolled canvas, with live views only
 * for what meets the band around the visible rect. Scrolls, resizes, reloads, batch updates and
 * layout changes end in relayout, which prepares the layout if needed, sizes the canvas, recycles
 * views that left the band and asks the data source for missing ones. A view goes from its reuse
 * pool to dequeued_, through take into items_ or headers_, and back through recycle. Layout and
 * batch plans work from counts_, a copy that changes only in readCounts, so data changes must be
 * announced with reloadData or performBatchUpdates. A drop uses the action and spot of the last
 * validation.
 */
#include "platform/UI/CollectionView.hpp"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/Log/Logger.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/GhostLayer.hpp"

namespace Platform::UI {

namespace {
constexpr double clickSlop = 4;  // points a press may move and still be a click
// How often the drop delegate is asked again while a drag stays inside, even with the pointer at
// rest.
constexpr auto revalidationInterval = std::chrono::milliseconds(50);

const Platform::Logger& logger() {
  static const Platform::Logger instance("CollectionView");
  return instance;
}

// Counts for the log: 3, 0 and 5 give "[3, 0, 5]", and no sections give "[]".
std::string countsText(const std::vector<int>& counts) {
  std::string out = "[";
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(counts[i]);
  }
  return out + "]";
}
}  // namespace

CollectionView::CollectionView(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  auto flow = std::make_unique<FlowLayout>(options_.metrics);
  // flow_ owns nothing: it points at the object in layout_ while that is a FlowLayout and must
  // change together with it.
  flow_ = flow.get();
  layout_ = std::move(flow);
  auto* scroll = new ScrollView(options_.scroll, this);  // owned by this view
  scroll_ = scroll;
  auto canvas = std::make_unique<QWidget>();
  canvas_ = canvas.get();
  canvas_->installEventFilter(this);
  Accessibility::set(*canvas_, {.role = QAccessible::List});
  scroll->setContent(std::move(canvas));
  scroll->scrolled = [this](const QRectF&) {
    // Resizing the canvas during a layout pass can scroll the view. Such scrolls are dropped here,
    // without a report to visibleBoundsChanged, because the pass under way is already placing the
    // views.
    if (laying_) return;
    relayout(Transaction::none());
    if (visibleBoundsChanged) visibleBoundsChanged(visibleBounds());
  };
  // A cell that takes focus (Tab) is brought into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The signal covers the whole application and passes null when focus goes nowhere, so only
    // widgets inside the canvas are let through.
    if (now == nullptr || canvas_ == nullptr || !canvas_->isAncestorOf(now)) return;
    // Climbs from the focused widget to the direct child of the canvas. The ancestor check above
    // guarantees that the loop ends.
    QWidget* cell = now;
    while (cell->parentWidget() != canvas_) cell = cell->parentWidget();
    scroll_->scrollTo(*cell, std::nullopt, Transaction::none());
  });
}

CollectionView::~CollectionView() {
  revalidation_.cancel();
  // The views go before the canvas that parents them.
  items_.clear();
  headers_.clear();
  dequeued_.clear();
  reuse_.clear();
}

void CollectionView::registerReusable(std::string reuseID, std::function<std::unique_ptr<ReusableView>()> make) {
  // Registering an ID again replaces only the factory; views already in its pool are still handed
  // out before new ones are made.
  reuse_[std::move(reuseID)].make = std::move(make);
}

// Returns a view that dequeued_ still owns. The data source configures it and returns it within
// the same layout pass; a view left over is recycled when the pass ends. An unregistered ID
// throws.
ReusableView& CollectionView::dequeue(const std::string& reuseID, IndexPath) {
  auto it = reuse_.find(reuseID);
  if (it == reuse_.end()) throw std::logic_error("no reusable view registered as \"" + reuseID + "\"");
  std::unique_ptr<ReusableView> view;
  if (!it->second.pool.empty()) {
    view = std::move(it->second.pool.back());
    it->second.pool.pop_back();
  } else {
    view = it->second.make();
    // recycle finds the right pool by this ID.
    view->reuseID_ = reuseID;
    view->setParent(canvas_);
    view->hide();
  }
  dequeued_.push_back(std::move(view));
  return *dequeued_.back();
}

void CollectionView::registerDropTypes(std::vector<std::string_view> types) {
  // The new list replaces the old one, and an empty list turns drops off.
  dropFormats_.clear();
  for (auto t : types) dropFormats_.push_back(Pasteboard::mimeFormat(t));
  setAcceptDrops(!dropFormats_.empty());
}

int CollectionView::displayedItems(int section) const {
  if (section < 0 || section >= displayedSections()) return 0;
  return counts_[static_cast<std::size_t>(section)];
}

void CollectionView::readCounts() {
  counts_.clear();
  // Without a data source there are no sections, and the layout is prepared for empty content.
  if (dataSource == nullptr) return;
  const int sections = std::max(0, dataSource->numberOfSections());
  counts_.reserve(static_cast<std::size_t>(sections));
  // Negative answers count as 0, so the counts can be used as sizes and index limits.
  for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, dataSource->numberOfItems(s)));
}

// Replaces the layout, where null brings back a flow layout with the current metrics. Live views
// whose paths are still wanted stay and are moved to their new frames at once.
void CollectionView::setLayout(std::unique_ptr<CollectionLayout> layout) {
  if (!layout) {
    auto flow = std::make_unique<FlowLayout>(options_.metrics);
    flow_ = flow.get();
    layout = std::move(flow);
  } else {
    // Null for another kind of layout, and prepareLayout then leaves metrics and delegate alone.
    flow_ = dynamic_cast<FlowLayout*>(layout.get());
  }
  layout_ = std::move(layout);
  needsPrepare_ = true;
  relayout(Transaction::none());
}

QSizeF CollectionView::layoutViewport() const {
  const Insets& insets = options_.contentInsets;
  // A set layoutWidth_ is used as it stands, without taking off the insets. Otherwise a viewport
  // 300 wide with insets of 10 on both sides gives 280.
  const double width = layoutWidth_ ? *layoutWidth_ : std::max(0.0, scroll_->viewport()->width() - insets.horizontal());
  return {width, static_cast<double>(scroll_->viewport()->height())};
}

void CollectionView::prepareLayout() {
  // Metrics and delegate are copied in at each preparation, so a change to either takes effect
  // only when the layout is next prepared.
  if (flow_ != nullptr) {
    flow_->metrics = options_.metrics;
    flow_->delegate = layoutDelegate;
  }
  layout_->prepareFor(layoutViewport(), counts_);
  // The visible rect that later bounds changes are compared with.
  preparedBounds_ = scroll_->visibleRect();
  needsPrepare_ = false;
}

void CollectionView::prepareIfNeeded() {
  // An explicit request wins; the layout is asked about the bounds only when nothing else calls
  // for a preparation.
  if (needsPrepare_ || layout_->invalidatesOnBoundsChange(preparedBounds_, scroll_->visibleRect())) prepareLayout();
}

void CollectionView::reloadData() {
  needsPrepare_ = true;
  // Views return to their pools before the new counts are read, so relayout finds no live view and
  // has the data source configure each wanted one afresh.
  for (auto& [path, view] : items_) recycle(std::move(view));
  items_.clear();
  for (auto& [section, view] : headers_) recycle(std::move(view));
  headers_.clear();
  readCounts();
  relayout(Transaction::none());
}

// Applies inserts, deletes, moves and reloads without rebuilding the views that survive. The data
// must already be in its new state when `edits` returns, because the counts are read right after
// it and checked against the edits.
void CollectionView::performBatchUpdates(const std::function<void(BatchUpdate&)>& edits, const Transaction& tx) {
  BatchUpdate batch;
  if (edits) edits(batch);
  // Copied first, as readCounts overwrites counts_ and the plan needs both states.
  const std::vector<int> before = counts_;
  readCounts();
  const BatchPlan plan = planBatch(batch, before, counts_);
  if (!plan.error.empty()) {
    // A programming fault of the owner: never show counts that differ from the data.
    logger().error("Inconsistent batch update, reloading: {} (counts before {}, after {})", plan.error,
                   countsText(before), countsText(counts_));
    if (inconsistency_) inconsistency_(plan.error);
    reloadData();
    return;
  }
  // The copy still answers the frames from before the update, while relayout prepares layout_ for
  // the new counts.
  const std::unique_ptr<CollectionLayout> old = layout_->clone();
  needsPrepare_ = true;
  std::set<int> reloadedSections;
  // The batch names reloaded sections by their old index; they are kept by their new one, which is
  // what the header loop below compares.
  for (int s : batch.reloadedSections) reloadedSections.insert(plan.sectionTo[static_cast<std::size_t>(s)]);

  std::map<IndexPath, std::unique_ptr<ReusableView>> kept;
  for (auto& [path, view] : items_) {
    // Old path to new path: with one item inserted at the front of section 0, the view at item 2
    // is filed under item 3.
    const IndexPath to = plan.itemTo[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.item)];
    // A negative section marks a deleted item. A reloaded item gives up its view too, so that
    // relayout asks the data source for a newly configured one.
    if (to.section < 0 || plan.reloaded[static_cast<std::size_t>(to.section)][static_cast<std::size_t>(to.item)]) {
      // The snapshot has to come before recycle, which resets the view's content and alpha.
      ghost(*view, tx);
      recycle(std::move(view));
    } else {
      kept[to] = std::move(view);
    }
  }
  items_ = std::move(kept);
  std::map<int, std::unique_ptr<ReusableView>> keptHeaders;
  for (auto& [section, view] : headers_) {
    const int to = plan.sectionTo[static_cast<std::size_t>(section)];
    // The header goes with a deleted or reloaded section; otherwise it keeps its view under the
    // new index.
    if (to < 0 || reloadedSections.contains(to)) {
      ghost(*view, tx);
      recycle(std::move(view));
    } else {
      keptHeaders[to] = std::move(view);
    }
  }
  headers_ = std::move(keptHeaders);
  // Borrows the old layout and the plan from this frame, which works because relayout is done with
  // them when it returns.
  const FromBefore from{old.get(), &plan};
  relayout(tx, &from);
  if (batchApplied) batchApplied(BatchRecord{batch, tx});
}

void CollectionView::invalidateLayout() {
  needsPrepare_ = true;
  // Several calls before the event loop runs again share one queued pass.
  if (dirty_) return;
  dirty_ = true;
  QMetaObject::invokeMethod(this, [this] { layoutIfNeeded(); }, Qt::QueuedConnection);
}

void CollectionView::layoutIfNeeded() {
  // Does nothing when a relayout has run since the request, as that clears dirty_. Calling it
  // directly brings a pending pass forward.
  if (!dirty_) return;
  dirty_ = false;
  relayout(Transaction::none());
}

void CollectionView::setLayoutWidth(std::optional<double> w) {
  if (w == layoutWidth_) return;
  layoutWidth_ = w;
  needsPrepare_ = true;
  relayout(Transaction::none());
}

// Brings the live views in line with the layout. Views that stay are moved under `tx`, and missing
// ones are fetched from the data source. `before` is given only for a batch update and tells new
// views where their items used to be.
void CollectionView::relayout(const Transaction& tx, const FromBefore* before) {
  // Scrolling and data source calls during a pass can lead back here; a nested pass would change
  // the maps while they are being walked.
  if (canvas_ == nullptr || laying_) return;
  laying_ = true;
  dirty_ = false;
  prepareIfNeeded();
  const QSizeF size = contentSize();
  // Rounded up so that the last fraction of a point is not cut off, and at least 1 for empty
  // content: 100.2 gives 101.
  const int canvasHeight = std::max(1, static_cast<int>(std::ceil(size.height())));
  if (canvasHeight != canvas_->minimumHeight() || canvasHeight != canvas_->height()) {
    canvas_->setFixedHeight(canvasHeight);
    // The scroll range follows at once, not at the next turn: an offset set right after a new
    // layout reaches its place.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll_, &request);
  }

  // The band: what is on screen and the overscan above and below, in layout coordinates.
  const QRectF visible = scroll_->visibleRect();
  // A fraction of the visible size: with 600 visible and an overscan of 0.5, the band reaches 300
  // further above and below. Negative values count as 0.
  const double overscan = std::max(options_.overscan, 0.0);
  const QRectF band = visible
                          .adjusted(-visible.width() * overscan, -visible.height() * overscan, visible.width() * overscan,
                                    visible.height() * overscan)
                          .translated(-origin());
  std::vector<IndexPath> wanted;
  std::vector<int> wantedHeaders;
  layout_->forEachIn(band, [&](IndexPath p, const QRectF&) { wanted.push_back(p); },
                    [&](int s, const QRectF&) { wantedHeaders.push_back(s); });

  for (auto it = items_.begin(); it != items_.end();) {
    // The binary search needs ascending paths, so forEachIn must report items in that order, and
    // headers likewise. Otherwise views still on screen would be recycled.
    if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
      ++it;
    } else {
      recycle(std::move(it->second));
      it = items_.erase(it);
    }
  }
  for (auto it = headers_.begin(); it != headers_.end();) {
    if (std::binary_search(wantedHeaders.begin(), wantedHeaders.end(), it->first)) {
      ++it;
    } else {
      recycle(std::move(it->second));
      it = headers_.erase(it);
    }
  }

  // Puts a newly fetched view in place. When its item had a frame before the batch, the view
  // starts there and glides: an item drawn into the band from y 640 to 560 is first set at 640,
  // then moved under `tx`. Without an old frame it goes straight to its place, and a new one fades
  // in if `tx` animates.
  auto arrive = [&](ReusableView& view, const QRectF& frame, std::optional<QRectF> was, bool isNew) {
    if (was) {
      view.place(was->translated(origin()), Transaction::none());
      view.place(frame, tx);
    } else {
      view.place(frame, Transaction::none());
    }
    view.setInUse(true);
    if (isNew && tx.animates()) {
      view.setAlpha(0, Transaction::none());
      view.setAlpha(1, tx);
    }
  };

  for (int s : wantedHeaders) {
    const auto header = layout_->headerFrame(s);
    if (!header) continue;
    const QRectF frame = header->translated(origin());
    // A header that is already live is only moved; the data source is not asked to configure it
    // again.
    if (auto it = headers_.find(s); it != headers_.end()) {
      it->second->place(frame, tx);
      continue;
    }
    if (dataSource == nullptr) continue;
    ReusableView* view = dataSource->header(*this, s);
    if (view == nullptr) continue;
    auto owned = take(*view);
    if (!owned) continue;
    std::optional<QRectF> was;
    bool isNew = false;
    if (before != nullptr) {
      // New index to old index, negative for an inserted section.
      const int from = before->plan->sectionFrom[static_cast<std::size_t>(s)];
      was = from >= 0 ? before->layout->headerFrame(from) : std::nullopt;
      isNew = from < 0;
    }
    arrive(*owned, frame, was, isNew);
    headers_[s] = std::move(owned);
  }
  for (const IndexPath& p : wanted) {
    const auto itemFrame = layout_->itemFrame(p);
    if (!itemFrame) continue;
    const QRectF frame = itemFrame->translated(origin());
    if (auto it = items_.find(p); it != items_.end()) {
      it->second->place(frame, tx);
      continue;
    }
    if (dataSource == nullptr) continue;
    // The data source answers with a reference, and take turns it into ownership. If it returned a
    // view it had not dequeued, the item stays without a view.
    auto owned = take(dataSource->item(*this, p));
    if (!owned) continue;
    std::optional<QRectF> was;
    bool isNew = false;
    if (before != nullptr) {
      const IndexPath from = before->plan->itemFrom[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.item)];
      was = from.section >= 0 ? before->layout->itemFrame(from) : std::nullopt;
      // Unlike a header, an item also counts as new when the old layout had no frame for it.
      isNew = !was;
    }
    arrive(*owned, frame, was, isNew);
    items_[p] = std::move(owned);
  }
  // Views dequeued but not returned go back to their pools.
  for (auto& view : dequeued_) recycle(std::move(view));
  dequeued_.clear();
  // Needed after each pass, because a reused widget keeps its old place in the focus chain while
  // it now shows another item.
  updateTabOrder();
  laying_ = false;
}

// Moves ownership out of dequeued_, matching by address. Null means the view was not dequeued in
// this pass, or was already taken.
std::unique_ptr<ReusableView> CollectionView::take(ReusableView& view) {
  auto it = std::find_if(dequeued_.begin(), dequeued_.end(), [&](const auto& v) { return v.get() == &view; });
  if (it == dequeued_.end()) {
    logger().error("A data source returned a view it did not dequeue");
    return nullptr;
  }
  auto owned = std::move(*it);
  dequeued_.erase(it);
  return owned;
}

// Readies a view for its next item and puts it in its pool. If its ID has no entry, the view is
// destroyed on return.
void CollectionView::recycle(std::unique_ptr<ReusableView> view) {
  if (!view) return;
  view->prepareForReuse();
  // A view recycled in the middle of a fade would otherwise come back partly transparent.
  view->setAlpha(1, Transaction::none());
  view->setInUse(false);
  auto it = reuse_.find(view->reuseID());
  if (it != reuse_.end()) it->second.pool.push_back(std::move(view));
}

void CollectionView::ghost(ReusableView& view, const Transaction& tx) {
  // A snapshot is made only if it can be seen and animated; otherwise the view just disappears.
  if (!tx.animates() || !view.isVisible() || view.width() <= 0 || view.height() <= 0) return;
  // Fades from the alpha on screen now, so a view caught halfway through fading in goes out from
  // there without a jump to full.
  GhostLayer::of(*canvas_).add(view.grab(), QRectF(view.geometry()), Transition::opacity().removal, view.presentedAlpha(), 0,
                               tx, {});
}

// Chains the live views in reading order, each followed by its own controls. `previous` carries
// the end of the chain from one link to the next.
void CollectionView::updateTabOrder() {
  QWidget* previous = nullptr;
  auto link = [&](QWidget* w) {
    // A cell that hands its focus to its content is ordered by that content: Qt orders only
    // widgets that take focus themselves.
    if (w->focusPolicy() == Qt::NoFocus && w->focusProxy() != nullptr) w = w->focusProxy();
    // A view that takes no focus, even through a proxy, is left out together with the controls
    // inside it.
    if (w->focusPolicy() == Qt::NoFocus) return;
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
    // Its own controls (an edit button) follow it, before the next cell.
    for (QWidget* child : w->findChildren<QWidget*>()) {
      if ((child->focusPolicy() & Qt::TabFocus) == 0) continue;
      QWidget::setTabOrder(previous, child);
      previous = child;
    }
  };
  // Merges two sorted maps: a header is linked before the first item of its own or a later
  // section, and headers after the last item follow at the end. With headers 0 and 1 and items
  // only in section 1, both headers come first.
  auto header = headers_.begin();
  for (auto& [path, view] : items_) {
    while (header != headers_.end() && header->first <= path.section) link((header++)->second.get());
    link(view.get());
  }
  while (header != headers_.end()) link((header++)->second.get());
}

// Finds live views, which include those in the overscan above and below the screen; null for an
// item without one.
ReusableView* CollectionView::visibleItem(IndexPath path) const {
  auto it = items_.find(path);
  return it != items_.end() ? it->second.get() : nullptr;
}

ReusableView* CollectionView::visibleHeader(int section) const {
  auto it = headers_.find(section);
  return it != headers_.end() ? it->second.get() : nullptr;
}

std::vector<IndexPath> CollectionView::visibleItemPaths() const {
  std::vector<IndexPath> out;
  out.reserve(items_.size());
  // The map is ordered by path, so the result is ascending.
  for (const auto& [path, view] : items_) out.push_back(path);
  return out;
}

// Compares addresses over the live items, so headers and pooled views give no path.
std::optional<IndexPath> CollectionView::indexPathOf(const ReusableView& view) const {
  for (const auto& [path, v] : items_) {
    if (v.get() == &view) return path;
  }
  return std::nullopt;
}

// Callers use content coordinates, and the layout counts from inside the content insets. The
// origin is taken off on the way in, here and in proposedDrop, and added to the frames that come
// out below.
std::optional<IndexPath> CollectionView::indexPathAt(QPointF content) const { return layout_->indexPathAt(content - origin()); }

std::optional<DropSpot> CollectionView::proposedDrop(QPointF content) const {
  return layout_->proposedDrop(content - origin());
}

std::optional<QRectF> CollectionView::itemFrame(IndexPath path) const {
  auto f = layout_->itemFrame(path);
  return f ? std::optional(f->translated(origin())) : std::nullopt;
}

std::optional<QRectF> CollectionView::headerFrame(int section) const {
  auto f = layout_->headerFrame(section);
  return f ? std::optional(f->translated(origin())) : std::nullopt;
}

std::optional<QRectF> CollectionView::sectionFrame(int section) const {
  auto f = layout_->sectionFrame(section);
  return f ? std::optional(f->translated(origin())) : std::nullopt;
}

QSizeF CollectionView::contentSize() const {
  const Insets& i = options_.contentInsets;
  // The layout knows nothing of the insets, so they are added here: 300 of layout height with 10
  // above and 20 below makes 330.
  return {layout_->contentSize().width() + i.horizontal(), layout_->contentSize().height() + i.vertical()};
}

QRectF CollectionView::visibleBounds() const { return scroll_->visibleRect(); }

void CollectionView::setContentOffset(double y) { scroll_->setOffset(y); }

QPointF CollectionView::toContent(const QWidget& from, QPointF p) const {
  // Goes through global coordinates, so `from` need not be related to the canvas.
  return canvas_->mapFromGlobal(from.mapToGlobal(p));
}

void CollectionView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scroll_->setGeometry(rect());
  // The scroll area lays out its content when it handles its own resize; lay out after it.
  relayout(Transaction::none());
  // Must follow the direct relayout, which clears dirty_; the other way round, the queued pass
  // would find nothing to do.
  invalidateLayout();
}

bool CollectionView::acceptsDrag(const QMimeData* mime) const {
  if (mime == nullptr || dropDelegate == nullptr) return false;
  // One registered format in the data is enough.
  return std::any_of(dropFormats_.begin(), dropFormats_.end(), [&](const QString& f) { return mime->hasFormat(f); });
}

DropInfo CollectionView::dropInfo(QPointF local, const QMimeData* mime) const {
  return DropInfo{mime, toContent(*this, local), mapTo(window(), local)};
}

// Asks the delegate about the last known pointer position and stores the answer. The layout
// proposes a spot, or a default one is used, and the delegate may change it in place; the changed
// spot is what a drop receives.
Qt::DropAction CollectionView::validate() {
  if (dropDelegate == nullptr || dragData_ == nullptr) return Qt::IgnoreAction;
  // The content position is worked out anew each time, so content scrolled under a resting pointer
  // gives a different spot.
  const DropInfo info = dropInfo(dragLocal_, dragData_);
  DropSpot spot = proposedDrop(info.content).value_or(DropSpot{});
  const DropOperation op = dropDelegate->validateDrop(info, spot);
  dragSpot_ = spot;
  dragAction_ = dropAction(op);
  return dragAction_;
}

// Each delay fires once and then sets up the next. Cancelling first keeps a single one running
// when a new entry restarts it.
void CollectionView::scheduleRevalidation() {
  revalidation_.cancel();
  revalidation_ = after(
      revalidationInterval, *this,
      [this] {
        if (!dragInside_) return;
        validate();
        scheduleRevalidation();
      },
      options_.clock);
}

void CollectionView::stopDrag() {
  dragInside_ = false;
  // The data belongs to the drag and is only borrowed, so the pointer is let go as soon as the
  // drag ends here.
  dragData_ = nullptr;
  revalidation_.cancel();
}

void CollectionView::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptsDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  exitPending_ = false;  // back from a child: the drag goes on
  dragInside_ = true;
  dragData_ = event->mimeData();
  dragLocal_ = event->position();
  DragTracking::pointerSeen(*this, dragLocal_);
  const Qt::DropAction action = validate();
  // The entry is taken whatever the first answer, so that later moves are still asked.
  event->setDropAction(action == Qt::IgnoreAction ? Qt::MoveAction : action);
  event->accept();
  scheduleRevalidation();
}

void CollectionView::dragMoveEvent(QDragMoveEvent* event) {
  // Moves count only after an accepted entry, so a drag without a registered type is not validated
  // here.
  if (!dragInside_) {
    event->ignore();
    return;
  }
  dragData_ = event->mimeData();
  dragLocal_ = event->position();
  DragTracking::pointerSeen(*this, dragLocal_);
  const Qt::DropAction action = validate();
  if (action == Qt::IgnoreAction) {
    event->ignore();
  } else {
    event->setDropAction(action);
    event->accept();  // no answer rect: every movement is asked
  }
}

void CollectionView::dragLeaveEvent(QDragLeaveEvent* event) {
  if (!dragInside_) return;
  event->accept();
  // Moving onto a child destination (a header) leaves this view and enters the child, which may
  // hand the entry straight back: the exit stands only if no entry follows in the same turn, so
  // the owner does not take its placeholder away and put it back.
  exitPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!exitPending_) return;
        exitPending_ = false;
        // Built before stopDrag, which clears the data pointer it uses.
        const DropInfo info = dropInfo(dragLocal_, dragData_);
        stopDrag();
        if (dropDelegate != nullptr) dropDelegate->dropExited(info);
      },
      Qt::QueuedConnection);
}

void CollectionView::dropEvent(QDropEvent* event) {
  // Cancels an exit still waiting in the queue, so dropExited does not follow the drop.
  exitPending_ = false;
  if (!dragInside_ || dropDelegate == nullptr) {
    event->ignore();
    return;
  }
  dragLocal_ = event->position();
  DragTracking::pointerSeen(*this, dragLocal_);
  const DropInfo info = dropInfo(dragLocal_, event->mimeData());
  // The delegate is not asked again: the drop does what the last validation answered.
  const Qt::DropAction action = dragAction_;
  const DropSpot spot = dragSpot_;
  // Ends the repeated validation before the delegate changes its data, so none can fire if
  // acceptDrop runs an event loop.
  stopDrag();
  // A last answer of no operation refuses the drop without calling acceptDrop.
  if (action != Qt::IgnoreAction && dropDelegate->acceptDrop(info, spot)) {
    DragTracking::droppedLocally();
    event->setDropAction(action);
    event->accept();
  } else {
    event->ignore();
  }
}

bool CollectionView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != canvas_) return QWidget::eventFilter(watched, event);
  // Presses no control inside an item took reach the canvas: a press and release on one item
  // that stayed within the slop is a click.
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      pressedAt_ = e->position();
      e->accept();
      // Taking the press makes the canvas receive the moves and the release that follow.
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Crossing the slop ends the click for good, even if the pointer comes back. A move of 3
      // across and 4 down is 5 long and cancels; exactly 4 does not.
      if (pressedAt_ && QLineF(*pressedAt_, e->position()).length() > clickSlop) pressedAt_.reset();
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || !pressedAt_) return false;
      const QPointF pressed = *pressedAt_;
      pressedAt_.reset();
      // Checked again because the release can be further away than the last move that was seen.
      if (QLineF(pressed, e->position()).length() > clickSlop) return false;
      // Both ends are looked up in the present layout, and they must name the same item; a press
      // on empty space gives no click.
      const auto at = indexPathAt(pressed);
      if (at && at == indexPathAt(e->position()) && clicked) clicked(*at);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace Platform::UI
