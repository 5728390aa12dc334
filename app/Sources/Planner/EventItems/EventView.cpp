/*
 * Shows one calendar event as a card widget and turns mouse input on it into feature actions.
 * State and props meet in refresh, which derives a Look and applies it to the geometry, fill,
 * spinner and accessibility label; painting then reads that stored Look together with the store's
 * state. Hovering feeds back into the same refresh. A left press is remembered until its release,
 * and the distance moved in between decides whether it ends as a tap, a resize or nothing. Actions
 * go out through the store in the props, while state is read through the bound reference, so both
 * are replaced together.
 */
#include "app/Sources/Planner/EventItems/EventView.hpp"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace UI = Platform::UI;
namespace Shapes = Platform::UI::Shapes;
namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::ResponseStatus;
using ZelCore::TextStyle;

namespace {
constexpr double detailsLeading = 6;
constexpr double detailsTrailing = 2;
constexpr double detailsVertical = 4;
constexpr double titleRowSpacing = 2;
// A press that moves further is no click: a short drag on a handle sends nothing at all.
constexpr double clickSlop = 2;
constexpr double spinnerSize = 18;
constexpr double spinnerGap = 4;
constexpr double twoLineHeight = 40;
constexpr double borderWidth = 2;
constexpr double pastOpacity = 0.5;
constexpr double draggedOpacity = 0.5;
constexpr double placeholderOpacity = 0.5;
constexpr double hoveredFill = 0.4;
constexpr double restingFill = 0.2;
constexpr double responseHoverFill = 0.25;
constexpr std::string_view placeholderKey = "New Event";

QFont titleFont(bool struck) {
  QFont f = customFont(TextStyle::subheadline, FontWeight::medium);
  f.setStrikeOut(struck);
  return f;
}
QFont timeFont() { return customFont(TextStyle::footnote); }

// Lays `text` out in at most `lines` lines of `width`, the last one elided; gives the lines' texts.
QStringList wrapped(const QString& text, const QFont& font, double width, int lines) {
  QStringList out;
  const QFontMetricsF metrics(font);
  QTextLayout layout(text, font);
  QTextOption option;
  // A word longer than the line is broken inside, so it cannot run past the width.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (int i = 0; i < lines; ++i) {
    QTextLine line = layout.createLine();
    // The text can run out before the limit is reached; the list is then shorter than `lines`.
    if (!line.isValid()) break;
    line.setLineWidth(std::max(width, 1.0));
    const QString part = text.mid(line.textStart(), line.textLength());
    if (i == lines - 1) {
      // Takes all the text from this line's start, not just the part that fits, so that the
      // ellipsis appears exactly when something is left over.
      out << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
    } else {
      out << part.trimmed();
    }
  }
  layout.endLayout();
  return out;
}
}  // namespace

double EventView::cardWidth(double dayFrameWidth, int sameStartHourCount) {
  return EventUtils::overlapColumnWidth(sameStartHourCount, dayFrameWidth);
}

// The left edge lies at 4 * indentation - 2 + index * width, and half a width leads to the centre.
// With width 100, indentation 1 and index 1 the edge is at 102 and the centre at 152.
double EventView::cardCenterX(double width, int indentationIndex, int sameStartHourIndex) {
  return 4.0 * indentationIndex - 2 + sameStartHourIndex * width + 0.5 * width;
}

std::optional<ResponseStatus> EventView::ownResponse(const ZelCore::Event& event) {
  const auto self = std::find_if(event.attendees.begin(), event.attendees.end(),
                                 [](const ZelCore::Participant& p) { return p.isSelf(); });
  if (self == event.attendees.end()) return std::nullopt;
  return self->status;
}

EventView::Look EventView::look(const EventFeature::State& state, double dayFrameWidth, bool isHovering,
                                Platform::Date now) {
  const ZelCore::Event& event = state.event;
  Look look;
  look.width = cardWidth(dayFrameWidth, state.sameStartHourCount);
  look.height = state.eventHeight;
  look.centerX = cardCenterX(look.width, state.indentationIndex, state.sameStartHourIndex);
  // The offset is fixed and does not follow the height: at yPosition 100 the centre is 121, so a
  // card 42 high has its top at 100.
  look.centerY = state.yPosition + centerYOffset;
  const auto selected = state.selectedEvents.value();
  look.isSelected = std::find(selected.begin(), selected.end(), state.id) != selected.end();
  // Without an attendee marked as the user this is empty, equals neither status below, and the
  // card draws as an ordinary one.
  const auto response = ownResponse(event);
  look.awaitsResponse = response == ResponseStatus::needsAction;
  look.isDeclined = response == ResponseStatus::declined;
  look.isMeetLinkPending = event.url && MeetingLinkDisplayInfo::isPendingMeetPlaceholder(*event.url);
  if (event.type == ZelCore::EventType::focusTime) look.icon = "target";
  if (event.type == ZelCore::EventType::outOfOffice) look.icon = "xmark.octagon.fill";
  look.showsPlaceholder = event.title.empty();
  // The height must exceed the limit: a titled card exactly 40 high keeps one line, while the
  // placeholder gets two at any height.
  look.titleLineLimit = look.showsPlaceholder || state.eventHeight > twoLineHeight ? 2 : 1;
  // An event carried over from an earlier day hides its start time, which would not belong to the
  // day shown.
  look.showsTimeLine =
      state.eventHours >= 1 && Platform::Calendar::current().isDateInSameDayAs(event.startDate, state.date);
  // Selection wins over the response for the fill, but the response flags stay set, so a selected
  // declined card still gets its dashed outline and struck title.
  if (look.isSelected) {
    look.fill = Fill::event;
    look.fillOpacity = 1;
  } else if (look.awaitsResponse || look.isDeclined) {
    look.fill = Fill::border;
    // An unanswered or declined card has no fill until the pointer is over it; its outline alone
    // marks it.
    look.fillOpacity = isHovering ? responseHoverFill : 0;
  } else {
    look.fill = Fill::event;
    look.fillOpacity = isHovering ? hoveredFill : restingFill;
  }
  // The factors multiply: a past event being dragged is drawn at 0.5 * 0.5 = 0.25. An event ending
  // exactly now does not count as past.
  look.opacity = (state.isDragging ? draggedOpacity : 1) * (event.endDate < now ? pastOpacity : 1);
  return look;
}

EventView::EventView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), fill_(this, Qt::transparent) {
  // Move events must arrive with no button held, or the cursor would not change over the handles.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  loader_ = new LoaderView({.size = spinnerSize}, this);  // owned by the card
  loader_->hide();
  // The spinner is a child widget that paints itself, so the opacity set on the card's painter
  // does not reach it; refresh sets this effect instead.
  auto* loaderOpacity = new QGraphicsOpacityEffect(loader_);  // owned by the loader
  loader_->setGraphicsEffect(loaderOpacity);
  store_.replace(props_.store, UI::Transaction::none());
  host_.bind(
      store_, [](const EventFeature::State& s) { return EventFeature::State(Platform::snapshot(s)); },
      [this](const EventFeature::State&, const UI::Transaction& tx) { refresh(tx); });
}

EventView::~EventView() = default;

void EventView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
  // The day width is no part of the feature's state, so a change to it alone needs this explicit
  // refresh.
  refresh(tx);
}

void EventView::send(EventFeature::Action action, std::optional<Platform::Animation> animation) {
  props_.store.send(std::move(action), animation);
}

void EventView::refresh(const UI::Transaction& tx) {
  const EventFeature::State& state = store_.state();
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  // Must come before the label is built below, since timeText reads showsTimeLine from the stored
  // look.
  look_ = look(state, props_.dayFrameWidth, hovering_, now);
  const QColor base = Theme::qColor(ZelCore::Color::fromHex(state.event.color));
  QColor fill = look_.fill == Fill::event ? base : color(DC::border());
  // Scales the colour's own alpha instead of replacing it, so a translucent border colour stays
  // proportionally fainter.
  fill.setAlphaF(static_cast<float>(fill.alphaF() * look_.fillOpacity));
  fill_.set(fill, tx);
  const QRectF frame(look_.centerX - look_.width / 2, look_.centerY - look_.height / 2, look_.width, look_.height);
  // Rounds outwards to whole pixels: a frame from 10.3 to 60.8 becomes 10 to 61. The widget can
  // thus be slightly larger than the look's size.
  setGeometry(frame.toAlignedRect());
  loader_->setVisible(look_.isMeetLinkPending);
  // Reads the width just set by setGeometry, so the order matters. In a card 120 wide the spinner
  // starts at 120 - 2 - 18 = 100.
  loader_->move(static_cast<int>(width() - detailsTrailing - spinnerSize), static_cast<int>(detailsVertical));
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(loader_->graphicsEffect())) effect->setOpacity(look_.opacity);
  QString label = titleText();
  if (const QString time = timeText(); !time.isEmpty()) label += ", " + time;
  UI::Accessibility::set(*this, {.label = label,
                                 .role = QAccessible::Button,
                                 .selected = look_.isSelected});
  update();
}

QString EventView::titleText() const {
  const std::string& title = store_.state().event.title;
  return QString::fromStdString(title.empty() ? Platform::localized(placeholderKey) : title);
}

QString EventView::timeText() const {
  if (!look_.showsTimeLine) return {};
  return QString::fromStdString(ZelCore::timeString(store_.state().event.startDate, Platform::Calendar::current()));
}

void EventView::setHovering(bool hovering) {
  // Repeated reports of the same hover state start no new animation.
  if (hovering_ == hovering) return;
  hovering_ = hovering;
  // The transaction is read inside the block, so that refresh gets the one in force there.
  UI::withAnimation(DesignAnimation::hoverSpring, [this] { refresh(UI::Transaction::current()); });
}

// In a card 60 high the top handle covers y below 4 and the bottom one y from 56 on. The top is
// tested first and wins where the two overlap in a very low card. Points outside the card also map
// to a zone, so callers check the bounds themselves where that matters.
EventView::Zone EventView::zoneAt(QPointF local) const {
  if (local.y() < handleHeight) return Zone::topHandle;
  if (local.y() >= height() - handleHeight) return Zone::bottomHandle;
  return Zone::body;
}

void EventView::enterEvent(QEnterEvent* event) {
  setHovering(true);
  ControlWidget::enterEvent(event);
}

void EventView::leaveEvent(QEvent* event) {
  setHovering(false);
  // During a press the pointer may leave the card while resizing; the cursor then stays until the
  // release.
  if (!press_) resizeCursor_.release();
  ControlWidget::leaveEvent(event);
}

void EventView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    ControlWidget::mousePressEvent(event);
    return;
  }
  // The zone is fixed here, so a drag keeps its edge wherever the pointer goes. The position is
  // global because the card itself can move or change size under the pointer, which would shift
  // local coordinates.
  press_ = Press{zoneAt(event->position()), event->globalPosition(), false};
  event->accept();
}

void EventView::mouseMoveEvent(QMouseEvent* event) {
  if (!press_) {
    // The up-down cursor shows while the pointer is over a handle.
    if (zoneAt(event->position()) != Zone::body) {
      // Pushes once on entering a handle, not again on each move within it.
      if (!resizeCursor_.active()) resizeCursor_ = UI::CursorStack::push(Qt::SizeVerCursor);
    } else {
      resizeCursor_.release();
    }
    return;
  }
  const QPointF global = event->globalPosition();
  // Stays set once passed, so returning to the starting point does not make the press a click
  // again.
  if (QLineF(press_->global, global).length() > clickSlop) press_->moved = true;
  if (press_->zone == Zone::body) return;
  // The threshold applies only until the drag begins; later moves are sent even when they come
  // back closer than 10. A press on a handle that moved 6 is neither a click nor a drag.
  if (!press_->dragging && QLineF(press_->global, global).length() < handleDragDistance) return;
  press_->dragging = true;
  // The total vertical distance since the press, not the step since the last move. The threshold
  // measures in any direction, so a sideways drag can begin with a translation of 0.
  const auto translation = static_cast<float>(global.y() - press_->global.y());
  if (press_->zone == Zone::topHandle) {
    send(EventFeature::OnTopDrag{translation});
  } else {
    send(EventFeature::OnBottomDrag{translation});
  }
}

void EventView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !press_) {
    ControlWidget::mouseReleaseEvent(event);
    return;
  }
  // Clears the press before any action is sent, so code reacting to the action finds the card with
  // no press in progress.
  const Press ended = *std::exchange(press_, std::nullopt);
  if (ended.dragging) {
    // Only presses on a handle can reach the dragging state, so whatever is not the top is the
    // bottom.
    const auto edge = ended.zone == Zone::topHandle ? EventFeature::EventEdge::top : EventFeature::EventEdge::bottom;
    send(EventFeature::PerformLengthUpdate{edge}, DesignAnimation::hoverSpring);
  } else if (!ended.moved && rect().contains(event->position().toPoint()) && props_.allowsPlannerItemSelection) {
    // A still press on a handle selects too, since the zone is not checked here.
    send(EventFeature::EventTapped{}, DesignAnimation::hoverSpring);
  }
  // The bounds check is needed because a point above or below the card also maps to a handle.
  if (zoneAt(event->position()) == Zone::body || !rect().contains(event->position().toPoint())) resizeCursor_.release();
}

// Fonts are made anew on each paint and the card's size does not depend on them, so a repaint is
// enough.
void EventView::textScaleChanged() { update(); }

void EventView::paintEvent(QPaintEvent*) {
  const EventFeature::State& state = store_.state();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(look_.opacity);
  const QRectF card(rect());
  const QPainterPath shape = Shapes::roundedRect(card, Shapes::CornerRadii::all(cornerRadius));
  // The clip also rounds the corners of the colour bar, which is drawn as a plain rectangle.
  painter.setClipPath(shape);
  painter.fillPath(shape, fill_.value());
  const QColor eventColour = Theme::qColor(ZelCore::Color::fromHex(state.event.color));
  const bool answerPending = look_.awaitsResponse || look_.isDeclined;
  if (answerPending) {
    // The dash runs along the card's outline; the clip keeps its inner half.
    painter.strokePath(shape, Shapes::pen({.width = borderWidth, .cap = Qt::FlatCap, .join = Qt::MiterJoin,
                                           .miterLimit = 10, .dash = {4, 2}, .phase = 0},
                                          eventColour));
  } else {
    painter.fillRect(QRectF(0, 0, barWidth, card.height()), eventColour);
  }

  const bool light = Theme::appearanceOf(this) == ZelCore::Appearance::light;
  const QColor text = look_.isSelected ? Theme::white()
                                       : Theme::qColor(ZelCore::Color::fromHex(light ? state.lightModeTextColor
                                                                                     : state.darkModeTextColor));
  // Content starts at 4 + 6 = 10 even when the dashed outline takes the bar's place, so titles
  // line up across cards.
  const double left = barWidth + detailsLeading;
  double right = card.width() - detailsTrailing;
  // Keeps the title clear of the spinner: in a card 120 wide the right limit goes from 118 to 96.
  if (look_.isMeetLinkPending) right -= spinnerSize + spinnerGap;
  double x = left;
  double y = detailsVertical;
  const QFont title = titleFont(look_.isDeclined && !look_.showsPlaceholder);
  const QFontMetricsF titleMetrics(title);
  if (look_.icon) {
    const double side = CustomFonts::make(TextStyle::subheadline, FontWeight::medium).pointSize();
    // Centred on the height of the first title line, so a second line does not pull the icon down.
    UI::Symbols::draw(painter, *look_.icon, QRectF(x, y + (titleMetrics.height() - side) / 2, side, side),
                      {.size = side, .color = text});
    x += side + titleRowSpacing;
  }
  const QStringList lines = wrapped(titleText(), title, std::max(right - x, 1.0), look_.titleLineLimit);
  // Limits the placeholder's fading to the title; the time line below returns to the card's
  // opacity.
  painter.save();
  // Multiplies with the card's opacity, so the placeholder of a past event is drawn at 0.25.
  if (look_.showsPlaceholder) painter.setOpacity(painter.opacity() * placeholderOpacity);
  painter.setFont(title);
  painter.setPen(text);
  for (const QString& line : lines) {
    // Text is placed by its baseline, hence the ascent added to the line's top.
    painter.drawText(QPointF(x, y + titleMetrics.ascent()), line);
    y += titleMetrics.height();
  }
  painter.restore();
  if (look_.showsTimeLine) {
    const QFont time = timeFont();
    painter.setFont(time);
    painter.setPen(text);
    // Starts at the left edge of the content, not after the icon, and directly below the last
    // title line drawn.
    painter.drawText(QPointF(left, y + QFontMetricsF(time).ascent()), timeText());
  }
}

}  // namespace Vorna
