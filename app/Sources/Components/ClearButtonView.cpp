/*
 * Draws a store's state as a button and reports the pointer back to that store. Hover and clicks
 * go out as actions; a state change comes back through the host binding, which renews the
 * accessible name, size policy and geometry and asks for a repaint. Sizing and painting both read
 * the store directly and use the same font, spacing and padding, so changes to one must be matched
 * in the other.
 */
#include "app/Sources/Components/ClearButtonView.hpp"

#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double verticalPadding = 9;
constexpr auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
}  // namespace

ClearButtonView::ClearButtonView(Store store, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent) {
  // The store has to be in place before the tracker and the binding below, which both use it.
  store_.keepFirst([&] { return std::move(store); });
  hover_ = std::make_unique<UI::HoverTracker>(*this, [this](bool inside) { store_->send(ClearButton::UpdateIsHovering{inside}, quickSpring); });
  host_.bind(store_, [](const ClearButton::State& s) { return s; },
             [this](const ClearButton::State& s, const UI::Transaction&) {
               setAccessibleName(QString::fromStdString(s.title));
               // Without an alignment, or with one not listed here, the button keeps the width of
               // its hint.
               setSizePolicy(s.alignment == ControlAlignment::leading || s.alignment == ControlAlignment::center ||
                                     s.alignment == ControlAlignment::trailing
                                 ? QSizePolicy::Expanding
                                 : QSizePolicy::Fixed,
                             QSizePolicy::Fixed);
               updateGeometry();
               update();
             });
}

ClearButtonView::~ClearButtonView() = default;

QFont ClearButtonView::buttonFont() const { return customFont(ZelCore::TextStyle::headline, store_.state().titleWeight); }

QColor ClearButtonView::backgroundFill() const {
  const auto& s = store_.state();
  // Selection wins over hover, and an unset flag counts as not selected.
  if (s.selected.value_or(false)) return color(DC::customAccent().opacity(0.35));
  if (s.isHovering) {
    // The accent as an opaque sRGB colour, through its hex text.
    const auto accent = ZelCore::Color::fromHex(DC::customAccent().resolved(Theme::appearanceOf(this)).hexString());
    return Theme::qColor(ZelCore::Color{accent.red, accent.green, accent.blue, accent.opacity * 0.1});
  }
  return color(DC::lightGray().opacity(0.15));
}

QColor ClearButtonView::titleColor() const {
  const auto& s = store_.state();
  return Theme::qColor(Theme::appearanceOf(this) == ZelCore::Appearance::light ? s.titleLightColor : s.titleDarkColor);
}

QSize ClearButtonView::sizeHint() const {
  const auto& s = store_.state();
  const QFont f = buttonFont();
  double w = textWidth(f, QString::fromStdString(s.title));
  // The symbol takes a square as tall as the text line, plus one gap before the title.
  if (s.icon) w += lineHeight(f) + ZelCore::SpacingManager::defaultSpacing;
  // Rounded up so that fractions of a point aren't cut off: a line height of 16.5 with 9 above and
  // below gives 34.5, hence 35.
  return {static_cast<int>(std::ceil(w + 2 * ZelCore::SpacingManager::defaultSpacing)),
          static_cast<int>(std::ceil(lineHeight(f) + 2 * verticalPadding))};
}

void ClearButtonView::activated() { store_->send(ClearButton::ButtonClicked{}, quickSpring); }

void ClearButtonView::paintContent(QPainter& painter) {
  const auto& s = store_.state();
  const QRectF frame(rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(backgroundFill());
  painter.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
  const QFont f = buttonFont();
  const QString title = QString::fromStdString(s.title);
  const double side = lineHeight(f);
  const double contentWidth = textWidth(f, title) + (s.icon ? side + ZelCore::SpacingManager::defaultSpacing : 0);
  const QRectF inner = frame.adjusted(ZelCore::SpacingManager::defaultSpacing, verticalPadding, -ZelCore::SpacingManager::defaultSpacing, -verticalPadding);
  // Symbol and title are placed as one block, from the left unless told otherwise. With 100 points
  // inside and 60 of content, center starts 20 points in and trailing 40.
  double x = inner.left();
  if (s.alignment == ControlAlignment::center) x = inner.center().x() - contentWidth / 2;
  if (s.alignment == ControlAlignment::trailing) x = inner.right() - contentWidth;
  if (s.icon) {
    UI::Symbols::draw(painter, *s.icon, QRectF(x, inner.center().y() - side / 2, side, side),
                      {.size = f.pointSizeF(), .color = Theme::qColor(s.iconColor)});
    x += side + ZelCore::SpacingManager::defaultSpacing;
  }
  painter.setFont(f);
  painter.setPen(titleColor());
  // When trailing, the room left equals the measured title width exactly; the extra point is slack
  // for rounding.
  painter.drawText(QRectF(x, inner.top(), inner.right() - x + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
}

}  // namespace Vorna
