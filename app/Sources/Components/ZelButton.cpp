/*
 * Draws and runs two push buttons: a wide text button with optional icons at its ends, and a round
 * close button. Both take new props by comparing them with the old ones, so that only a visible
 * change repaints, and both run the owner's action from activated(). The text button also asks for
 * a new layout when its text or the presence of an icon changes, and caches its measured size,
 * because layouts may ask for it often.
 */
#include "app/Sources/Components/ZelButton.hpp"

#include <QKeyEvent>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

ZelButton::ZelButton(Props props, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  // Goes through setProps so that the accessible name is set from the start.
  setProps(std::move(props));
}

void ZelButton::setProps(Props props, const Platform::UI::Transaction&) {
  // The button draws no animated values of its own: a change is drawn at once, whatever `tx`.
  const bool resized = props.text != props_.text || props.leadingIcon.has_value() != props_.leadingIcon.has_value() ||
                       props.trailingIcon.has_value() != props_.trailingIcon.has_value();
  // Swapping one icon for another repaints without a new layout; a change of the action alone does
  // neither. Both flags must be worked out before props is moved from.
  const bool restyled = resized || props.leadingIcon != props_.leadingIcon || props.trailingIcon != props_.trailingIcon ||
                        props.style != props_.style;
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.text));
  if (resized) updateGeometry();
  if (restyled) update();
}

QSize ZelButton::measure(const QFont& font, const QString& text) {
  // A text 100 wide with a line height of 20 gives 100 + 32 + 2 * 28 = 188 by 44. Icons are not
  // part of the sum, so the width is the same with or without them.
  return {static_cast<int>(textWidth(font, text) + 32 + 2 * (lineHeight(font) + 8)), static_cast<int>(lineHeight(font) + 24)};
}

QSize ZelButton::sizeHint() const {
  // The cache is keyed by what the size depends on, so a new font scale, font design or text is
  // noticed at the next call without anyone clearing it.
  SizeInputs inputs{.fontFactor = Platform::Shared<double>(ZelCore::fontFactor).value(),
                    .fontDesign = FontManager::currentDesign(),
                    .text = props_.text};
  if (!measured_ || !(measured_->first == inputs)) {
    const QSize size = measure(font(TextStyle::body, FontWeight::medium), QString::fromStdString(inputs.text));
    measured_.emplace(std::move(inputs), size);
  }
  return measured_->second;
}

QColor ZelButton::foreground() const {
  return props_.style == ZelButtonStyle::primary ? Theme::white() : color(DC::neutral());
}

void ZelButton::activated() {
  // Runs a copy, so the callable stays alive even if the action replaces this button's props. An
  // empty action does nothing.
  if (auto action = props_.action) action();
}

void ZelButton::keyPressEvent(QKeyEvent* event) {
  // Covers both the main Return key and the keypad's Enter; other keys go to the base class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void ZelButton::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  // The focus border is drawn only while hasFocus() is true, so gaining or losing focus needs a
  // repaint.
  update();
}

void ZelButton::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void ZelButton::paintContent(QPainter& painter) {
  RoundedBackground{.backgroundColor = props_.style == ZelButtonStyle::primary ? DC::customAccent() : DC::secondaryBackground(),
                    .borderColor = DC::border(),
                    .cornerRadius = ZelCore::Radius::card}
      .paint(painter, rect(), Theme::appearanceOf(this));
  // Drawn one unit inside the edge so that the border is not cut off by the widget's bounds.
  if (hasFocus()) FocusBorder::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
  const QFont f = font(TextStyle::body, FontWeight::medium);
  const QRectF content = QRectF(rect()).adjusted(ZelCore::SpacingManager::defaultPadding, ZelCore::SpacingManager::medium, -ZelCore::SpacingManager::defaultPadding, -ZelCore::SpacingManager::medium);
  // The icon's side follows the font: a font height of 20 gives 16. Each icon is centred
  // vertically and sits against its end of the padded content.
  const double s = QFontMetricsF(f).height() * 0.8;
  const QColor fg = foreground();
  if (props_.leadingIcon) {
    Platform::UI::Symbols::draw(painter, *props_.leadingIcon,
                                QRectF(content.left(), content.center().y() - s / 2, s, s), {.size = s, .color = fg});
  }
  if (props_.trailingIcon) {
    Platform::UI::Symbols::draw(painter, *props_.trailingIcon,
                                QRectF(content.right() - s, content.center().y() - s / 2, s, s), {.size = s, .color = fg});
  }
  painter.setFont(f);
  painter.setPen(fg);
  // The text is centred in the whole content area, not between the icons, so it does not shift
  // when only one icon is set.
  painter.drawText(content, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(props_.text));
}

CloseButton::CloseButton(Props props, QWidget* parent) : PaintedButton({}, parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CloseButton::setProps(Props props, const Platform::UI::Transaction&) {
  const bool restyled = props.style != props_.style;
  props_ = std::move(props);
  // Only the style affects the drawing, so a new action is stored without a repaint.
  if (restyled) update();
}

void CloseButton::activated() {
  if (auto action = props_.action) action();
}

void CloseButton::paintContent(QPainter& painter) {
  const bool transparent = props_.style == Style::transparent;
  painter.setPen(Qt::NoPen);
  painter.setBrush(transparent ? Theme::white(0.25) : color(DC::secondaryBackground()));
  painter.drawEllipse(QRectF(0, 0, 30, 30));
  // The 12-unit mark is centred in the 30-unit circle: 9 + 12 + 9 = 30.
  VornaImages("xmark").draw(painter, QRectF(9, 9, 12, 12), transparent ? Theme::white() : color(DC::gray()));
}

}  // namespace Vorna
