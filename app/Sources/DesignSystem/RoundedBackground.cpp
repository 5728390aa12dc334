/*
 * Paints the card surface and the focus ring from rounded-rectangle paths. A surface is built up
 * in the order shadow, fill, border, so that each layer covers the one before it. Every paint
 * method saves and restores the painter, leaving the caller's state untouched.
 */
#include "app/Sources/DesignSystem/RoundedBackground.hpp"

#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace Shapes = Platform::UI::Shapes;

ZelCore::ThemedColor RoundedBackground::fill() const {
  return backgroundColor.value_or(ZelCore::DesignColor::secondaryBackground());
}

ZelCore::ThemedColor RoundedBackground::stroke() const {
  return showBorder ? borderColor : ZelCore::ThemedColor::same({0, 0, 0, 0});
}

// Clear when the shadow is off. Light takes the light variant of the border colour whatever
// borderColor holds, as the shadow does not follow a custom border.
ZelCore::Color RoundedBackground::shadowColor(ZelCore::Appearance appearance) const {
  if (!showShadow) return {0, 0, 0, 0};
  return appearance == ZelCore::Appearance::light ? ZelCore::DesignColor::border().light : ZelCore::Color{0, 0, 0, 0.4};
}

void RoundedBackground::paint(QPainter& painter, const QRectF& rect, ZelCore::Appearance appearance) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath path = Shapes::roundedRect(rect, Shapes::CornerRadii::all(cornerRadius));
  // Must come before the fill, which hides the part of the shadow lying under the surface.
  if (showShadow) paintShadow(painter, rect, appearance);
  painter.fillPath(path, Theme::resolve(fill(), appearance));
  if (showBorder && borderWidth > 0) {
    // A stroke centred on the outline, as the surface's shape is stroked.
    painter.strokePath(path, Shapes::pen({.width = borderWidth}, Theme::resolve(borderColor, appearance)));
  }
  painter.restore();
}

// Also called on its own, so it checks showShadow and sets up the painter itself rather than
// relying on paint.
void RoundedBackground::paintShadow(QPainter& painter, const QRectF& rect, ZelCore::Appearance appearance) const {
  if (!showShadow) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  Platform::UI::Effects::shadow(painter, Shapes::roundedRect(rect, Shapes::CornerRadii::all(cornerRadius)),
                                Theme::qColor(shadowColor(appearance)), shadowRadius, {0, shadowOffset});
  painter.restore();
}

void FocusBorder::paint(QPainter& painter, const QRectF& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath path = Shapes::roundedRect(rect, Shapes::CornerRadii::all(ZelCore::Radius::control));
  // The light variant is used in both appearances, as no appearance is passed in. The stroke is
  // centred on the outline, so 1 of its 2 units falls outside rect.
  painter.strokePath(path, Shapes::pen({.width = 2}, Theme::qColor(ZelCore::DesignColor::customAccentHalf().light)));
  painter.restore();
}

}  // namespace Vorna
