/*
 * Paints a card-shaped slot directly in paintEvent(), without child widgets. The single prop,
 * isActive, chooses between a stronger fill with an accent border and a fainter fill with a
 * thinner neutral one. The corner radius comes from ProjectCardView, so the slot's corners match a
 * real card's.
 */
#include "app/Sources/AllProjects/ProjectDropPlaceholderCardView.hpp"

#include <QPainter>

#include "app/Sources/AllProjects/ProjectCardView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double activeFill = 0.7;
constexpr double idleFill = 0.35;
constexpr double activeBorder = 2;
constexpr double idleBorder = 1.5;
constexpr double idleBorderOpacity = 0.85;
}  // namespace

ProjectDropPlaceholderCardView::ProjectDropPlaceholderCardView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(props) {
  // Mouse events go to the widget underneath, so the slot does not intercept them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ProjectDropPlaceholderCardView::setProps(Props props, const UI::Transaction&) {
  // isActive is the only prop, so an equal value leaves nothing to store or repaint. A prop added
  // later has to join this test, or its changes would be dropped.
  if (props.isActive == props_.isActive) return;
  props_ = props;
  update();
}

void ProjectDropPlaceholderCardView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto radii = UI::Shapes::CornerRadii::all(ProjectCardView::cornerRadius);
  const QRectF r = rect();
  p.fillPath(UI::Shapes::roundedRect(r, radii),
             color(DC::secondaryBackground().opacity(props_.isActive ? activeFill : idleFill)));
  if (props_.isActive) {
    UI::Shapes::strokeBorder(p, r, radii, {.width = activeBorder}, color(DC::customAccent()));
  } else {
    UI::Shapes::strokeBorder(p, r, radii, {.width = idleBorder}, color(DC::border().opacity(idleBorderOpacity)));
  }
}

}  // namespace Vorna
