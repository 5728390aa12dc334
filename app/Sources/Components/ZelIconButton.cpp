/*
 * Draws a compact button from an icon and an optional label, and keeps its size, fill and tooltip
 * in step with its props and the pointer. New props come in through setProps and hover changes
 * through handleHover; both store the state first, then derive the fill and repaint. Measuring and
 * painting read that state through the same helpers, so the size matches what is drawn. The
 * tooltip opens from a delayed task that checks the hover state again when it runs.
 */
#include "app/Sources/Components/ZelIconButton.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QShortcut>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Sources/Components/OverlayContentView.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::TextStyle;

ZelIconButton::ZelIconButton(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent),
      hover_(new Platform::UI::HoverTracker(*this, [this](bool inside) { handleHover(inside); },
                                            DesignAnimation::hoverSpring)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setProps(std::move(props));
}

// Pending waits and an open tooltip end with the button, since both refer back to it.
ZelIconButton::~ZelIconButton() {
  for (auto& d : delays_) d.cancel();
  tooltip_.dismiss();
}

void ZelIconButton::setProps(Props props, const Platform::UI::Transaction&) {
  // Copied before the props change, because the sizeHint call further down overwrites measured_.
  const std::optional<QSize> measuredBefore = measured_ ? std::optional(measured_->second) : std::nullopt;
  props_ = std::move(props);
  setEnabled(!props_.disabled);
  setAccessibleName(QString::fromStdString(props_.title.localizedText().value_or("")));
  // Rebuilt on each call, so an absent or empty key sequence leaves no shortcut registered. The
  // window-wide context lets it fire without the button having focus.
  delete shortcut_;
  shortcut_ = nullptr;
  if (props_.shortcut && !props_.shortcut->isEmpty()) {
    shortcut_ = new QShortcut(*props_.shortcut, this);
    shortcut_->setContext(Qt::WindowShortcut);
    connect(shortcut_, &QShortcut::activated, this, [this] {
      if (isEnabled()) activated();
    });
  }
  fill_.set(backgroundFill(), Platform::UI::Transaction::none());
  // The layouts around are measured again only for a new size: a form that renders all of its
  // buttons on each keystroke would otherwise measure every one of them again.
  if (!measuredBefore || sizeHint() != *measuredBefore) updateGeometry();
  update();
}

bool ZelIconButton::textLeadsIcon() const {
  const auto a = props_.alignment;
  return a == ControlAlignment::trailing || a == ControlAlignment::topTrailing || a == ControlAlignment::bottomTrailing;
}

// Centre alignment hides the text in every layout, even iconText. An expandable button has text
// only while hovered, so its size depends on hovering_.
bool ZelIconButton::showsText() const {
  const bool layoutShows = props_.buttonLayout == IconButtonLayout::iconText ||
                           (props_.buttonLayout == IconButtonLayout::expandable && hovering_);
  return layoutShows && props_.alignment != ControlAlignment::center;
}

QString ZelIconButton::label() const {
  const auto& key = props_.text ? *props_.text : props_.title;
  return QString::fromStdString(key.localizedText().value_or(""));
}

QRectF ZelIconButton::contentFrame() const {
  return QRectF(rect()).adjusted(props_.horizontalPadding, verticalPadding, -props_.horizontalPadding, -verticalPadding);
}

QString ZelIconButton::shownText() const { return shownTextAndWidth().first; }

std::pair<QString, double> ZelIconButton::shownTextAndWidth() const {
  if (!showsText()) return {};
  // A button narrower than its text (a long title in a list of fixed width) ends it with "…"
  // rather than cutting a letter in half at its edge.
  const QFont f = font(TextStyle::body, ZelCore::FontWeight::regular);
  const double iw = iconWidth();
  const double room = std::max(0.0, contentFrame().width() - (iw > 0 ? iw + 6 : 0));
  const QString text = label();
  const double whole = textWidth(f, text);
  if (width() <= 0 || whole <= room + 0.5) return {text, whole};
  const QString elided = QFontMetricsF(f).elidedText(text, Qt::ElideRight, room);
  return {elided, textWidth(f, elided)};
}

double ZelIconButton::iconWidth() const {
  if (props_.customView) return props_.customView->width;
  if (!props_.icon) return 0;
  return props_.systemIcon ? 16 : 15;
}

// The label is left empty while hidden, so a new title on an icon-only button does not invalidate
// the cached size. Icons other than a custom view are square, hence the width doubles as height.
ZelIconButton::SizeInputs ZelIconButton::sizeInputs() const {
  const bool text = showsText();
  return {.fontFactor = Platform::Shared<double>(ZelCore::fontFactor).value(),
          .fontDesign = FontManager::currentDesign(),
          .label = text ? label() : QString(),
          .showsText = text,
          .iconWidth = iconWidth(),
          .iconHeight = props_.customView ? props_.customView->height : iconWidth(),
          .horizontalPadding = props_.horizontalPadding};
}

// The line height counts even without text, so an expandable button keeps its height when its
// label appears. A 16 wide icon, a 40.3 wide label and padding of 8 give 16 + 6 + 40.3 + 16 =
// 78.3, rounded up to 79 so the label still fits.
QSize ZelIconButton::measure(const SizeInputs& inputs) const {
  const QFont f = font(TextStyle::body, ZelCore::FontWeight::regular);
  double w = inputs.iconWidth;
  if (inputs.showsText) w += (w > 0 ? 6 : 0) + textWidth(f, inputs.label);
  const double h = std::max(inputs.iconHeight, lineHeight(f));
  return {static_cast<int>(std::ceil(w + 2 * inputs.horizontalPadding)),
          static_cast<int>(std::ceil(h + 2 * verticalPadding))};
}

QSize ZelIconButton::sizeHint() const {
  SizeInputs inputs = sizeInputs();
  if (!measured_ || !(measured_->first == inputs)) {
    const QSize size = measure(inputs);
    measured_.emplace(std::move(inputs), size);
  }
  return measured_->second;
}

QColor ZelIconButton::iconTint() const {
  if (props_.iconColor) return color(*props_.iconColor);
  switch (props_.buttonStyle) {
    case IconButtonStyle::destructive: return hovering_ ? Theme::white() : color(DC::gray());
    case IconButtonStyle::active: return color(DC::neutral());
    default: return color(DC::gray());
  }
}

QColor ZelIconButton::labelColor() const {
  return color(props_.buttonStyle == IconButtonStyle::active ? DC::neutral() : DC::gray());
}

// isHoverEnabled governs the selection fill too: with it off, a selected button stays transparent.
// Hovered and selected look the same, since either is enough.
QColor ZelIconButton::backgroundFill() const {
  if (!props_.isHoverEnabled || (!hovering_ && !props_.isSelected)) return Qt::transparent;
  return props_.buttonStyle == IconButtonStyle::destructive ? color(DC::red().opacity(0.75)) : color(DC::borderHalf());
}

// The action runs through a copy, because it may call setProps and so replace props_.action while
// it is still running.
void ZelIconButton::activated() {
  hideTooltip();
  if (auto action = props_.action) action();
  clearFocus();
}

void ZelIconButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Return runs the action without touching an open tooltip.
    if (auto action = props_.action) action();
    clearFocus();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void ZelIconButton::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  update();
}
void ZelIconButton::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

// The hover or selection fill is kept resolved; a new scheme resolves it again at once.
void ZelIconButton::appearanceChanged() { fill_.set(backgroundFill(), Platform::UI::Transaction::none()); }

// hovering_ has to change first, because the fill, the shown text and the size are derived from
// it. Layouts are notified because an expandable button grows and shrinks here.
void ZelIconButton::handleHover(bool inside) {
  hovering_ = inside;
  fill_.set(backgroundFill());
  updateGeometry();
  update();
  const bool selectorOpen = Platform::Shared<bool>(DesignKeys::isSelectorPanelOpen).value();
  if (!inside || !props_.isTipEnabled || props_.buttonLayout != IconButtonLayout::iconOnly || selectorOpen) {
    hideTooltip();
    return;
  }
  // Each qualifying entry starts its own wait; only the state after the wait decides.
  QPointer<ZelIconButton> self(this);
  const auto clock = Platform::DependencyValues::current().get<Platform::ContinuousClockKey>();
  // Finished waits are dropped before another is added, so the list does not grow with each entry.
  std::erase_if(delays_, [](const auto& d) { return d.isFinished(); });
  delays_.push_back(Platform::scheduleOnMain(clock, std::chrono::seconds(1), [self] {
    // The button may be gone, the pointer outside or the selector panel open by now. Enter at 0 s,
    // leave at 0.4 s, enter again at 0.6 s: the first wait ends at 1 s, finds the pointer inside
    // and opens the tooltip; the second finds it already open.
    if (!self || !self->hovering_ || Platform::Shared<bool>(DesignKeys::isSelectorPanelOpen).value()) return;
    Platform::UI::withAnimation(Platform::Animation::spring(0.5, 1.0, 0), [&] { self->showTooltip(); });
  }));
}

void ZelIconButton::showTooltip() {
  if (tooltip_.isOpen() || !window()) return;
  auto content = std::make_unique<OverlayContentView>(
      OverlayContentView::Props{props_.title, props_.description, props_.shortcut});
  content->resize(content->sizeHint());
  const auto side = props_.alignment == ControlAlignment::top ? Platform::UI::Placement::bottom
                                                              : Platform::UI::Placement::top;
  // The panel takes no focus and ignores outside clicks and Escape; it goes away through
  // hideTooltip, on deactivation or with the button.
  tooltip_ = Platform::UI::OverlayHost::of(*this).present(
      std::move(content), {.anchor = {.control = this, .side = side, .gap = ZelCore::SpacingManager::defaultSpacing, .follow = true},
                           .takesFocus = false,
                           .closesOnOutsideClick = false,
                           .closesOnEscape = false,
                           .closesOnDeactivate = true});
}

void ZelIconButton::hideTooltip() {
  tooltip_.dismiss();
  tooltip_ = {};
}

void ZelIconButton::paintContent(QPainter& painter) {
  const QRectF bounds = rect();
  if (props_.isHoverEnabled) {
    RoundedBackground{.backgroundColor = ZelCore::ThemedColor::same({fill_.value().redF(), fill_.value().greenF(),
                                                                      fill_.value().blueF(), fill_.value().alphaF()}),
                      .borderColor = DC::border(),
                      .cornerRadius = ZelCore::Radius::row}
        .paint(painter, bounds, Theme::appearanceOf(this));
  }
  // A button with a hover fill shows the keyboard focus too: the ring is what tells where Tab went.
  if (hasFocus()) FocusBorder::paint(painter, bounds.adjusted(1, 1, -1, -1));
  const QRectF content = contentFrame();
  const QFont f = font(TextStyle::body, ZelCore::FontWeight::regular);
  const bool text = showsText();
  const auto [shown, tw] = shownTextAndWidth();
  const double iw = iconWidth();
  // The left edge of the next piece. With content starting at 8, a 40 wide text and a 16 wide
  // icon, text first puts the icon at 8 + 40 + 6 = 54; icon first puts the text at 8 + 16 + 6 =
  // 30.
  double x = content.left();
  auto drawText = [&] {
    painter.setFont(f);
    painter.setPen(labelColor());
    painter.drawText(QRectF(x, content.top(), tw + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += tw + (iw > 0 ? 6 : 0);
  };
  if (text && textLeadsIcon()) drawText();
  if (props_.customView) {
    const double ih = props_.customView->height;
    const QRectF r(x, content.center().y() - ih / 2, iw, ih);
    // A custom view follows the label colour unless iconColor is set, so the white of a hovered
    // destructive icon does not reach it.
    if (props_.customView->paint) props_.customView->paint(painter, r, props_.iconColor ? iconTint() : labelColor());
  } else if (props_.icon) {
    const QRectF r(x, content.center().y() - iw / 2, iw, iw);
    ZelIcon::paint(painter, *props_.icon, r, iconTint(), ZelCore::FontWeight::medium);
  }
  if (iw > 0) x += iw + 6;
  if (text && !textLeadsIcon()) {
    x -= (iw > 0 ? 0 : 0);
    drawText();
  }
}

}  // namespace Vorna
