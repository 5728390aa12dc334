/*
 * Measures and paints an alert's button: a label and, to its right, an optional plate that shows
 * the key for it. sizeHint() and hintWidth() reserve the room that paintContent() fills, so their
 * spacing figures have to change together. The style decides the fill and the label colour, and
 * activated() runs the action.
 */
#include "app/Sources/Components/AlertButton.hpp"

#include <cmath>

#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double pressedOpacity = 0.8;
constexpr double disabledOpacity = 0.75;  // a disabled confirm button of the modal row
}  // namespace

AlertButton::AlertButton(Props props, QWidget* parent)
    : PaintedButton({.pressedOpacity = pressedOpacity, .disabledOpacity = disabledOpacity}, parent), props_(std::move(props)) {
  // A fixed policy holds the button to its size hint in a layout, so a title or hint of another
  // width must be announced with updateGeometry().
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(title());
}

// Compares the localized titles, the style and the hint, so a call that brings only a new action
// stores it without a new layout or repaint.
void AlertButton::setProps(Props props, const Platform::UI::Transaction&) {
  const QString before = title();
  const bool restyled = props.style != props_.style || props.hint != props_.hint;
  props_ = std::move(props);
  const QString now = title();
  if (now != before) setAccessibleName(now);
  if (now != before || restyled) {
    updateGeometry();
    update();
  }
}

// A title without localized text becomes an empty string.
QString AlertButton::title() const { return QString::fromStdString(props_.title.localizedText().value_or("")); }

// Counts the gap of 8 before the plate, the plate's content and 8 for its side padding, 4 on each
// side. With a line height of 20 the return key takes 8 + 16 + 8 = 32.
double AlertButton::hintWidth() const {
  const QFont f = font(TextStyle::body, FontWeight::medium);
  switch (props_.hint) {
    case KeyHint::none: return 0;
    case KeyHint::escape: return 8 + textWidth(f, QString::fromStdString(Platform::localized("esc"))) + 8;
    case KeyHint::returnKey: return 8 + lineHeight(f) * 0.8 + 8;
  }
  return 0;
}

// For a title 50 wide, a line height of 20 and the return hint this gives 50 + 32 + 32 = 114 by 20
// + 4 + 16 = 40. Rounding up keeps a fraction of a point from cutting off the text.
QSize AlertButton::sizeHint() const {
  const QFont f = font(TextStyle::body, FontWeight::medium);
  return {static_cast<int>(std::ceil(textWidth(f, title()) + hintWidth() + 32)),
          static_cast<int>(std::ceil(lineHeight(f) + 4 + 16))};
}

// The standard style has no coloured fill, so its label uses the neutral text colour; the other
// styles put white on their fill.
QColor AlertButton::labelColor() const {
  return props_.style == AlertActionStyle::standard ? color(DC::neutral()) : Theme::white();
}

void AlertButton::activated() {
  // Runs a local copy, because the action may close the alert or replace props_ and so destroy the
  // stored function while it is still running.
  if (auto action = props_.action) action();
}

void AlertButton::paintContent(QPainter& painter) {
  const auto appearance = Theme::appearanceOf(this);
  // Stays empty for the standard style, which leaves that button with a border and no fill of its
  // own.
  std::optional<ZelCore::ThemedColor> fill;
  if (props_.style == AlertActionStyle::primary) fill = DC::customAccent();
  if (props_.style == AlertActionStyle::destructive) fill = DC::red();
  RoundedBackground{.backgroundColor = fill, .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(painter, rect(),
                                                                                                   appearance);
  const QFont f = font(TextStyle::body, FontWeight::medium);
  const QRectF content = QRectF(rect()).adjusted(ZelCore::SpacingManager::defaultPadding, ZelCore::SpacingManager::defaultSpacing, -ZelCore::SpacingManager::defaultPadding, -ZelCore::SpacingManager::defaultSpacing);
  const double tw = textWidth(f, title());
  painter.setFont(f);
  painter.setPen(labelColor());
  // The extra point of width leaves room for rounding, so the last letter is not clipped.
  painter.drawText(QRectF(content.left(), content.top(), tw + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   title());
  const double x = content.left() + tw + 8;
  const double lh = lineHeight(f);
  if (props_.hint == KeyHint::escape) {
    const QString esc = QString::fromStdString(Platform::localized("esc"));
    // Centred on the content's height: with a line height of 20 and a centre at 20 it starts at 9
    // and is 22 high, ending at 31.
    const QRectF plate(x, content.center().y() - lh / 2 - 1, textWidth(f, esc) + 8, lh + 2);
    RoundedBackground{.backgroundColor = DC::border(), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::small}.paint(
        painter, plate, appearance);
    painter.setPen(color(DC::gray()));
    painter.drawText(plate, Qt::AlignCenter, esc);
  } else if (props_.hint == KeyHint::returnKey) {
    const double s = lh * 0.8;
    // With a line height of 20, s is 16 and the plate 24 by 20. The insets of 4 and 2 used for the
    // symbol bring that back to a square of 16.
    const QRectF plate(x, content.center().y() - s / 2 - 2, s + 8, s + 4);
    painter.save();
    // Multiplying keeps an opacity the painter already has. The restore below ends the fading
    // before the symbol is drawn, so only the plate is faint.
    painter.setOpacity(painter.opacity() * 0.25);
    RoundedBackground{.backgroundColor = ZelCore::ThemedColor::same({1, 1, 1, 1}), .borderColor = DC::border(),
                      .cornerRadius = ZelCore::Radius::small}
        .paint(painter, plate, appearance);
    painter.restore();
    Platform::UI::Symbols::draw(painter, "return", plate.adjusted(4, 2, -4, -2), {.size = s, .color = labelColor()});
  }
}

}  // namespace Vorna
