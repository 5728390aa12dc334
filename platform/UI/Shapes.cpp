#include "platform/UI/Shapes.hpp"

#include <QConicalGradient>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <utility>
#include <vector>

namespace Platform::UI {

namespace {

// One continuous corner: three cubic segments, from the point where it leaves the first edge to
// the point where it meets the second. Written for the top-right corner in a frame where x runs
// towards the corner along the first edge and y away from it along the second; `map` turns
// those (along, away) coordinates into the corner's real position.
template <class Map>
void continuousCorner(QPainterPath& path, double r, Map map) {
  path.lineTo(map(-1.52866483 * r, 0));
  path.cubicTo(map(-1.08849323 * r, 0), map(-0.86840689 * r, 0), map(-0.63149399 * r, 0.07491100 * r));
  path.cubicTo(map(-0.37282392 * r, 0.16906013 * r), map(-0.16906013 * r, 0.37282392 * r),
               map(-0.07491100 * r, 0.63149399 * r));
  path.cubicTo(map(0, 0.86840689 * r), map(0, 1.08849323 * r), map(0, 1.52866483 * r));
}

// A small most-recently-used cache: views repaint the same few shapes and glows every frame.
// Painting happens on the GUI thread; each thread that paints keeps its own.
template <class Key, class Value, std::size_t Capacity>
class RecentCache {
 public:
  template <class Make>
  const Value& get(const Key& key, Make make) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == key) {
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().second;
      }
    }
    entries_.emplace_front(key, make());
    if (entries_.size() > Capacity) entries_.pop_back();
    return entries_.front().second;
  }

 private:
  std::list<std::pair<Key, Value>> entries_;
};

struct ShapeKey {
  QSizeF size;
  Shapes::CornerRadii radii;
  Shapes::Corners corners;
  bool operator==(const ShapeKey&) const = default;
};

QPainterPath buildRoundedRect(const QRectF& rect, Shapes::CornerRadii radii, Shapes::Corners corners);

}  // namespace

QPainterPath Shapes::roundedRect(const QRectF& rect, CornerRadii radii, Corners corners) {
  if (rect.isEmpty()) return {};
  // Cached at the origin by size, radii and corner style; placed by a translation.
  thread_local RecentCache<ShapeKey, QPainterPath, 64> cache;
  const QPainterPath& atOrigin = cache.get(ShapeKey{rect.size(), radii, corners}, [&] {
    return buildRoundedRect(QRectF(QPointF(0, 0), rect.size()), radii, corners);
  });
  return rect.topLeft().isNull() ? atOrigin : atOrigin.translated(rect.topLeft());
}

namespace {
QPainterPath buildRoundedRect(const QRectF& rect, Shapes::CornerRadii radii, Shapes::Corners corners) {
  using Shapes::Corners;
  using Shapes::continuousExtent;
  QPainterPath path;
  if (rect.isEmpty()) return path;
  const double k = corners == Corners::continuous ? continuousExtent : 1.0;
  auto clampR = [](double r) { return std::max(0.0, r); };
  double tl = clampR(radii.topLeft), tr = clampR(radii.topRight), br = clampR(radii.bottomRight),
         bl = clampR(radii.bottomLeft);
  // Scale every corner down together until each edge holds its two corners.
  double scale = 1;
  auto fit = [&](double edge, double a, double b) {
    if (a + b > 0) scale = std::min(scale, edge / (k * (a + b)));
  };
  fit(rect.width(), tl, tr);
  fit(rect.width(), bl, br);
  fit(rect.height(), tl, bl);
  fit(rect.height(), tr, br);
  tl *= scale;
  tr *= scale;
  br *= scale;
  bl *= scale;
  const double x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();
  if (corners == Corners::circular) {
    path.moveTo(x0 + tl, y0);
    path.lineTo(x1 - tr, y0);
    path.arcTo(QRectF(x1 - 2 * tr, y0, 2 * tr, 2 * tr), 90, -90);
    path.lineTo(x1, y1 - br);
    path.arcTo(QRectF(x1 - 2 * br, y1 - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(x0 + bl, y1);
    path.arcTo(QRectF(x0, y1 - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(x0, y0 + tl);
    path.arcTo(QRectF(x0, y0, 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
  }
  path.moveTo(x0 + continuousExtent * tl, y0);
  continuousCorner(path, tr, [&](double along, double away) { return QPointF(x1 + along, y0 + away); });
  continuousCorner(path, br, [&](double along, double away) { return QPointF(x1 - away, y1 + along); });
  continuousCorner(path, bl, [&](double along, double away) { return QPointF(x0 - along, y1 - away); });
  continuousCorner(path, tl, [&](double along, double away) { return QPointF(x0 + away, y0 - along); });
  path.closeSubpath();
  return path;
}
}  // namespace

QPen Shapes::pen(const StrokeStyle& s, const QBrush& brush) {
  QPen p(brush, s.width, Qt::SolidLine, s.cap, s.join);
  p.setMiterLimit(s.miterLimit);
  if (!s.dash.empty() && s.width > 0) {
    QList<qreal> pattern;
    for (double d : s.dash) pattern.push_back(d / s.width);
    p.setDashPattern(pattern);
    p.setDashOffset(s.phase / s.width);
  }
  return p;
}

void Shapes::strokeBorder(QPainter& painter, const QRectF& r, CornerRadii radii, const StrokeStyle& style,
                          const QBrush& brush, Corners corners) {
  const double inset = style.width / 2;
  auto shrink = [&](double v) { return std::max(0.0, v - inset); };
  const CornerRadii inner{shrink(radii.topLeft), shrink(radii.topRight), shrink(radii.bottomRight),
                          shrink(radii.bottomLeft)};
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(pen(style, brush));
  painter.drawPath(roundedRect(r.adjusted(inset, inset, -inset, -inset), inner, corners));
  painter.restore();
}

void Shapes::strokeTrimmed(QPainter& painter, const QPainterPath& path, double from, double to, QPen p) {
  from = std::clamp(from, 0.0, 1.0);
  to = std::clamp(to, 0.0, 1.0);
  if (to <= from || p.widthF() <= 0) return;
  const double length = path.length();
  const double w = p.widthF();
  // Dash lengths are in pen widths: one dash of the trimmed length, then a gap longer than the path.
  p.setDashPattern({(to - from) * length / w, (length + 1) / w * 2});
  p.setDashOffset(-from * length / w);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(p);
  painter.drawPath(path);
  painter.restore();
}

namespace {

// One box pass along a line of `length` pixels: `out[i]` becomes the mean of `in[i - box]` to
// `in[i + box]`, pixels beyond the ends counted as transparent, each channel's sum divided down
// (rounding towards zero) through `quotients`.
void boxLine(const QRgb* in, QRgb* out, int length, int box, const std::vector<std::uint8_t>& quotients) {
  const auto at = [&](int i) { return (i < 0 || i >= length) ? QRgb(0) : in[i]; };
  int a = 0, r = 0, g = 0, b = 0;
  const auto add = [&](QRgb c, int sign) {
    a += sign * qAlpha(c);
    r += sign * qRed(c);
    g += sign * qGreen(c);
    b += sign * qBlue(c);
  };
  for (int j = -box; j <= box; ++j) add(at(j), 1);
  for (int i = 0; i < length; ++i) {
    if (i > 0) {
      add(at(i + box), 1);
      add(at(i - 1 - box), -1);
    }
    out[i] = qRgba(quotients[static_cast<std::size_t>(r)], quotients[static_cast<std::size_t>(g)],
                   quotients[static_cast<std::size_t>(b)], quotients[static_cast<std::size_t>(a)]);
  }
}

}  // namespace

QImage Effects::blurred(QImage image, double radius) {
  if (radius <= 0 || image.isNull()) return image;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = image.width(), h = image.height();
  // Three box passes of this half-width approximate a Gaussian of `radius`.
  const int box = std::max(1, static_cast<int>(std::lround(radius / 1.73)));
  const int span = 2 * box + 1;
  std::vector<std::uint8_t> quotients(static_cast<std::size_t>(255 * span + 1));
  for (std::size_t n = 0; n < quotients.size(); ++n) {
    quotients[n] = static_cast<std::uint8_t>(n / static_cast<std::size_t>(span));
  }
  uchar* const bits = image.bits();  // one detach, not one per pixel
  const qsizetype stride = image.bytesPerLine();
  const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
  const auto lineBytes = [](int length) { return static_cast<std::size_t>(length) * sizeof(QRgb); };

  // A line equal to the one before it blurs to the same pixels: a card's shadow repeats most of
  // its rows and columns.
  std::vector<QRgb> line, before;
  const auto horizontal = [&] {
    line.resize(static_cast<std::size_t>(w));
    before.resize(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
      if (y > 0 && std::memcmp(row(y), before.data(), lineBytes(w)) == 0) {
        std::memcpy(row(y), row(y - 1), lineBytes(w));
        continue;
      }
      std::memcpy(line.data(), row(y), lineBytes(w));
      boxLine(line.data(), row(y), w, box, quotients);
      std::swap(line, before);
    }
  };
  // Columns are taken out a strip at a time, so the image is read and written along its rows.
  constexpr std::size_t strip = 16;
  const auto height = static_cast<std::size_t>(h);
  std::vector<QRgb> columns(strip * height);
  const auto column = [&](int k) { return columns.data() + static_cast<std::size_t>(k) * height; };
  std::vector<QRgb> previousOut;
  const auto vertical = [&] {
    line.resize(height);
    before.resize(height);
    previousOut.resize(height);
    bool first = true;
    for (int x0 = 0; x0 < w; x0 += static_cast<int>(strip)) {
      const int count = std::min(static_cast<int>(strip), w - x0);
      for (int y = 0; y < h; ++y) {
        const QRgb* source = row(y) + x0;
        for (int k = 0; k < count; ++k) column(k)[y] = source[k];
      }
      for (int k = 0; k < count; ++k) {
        QRgb* const pixels = column(k);
        if (!first && std::memcmp(pixels, before.data(), lineBytes(h)) == 0) {
          std::memcpy(pixels, previousOut.data(), lineBytes(h));
          continue;
        }
        first = false;
        std::memcpy(line.data(), pixels, lineBytes(h));
        boxLine(line.data(), pixels, h, box, quotients);
        std::swap(line, before);
        std::memcpy(previousOut.data(), pixels, lineBytes(h));
      }
      for (int y = 0; y < h; ++y) {
        QRgb* const target = row(y) + x0;
        for (int k = 0; k < count; ++k) target[k] = column(k)[y];
      }
    }
  };
  for (int i = 0; i < 3; ++i) {
    horizontal();
    vertical();
  }
  return image;
}

namespace {
// What a blurred image depends on: the path's shape (placed at the origin), what paints it, the
// blur and the pixel ratio. Where it is drawn does not matter.
struct BlurKey {
  QPainterPath shape;
  QBrush brush;
  double width;  // 0: filled
  double radius;
  double dpr;
  QPointF origin;  // a gradient is placed in the painter's coordinates, so its place counts
  bool operator==(const BlurKey& o) const {
    return width == o.width && radius == o.radius && dpr == o.dpr && origin == o.origin && brush == o.brush &&
           shape == o.shape;
  }
};

// Paints the path (filled, or stroked `width` wide) into a transparent image around its bounds
// grown by `margin`, blurs it and draws it; the blurred image is cached.
void paintBlurred(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width, double margin,
                  double radius, QPointF offset) {
  const QRectF bounds = path.boundingRect();
  const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
  const double dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  thread_local RecentCache<BlurKey, QImage, 24> cache;
  const QPointF origin = brush.gradient() != nullptr ? area.topLeft() : QPointF();
  const QImage& image = cache.get(BlurKey{path.translated(-area.topLeft()), brush, width, radius, dpr, origin}, [&] {
    QImage canvas((area.size() * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
      QPainter p(&canvas);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(dpr, dpr);
      p.translate(-area.topLeft());
      if (width > 0) {
        p.strokePath(path, QPen(brush, width));
      } else {
        p.fillPath(path, brush);
      }
    }
    canvas = Effects::blurred(std::move(canvas), radius * dpr);
    canvas.setDevicePixelRatio(dpr);
    return canvas;
  });
  painter.drawImage(area.topLeft() + offset, image);
}
}  // namespace

void Effects::shadow(QPainter& painter, const QPainterPath& path, const QColor& colour, double radius, QPointF offset) {
  paintBlurred(painter, path, QBrush(colour), 0, radius * 2, radius, offset);
}

void Effects::glowStroke(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width, double blur) {
  paintBlurred(painter, path, brush, width, blur * 2 + width, blur, {});
  painter.strokePath(path, QPen(brush, width));
}

QBrush linearGradient(const QGradientStops& stops, UnitPoint from, UnitPoint to, const QRectF& in) {
  QLinearGradient g(QPointF(in.x() + from.x * in.width(), in.y() + from.y * in.height()),
                    QPointF(in.x() + to.x * in.width(), in.y() + to.y * in.height()));
  g.setStops(stops);
  return QBrush(g);
}

QBrush angularGradient(const QGradientStops& stops, UnitPoint centre, double startDegrees, const QRectF& in) {
  QGradientStops mirrored;
  for (auto it = stops.rbegin(); it != stops.rend(); ++it) mirrored.push_back({1 - it->first, it->second});
  QConicalGradient g(QPointF(in.x() + centre.x * in.width(), in.y() + centre.y * in.height()), -startDegrees);
  g.setStops(mirrored);
  return QBrush(g);
}

}  // namespace Platform::UI
