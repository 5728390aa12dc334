#pragma once

// The card and panel surface: a continuous-corner rectangle filled (secondary background unless a
// colour is given), always stroked (clear when the border is off, so switching it on moves
// nothing), with an optional soft shadow (radius 48, 2 down): the border colour by day, black at
// 0.4 by night.

#include <QPainter>
#include <QRectF>

#include <optional>

#include "core/Sources/DesignSystem/Appearance.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna {

struct RoundedBackground {
  static constexpr double shadowRadius = 48;
  static constexpr double shadowOffset = 2;
  std::optional<ZelCore::ThemedColor> backgroundColor;
  ZelCore::ThemedColor borderColor;
  double borderWidth = 0.5;
  double cornerRadius = ZelCore::Radius::card;
  bool showBorder = false;
  bool showShadow = false;

  ZelCore::ThemedColor fill() const;
  ZelCore::ThemedColor stroke() const;
  ZelCore::Color shadowColor(ZelCore::Appearance appearance) const;
  void paint(QPainter& painter, const QRectF& rect, ZelCore::Appearance appearance) const;
  // The shadow alone (nothing unless showShadow), for a surface whose shadow reaches beyond the
  // widget that draws the surface.
  void paintShadow(QPainter& painter, const QRectF& rect, ZelCore::Appearance appearance) const;
};

// The ring of a focused control: corner radius 8, the accent at half opacity, 2 wide.
struct FocusBorder {
  static void paint(QPainter& painter, const QRectF& rect);
};

}  // namespace Vorna
