/*
 * Reduces the events-and-tasks grid of one day, turning vertical positions into times. A double
 * tap or a sidebar tap stores a start time in the state and sends CreateNewEvent, whose effect
 * builds a one-hour draft and saves it. A drag keeps writing the time under the pointer to the
 * shared drop target; a drop hands that time to the task code, and leaving the column clears it.
 * Positions and hour heights are checked before any state changes, because the mapping divides by
 * the hour height and converts the result to whole numbers.
 */
#include "app/Sources/Planner/PlannerDayEvents/PlannerDayEventsFeature.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace PlannerDayEventsSteps {
using F = PlannerDayEventsFeature;
using Effect = F::Effect;
using Platform::Calendar;
using Platform::Date;

// A new item lasts an hour and stays inside its day.
constexpr float latestNewItemStart = 23.0F;

// The nearest quarter of `value`, halves away from zero, in 32-bit arithmetic.
float quarters(float value) { return std::round(4.0F * value) * 0.25F; }

bool usableHourHeight(double hourHeight) { return std::isfinite(hourHeight) && hourHeight > 0; }
bool finite(const Point& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

Platform::DateComponents dayComponents(const Calendar& calendar, Date day) {
  using C = Calendar::Component;
  return calendar.dateComponents({C::year, C::month, C::day, C::hour, C::minute, C::second}, day);
}

// The draft event's effect: the calendar new events go to, the event, then the draft.
Platform::Async<void> makeNewEvent(Platform::Send<F::Action>, Calendar calendar, Date day, int startHour,
                                   int startMinute, int endHour, int endMinute, Platform::Logger logger,
                                   Platform::UUIDGenerator uuid) {
  // Start and end share the day's date parts and differ only in hour and minute. A start at 23:00
  // gives an end hour of 24, which the calendar has to read as the midnight that closes the day.
  auto startComponents = dayComponents(calendar, day);
  auto endComponents = startComponents;
  startComponents.hour = startHour;
  startComponents.minute = startMinute;
  endComponents.hour = endHour;
  endComponents.minute = endMinute;

  const Platform::Shared<std::optional<std::string>> defaultCalendarID{SharedKeys::defaultCalendarID};
  const Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> calendars{SharedKeys::allCalendars};
  const auto target = CalendarManager::writableCalendar(defaultCalendarID.value(), calendars.value());
  // Without a calendar that can be written to there is nowhere to put the draft, so the user is
  // told and nothing is saved.
  if (!target) {
    logger.error("No default calendar found");
    WarningHelper::showWarning("No Calendar Found", "Please create a calendar first.", WarningType::error);
    co_return;
  }
  const auto start = calendar.dateFrom(startComponents);
  const auto end = calendar.dateFrom(endComponents);
  if (!start || !end) co_return;

  ZelCore::Event event;
  event.id = uuid().uuidString();
  event.eventID = uuid().uuidString();
  event.calendarID = target->id;
  event.color = target->color;
  event.source = target->calendarSource;
  event.startDate = *start;
  event.endDate = *end;
  event.attendees = GooglePersonSuggestion::asParticipants({}, target->calendarSource.email(), std::nullopt);
  event.isAllDay = false;
  event.status = ZelCore::EventStatus::confirmed;
  event.type = ZelCore::EventType::defaultEvent;
  event.position = 0;
  auto saving = CalendarManager::saveDraftEvent(std::move(event));
  co_await std::move(saving);
}

Platform::Async<void> sendDaySelected(Platform::Send<F::Action> send, Date day) {
  if (send.isCancelled()) co_return;
  auto sending = send(F::DaySelected{day});
  co_await std::move(sending);
}

Platform::Async<void> sendCreateNewEvent(Platform::Send<F::Action> send) {
  if (send.isCancelled()) co_return;
  auto sending = send(F::CreateNewEvent{});
  co_await std::move(sending);
}

// Holds references that are good only while the action is being reduced. Effects run later, so
// they are given copies of the day, the times and the logger instead.
struct Reduce {
  const F& feature;
  F::State& state;

  Effect operator()(const F::BackgroundTapped&) const {
    state.isSelected = true;
    state.showNewItemSelector = false;
    state.selectedEvents.set({});
    state.selectedTask.set(std::nullopt);
    // The day goes out as an action so that a parent can react to it; back in this reducer it only
    // sets isSelected again.
    return Effect::run(&sendDaySelected, state.day);
  }

  Effect operator()(const F::DaySelected&) const {
    state.isSelected = true;
    return {};
  }

  Effect operator()(const F::DoubleTappedBackground& action) const {
    // Only y decides the time, but a tap whose x is not finite is turned away as well.
    if (!finite(action.location)) return {};
    return newItemAt(action.location.y);
  }

  Effect operator()(const F::HourSidebarTapped& action) const {
    if (!std::isfinite(action.yLocation)) return {};
    return newItemAt(action.yLocation);
  }

  Effect operator()(const F::DragEntered& action) const { return dragOver(action.location); }
  Effect operator()(const F::DragUpdated& action) const { return dragOver(action.location); }

  Effect operator()(const F::PerformDrop& action) const {
    // A refused drop leaves the state and the shared target as the last drag update set them.
    if (!usableHourHeight(state.hourHeight) || !finite(action.location)) return {};
    state.dropLocation = action.location;
    state.dragOverLocation = std::nullopt;
    const Date date = F::dateAtLocation(state.day, action.location.y, state.hourHeight);
    const TaskDropTarget target{TaskDropTarget::Planner{date}};
    state.taskDropTarget.set(target);
    TaskUtils::handleDrop(action.taskID, target, feature.logger);
    return {};
  }

  Effect operator()(const F::CreateNewEvent&) const {
    const float start = state.newItemStartDate;
    // Splits the fractional hour by cutting off: 13.75 gives hour 13 and 0.75 * 60 = 45 minutes,
    // and the end 14.75 gives 14:45. Quarters are exact in a float, so starts set by newItemAt
    // lose no minute here.
    const auto startHour = static_cast<int>(start);
    const auto startMinute = static_cast<int>((start - static_cast<float>(startHour)) * 60.0F);
    const float end = start + 1.0F;
    const auto endHour = static_cast<int>(end);
    const auto endMinute = static_cast<int>((end - static_cast<float>(endHour)) * 60.0F);
    return Effect::run(&makeNewEvent, Calendar::current(), state.day, startHour, startMinute, endHour, endMinute,
                       feature.logger, Platform::Dependency<Platform::UUIDKey>{}());
  }

  Effect operator()(const F::DeselectAllEvents&) const {
    state.selectedEvents.set({});
    return {};
  }

  Effect operator()(const F::DeselectAllTasks&) const {
    state.selectedTask.set(std::nullopt);
    return {};
  }

  Effect operator()(const Platform::OneOf<F::NewEventButtonTapped, F::NewTaskButtonTapped> auto&) const { return {}; }

  Effect operator()(const F::DragExited&) const {
    state.dragOverLocation = std::nullopt;
    // A drop elsewhere must not find this day's time left over from a drag that left it.
    state.taskDropTarget.withLock([&](std::optional<TaskDropTarget>& target) {
      if (namesThisDay(target)) target.reset();
    });
    return {};
  }

  Effect newItemAt(double y) const {
    if (!usableHourHeight(state.hourHeight)) return {};
    state.selectedTask.set(std::nullopt);
    state.selectedEvents.set({});
    state.isSelected = true;
    // Rounds the tap to a quarter hour, then goes back half an hour so that the new hour is
    // centred on it. A tap at 10.1 hours rounds to 10.0 and starts at 9.5, giving 09:30 to 10:30.
    // Near the edges the clamp takes over: 0.2 hours starts at 0, and 23.9 starts at 23.
    const float tapped = quarters(static_cast<float>((y - F::gridTopInset) / state.hourHeight));
    state.newItemStartDate = std::clamp(tapped - 0.5F, 0.0F, latestNewItemStart);
    // CreateNewEvent reads the start from the state, so it must be stored before this effect is
    // returned.
    return Effect::run(&sendCreateNewEvent);
  }

  Effect dragOver(const Point& location) const {
    // An unusable position keeps the previous location and target rather than clearing them.
    if (!usableHourHeight(state.hourHeight) || !finite(location)) return {};
    state.dragOverLocation = location;
    state.taskDropTarget.set(
        TaskDropTarget{TaskDropTarget::Planner{F::dateAtLocation(state.day, location.y, state.hourHeight)}});
    return {};
  }

  // A planner time from this day's first midnight to its last, as the drop mapping gives them.
  bool namesThisDay(const std::optional<TaskDropTarget>& target) const {
    if (!target) return false;
    const auto* planner = std::get_if<TaskDropTarget::Planner>(&target->value);
    // A target of another kind than a planner time is not this day's to clear.
    if (planner == nullptr) return false;
    const Date first = F::dateAtLocation(state.day, 0, 1);
    // With an hour height of 1, y counts hours directly, so 24 below the inset is the closing
    // midnight. It belongs to the range because a drop at the very bottom maps to it.
    const Date last = F::dateAtLocation(state.day, F::gridTopInset + 24, 1);
    return first <= planner->date && planner->date <= last;
  }
};
}  // namespace PlannerDayEventsSteps

PlannerDayEventsFeature::State::State()
    : State(Platform::Dependency<Platform::DateKey>{}()(), 30) {}

// The row height is that of the all-day strip, not of an hour. Every state built here asks for a
// new id, even for the same day.
PlannerDayEventsFeature::State::State(Platform::Date forDay, double rowHeight)
    : allDayEventsHeight(rowHeight),
      day(forDay),
      id(Platform::Dependency<Platform::UUIDKey>{}()().uuidString()) {}

// Maps a vertical position to a wall-clock time on the given day, in quarter hours. The hour
// height must be finite and above zero; this function does not check it, so callers do so first or
// pass a constant.
Platform::Date PlannerDayEventsFeature::dateAtLocation(Platform::Date day, double y, double hourHeight,
                                                       const Platform::Calendar& calendar) {
  using PlannerDayEventsSteps::quarters;
  double fromMidnight = y - gridTopInset;
  // Written as a negation so that NaN, for which every comparison is false, also ends up at
  // midnight.
  if (!(fromMidnight >= 0)) fromMidnight = 0;
  fromMidnight = std::min(24 * hourHeight, fromMidnight);
  // With an hour height of 60, a point 622 below the inset is 10.37 hours, which rounds to 10.25
  // and becomes 10:15.
  const float hours = quarters(static_cast<float>(fromMidnight / hourHeight));
  const auto hour = static_cast<int>(hours);
  const auto minute = static_cast<int>((hours - static_cast<float>(hour)) * 60.0F);
  using C = Platform::Calendar::Component;
  // Asks for the date parts only, so the time of day that `day` carries does not leak into the
  // result. If the calendar can't build the time, `day` is returned unchanged, with its own time.
  auto components = calendar.dateComponents({C::year, C::month, C::day}, day);
  components.hour = hour;
  components.minute = minute;
  components.second = 0;
  return calendar.dateFrom(components).value_or(day);
}

Platform::Date PlannerDayEventsFeature::dateAtLocation(Platform::Date day, double y, double hourHeight) {
  return dateAtLocation(day, y, hourHeight, Platform::Calendar::current());
}

PlannerDayEventsFeature::Effect PlannerDayEventsFeature::reduce(State& state, const Action& action) const {
  return std::visit(PlannerDayEventsSteps::Reduce{*this, state}, action);
}

}  // namespace Vorna
