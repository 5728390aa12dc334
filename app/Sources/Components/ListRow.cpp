/*
 * Lays out and paints a row made of an icon, a title or placeholder, an indicator and a divider.
 * The frames build on each other: the text starts after the icon, and the divider follows the
 * text. They are computed on each call from the props, the widget's size and the text scale, so
 * nothing cached can go stale. `sizeHint` repeats the icon's side from `iconFrame`, so the two
 * must change together.
 */
#include "app/Sources/Components/ListRow.hpp"

#include <QApplication>
#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

ListRow::ListRow(Props props, QWidget* parent) : ControlWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setProps(std::move(props));
}

void ListRow::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  setAccessibleName(shownTitle());
  // The title, its font and the icon all feed `sizeHint`, so layouts must ask for it again.
  updateGeometry();
  update();
}

bool ListRow::showsIcon() const {
  return props_.icon.has_value() &&
         !ZelCore::FontFactorVisibilityPolicy::shouldHide(Platform::Shared<double>(ZelCore::fontFactor).value(), maxIconFactor);
}

bool ListRow::showsPlaceholder() const { return props_.title.empty() && props_.titlePlaceholder.has_value(); }

QString ListRow::shownTitle() const {
  // With an empty title and no placeholder this is an empty string, which also becomes the
  // accessible name.
  return QString::fromStdString(showsPlaceholder() ? *props_.titlePlaceholder : props_.title);
}

QFont ListRow::titleFont() const {
  // An empty title (placeholder or not) is set in the default font.
  return props_.title.empty() ? QApplication::font() : font(TextStyle::body);
}

QColor ListRow::titleColor() const {
  if (showsPlaceholder()) return color(DC::neutral().opacity(0.25));
  return Theme::appearanceOf(this) == ZelCore::Appearance::dark ? QColor(Qt::white) : QColor(Qt::black);  // primary label
}

QRectF ListRow::iconFrame() const {
  if (!showsIcon()) return {};
  // A scaled headline size of 17 gives a side of 17 + 2 * 4 = 25; in a row 53 high the icon then
  // starts at 14.
  const double side = ZelCore::FontSizeManager::scaledSize(TextStyle::headline) + 2 * iconPadding;
  return {0, (height() - side) / 2, side, side};
}

QRectF ListRow::textFrame() const {
  const QRectF icon = iconFrame();
  // Without an icon the text starts at 0, with no gap. The width is kept from going negative in a
  // row narrower than the icon.
  const double x = icon.isEmpty() ? 0 : icon.right() + spacing;
  return {x, 0, std::max(0.0, width() - x), static_cast<double>(height())};
}

QRectF ListRow::dividerFrame() const {
  if (!props_.showDivider) return {};
  const QRectF text = textFrame();
  // A strip 0.75 high along the row's bottom edge.
  return {text.left(), text.bottom() - 0.75, text.width(), 0.75};
}

QSize ListRow::sizeHint() const {
  const double textHeight = lineHeight(titleFont()) + 2 * textPadding;
  const double iconSide = showsIcon() ? ZelCore::FontSizeManager::scaledSize(TextStyle::headline) + 2 * iconPadding : 0;
  const double w = (iconSide > 0 ? iconSide + spacing : 0) + textWidth(titleFont(), shownTitle()) + 40;
  // The taller part sets the height: a 17-point line gives 17 + 2 * 18 = 53, more than an icon of
  // 25. Rounding up keeps a fraction from being cut off.
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(std::max(textHeight, iconSide)))};
}

// Fonts and frames are worked out on demand, so only the size hint has to be announced as changed.
void ListRow::textScaleChanged() { updateGeometry(); }

void ListRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (const QRectF icon = iconFrame(); !icon.isEmpty()) {
    ZelIcon::paint(painter, *props_.icon, icon.adjusted(iconPadding, iconPadding, -iconPadding, -iconPadding),
                   Theme::qColor(ZelCore::Color::fromHex(props_.color)), FontWeight::semibold);
  }
  const QRectF text = textFrame();
  double right = text.right();
  if (props_.navigatorIndicator) {
    const double side = ZelCore::FontSizeManager::scaledSize(TextStyle::body);
    const QRectF indicator(text.right() - side, text.center().y() - side / 2, side, side);
    ZelIcon::paint(painter, *props_.navigatorIndicator, indicator, color(DC::lightGray()), FontWeight::medium);
    // The title gives way to the indicator: with the text ending at 300 and a side of 17, the
    // indicator starts at 283 and the title stops at 275.
    right = indicator.left() - 8;
  }
  const QFont f = titleFont();
  painter.setFont(f);
  painter.setPen(titleColor());
  // The width is held at 0 or more when the indicator leaves the title no room.
  const QRectF titleRect(text.left(), text.top(), std::max(0.0, right - text.left()), text.height());
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(shownTitle(), Qt::ElideRight, titleRect.width()));
  if (const QRectF divider = dividerFrame(); !divider.isEmpty()) {
    // The radius is half the 0.75 height, so the line has round ends.
    painter.fillPath(Platform::UI::Shapes::roundedRect(divider, Platform::UI::Shapes::CornerRadii::all(0.375)), color(DC::border()));
  }
}

}  // namespace Vorna
