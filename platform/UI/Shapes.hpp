#pragma once

// Shapes and painted effects: continuous-corner ("squircle") rounded rectangles with per-corner
// radii, strokes inset inside their shape, trims of a path, blurred glows and shadows, and
// gradients given in unit points of the rectangle they fill.

#include <QBrush>
#include <QGradientStops>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace Platform::UI {

namespace Shapes {

struct CornerRadii {
  double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
  static CornerRadii all(double r) { return {r, r, r, r}; }
  bool operator==(const CornerRadii&) const = default;
};
enum class Corners { circular, continuous };

// How far a continuous corner of radius r reaches along each edge.
inline constexpr double continuousExtent = 1.52866483;

// Corners that do not fit are scaled down together, so the shape stays smooth. Cached by size,
// radii and corner style.
QPainterPath roundedRect(const QRectF& r, CornerRadii radii, Corners corners = Corners::continuous);

struct StrokeStyle {
  double width = 1;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  double miterLimit = 10;
  std::vector<double> dash;  // in points (QPen's own are in widths)
  double phase = 0;
};
// A pen with the style's miter limit (QPen's own default is 2).
QPen pen(const StrokeStyle& style, const QBrush& brush);
// Strokes the border inside `r`: inset by half the width, the radii shrunk by the same amount.
void strokeBorder(QPainter& painter, const QRectF& r, CornerRadii radii, const StrokeStyle& style, const QBrush& brush,
                  Corners corners = Corners::continuous);
// Strokes the part of `path` from `from` to `to` (0 to 1 of its length): one dash and a gap
// longer than the path.
void strokeTrimmed(QPainter& painter, const QPainterPath& path, double from, double to, QPen pen);

}  // namespace Shapes

namespace Effects {
// Three box-blur passes approximate a Gaussian of `radius`.
QImage blurred(QImage image, double radius);
// The blurred images of shadows and glows are cached by shape, paint, blur and pixel ratio, so a
// view repainting the same card or glow every frame blurs it once.
// A shadow of `path` blurred by `radius` and offset.
void shadow(QPainter& painter, const QPainterPath& path, const QColor& colour, double radius, QPointF offset);
// A stroke of `path` drawn blurred beneath a sharp one: a glow.
void glowStroke(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width, double blur);
}  // namespace Effects

// A point in the unit square of a rectangle: (0,0) top-left, (1,1) bottom-right.
struct UnitPoint {
  double x = 0.5, y = 0.5;
};
QBrush linearGradient(const QGradientStops& stops, UnitPoint from, UnitPoint to, const QRectF& in);
// Clockwise from `startDegrees` (0 = the trailing edge), as the views expect; Qt's conical
// gradient turns the other way, so the stops are mirrored and the angle negated.
QBrush angularGradient(const QGradientStops& stops, UnitPoint centre, double startDegrees, const QRectF& in);

}  // namespace Platform::UI
