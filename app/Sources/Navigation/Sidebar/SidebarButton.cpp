/*
 * Draws a sidebar item as an icon on a rounded fill and shows its title in a panel after an
 * unbroken hover. Props and the hover flag are the inputs: a change of either runs applyLook,
 * which sends the icon and fill colours to new targets and starts or stops the ticker, and
 * paintContent draws from the result. Hover also drives the delayed task pending_ and the panel
 * handle panel_; both are dropped on leaving, on activation, on hiding and in the destructor.
 */
#include "app/Sources/Navigation/Sidebar/SidebarButton.hpp"

#include <QKeyEvent>
#include <QPointer>
#include <QLinearGradient>

#include <cmath>

#include "app/Sources/Components/AnimatedGradient.hpp"
#include "app/Sources/Components/OverlayContentView.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/FrameTicker.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
// The hover look moves with this spring.
constexpr auto hoverSpring = Platform::Animation::spring(0.5, 1.0, 0);
// One sweep of the hover gradient's hue, in seconds.
constexpr double gradientDuration = 1.0;
}  // namespace

SidebarButton::SidebarButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent),
      props_(std::move(props)),
      icon_(this, Qt::transparent),
      fill_(this, Qt::transparent),
      ticker_(std::make_unique<UI::FrameTicker>(*this)),
      hover_(new UI::HoverTracker(*this, [this](bool inside) { handleHover(inside); }, hoverSpring)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setProps(props_, UI::Transaction::none());
  // The icon and fill are resolved colours: a switch of the desktop's scheme resolves them again.
  connect(&UI::DesktopSettings::shared(), &UI::DesktopSettings::colorSchemeChanged, this,
          [this] { applyLook(UI::Transaction::none()); });
}

SidebarButton::~SidebarButton() {
  // Neither a waiting title nor an open panel may outlast the button it is anchored to.
  pending_.cancel();
  panel_.dismiss();
}

void SidebarButton::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  const QString title = QString::fromStdString(props_.title.localizedText().value_or(""));
  UI::Accessibility::set(*this, {.label = title, .role = QAccessible::Button, .selected = props_.isSelected});
  applyLook(tx);
}

// paintContent dereferences hoverColors on the strength of this test, so the check for them has to
// stay part of it.
bool SidebarButton::drawsGradient() const { return hovering_ && props_.hoverColors && !props_.isSelected; }

QColor SidebarButton::targetIconColor() const {
  if (props_.hoverColors && hovering_) return Theme::white();
  if (props_.isSelected || hovering_) return color(DC::neutral());
  return color(DC::gray());
}

// An item with hover colours keeps a transparent fill while hovered, because paintContent draws
// the gradient in its place; a selected item keeps its fill and gets no gradient.
QColor SidebarButton::targetFill() const {
  if (props_.isSelected) return color(DC::border());
  if (hovering_ && !props_.hoverColors) return color(DC::borderHalf());
  return Qt::transparent;
}

void SidebarButton::applyLook(const UI::Transaction& tx) {
  icon_.set(targetIconColor(), tx);
  fill_.set(targetFill(), tx);
  if (drawsGradient()) {
    // Each run starts the hue from the beginning, so new props or a scheme change during a hover
    // restart the sweep.
    gradientStart_ = UI::Animator::shared().now();
    ticker_->start();
  } else {
    ticker_->stop();
  }
  update();
}

QSize SidebarButton::sizeHint() const {
  const double side = ZelCore::FontSizeManager::scaledSize(TextStyle::body);
  const double pad = ZelCore::SpacingManager::defaultPadding;
  return {static_cast<int>(std::ceil(side + 2 * pad)), static_cast<int>(std::ceil(side + 2 * verticalPadding))};
}

QSize SidebarButton::minimumSizeHint() const { return sizeHint(); }

void SidebarButton::activated() {
  // The title goes before the action runs, so an action that moves or removes the item leaves no
  // panel behind.
  hideTitlePanel();
  // Runs a copy, because the action may replace props_ or remove this button while it is still
  // running.
  if (auto tap = props_.onTap) tap();
}

void SidebarButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void SidebarButton::showEvent(QShowEvent* event) {
  PaintedButton::showEvent(event);
  applyLook(UI::Transaction::none());
}

void SidebarButton::hideEvent(QHideEvent* event) {
  PaintedButton::hideEvent(event);
  hideTitlePanel();
}

void SidebarButton::handleHover(bool inside) {
  hovering_ = inside;
  applyLook(UI::Transaction::current());
  // Entering at 0.0, leaving at 0.6 and entering again at 0.7 cancels the first task, so the title
  // is due at 1.7.
  pending_.cancel();
  pending_ = {};
  if (!inside) {
    hideTitlePanel();
    return;
  }
  // Every entry waits its own full second; only an unbroken hover shows the title.
  QPointer<SidebarButton> self(this);
  const auto clock = Platform::DependencyValues::current().get<Platform::ContinuousClockKey>();
  pending_ = Platform::scheduleOnMain(clock, hoverDelay, [self] {
    // self turns null if the button is destroyed during the wait, and hovering_ stops a task that
    // runs after the pointer has left.
    if (self && self->hovering_) self->showTitlePanel();
  });
}

void SidebarButton::showTitlePanel() {
  if (panel_.isOpen() || window() == nullptr) return;
  auto content = std::make_unique<OverlayContentView>(OverlayContentView::Props{.title = props_.title});
  content->resize(content->sizeHint());
  // The panel takes no focus and ignores outside clicks and Escape, so it does not get in the way
  // of typing or clicking. It goes when the pointer leaves, or when the button is activated,
  // hidden or destroyed, or on deactivation.
  panel_ = UI::OverlayHost::of(*this).present(
      std::move(content), {.anchor = {.control = this, .side = UI::Placement::top, .gap = panelGap, .follow = true},
                           .takesFocus = false,
                           .closesOnOutsideClick = false,
                           .closesOnEscape = false,
                           .closesOnDeactivate = true});
}

void SidebarButton::hideTitlePanel() {
  pending_.cancel();
  pending_ = {};
  panel_.dismiss();
  panel_ = {};
}

void SidebarButton::paintContent(QPainter& painter) {
  const QRectF bounds = rect();
  if (drawsGradient()) {
    const auto& colours = *props_.hoverColors;
    const double hue = AnimatedGradient::hueRotation(UI::Animator::shared().now() - gradientStart_, gradientDuration);
    QLinearGradient gradient(bounds.left(), bounds.center().y(), bounds.right(), bounds.center().y());
    const auto n = colours.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Spreads the stops evenly from 0 to 1: two colours sit at 0 and 1, three at 0, 0.5 and 1. A
      // single colour goes to 0, which avoids dividing by zero.
      const double at = n == 1 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1);
      gradient.setColorAt(at, AnimatedGradient::rotatedHue(color(colours[i]), hue));
    }
    painter.fillPath(UI::Shapes::roundedRect(bounds, UI::Shapes::CornerRadii::all(cornerRadius)), gradient);
  } else {
    const QColor f = fill_.value();
    // fill_ already holds a resolved colour, perhaps halfway through an animation, so it is passed
    // as the same colour for every appearance; the border is still themed.
    RoundedBackground{.backgroundColor = ZelCore::ThemedColor::same({f.redF(), f.greenF(), f.blueF(), f.alphaF()}),
                      .borderColor = DC::border(),
                      .borderWidth = 0.5,
                      .cornerRadius = cornerRadius}
        .paint(painter, bounds, Theme::appearanceOf(this));
  }
  if (hasFocus()) FocusBorder::paint(painter, bounds.adjusted(1, 1, -1, -1));
  const double side = ZelCore::FontSizeManager::scaledSize(TextStyle::body);
  // Centres the icon however wide the item is stretched: with a width of 100 and a side of 20 it
  // spans 40 to 60.
  const QRectF square(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
  ZelIcon::paint(painter, props_.icon, square, icon_.value(), ZelCore::FontWeight::medium);
}

}  // namespace Vorna
