/*
 * Draws and sizes a button that holds a single text label. The size hint and the painting use the
 * same font and horizontal padding, so they must change together or the label no longer fits. The
 * base class handles the input and calls activated(), which runs the action from the props.
 */
#include "app/Sources/Intelligence/ActionChip.hpp"


#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::SpacingManager;

namespace {
QFont chipFont() { return customFont(ZelCore::TextStyle::subheadline); }
constexpr double horizontalPadding = SpacingManager::small;
constexpr double verticalPadding = SpacingManager::defaultSpacing;
}  // namespace

ActionChip::ActionChip(Props props, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent, Keys::spaceAndReturn), props_(std::move(props)) {
  // Fixed in both directions, so a layout keeps the chip at its size hint instead of stretching
  // it.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QString::fromStdString(props_.label));
}

QSize ActionChip::sizeHint() const {
  const QFont f = chipFont();
  // Rounded up, because cutting off a fraction of a pixel could clip the label: 80.2 becomes 81.
  return {static_cast<int>(std::ceil(textWidth(f, QString::fromStdString(props_.label)) + 2 * horizontalPadding)),
          static_cast<int>(std::ceil(lineHeight(f) + 2 * verticalPadding))};
}

void ActionChip::activated() {
  // Runs a copy, so the function object outlives the call even if the action replaces or destroys
  // this chip. An empty action is skipped.
  if (auto action = props_.action) action();
}

void ActionChip::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  // The focus border is drawn from hasFocus() in paintContent, so a focus change needs a repaint.
  update();
}

void ActionChip::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void ActionChip::paintContent(QPainter& painter) {
  RoundedBackground{.borderColor = DC::border()}.paint(painter, rect(), Theme::appearanceOf(this));
  if (hasFocus()) FocusBorder::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
  painter.setFont(chipFont());
  painter.setPen(color(DC::neutral()));
  painter.drawText(QRectF(rect()).adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter,
                   QString::fromStdString(props_.label));
}

}  // namespace Vorna
