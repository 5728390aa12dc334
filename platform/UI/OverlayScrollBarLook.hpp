#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>
#include <functional>

#include "platform/Feature/Animation.hpp"

namespace Platform::UI {

// The sizes, colours and timing of an OverlayScrollBar; the design system gives the program's one.
struct OverlayScrollBarLook {
  double thickness = 5;         // the thumb at rest
  double hoverThickness = 8;    // the thumb under the pointer or while dragged
  double strip = 12;            // the strip along the edge that takes the pointer
  double inset = 2;             // from the edge and from both ends
  double minimumLength = 28;    // of the thumb
  // The thumb's colour at rest and under the pointer, for the widget that draws it (its
  // appearance); defaults suit light and dark surfaces alike.
  std::function<QColor(const QWidget&)> color;
  std::function<QColor(const QWidget&)> hoverColor;
  std::chrono::milliseconds hideDelay{900};
  Platform::Animation fadeIn = Platform::Animation::easeOut(0.12);
  Platform::Animation fadeOut = Platform::Animation::easeIn(0.3);
  Platform::Animation widen = Platform::Animation::easeOut(0.12);
};

}  // namespace Platform::UI
