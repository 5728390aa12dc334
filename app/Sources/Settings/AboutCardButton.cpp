/*
 * Paints a clickable card of a title over a subtitle, in a version form with text alone and a
 * developer form that adds a round portrait and three tilted badges. New props flow through
 * setProps, which renews the accessible name, the layout's size hint and the picture together. The
 * size hint and the painting each work out the text lines and spacing from the same fonts and
 * constants, so a change to one has to be made in the other.
 */
#include "app/Sources/Settings/AboutCardButton.hpp"

#include <QPainterPath>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
struct Badge {
  const char* asset;
  // A function rather than a colour, so the tint is asked for at each paint.
  ZelCore::ThemedColor (*tint)();
  double rotation;
  double dy;  // up for a bottom padding, down for a top one
};
constexpr double badgeOverlap = 6;
// Listed left to right as they appear on the card; the painting loop counts on there being three.
const Badge badges[] = {{"admin-badge", DC::green, -11, -3}, {"dev-badge", DC::orange, -3, 4}, {"design-badge", DC::pink, 14, 0}};
}  // namespace

AboutCardButton::AboutCardButton(Props props, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent, Keys::spaceAndReturn) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setProps(std::move(props));
}

void AboutCardButton::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.title + ", " + props_.subtitle));
  // The height depends on the kind and the width on the subtitle, so the layout has to ask again.
  updateGeometry();
  update();
}

QSize AboutCardButton::sizeHint() const {
  const double padding = ZelCore::SpacingManager::defaultPadding;
  const double lines = lineHeight(font(TextStyle::body, FontWeight::medium)) + lineHeight(font(TextStyle::body)) +
                       (props_.kind == Kind::version ? lineSpacing : nameSpacing);
  // The portrait and part of a badge set a least height for the developer card, however short the
  // text lines are.
  const double content = props_.kind == Kind::developer ? std::max(lines, portraitSize + badgeSize / 3) : lines;
  return {static_cast<int>(2 * padding + textWidth(font(TextStyle::body), QString::fromStdString(props_.subtitle))),
          static_cast<int>(content + 2 * padding)};
}

// A zero width lets a layout squeeze the card below its subtitle's width, while the height stays
// fixed.
QSize AboutCardButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void AboutCardButton::activated() {
  if (props_.action) props_.action();
}

void AboutCardButton::paintContent(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  RoundedBackground{.borderColor = DC::border()}.paint(painter, bounds, Theme::appearanceOf(this));
  if (hasFocus()) FocusBorder::paint(painter, bounds.adjusted(1, 1, -1, -1));
  const double padding = ZelCore::SpacingManager::defaultPadding;
  QRectF content = bounds.adjusted(padding, padding, -padding, -padding);
  const QFont titleFont = font(TextStyle::body, FontWeight::medium);
  const QFont subtitleFont = font(TextStyle::body);
  if (props_.kind == Kind::developer) {
    const QRectF portrait(content.left(), content.top(), portraitSize, portraitSize);
    // Saved so that the circular clip ends with the portrait and does not cut the badges.
    painter.save();
    QPainterPath circle;
    circle.addEllipse(portrait);
    painter.setClipPath(circle);
    VornaImages("app-icon-image").draw(painter, portrait);
    painter.restore();
    content.setLeft(portrait.right() + portraitSpacing);
    double x = bounds.right() - padding - badgeSize;
    // Goes from the right edge leftwards, so each badge lies over the edge of the one to its right
    // by 6.
    for (int i = 2; i >= 0; --i) {
      const Badge& badge = badges[i];
      painter.save();
      const QPointF centre(x + badgeSize / 2, content.top() + badgeSize / 2 + badge.dy);
      // Moving the origin to the badge's centre first makes it turn about its own middle.
      painter.translate(centre);
      painter.rotate(badge.rotation);
      VornaImages(badge.asset).draw(painter, QRectF(-badgeSize / 2, -badgeSize / 2, badgeSize, badgeSize), color(badge.tint()));
      painter.restore();
      x -= badgeSize - badgeOverlap;
    }
  }
  const double spacing = props_.kind == Kind::version ? lineSpacing : nameSpacing;
  painter.setFont(titleFont);
  painter.setPen(color(DC::neutral()));
  const QRectF titleRect(content.left(), content.top(), content.width(), lineHeight(titleFont));
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(props_.title));
  painter.setFont(subtitleFont);
  painter.setPen(color(props_.kind == Kind::version ? DC::customAccent() : DC::gray()));
  painter.drawText(QRectF(content.left(), titleRect.bottom() + spacing, content.width(), lineHeight(subtitleFont)),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(props_.subtitle));
}

}  // namespace Vorna
