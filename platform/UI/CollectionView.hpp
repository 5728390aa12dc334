#pragma once

// A scrolled collection of sections and items laid out by a CollectionLayout (a FlowLayout unless
// another is set), with views made only for what is near the screen and handed out again once
// they leave it.
//
//   view.registerReusable("Row", [] { return std::make_unique<TaskRowCell>(); });
//   ReusableView& item(CollectionView& v, IndexPath p) override {
//     auto& cell = static_cast<TaskRowCell&>(v.dequeue("Row", p));
//     cell.show(tasks[p.item]);
//     return cell;
//   }
//
// Views exist for the visible rect and `overscan` viewports above and below it (one unless set), and
// for whatever else the layout lists for that rect. The counts the view shows
// are its own, changed only by reloadData and performBatchUpdates; a batch is checked against the
// data source's counts after it (a failed check is logged and becomes a full reload). In a batch
// surviving items keep their views and glide to their new frames, inserted ones fade in, deleted
// and reloaded ones leave as fading snapshots, all under the batch's transaction.
//
// Content coordinates: origin top left, y down; contentInsets add room around the laid-out
// content. Drags over items and headers reach the drop delegate unless a child takes them, and
// while a drag rests over the view the delegate is asked again every 50 ms (autoscroll goes on
// with a still pointer). There are no automatic item drags: owners start drags with beginDrag.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/UI/BatchUpdate.hpp"
#include "platform/UI/CollectionDataSource.hpp"
#include "platform/UI/CollectionLayout.hpp"
#include "platform/UI/FlowLayout.hpp"
#include "platform/UI/ReusableView.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Platform::UI {

struct CollectionViewOptions {
  ScrollOptions scroll;
  Insets contentInsets;
  FlowMetrics metrics;
  Platform::ClockRef clock;  // for the repeated drop validation; empty: the injected clock
  double overscan = 1;       // viewports past the visible rect, above and below, that keep views
};

class CollectionView final : public QWidget {
  Q_OBJECT
 public:
  using Options = CollectionViewOptions;
  explicit CollectionView(Options options = {}, QWidget* parent = nullptr);
  ~CollectionView() override;

  CollectionDataSource* dataSource = nullptr;
  FlowLayoutDelegate* layoutDelegate = nullptr;
  CollectionDropDelegate* dropDelegate = nullptr;

  void registerReusable(std::string reuseID, std::function<std::unique_ptr<ReusableView>()> make);
  // A pooled view of `reuseID`, or a new one; for the data source while it answers for `at`.
  ReusableView& dequeue(const std::string& reuseID, IndexPath at);
  void registerDropTypes(std::vector<std::string_view> types);

  void reloadData();
  void performBatchUpdates(const std::function<void(BatchUpdate&)>& edits, const Transaction& tx = Transaction::none());
  // Tests: a failed batch check calls this (with the message) instead of only logging.
  void setInconsistencyHandler(std::function<void(const std::string&)> handler) { inconsistency_ = std::move(handler); }

  // Lays the items out by `layout` from now on (none: the flow layout of the options).
  void setLayout(std::unique_ptr<CollectionLayout> layout);
  // Prepares the layout for the current viewport and counts now, without placing views.
  void prepareLayout();

  void invalidateLayout();
  void layoutIfNeeded();
  // Lays out in `w` points instead of the viewport's width (none: the viewport's).
  void setLayoutWidth(std::optional<double> w);

  int displayedSections() const { return static_cast<int>(counts_.size()); }
  int displayedItems(int section) const;

  ReusableView* visibleItem(IndexPath path) const;
  ReusableView* visibleHeader(int section) const;
  std::vector<IndexPath> visibleItemPaths() const;
  std::optional<IndexPath> indexPathOf(const ReusableView& view) const;
  std::optional<IndexPath> indexPathAt(QPointF content) const;
  std::optional<DropSpot> proposedDrop(QPointF content) const;
  std::optional<QRectF> itemFrame(IndexPath path) const;
  std::optional<QRectF> headerFrame(int section) const;
  std::optional<QRectF> sectionFrame(int section) const;
  QSizeF contentSize() const;
  QRectF visibleBounds() const;
  // Scrolls at once, clamped to the content.
  void setContentOffset(double y);
  QPointF toContent(const QWidget& from, QPointF p) const;
  ScrollView& scrollView() const { return *scroll_; }
  QWidget& canvas() const { return *canvas_; }
  const CollectionLayout& layout() const { return *layout_; }

  std::function<void(const QRectF&)> visibleBoundsChanged;
  std::function<void(IndexPath)> clicked;
  std::function<void(const BatchRecord&)> batchApplied;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Registration {
    std::function<std::unique_ptr<ReusableView>()> make;
    std::vector<std::unique_ptr<ReusableView>> pool;
  };
  struct FromBefore {  // where the items of a batch came from, for one relayout
    const CollectionLayout* layout;
    const BatchPlan* plan;
  };

  void readCounts();
  QSizeF layoutViewport() const;
  void prepareIfNeeded();
  void relayout(const Transaction& tx, const FromBefore* before = nullptr);
  void recycle(std::unique_ptr<ReusableView> view);
  std::unique_ptr<ReusableView> take(ReusableView& view);
  void ghost(ReusableView& view, const Transaction& tx);
  QPointF origin() const { return {options_.contentInsets.left, options_.contentInsets.top}; }
  bool acceptsDrag(const QMimeData* mime) const;
  DropInfo dropInfo(QPointF local, const QMimeData* mime) const;
  Qt::DropAction validate();
  void scheduleRevalidation();
  void stopDrag();
  void updateTabOrder();

  Options options_;
  QPointer<ScrollView> scroll_;
  QPointer<QWidget> canvas_;
  std::unique_ptr<CollectionLayout> layout_;
  FlowLayout* flow_ = nullptr;  // layout_ when it is the default flow layout
  bool needsPrepare_ = true;
  QRectF preparedBounds_;
  std::vector<int> counts_;
  std::optional<double> layoutWidth_;
  bool dirty_ = false;
  bool laying_ = false;
  std::unordered_map<std::string, Registration> reuse_;
  std::vector<std::unique_ptr<ReusableView>> dequeued_;  // handed to the data source, not placed yet
  std::map<IndexPath, std::unique_ptr<ReusableView>> items_;
  std::map<int, std::unique_ptr<ReusableView>> headers_;
  std::function<void(const std::string&)> inconsistency_;
  std::vector<QString> dropFormats_;

  // The drag over the view.
  bool dragInside_ = false;
  bool exitPending_ = false;
  QPointF dragLocal_;
  const QMimeData* dragData_ = nullptr;
  DropSpot dragSpot_;
  Qt::DropAction dragAction_ = Qt::IgnoreAction;
  Platform::AnyTaskHandle revalidation_;

  // A press on an item that may become a click.
  std::optional<QPointF> pressedAt_;  // content coordinates
};

}  // namespace Platform::UI
