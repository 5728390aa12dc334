/*
 * Places a size in a frame by applying the same one-dimensional rule to each axis.
 */
#include "platform/UI/Geometry.hpp"

namespace Platform::UI {

namespace {
double place(double start, double extent, double size, Alignment a) {
  switch (a) {
    case Alignment::leading:
    case Alignment::fill:
      return start;
    case Alignment::center:
      // From start 10 with extent 100 and size 40, center gives 40 and trailing gives 70.
      return start + (extent - size) / 2;
    case Alignment::trailing:
      return start + extent - size;
  }
  return start;
}
}  // namespace

QRectF aligned(const QRectF& frame, QSizeF size, Alignment horizontal, Alignment vertical) {
  // Fill takes the frame's extent first, so place can treat it as leading.
  if (horizontal == Alignment::fill) size.setWidth(frame.width());
  if (vertical == Alignment::fill) size.setHeight(frame.height());
  return {place(frame.x(), frame.width(), size.width(), horizontal),
          place(frame.y(), frame.height(), size.height(), vertical), size.width(), size.height()};
}

}  // namespace Platform::UI
