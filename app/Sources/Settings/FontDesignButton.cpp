/*
 * Draws a selectable button whose title is a sample of its own font design. setProps stores the
 * values and asks for new layout and painting; the size hint and the painting both take their font
 * from titleFont, so the measured text and the drawn text agree. A press ends in the action given
 * in the props.
 */
#include "app/Sources/Settings/FontDesignButton.hpp"


#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

FontDesignButton::FontDesignButton(Props props, QWidget* parent) : PaintedButton(ResizableButtonStyle::press(), parent, Keys::spaceAndReturn) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setProps(std::move(props));
}

void FontDesignButton::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.title));
  // Selection is painted only as colour, so it is also put in words for assistive technology.
  setAccessibleDescription(props_.isSelected ? QStringLiteral("selected") : QString());
  // A new title or design can change the preferred size, so the layout is told as well as the
  // painting.
  updateGeometry();
  update();
}

// Size and weight are the same for each design: the point size comes from the scaled body style,
// and only the design varies.
QFont FontDesignButton::titleFont() const {
  using Platform::UI::Fonts::Design;
  const CustomFonts scaled = CustomFonts::make(TextStyle::body, FontWeight::medium);
  Design design = Design::standard;
  switch (props_.design) {
    case FontDesign::standard: design = Design::standard; break;
    case FontDesign::serif: design = Design::serif; break;
    case FontDesign::rounded: design = Design::rounded; break;
    case FontDesign::monospaced: design = Design::monospaced; break;
  }
  return Platform::UI::Fonts::make(scaled.pointSize(), qtWeight(FontWeight::medium), design);
}

// The height is one text line plus the padding above and below: a line of 20 gives 20 + 2 * 14 =
// 48. Fractions are cut off by the casts.
QSize FontDesignButton::sizeHint() const {
  const QFont f = titleFont();
  const double padding = ZelCore::SpacingManager::defaultPadding;
  return {static_cast<int>(2 * padding + textWidth(f, QString::fromStdString(props_.title))),
          static_cast<int>(lineHeight(f) + 2 * verticalPadding)};
}

// The zero width lets a layout make the button narrower than its title, while the height is kept.
QSize FontDesignButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void FontDesignButton::activated() {
  if (props_.action) props_.action();
}

void FontDesignButton::paintContent(QPainter& painter) {
  const QRectF bounds(rect());
  RoundedBackground{.backgroundColor = props_.isSelected ? DC::customAccent() : DC::secondaryBackground(),
                    .borderColor = DC::border()}
      .paint(painter, bounds, Theme::appearanceOf(this));
  // The border is drawn one unit inside the edge, over the background already painted.
  if (hasFocus()) FocusBorder::paint(painter, bounds.adjusted(1, 1, -1, -1));
  const double padding = ZelCore::SpacingManager::defaultPadding;
  painter.setFont(titleFont());
  painter.setPen(props_.isSelected ? QColor(Qt::white) : color(DC::neutral()));
  painter.drawText(bounds.adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(props_.title));
}

}  // namespace Vorna
