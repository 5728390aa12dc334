#pragma once

// The month grid's layout: one row of seven equal day cells per week section, sized so that five
// weeks fill the visible height (cells never under 44 points), stacked without gaps between an
// 8-point inset at each side and a 12-point inset above and below, so a week's position is a plain
// multiple of the row height. Queries for a rect also give the two weeks above and below it.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/UI/CollectionLayout.hpp"
#include "platform/UI/IndexPath.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

class MonthCollectionViewLayout final : public Platform::UI::CollectionLayout {
 public:
  static constexpr double horizontalInset = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double verticalInset = ZelCore::SpacingManager::medium;
  static constexpr int columns = 7;
  static constexpr int rowsPerViewport = 5;
  static constexpr double minimumCellHeight = 44;
  static constexpr double sizeTolerance = 0.5;  // smaller changes count as none
  static constexpr int extraRows = 2;           // prepared beyond a queried rect, above and below

  struct Attributes {
    Platform::UI::IndexPath path;
    QRectF frame;
    int zIndex = 1;
    bool operator==(const Attributes&) const = default;
  };

  // Recomputes for the grid's bounds, the enclosing scroll view's visible height and the section
  // count, unless each size is within 0.5 points of the last and a row height exists.
  void prepare(QSizeF bounds, double viewportHeight, int sectionCount);

  // As the grid's collection view asks: the viewport is both the bounds and the visible height.
  void prepareFor(QSizeF viewport, const std::vector<int>& counts) override {
    prepare(viewport, viewport.height(), static_cast<int>(counts.size()));
  }
  std::unique_ptr<Platform::UI::CollectionLayout> clone() const override {
    return std::make_unique<MonthCollectionViewLayout>(*this);
  }
  void forEachIn(const QRectF& rect, const std::function<void(Platform::UI::IndexPath, const QRectF&)>& item,
                 const std::function<void(int, const QRectF&)>& header) const override;
  std::optional<QRectF> itemFrame(Platform::UI::IndexPath path) const override;
  std::optional<Platform::UI::IndexPath> indexPathAt(QPointF p) const override { return itemAt(p); }
  // Only a change of size, not a scroll.
  bool invalidatesOnBoundsChange(const QRectF& before, const QRectF& after) const override {
    return shouldInvalidate(before.size(), after.size());
  }

  QSizeF contentSize() const override { return contentSize_; }
  double sectionStride() const { return sectionStride_; }
  QSizeF cellSize() const { return cellSize_; }
  const std::vector<double>& columnXPositions() const { return columnX_; }
  int sectionCount() const { return sectionCount_; }

  // Whether the grid's bounds changing from `current` to `proposed` needs a new layout.
  static bool shouldInvalidate(QSizeF current, QSizeF proposed);
  // The items of the week rows meeting the rect and the two rows above and below it.
  std::vector<Attributes> itemsIn(const QRectF& rect) const;
  QRectF frame(Platform::UI::IndexPath path) const;
  // The week row at y: floor(max(y − 12, 0) / stride) within [0, weekCount − 1]; none before a
  // row height exists.
  std::optional<int> sectionIndex(double y, int weekCount) const;
  // The item under a point of the content, none in the insets or the right-hand remainder.
  std::optional<Platform::UI::IndexPath> itemAt(QPointF point) const;

 private:
  QSizeF contentSize_;
  double sectionStride_ = 0;
  QSizeF cellSize_;
  QSizeF boundsSize_;
  double viewportHeight_ = 0;
  std::vector<double> columnX_;
  int sectionCount_ = 0;
};

}  // namespace Vorna
