/*
 * Draws one segment and passes hover and clicks on to its picker. The button stores only the
 * picker pointer and an index; title, icon, chosen state and hovered state are read from the
 * picker whenever they are needed. Pointer events go out through pointerEntered and pointerLeft
 * and a click through choose, and the colours follow from what the picker then reports. The index
 * must therefore lie within the picker's segments_ whenever the button is measured or painted.
 */
#include "app/Sources/Components/SegmentButton.hpp"

#include <cmath>

#include "app/Sources/Components/ZelSegmentedPicker.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/HoverTracker.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double iconSide = 14, iconGap = 6;
}

SegmentButton::SegmentButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(props) {
  // The callback reads props_ when the pointer moves, not when the tracker is made, so it reports
  // the current index after setProps.
  new Platform::UI::HoverTracker(*this, [this](bool inside) {
    if (inside) {
      picker().pointerEntered(props_.index);
    } else {
      picker().pointerLeft(props_.index);
    }
  });
  updateAccessibility();
}

void SegmentButton::setProps(Props props, const Platform::UI::Transaction&) {
  // With the same picker and index nothing is refreshed here. The accessible label and selected
  // state are recorded at the time of the call, so a new choice in the picker needs its own call
  // to updateAccessibility.
  if (props.picker == props_.picker && props.index == props_.index) return;
  props_ = props;
  updateAccessibility();
  updateGeometry();
  update();
}

QString SegmentButton::title() const {
  return QString::fromStdString(picker().segments_[static_cast<std::size_t>(props_.index)].title.localizedText().value_or(""));
}

bool SegmentButton::isChosen() const { return picker().chosenIndex() == props_.index; }
bool SegmentButton::isHovered() const { return picker().hoveredIndex() == props_.index; }

QColor SegmentButton::titleColor() const { return color(isChosen() || isHovered() ? DC::neutral() : DC::gray()); }

// Being chosen outranks being hovered: a chosen icon keeps the accent colour under the pointer,
// while the title is neutral in both states.
QColor SegmentButton::iconColor() const {
  if (isChosen()) return color(DC::customAccent());
  return color(isHovered() ? DC::neutral() : DC::gray());
}

QSizeF SegmentButton::idealSize() const {
  const QFont f = font(TextStyle::body, FontWeight::medium);
  const bool hasIcon = picker().segments_[static_cast<std::size_t>(props_.index)].icon.has_value();
  // A title 40 wide with an icon needs 40 + 14 + 6 = 60 before the padding. paintContent uses the
  // same font, icon size and gap, so a segment given this width shows its title in full.
  const double w = textWidth(f, title()) + (hasIcon ? iconSide + iconGap : 0);
  return {w + 2 * ZelCore::SpacingManager::medium, std::max(lineHeight(f), hasIcon ? iconSide : 0.0) + 2 * ZelCore::SpacingManager::small};
}

void SegmentButton::updateAccessibility() {
  Platform::UI::Accessibility::set(*this, {.label = title(), .role = QAccessible::Button, .selected = isChosen()});
}

void SegmentButton::activated() { picker().choose(props_.index); }

void SegmentButton::paintContent(QPainter& painter) {
  const QRectF frame(rect());
  if (!isChosen() && isHovered()) {
    RoundedBackground{.backgroundColor = DC::borderHalf(), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::row}.paint(
        painter, frame, Theme::appearanceOf(this));
  }
  const QFont f = font(TextStyle::body, FontWeight::medium);
  const auto& icon = picker().segments_[static_cast<std::size_t>(props_.index)].icon;
  const QString text = title();
  // The icon and title are centred together in the segment's share of the track; the title
  // elides when the share is too narrow.
  const double available = std::max(0.0, frame.width() - 2 * ZelCore::SpacingManager::medium - (icon ? iconSide + iconGap : 0));
  const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, available);
  const double contentWidth = textWidth(f, shown) + (icon ? iconSide + iconGap : 0);
  // The shown text is measured after eliding, so a shortened title is centred too. With text 40
  // wide and an icon in a frame of 120, the icon starts at 60 - 30 = 30 and the title at 50.
  double x = frame.center().x() - contentWidth / 2;
  if (icon) {
    ZelIcon::paint(painter, *icon, QRectF(x, frame.center().y() - iconSide / 2, iconSide, iconSide), iconColor());
    x += iconSide + iconGap;
  }
  painter.setFont(f);
  painter.setPen(titleColor());
  painter.drawText(QRectF(x, frame.top(), frame.right() - x, frame.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace Vorna
