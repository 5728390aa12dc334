/*
 * Draws one day's piece of an all-day event and turns a click into a selection. look() works out
 * the appearance as a plain value from the feature state and the hover flag, using days() to find
 * where the event begins and ends. refresh() stores that value in look_, which paintEvent() and
 * sizeHint() read, so a change that skips refresh() is not shown properly. Store changes, hover
 * changes and setProps() all pass through it.
 */
#include "app/Sources/Planner/EventItems/AllDayEventView.hpp"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/CivilDate.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/StringCatalogue.hpp"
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
constexpr double allDayGiftSize = 12;
// An item 24 high gives a card 22 high; look() stops at 0 for items lower than this.
constexpr double allDayHeightInset = 2;
constexpr double allDayDraggedOpacity = 0.5;
constexpr double allDayPlaceholderOpacity = 0.5;
// The fill values multiply the alpha a colour already has; they do not replace it.
constexpr double allDayHoveredFill = 0.4;
constexpr double allDayRestingFill = 0.2;
constexpr double allDayResponseFill = 0.2;
constexpr std::string_view allDayPlaceholderKey = "New Event";

QFont allDayTitleFont() { return customFont(TextStyle::subheadline, FontWeight::medium); }

// Gives nullopt when the calendar cannot form the date, which makes days() give up as well.
std::optional<Platform::Date> allDayStartOfCivilDay(const Platform::Calendar& calendar, Platform::CivilDate day) {
  Platform::DateComponents components;
  components.year = static_cast<int>(day.year);
  components.month = day.month;
  components.day = day.day;
  const auto composed = calendar.dateFrom(components);
  if (!composed) return std::nullopt;
  return calendar.startOfDay(*composed);
}

// A missing participant counts as somebody else.
bool allDayIsUser(const ZelCore::SharedParticipant& person) { return person && person->isSelf(); }
}  // namespace

std::optional<AllDayEventView::Days> AllDayEventView::days(const ZelCore::Event& event) {
  const Platform::Calendar calendar = Platform::Calendar::current();
  std::optional<Platform::Date> first, afterLast;
  if (event.source.isGoogle() && event.isAllDay) {
    // Google's all-day dates stand for whole days wherever the user is: read them as dates.
    const Platform::TimeZone& zone = calendar.timeZone();
    // Both bounds are read as dates and then placed in the user's calendar. An event from 10 May
    // with the exclusive end 12 May gives first = 10 May and afterLast = 12 May, so the last day
    // below is 11 May.
    first = allDayStartOfCivilDay(calendar, EventUtils::allDayDate(event.startDate, zone));
    afterLast = allDayStartOfCivilDay(calendar, EventUtils::allDayDate(event.endDate, zone));
  } else {
    first = calendar.startOfDay(event.startDate);
    afterLast = calendar.startOfDay(event.endDate);
  }
  if (!first || !afterLast) return std::nullopt;
  // Steps back by a calendar day and not by 24 hours, since a day on which the clocks change is
  // shorter or longer than that.
  const auto last = calendar.dateByAdding(Platform::Calendar::Component::day, -1, *afterLast);
  if (!last) return std::nullopt;
  return Days{*first, *last};
}

AllDayEventView::Look AllDayEventView::look(const EventFeature::State& state, bool isHovering) {
  const ZelCore::Event& event = state.event;
  const Platform::Calendar calendar = Platform::Calendar::current();
  Look look;
  if (const auto bounds = days(event)) {
    look.isFirstDay = calendar.isDateInSameDayAs(state.date, bounds->first);
    look.isLastDay = calendar.isDateInSameDayAs(state.date, bounds->last);
  } else {
    // Without bounds only the first day can be judged. isLastDay stays false, so the trailing end
    // is square and has no gap.
    look.isFirstDay = calendar.isDateInSameDayAs(state.date, event.startDate);
  }
  // An event that began before the planner's range still needs its title once. If it starts on 10
  // May and the planner shows days from 12 May, the card of 12 May has the details and that of 13
  // May does not.
  look.showsDetails = look.isFirstDay || calendar.isDateInSameDayAs(state.displayStartDate.value(), state.date);
  const auto selected = state.selectedEvents.value();
  // Compares the item's id, the same value that EventTapped writes into the list.
  look.isSelected = std::find(selected.begin(), selected.end(), state.id) != selected.end();
  const auto response = EventView::ownResponse(event);
  // An invitation the user made or organises never waits for the user's answer.
  look.isUnansweredInvitation =
      response == ResponseStatus::needsAction && !allDayIsUser(event.creator) && !allDayIsUser(event.organizer);
  look.isDeclined = response == ResponseStatus::declined;
  look.showsGift = event.type == ZelCore::EventType::birthday;
  look.showsPlaceholder = event.title.empty();
  look.height = std::max(0.0, state.eventHeight - allDayHeightInset);
  look.leadingRadius = look.isFirstDay ? cornerRadius : 0;
  look.trailingRadius = look.isLastDay ? cornerRadius : 0;
  look.trailingGap = look.isLastDay ? lastDayGap : 0;
  // The order matters: selection wins over the answer to an invitation, and hovering counts only
  // in the last branch, so unanswered and declined cards do not change under the pointer.
  if (look.isSelected) {
    look.fill = Fill::event;
    look.fillOpacity = 1;
  } else if (look.isUnansweredInvitation || look.isDeclined) {
    look.fill = Fill::border;
    look.fillOpacity = allDayResponseFill;
  } else {
    look.fill = Fill::event;
    look.fillOpacity = isHovering ? allDayHoveredFill : allDayRestingFill;
  }
  look.opacity = state.isDragging ? allDayDraggedOpacity : 1;
  return look;
}

AllDayEventView::AllDayEventView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  store_.replace(props_.store, UI::Transaction::none());
  // The callback uses this view's members. host_ is declared last and therefore destroyed first,
  // while store_ and look_ still exist.
  host_.bind(
      store_, [](const EventFeature::State& s) { return Platform::snapshot(s); },
      [this](const EventFeature::State&, const UI::Transaction& tx) { refresh(tx); });
}

AllDayEventView::~AllDayEventView() = default;

void AllDayEventView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  // The new store has to be in place before refresh(), which reads the state through store_.
  store_.replace(props_.store, tx);
  refresh(tx);
}

void AllDayEventView::refresh(const UI::Transaction&) {
  const Look now = look(store_.state(), hovering_);
  // Taken before look_ is overwritten. The layout is asked again only when the height differs, so
  // hovering costs a repaint and no new layout.
  const bool resized = now.height != look_.height;
  look_ = now;
  UI::Accessibility::set(*this, {.label = titleText(), .role = QAccessible::Button, .selected = look_.isSelected});
  if (resized) updateGeometry();
  update();
}

QString AllDayEventView::titleText() const {
  const std::string& title = store_.state().event.title;
  return QString::fromStdString(title.empty() ? Platform::localized(allDayPlaceholderKey) : title);
}

QSize AllDayEventView::sizeHint() const {
  // Rounded up so that a fractional height is not cut: 21.5 asks for 22. The width is only the
  // least the card needs, 4 for the bar plus 4 for the gap on the last day.
  return {static_cast<int>(std::ceil(barWidth + look_.trailingGap)), static_cast<int>(std::ceil(look_.height))};
}
QSize AllDayEventView::minimumSizeHint() const { return sizeHint(); }

void AllDayEventView::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  refresh(UI::Transaction::none());
  ControlWidget::enterEvent(event);
}

void AllDayEventView::leaveEvent(QEvent* event) {
  hovering_ = false;
  refresh(UI::Transaction::none());
  ControlWidget::leaveEvent(event);
}

void AllDayEventView::mousePressEvent(QMouseEvent* event) {
  // Pressing another button while the left one is held clears the flag, so that left release is no
  // click. Accepting the event keeps the press from going on to the parent.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void AllDayEventView::mouseReleaseEvent(QMouseEvent* event) {
  // The flag is cleared by whichever release comes first. Letting go outside the card cancels the
  // click.
  const bool click = std::exchange(pressed_, false) && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  if (click && props_.allowsPlannerItemSelection) props_.store.send(EventFeature::EventTapped{}, DesignAnimation::hoverSpring);
}

// The title font is made anew in each paintEvent() and the size hint does not depend on it, so a
// repaint is enough.
void AllDayEventView::textScaleChanged() { update(); }

void AllDayEventView::paintEvent(QPaintEvent*) {
  const EventFeature::State& state = store_.state();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(look_.opacity);
  const QRectF card(0, 0, std::max(0.0, width() - look_.trailingGap), look_.height);
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  // The look speaks of leading and trailing ends while the shape needs sides, so the two radii
  // change places in a right-to-left layout.
  const double left = rightToLeft ? look_.trailingRadius : look_.leadingRadius;
  const double right = rightToLeft ? look_.leadingRadius : look_.trailingRadius;
  const QPainterPath shape = Shapes::roundedRect(card, {left, right, right, left});
  // Set before the colour bar is drawn, so that the rounded corners cut the bar too.
  painter.setClipPath(shape);
  const QColor eventColour = Theme::qColor(ZelCore::Color::fromHex(state.event.color));
  QColor fill = look_.fill == Fill::event ? eventColour : color(DC::border());
  fill.setAlphaF(static_cast<float>(fill.alphaF() * look_.fillOpacity));
  painter.fillPath(shape, fill);
  // Days without details end here, with the tinted strip alone.
  if (!look_.showsDetails) return;

  const bool light = Theme::appearanceOf(this) == ZelCore::Appearance::light;
  // A selected card is filled with the event's full colour, so its text is white and ignores the
  // two text colours of the state.
  const QColor text = look_.isSelected ? Theme::white()
                                       : Theme::qColor(ZelCore::Color::fromHex(light ? state.lightModeTextColor
                                                                                     : state.darkModeTextColor));
  const double spacing = ZelCore::SpacingManager::defaultSpacing;
  painter.fillRect(QRectF(card.left(), card.top(), barWidth, card.height()), eventColour);
  double x = card.left() + barWidth + spacing;
  if (look_.showsGift) {
    UI::Symbols::draw(painter, "gift.fill", QRectF(x, card.center().y() - allDayGiftSize / 2, allDayGiftSize, allDayGiftSize),
                      {.size = allDayGiftSize, .weight = QFont::Medium, .color = text});
    x += allDayGiftSize + spacing;
  }
  const QFont font = allDayTitleFont();
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  painter.setPen(text);
  // Multiplied onto the current opacity, so a placeholder on a dragged card is drawn at 0.5 × 0.5
  // = 0.25. It is set after the gift and the bar, which keep the card's opacity.
  if (look_.showsPlaceholder) painter.setOpacity(painter.opacity() * allDayPlaceholderOpacity);
  // On a very narrow card x can lie beyond the right edge; the width then stays at 0 instead of
  // going negative.
  const double room = std::max(0.0, card.right() - x);
  painter.drawText(QRectF(x, card.top(), room, card.height()), Qt::AlignLeading | Qt::AlignVCenter,
                   metrics.elidedText(titleText(), Qt::ElideRight, room));
}

}  // namespace Vorna
