/*
 * Drives a floating card from one animated progress value, 0 hidden to 1 shown. expand and
 * collapse only choose the target; applyProgress turns each frame into the content's opacity and
 * the window's vertical position, while paintEvent reads the same value for the card and its
 * shadow. The window is larger than the card, so the shadow has room, and restingGeometry_ holds
 * where the window sits once fully shown.
 */
#include "platform/UI/NotchPanel.hpp"

#include <QCursor>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Platform::UI {

namespace {

constexpr int shadowLayers = 8;
constexpr double shadowDrop = 3;  // the light comes from above

}  // namespace

NotchPanel::NotchPanel(Style style) : QWidget(nullptr, panelFlags), style_(std::move(style)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
  resize(windowSize());
  progress_.onFrame = [this](double p) { applyProgress(p); };
  // The check matters when expand() reverses a running collapse: expanded_ is true again by the
  // time the animation settles, so the window stays up.
  progress_.settled = [this] {
    if (!expanded_) QWidget::hide();
  };
}

NotchPanel::~NotchPanel() = default;

// With the default style this is 420 + 24 + 48 = 492 wide and 8 + 64 + 24 + 24 = 120 high. The
// shadow margin counts once vertically, as the space above the card is topOffset.
QSize NotchPanel::windowSize() const {
  const double w = style_.contentSize.width() + 2 * style_.padding + 2 * style_.shadowMargin;
  const double h = style_.topOffset + style_.contentSize.height() + 2 * style_.padding + style_.shadowMargin;
  return QSizeF(w, h).toSize();
}

QRectF NotchPanel::cardRect() const {
  return {style_.shadowMargin, style_.topOffset, style_.contentSize.width() + 2 * style_.padding,
          style_.contentSize.height() + 2 * style_.padding};
}

QRect NotchPanel::expandedGeometry(const QScreen& screen) const {
  const QRect available = screen.availableGeometry();
  const QSize size = windowSize();
  // The window starts at the very top of the available area because topOffset is already inside
  // it. A 492-wide window on an area 1920 wide starts 714 from its left edge.
  return {available.x() + (available.width() - size.width()) / 2, available.y(), size.width(), size.height()};
}

QScreen* NotchPanel::targetScreen() {
  if (const QWindow* active = QGuiApplication::focusWindow()) {
    if (QScreen* screen = active->screen()) return screen;
  }
  if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) return screen;
  return QGuiApplication::primaryScreen();
}

void NotchPanel::setContent(std::unique_ptr<QWidget> content) {
  if (content_) {
    // Later: the old content may be running the click that asked for the new one.
    content_->hide();
    content_->deleteLater();
  }
  content_ = content.release();
  if (!content_) return;
  content_->setParent(this);  // the panel owns it
  content_->setFocusPolicy(Qt::NoFocus);
  // The fade is painted, not asked of the window system: Wayland and many X11 desktops have no
  // window opacity.
  auto fade = std::make_unique<QGraphicsOpacityEffect>();
  // Content swapped in during a fade starts at the current opacity instead of flashing fully
  // opaque.
  fade->setOpacity(progress_.value());
  content_->setGraphicsEffect(fade.release());  // the content owns its effect
  content_->setGeometry(cardRect().adjusted(style_.padding, style_.padding, -style_.padding, -style_.padding).toRect());
  content_->show();
}

void NotchPanel::setStyle(Style style) {
  style_ = std::move(style);
  resize(windowSize());
  if (screen_ && expanded_) restingGeometry_ = expandedGeometry(*screen_);
  applyProgress(progress_.value());
  update();
}

void NotchPanel::expand(QScreen* screen) {
  if (!screen) return;
  screen_ = screen;
  restingGeometry_ = expandedGeometry(*screen);
  const bool wasUp = expanded_;
  expanded_ = true;
  // Screen and position are set before show(), so the window does not appear first at an old
  // place.
  if (!isVisible()) {
    setScreen(screen);
    applyProgress(progress_.value());
    QWidget::show();
  }
  // With no animation running there are no frames to carry the new resting position, so it is
  // applied here. During a fade the call falls through and heads for 1 again.
  if (wasUp && !progress_.isAnimating()) {
    applyProgress(progress_.value());  // moved to the other screen
    return;
  }
  progress_.set(1, Transaction{Platform::Animation::easeOut(style_.appearSeconds)});
}

void NotchPanel::collapse() {
  if (!expanded_) return;
  expanded_ = false;
  progress_.set(0, Transaction{Platform::Animation::easeIn(style_.appearSeconds)});
  if (!progress_.isAnimating()) QWidget::hide();  // reduced motion: gone at once
}

double NotchPanel::presentedOpacity() const { return std::clamp(progress_.value(), 0.0, 1.0); }

// Opacity is clamped but the slide uses the raw progress. At 0.5 with a slideDistance of 12 the
// window sits 6 above its resting place. Before the first expand() there is no resting place, so
// nothing moves.
void NotchPanel::applyProgress(double progress) {
  if (content_) {
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect())) fade->setOpacity(presentedOpacity());
  }
  update();
  if (restingGeometry_.isEmpty()) return;
  const int lift = static_cast<int>(std::lround((1 - progress) * style_.slideDistance));
  move(restingGeometry_.topLeft() - QPoint(0, lift));
}

void NotchPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) {
    content_->setGeometry(cardRect().adjusted(style_.padding, style_.padding, -style_.padding, -style_.padding).toRect());
  }
}

void NotchPanel::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  update();
}

void NotchPanel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  update();
}

void NotchPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Covers only the card and shadow painted here; the content fades through its own effect.
  p.setOpacity(presentedOpacity());
  const QRectF card = cardRect();
  const double radius = style_.cornerRadius;
  // A soft shadow from stacked, ever wider and fainter outlines of the card.
  const double alpha = hovered_ ? style_.hoveredShadowAlpha : style_.shadowAlpha;
  p.setPen(Qt::NoPen);
  // Goes from the widest outline to the narrowest. With a margin of 24 the spread runs from 18
  // down to 2.25, and since the layers overlap, the shade is darkest next to the card. The widest
  // one reaches 18 + 3 = 21 below the card, still within the margin.
  for (int i = shadowLayers; i >= 1; --i) {
    const double spread = style_.shadowMargin * i / shadowLayers * 0.75;
    QColor shade(Qt::black);
    shade.setAlphaF(static_cast<float>(alpha / shadowLayers * (1.0 - 0.5 * i / shadowLayers)));
    QPainterPath path;
    path.addRoundedRect(card.adjusted(-spread, -spread + shadowDrop, spread, spread + shadowDrop), radius + spread,
                        radius + spread);
    p.fillPath(path, shade);
  }
  QPainterPath shape;
  shape.addRoundedRect(card, radius, radius);
  p.fillPath(shape, style_.background);
}

}  // namespace Platform::UI
