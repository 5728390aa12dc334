#pragma once

// The geometry of a sectioned flow: per section a header as wide as the layout, the section's top
// inset, rows of items, the bottom inset. An item joins the row while it fits the content width
// (the layout width less the side insets) at the minimum interitem spacing, else it starts a row
// one line spacing lower. A row that wraps spreads its spare width evenly between its items; the
// last row keeps the minimum. A row is as tall as its tallest item, the others centred in it; an
// item wider than the content width has a row of its own. Zero-height items take no height, so at
// line spacing 0 a section folds to its header and insets.
//
// Pure geometry, no widgets: one pass is O(n) in the items, queries search by section and row.
// Coordinates: origin top left, y down.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

#include "platform/UI/CollectionLayout.hpp"
#include "platform/UI/Geometry.hpp"
#include "platform/UI/IndexPath.hpp"

namespace Platform::UI {

struct FlowMetrics {
  QSizeF itemSize{0, 0};
  QSizeF headerSize{0, 0};  // only the height counts; (0, 0): no header
  Insets sectionInset;
  double lineSpacing = 0;
  double interitemSpacing = 0;
};

// Per-section and per-item answers; each defaults to the layout's metrics and is asked again on
// every pass.
class FlowLayoutDelegate {
 public:
  virtual ~FlowLayoutDelegate() = default;
  virtual QSizeF itemSize(IndexPath, const FlowMetrics& defaults) { return defaults.itemSize; }
  virtual QSizeF headerSize(int /*section*/, const FlowMetrics& defaults) { return defaults.headerSize; }
  virtual Insets sectionInset(int /*section*/, const FlowMetrics& defaults) { return defaults.sectionInset; }
  virtual double lineSpacing(int /*section*/, const FlowMetrics& defaults) { return defaults.lineSpacing; }
  virtual double interitemSpacing(int /*section*/, const FlowMetrics& defaults) { return defaults.interitemSpacing; }
};

class FlowLayout final : public CollectionLayout {
 public:
  using Metrics = FlowMetrics;
  explicit FlowLayout(Metrics m = {}) : metrics(m) {}

  Metrics metrics;
  FlowLayoutDelegate* delegate = nullptr;

  // Lays out sections of `counts[s]` items in `width`.
  void prepare(double width, const std::vector<int>& counts);
  // The viewport's width; its height plays no part.
  void prepareFor(QSizeF viewport, const std::vector<int>& counts) override { prepare(viewport.width(), counts); }
  std::unique_ptr<CollectionLayout> clone() const override { return std::make_unique<FlowLayout>(*this); }

  double width() const { return width_; }
  QSizeF contentSize() const override { return {width_, height_}; }
  int sections() const { return static_cast<int>(sections_.size()); }
  int items(int section) const;
  std::optional<QRectF> itemFrame(IndexPath path) const override;
  // Absent when the section has no header.
  std::optional<QRectF> headerFrame(int section) const override;
  // From the header's top to the end of the bottom inset.
  std::optional<QRectF> sectionFrame(int section) const override;

  // Items and headers whose frames meet `rect`, in layout order.
  void forEachIn(const QRectF& rect, const std::function<void(IndexPath, const QRectF&)>& item,
                 const std::function<void(int, const QRectF&)>& header) const override;
  // The item whose frame holds `p`.
  std::optional<IndexPath> indexPathAt(QPointF p) const override;
  // Where a drop at `p` would go: the section whose span holds p (the first above all, the last
  // below all), before as many of its items as come before p in reading order (their row ends
  // above p, or they sit on p's row with their centre to its left). Absent without sections.
  std::optional<DropSpot> proposedDrop(QPointF p) const override;

 private:
  struct Row {
    double top = 0, bottom = 0;
    int first = 0, end = 0;  // items [first, end)
  };
  struct Section {
    double top = 0, bottom = 0;
    std::optional<QRectF> header;
    std::vector<QRectF> items;
    std::vector<Row> rows;
  };
  int sectionAt(double y) const;  // the nearest section to y; -1 without sections
  double width_ = 0, height_ = 0;
  std::vector<Section> sections_;
};

}  // namespace Platform::UI
