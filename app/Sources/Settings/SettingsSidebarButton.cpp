/*
 * Draws one row of the settings sidebar and passes its activation on to the action in its props.
 * setProps stores the props and asks for a repaint; the fill, the size hint and the painting are
 * worked out from those props and the hover flag each time, so nothing drawn is cached. sizeHint
 * and paintContent add up the same paddings and tile size and have to change together.
 */
#include "app/Sources/Settings/SettingsSidebarButton.hpp"

#include <QEnterEvent>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

SettingsSidebarButton::SettingsSidebarButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);  // the sidebar takes the focus and moves with Up and Down
  setProps(std::move(props));
}

void SettingsSidebarButton::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  setAccessibleName(settingsText(settingsPageTitle(props_.page)));
  // On screen the selection shows only in the fill, so it is also put into words for assistive
  // technology; an unselected row clears them again.
  setAccessibleDescription(props_.isSelected ? QStringLiteral("selected") : QString());
  update();
}

// Selection is tested before hover, so a selected row keeps its fill under the pointer.
QColor SettingsSidebarButton::fillColor() const {
  if (props_.isSelected) return color(DC::gray().opacity(selectedOpacity));
  if (hovering_) return color(DC::borderHalf());
  return Qt::transparent;
}

QSize SettingsSidebarButton::sizeHint() const {
  const QFont f = font(TextStyle::body, FontWeight::medium);
  // With an icon of 16 and a padding of 6 on both sides the tile measures 28; a line of text
  // taller than that makes the row grow instead.
  const double tile = tileIcon + 2 * tilePadding;
  const double padding = ZelCore::SpacingManager::defaultPadding;
  return {static_cast<int>(2 * padding + tile + ZelCore::SpacingManager::defaultSpacing +
                           textWidth(f, settingsText(settingsPageTitle(props_.page)))),
          static_cast<int>(std::max(tile, lineHeight(f)) + 2 * verticalPadding)};
}

// The zero width lets a layout squeeze the row to less than its title needs; paintContent then
// elides the title.
QSize SettingsSidebarButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SettingsSidebarButton::activated() {
  if (props_.action) props_.action();
}

void SettingsSidebarButton::enterEvent(QEnterEvent* event) {
  PaintedButton::enterEvent(event);
  hovering_ = true;
  update();
}

void SettingsSidebarButton::leaveEvent(QEvent* event) {
  PaintedButton::leaveEvent(event);
  hovering_ = false;
  update();
}

void SettingsSidebarButton::paintContent(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(fillColor());
  painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
  const double padding = ZelCore::SpacingManager::defaultPadding;
  const double tile = tileIcon + 2 * tilePadding;
  const QRectF tileRect(padding, bounds.center().y() - tile / 2, tile, tile);
  painter.setBrush(color(settingsPageTileColor(props_.page)));
  painter.drawRoundedRect(tileRect, cornerRadius, cornerRadius);
  ZelIcon::paint(painter, settingsPageIcon(props_.page), tileRect.adjusted(tilePadding, tilePadding, -tilePadding, -tilePadding),
                 Qt::white, FontWeight::semibold);
  painter.setFont(font(TextStyle::body, FontWeight::medium));
  painter.setPen(color(DC::neutral()));
  // The row's rectangle starts at x = 0, so the tile's right edge can be used directly as the
  // offset of the title's left side.
  const QRectF title = bounds.adjusted(tileRect.right() + ZelCore::SpacingManager::defaultSpacing, 0, -padding, 0);
  const QString text = settingsText(settingsPageTitle(props_.page));
  painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(title.width())));
}

}  // namespace Vorna
