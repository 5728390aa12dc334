/*
 * Draws one task block and turns mouse input on it into actions for the task's store. A press
 * remembers the region it began in, and that region decides for the whole gesture whether moves
 * are sent as a drag or as a resize; the release then sends the save, or a tap if the pointer
 * never went far enough. State changes come back through the bound store to render, which refits
 * the check box and asks for a repaint, while painting reads the state afresh.
 */
#include "app/Sources/Planner/PlannerTask/PlannerTaskView.hpp"

#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <utility>

#include "app/Sources/Components/TaskCheckboxButtonView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"
#include "platform/Feature/Animation.hpp"

namespace Vorna {

namespace {
using F = PlannerTaskFeature;
using Look = PlannerTaskLook;
using Region = PlannerTaskLook::Region;

constexpr auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr auto smoothSpring = Platform::Animation::spring(0.5, 1.0, 0);

QFont titleFont() { return customFont(ZelCore::TextStyle::subheadline, ZelCore::FontWeight::semibold); }

// Scales the colour's own opacity instead of replacing it, so a colour at 0.5 drawn at 0.4 ends at
// 0.2.
QColor withOpacity(const ZelCore::Color& color, double opacity) {
  ZelCore::Color c = color;
  c.opacity *= opacity;
  return Theme::qColor(c);
}
}  // namespace

PlannerTaskView::PlannerTaskView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setMouseTracking(true);
  store_.replace(props_.store, Platform::UI::Transaction::none());
  checkbox_ = new TaskCheckboxButtonView(
      TaskCheckboxButtonView::Props{.action = [] {}, .color = ZelCore::ThemedColor{}, .done = false}, this);
  checkboxOpacity_ = new QGraphicsOpacityEffect(checkbox_);
  checkbox_->setGraphicsEffect(checkboxOpacity_);
  host_.bind(store_, [](const F::State& s) { return s; },
             [this](const F::State&, const Platform::UI::Transaction&) { render(); });
  render();
}

PlannerTaskView::~PlannerTaskView() = default;

// Renders explicitly, because the day width or the selection permission can change while the
// store's state stays the same.
void PlannerTaskView::setProps(Props props, const Platform::UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
  render();
}

QRectF PlannerTaskView::blockRect() const { return Look::blockRect(state(), props_.dayFrameWidth); }

std::optional<QRectF> PlannerTaskView::previewRect() const { return Look::previewRect(state(), width()); }

QColor PlannerTaskView::fillColor() const {
  return withOpacity(Look::blockColor(state()), Look::fillOpacity(Look::isSelected(state()), hovering_));
}

QColor PlannerTaskView::textColor() const {
  return Theme::qColor(Look::textColor(state(), Theme::appearanceOf(this)));
}

// Refits the check box, the one child widget, to the block's present place; the tint, title and
// preview are left to the repaint requested at the end.
void PlannerTaskView::render() {
  const F::State& s = state();
  const QRectF block = blockRect();
  const QSize box = checkbox_->sizeHint();
  const QPointF at = block.topLeft() + QPointF(Look::horizontalPadding, Look::verticalPadding);
  checkbox_->setGeometry(QRectF(at, QSizeF(box)).toRect());
  // Clipped by the block, as the title is: a block too low for the box shows none.
  checkbox_->setVisible(at.y() + box.height() <= block.bottom());
  checkboxOpacity_->setOpacity(Look::blockOpacity(s));
  checkbox_->setProps(TaskCheckboxButtonView::Props{
      .action =
          [this] {
            // The permission is read at the click, not when the closure is made, so it follows the
            // latest props.
            if (props_.allowsPlannerItemSelection) store_->send(F::DoneButtonTapped{}, smoothSpring);
          },
      .color = ZelCore::ThemedColor::same(Look::blockColor(s)),
      .done = s.task.done,
  });
  update();
}

void PlannerTaskView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ZelCore::Color colour = Look::blockColor(state());
  if (const auto preview = previewRect()) {
    QPen pen(Theme::qColor(colour), Look::previewLineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so pulling the outline in by half its width keeps the whole
    // stroke inside the preview rectangle.
    const double half = Look::previewLineWidth / 2;
    painter.drawRoundedRect(preview->adjusted(half, half, -half, -half), Look::cornerRadius, Look::cornerRadius);
  }
  const QRectF block = blockRect();
  // Set after the preview is drawn, so the outline keeps full strength while the dragged block
  // above it is drawn at half opacity.
  painter.setOpacity(Look::blockOpacity(state()));
  QPainterPath shape;
  shape.addRoundedRect(block, Look::cornerRadius, Look::cornerRadius);
  // The clip also holds for the title, which has no height limit of its own and would otherwise
  // run past the bottom of a short block.
  painter.setClipPath(shape);
  painter.fillPath(shape, fillColor());
  paintTitle(painter, block);
}

void PlannerTaskView::paintTitle(QPainter& painter, const QRectF& block) const {
  const double left = block.left() + Look::horizontalPadding + checkbox_->sizeHint().width() + Look::contentSpacing;
  const double top = block.top() + Look::verticalPadding + Look::titlePadding;
  const double available = block.right() - Look::horizontalPadding - left;
  if (available <= 0) return;
  const QFont font = titleFont();
  QTextLayout layout(QString::fromStdString(state().task.title), font);
  layout.beginLayout();
  double y = 0;
  // An invalid line means the text is used up. Each line needs its width before the next is
  // created, because the width decides where the next one starts.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(available);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  const QColor text = textColor();
  painter.setPen(text);
  layout.draw(&painter, QPointF(left, top));
  if (!state().task.done) return;
  QColor strike = text;
  strike.setAlphaF(static_cast<float>(text.alphaF() * Look::strikeOpacity));
  painter.setPen(QPen(strike, 1));
  const QFontMetricsF metrics(font);
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // The line's top plus its ascent is the baseline, and the font's strike-out position is
    // measured upwards from there.
    const double middle = top + line.y() + line.ascent() - metrics.strikeOutPos();
    painter.drawLine(QPointF(left, middle), QPointF(left + line.naturalTextWidth(), middle));
  }
}

void PlannerTaskView::mousePressEvent(QMouseEvent* event) {
  const Region region = Look::regionAt(state(), props_.dayFrameWidth, event->position());
  if (event->button() != Qt::LeftButton || region == Region::outside) {
    event->ignore();
    return;
  }
  // The start is kept in global coordinates, so the translation stays right even if the widget
  // itself moves under the pointer.
  press_ = Press{region, event->globalPosition()};
  event->accept();
}

void PlannerTaskView::mouseMoveEvent(QMouseEvent* event) {
  if (!press_) {
    hoverAt(event->position());
    event->ignore();
    return;
  }
  const QPointF translation = event->globalPosition() - press_->global;
  // The threshold counts until the drag starts: a translation of (6, 8) has length 10 and starts
  // it. After that, smaller translations are sent too, so the block can be dragged back to its
  // start.
  if (!press_->dragging && QLineF(QPointF(), translation).length() < Look::dragThreshold) return;
  press_->dragging = true;
  dragChanged(*press_, translation);
}

void PlannerTaskView::mouseReleaseEvent(QMouseEvent* event) {
  if (!press_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Takes the press out before anything is sent, so the gesture is already over when the store
  // reacts.
  const Press press = *std::exchange(press_, std::nullopt);
  if (press.dragging) {
    dragEnded(press);
  } else if (props_.allowsPlannerItemSelection) {
    store_->send(F::TaskTapped{}, quickSpring);
  }
  hoverAt(event->position());
}

// During a press the highlight and cursor stay although the pointer has left; the release brings
// them up to date through hoverAt.
void PlannerTaskView::leaveEvent(QEvent* event) {
  if (!press_) {
    hovering_ = false;
    resizeCursor_.release();
    update();
  }
  ControlWidget::leaveEvent(event);
}

void PlannerTaskView::hoverAt(QPointF local) {
  const Region region = Look::regionAt(state(), props_.dayFrameWidth, local);
  const bool inside = region != Region::outside;
  if (inside != hovering_) {
    hovering_ = inside;
    update();
  }
  const bool onStrip = region == Region::topStrip || region == Region::bottomStrip;
  // The cursor is pushed once on entering a strip and held by the token; moving along the strip
  // must not push it again.
  if (onStrip && !resizeCursor_.active()) {
    resizeCursor_ = Platform::UI::CursorStack::push(Qt::SizeVerCursor);
  } else if (!onStrip) {
    resizeCursor_.release();
  }
}

// Sends the translation since the press, not the step since the last event, as the feature
// computes each change from its baselines. A body drag sends its announcement before the position
// on each move.
void PlannerTaskView::dragChanged(const Press& press, QPointF translation) const {
  const auto dy = static_cast<float>(translation.y());
  switch (press.region) {
    case Region::topStrip:
      store_->send(F::OnTopDrag{dy});
      return;
    case Region::bottomStrip:
      store_->send(F::OnBottomDrag{dy});
      return;
    case Region::body:
      store_->send(F::OnDrag{state().id}, quickSpring);
      store_->send(F::UpdatePosition{translation.x(), dy});
      return;
    case Region::outside:
      return;
  }
}

void PlannerTaskView::dragEnded(const Press& press) const {
  if (press.region == Region::body) {
    store_->send(F::PerformDrop{}, quickSpring);
  } else {
    // Both strips end in the same action, since a press outside the block is never recorded; the
    // state knows which edge is being resized.
    store_->send(F::PerformLengthUpdate{}, quickSpring);
  }
}

}  // namespace Vorna
