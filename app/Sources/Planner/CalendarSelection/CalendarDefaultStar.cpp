#include "app/Sources/Planner/CalendarSelection/CalendarDefaultStar.hpp"

#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

namespace {
// The star takes the panel's header font: its size follows the user's text scale.
CustomFonts starFont() { return CustomFonts::make(ZelCore::TextStyle::subheadline, ZelCore::FontWeight::medium); }
}  // namespace

CalendarDefaultStar::CalendarDefaultStar(Props props, QWidget* parent) : PaintedButton({}, parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::TabFocus);
  setProps(std::move(props));
}

void CalendarDefaultStar::setProps(Props props) {
  props_ = std::move(props);
  UI::Accessibility::set(*this, {.label = QString::fromStdString(Platform::localized("Default calendar")),
                                 .role = QAccessible::Button,
                                 .description = QString::fromStdString(props_.title),
                                 .checked = props_.isDefault});
  update();
}

QSize CalendarDefaultStar::sizeHint() const {
  const int side = static_cast<int>(std::ceil(lineHeight(starFont().font())));
  return {side, side};
}

void CalendarDefaultStar::activated() {
  if (props_.action) props_.action();
}

void CalendarDefaultStar::paintContent(QPainter& painter) {
  const double side = starFont().pointSize();
  const QRectF frame(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
  UI::Symbols::draw(painter, props_.isDefault ? "star.fill" : "star", frame,
                    {.size = side, .color = color(props_.isDefault ? DC::yellow() : DC::lightGray())});
}

}  // namespace Vorna
