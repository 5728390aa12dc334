#pragma once

// Small value types of layout: axes, edges, insets, alignment.

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <limits>

namespace Platform::UI {

enum class Axis { horizontal, vertical };
enum class Alignment { leading, center, trailing, fill };
enum class Edge { top, leading, bottom, trailing };

// Which edges a padding applies to.
enum class Edges : unsigned { top = 1, leading = 2, bottom = 4, trailing = 8, horizontal = 10, vertical = 5, all = 15 };

inline constexpr double infinity = std::numeric_limits<double>::infinity();

struct Insets {
  double top = 0, left = 0, bottom = 0, right = 0;
  static Insets of(Edges edges, double amount) {
    const auto has = [&](Edges e) { return (static_cast<unsigned>(edges) & static_cast<unsigned>(e)) != 0; };
    return {has(Edges::top) ? amount : 0, has(Edges::leading) ? amount : 0, has(Edges::bottom) ? amount : 0,
            has(Edges::trailing) ? amount : 0};
  }
  Insets operator+(const Insets& o) const { return {top + o.top, left + o.left, bottom + o.bottom, right + o.right}; }
  double horizontal() const { return left + right; }
  double vertical() const { return top + bottom; }
  QRectF inset(const QRectF& r) const { return r.adjusted(left, top, -right, -bottom); }
  bool operator==(const Insets&) const = default;
};

// A rectangle of `size` placed in `frame` by the two alignments.
QRectF aligned(const QRectF& frame, QSizeF size, Alignment horizontal, Alignment vertical);
// A rectangle of `size` centred in `frame`.
inline QRectF centred(const QRectF& frame, QSizeF size) {
  return aligned(frame, size, Alignment::center, Alignment::center);
}

}  // namespace Platform::UI
