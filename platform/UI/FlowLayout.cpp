/*
 * Computes the frames of a sectioned flow of items and answers questions about them. prepare must
 * run first, and again when the width, counts or sizes change: it walks down the sections once and
 * stores headers, item frames and rows. The queries read only that result. Sections lie one below
 * the other, as do the rows in a section, which lets the lookups use binary search on their
 * bottoms.
 */
#include "platform/UI/FlowLayout.hpp"

#include <algorithm>

namespace Platform::UI {

namespace {
// Absorbs rounding in the sum of widths, so an item that fits exactly is not pushed to the next
// row.
constexpr double epsilon = 1e-9;
}

void FlowLayout::prepare(double width, const std::vector<int>& counts) {
  width_ = std::max(0.0, width);
  sections_.resize(counts.size());
  double y = 0;
  std::vector<QSizeF> sizes;
  for (std::size_t si = 0; si < counts.size(); ++si) {
    const int s = static_cast<int>(si);
    Section& section = sections_[si];
    section.top = y;
    const QSizeF header = delegate ? delegate->headerSize(s, metrics) : metrics.headerSize;
    section.header.reset();
    // Either dimension being positive makes a header; its width is ignored in favour of the full
    // layout width.
    if (header.width() > 0 || header.height() > 0) {
      section.header = QRectF(0, y, width_, std::max(0.0, header.height()));
      y += section.header->height();
    }
    const Insets inset = delegate ? delegate->sectionInset(s, metrics) : metrics.sectionInset;
    const double line = delegate ? delegate->lineSpacing(s, metrics) : metrics.lineSpacing;
    const double gap = delegate ? delegate->interitemSpacing(s, metrics) : metrics.interitemSpacing;
    const double content = std::max(0.0, width_ - inset.horizontal());
    y += inset.top;

    const int n = std::max(0, counts[si]);
    sizes.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      sizes[static_cast<std::size_t>(i)] = delegate ? delegate->itemSize({s, i}, metrics) : metrics.itemSize;
    }
    section.items.assign(static_cast<std::size_t>(n), QRectF());
    section.rows.clear();
    int first = 0;
    while (first < n) {
      // Gather a row: at least one item, then as many as fit at the minimum spacing.
      double used = sizes[static_cast<std::size_t>(first)].width();
      double tallest = sizes[static_cast<std::size_t>(first)].height();
      int end = first + 1;
      // With content 100, gap 5 and widths of 30, the sums 30, 65 and 100 fit, and a fourth item
      // wraps. An item wider than the content still gets a row of its own.
      while (end < n && used + gap + sizes[static_cast<std::size_t>(end)].width() <= content + epsilon) {
        used += gap + sizes[static_cast<std::size_t>(end)].width();
        tallest = std::max(tallest, sizes[static_cast<std::size_t>(end)].height());
        ++end;
      }
      tallest = std::max(0.0, tallest);
      if (!section.rows.empty()) y += line;
      const int count = end - first;
      const bool wraps = end < n;
      // A row that wraps spreads its spare room over the gaps: content 100 with two items of 40
      // and gap 5 leaves 15, so the spacing is 20 and the row ends flush. The last row keeps the
      // plain gap.
      const double spacing = wraps && count > 1 ? gap + std::max(0.0, content - used) / (count - 1) : gap;
      double x = inset.left;
      for (int i = first; i < end; ++i) {
        const QSizeF size = sizes[static_cast<std::size_t>(i)];
        // Items are centred in the height of their row: height 10 in a row of 30 starts 10 down.
        section.items[static_cast<std::size_t>(i)] = QRectF(x, y + (tallest - size.height()) / 2, size.width(), size.height());
        x += size.width() + spacing;
      }
      section.rows.push_back(Row{y, y + tallest, first, end});
      y += tallest;
      first = end;
    }
    y += inset.bottom;
    section.bottom = y;
  }
  height_ = y;
}

int FlowLayout::items(int section) const {
  if (section < 0 || section >= sections()) return 0;
  return static_cast<int>(sections_[static_cast<std::size_t>(section)].items.size());
}

std::optional<QRectF> FlowLayout::itemFrame(IndexPath path) const {
  if (path.section < 0 || path.section >= sections()) return std::nullopt;
  const auto& items = sections_[static_cast<std::size_t>(path.section)].items;
  if (path.item < 0 || path.item >= static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<std::size_t>(path.item)];
}

std::optional<QRectF> FlowLayout::headerFrame(int section) const {
  if (section < 0 || section >= sections()) return std::nullopt;
  return sections_[static_cast<std::size_t>(section)].header;
}

std::optional<QRectF> FlowLayout::sectionFrame(int section) const {
  if (section < 0 || section >= sections()) return std::nullopt;
  const auto& s = sections_[static_cast<std::size_t>(section)];
  return QRectF(0, s.top, width_, s.bottom - s.top);
}

// A y on a boundary belongs to the next section: with bottoms 100 and 250, 100 gives section 1,
// and so does 300.
int FlowLayout::sectionAt(double y) const {
  if (sections_.empty()) return -1;
  // The first section whose bottom lies below y; past the end, the last.
  auto it = std::upper_bound(sections_.begin(), sections_.end(), y,
                             [](double v, const Section& s) { return v < s.bottom; });
  if (it == sections_.end()) return sections() - 1;
  return static_cast<int>(it - sections_.begin());
}

void FlowLayout::forEachIn(const QRectF& rect, const std::function<void(IndexPath, const QRectF&)>& item,
                           const std::function<void(int, const QRectF&)>& header) const {
  if (sections_.empty()) return;
  const double top = rect.top(), bottom = rect.bottom();
  auto it = std::upper_bound(sections_.begin(), sections_.end(), top,
                             [](double v, const Section& s) { return v < s.bottom; });
  for (; it != sections_.end() && it->top <= bottom; ++it) {
    const int s = static_cast<int>(it - sections_.begin());
    if (it->header && header && it->header->bottom() >= top && it->header->top() <= bottom) header(s, *it->header);
    if (!item) continue;
    // Skips the rows that end above the rectangle; the loop stops at the first that starts below
    // it.
    auto row = std::lower_bound(it->rows.begin(), it->rows.end(), top, [](const Row& r, double v) { return r.bottom < v; });
    for (; row != it->rows.end() && row->top <= bottom; ++row) {
      for (int i = row->first; i < row->end; ++i) {
        const QRectF& f = it->items[static_cast<std::size_t>(i)];
        if (f.right() >= rect.left() && f.left() <= rect.right()) item({s, i}, f);
      }
    }
  }
}

std::optional<IndexPath> FlowLayout::indexPathAt(QPointF p) const {
  const int s = sectionAt(p.y());
  if (s < 0) return std::nullopt;
  const Section& section = sections_[static_cast<std::size_t>(s)];
  // Rows touch when line spacing is zero, so a point on the shared edge is tried against both.
  auto row = std::lower_bound(section.rows.begin(), section.rows.end(), p.y(),
                              [](const Row& r, double v) { return r.bottom < v; });
  for (; row != section.rows.end() && row->top <= p.y(); ++row) {
    for (int i = row->first; i < row->end; ++i) {
      if (section.items[static_cast<std::size_t>(i)].contains(p)) return IndexPath{s, i};
    }
  }
  return std::nullopt;
}

// Returns the index to insert before, within one section. In a row with item centres at 20 and 60,
// x 30 gives the second item. Between two rows it is the first item of the lower row, and below
// the last row the item count, which means appending. An empty section gives 0.
std::optional<DropSpot> FlowLayout::proposedDrop(QPointF p) const {
  const int s = sectionAt(p.y());
  if (s < 0) return std::nullopt;
  const Section& section = sections_[static_cast<std::size_t>(s)];
  int before = 0;
  for (const Row& row : section.rows) {
    if (row.bottom <= p.y()) {
      before = row.end;  // the whole row ends above the point
      continue;
    }
    if (row.top <= p.y()) {
      for (int i = row.first; i < row.end; ++i) {
        if (section.items[static_cast<std::size_t>(i)].center().x() < p.x()) before = i + 1;
      }
    }
    break;
  }
  return DropSpot{IndexPath{s, before}, DropPosition::before};
}

}  // namespace Platform::UI
