/*
 * Places the month grid's day cells in rows of equal height, one section per row, and answers
 * which cells lie in a rectangle or under a point. prepare turns the bounds and viewport height
 * into cell size, row stride and column positions; the queries only read those, so it has to run
 * first. itemsIn, itemFrame and forEachIn take their rectangles from frame, while itemAt and
 * sectionIndex divide by the same stride to go back from a position to a cell or row.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCollectionViewLayout.hpp"

#include <algorithm>
#include <cmath>

namespace Vorna {

namespace {
bool near(double a, double b) { return std::abs(a - b) <= MonthCollectionViewLayout::sizeTolerance; }
}  // namespace

void MonthCollectionViewLayout::prepare(QSizeF bounds, double viewportHeight, int sectionCount) {
  if (near(bounds.width(), boundsSize_.width()) && near(bounds.height(), boundsSize_.height()) &&
      near(viewportHeight, viewportHeight_) && sectionStride_ > 0) {
    return;
  }
  boundsSize_ = bounds;
  viewportHeight_ = viewportHeight;
  const double width = std::max(bounds.width(), 0.0);
  // Rounding down keeps cell edges on whole steps and leaves any remainder at the right. If there
  // were 7 columns and no inset, a width of 1000 would give cells of 142 with 6 left over.
  const double cellWidth = std::floor(std::max(width - 2 * horizontalInset, 0.0) / columns);
  // In a low viewport the minimum height wins, so fewer than rowsPerViewport rows fit and the rest
  // is reached by scrolling.
  const double cellHeight =
      std::max(std::floor(std::max(viewportHeight - 2 * verticalInset, 0.0) / rowsPerViewport), minimumCellHeight);
  cellSize_ = {cellWidth, cellHeight};
  sectionStride_ = cellHeight;
  columnX_.clear();
  for (int c = 0; c < columns; ++c) columnX_.push_back(horizontalInset + c * cellWidth);
  sectionCount_ = std::max(sectionCount, 0);
  contentSize_ = {width, sectionCount_ * sectionStride_ + 2 * verticalInset};
}

bool MonthCollectionViewLayout::shouldInvalidate(QSizeF current, QSizeF proposed) {
  return !near(current.width(), proposed.width()) || !near(current.height(), proposed.height());
}

QRectF MonthCollectionViewLayout::frame(Platform::UI::IndexPath path) const {
  // In C++ the remainder of a negative number is negative, so columns is added before the second
  // remainder: with 7 columns, item -1 becomes column 6. The section isn't adjusted.
  const int column = ((path.item % columns) + columns) % columns;
  const double x = static_cast<std::size_t>(column) < columnX_.size() ? columnX_[static_cast<std::size_t>(column)]
                                                                      : horizontalInset + column * cellSize_.width();
  return {x, path.section * sectionStride_ + verticalInset, cellSize_.width(), cellSize_.height()};
}

std::vector<MonthCollectionViewLayout::Attributes> MonthCollectionViewLayout::itemsIn(const QRectF& rect) const {
  if (sectionCount_ <= 0 || !(sectionStride_ > 0)) return {};
  // floor rather than a plain cast, which would round a position above the first row up to row 0.
  // The range is then widened by extraRows and clamped to the existing sections.
  const auto first = static_cast<int>(std::floor((rect.top() - verticalInset) / sectionStride_));
  const auto last = static_cast<int>(std::floor((rect.bottom() - verticalInset) / sectionStride_));
  const int from = std::max(first - extraRows, 0);
  const int to = std::min(last + extraRows, sectionCount_ - 1);
  if (to < from) return {};
  std::vector<Attributes> out;
  out.reserve(static_cast<std::size_t>(to - from + 1) * columns);
  for (int s = from; s <= to; ++s) {
    for (int i = 0; i < columns; ++i) out.push_back({{s, i}, frame({s, i}), 1});
  }
  return out;
}

void MonthCollectionViewLayout::forEachIn(const QRectF& rect,
                                          const std::function<void(Platform::UI::IndexPath, const QRectF&)>& item,
                                          const std::function<void(int, const QRectF&)>&) const {
  for (const Attributes& a : itemsIn(rect)) item(a.path, a.frame);
}

std::optional<QRectF> MonthCollectionViewLayout::itemFrame(Platform::UI::IndexPath path) const {
  // frame wraps or accepts any index, so the range check has to happen here.
  if (path.section < 0 || path.section >= sectionCount_ || path.item < 0 || path.item >= columns) return std::nullopt;
  return frame(path);
}

std::optional<int> MonthCollectionViewLayout::sectionIndex(double y, int weekCount) const {
  if (!(sectionStride_ > 0)) return std::nullopt;
  const auto row = static_cast<int>(std::floor(std::max(y - verticalInset, 0.0) / sectionStride_));
  // Positions above or below the rows go to the first or last week. The outer max comes last, so a
  // weekCount of 0 gives 0, not -1.
  return std::max(std::min(row, weekCount - 1), 0);
}

std::optional<Platform::UI::IndexPath> MonthCollectionViewLayout::itemAt(QPointF point) const {
  if (!(sectionStride_ > 0) || !(cellSize_.width() > 0)) return std::nullopt;
  const double y = point.y() - verticalInset;
  const double x = point.x() - horizontalInset;
  // Unlike sectionIndex, a hit test doesn't clamp: points in the insets or right of the last
  // column belong to no cell. A point on a shared edge belongs to the cell below or to the right.
  if (y < 0 || x < 0) return std::nullopt;
  const auto section = static_cast<int>(std::floor(y / sectionStride_));
  const auto column = static_cast<int>(std::floor(x / cellSize_.width()));
  if (section >= sectionCount_ || column >= columns) return std::nullopt;
  return Platform::UI::IndexPath{section, column};
}

}  // namespace Vorna
