/*
 * Resizes an event by its edges and saves the result, and also handles selection, drag marking and
 * reloading. Drag actions only turn the translation into hoursToAdd, limited by shortestChange();
 * PerformLengthUpdate then applies the last value through movedEdge(), so it must follow the drag.
 * A Google event changes in the state at once and is put back through UpdateEventInfo if saving
 * fails. Any other event is changed only in its store, and the state learns of it from a later
 * UpdateEventInfo.
 */
#include "app/Sources/Planner/EventItems/EventFeature.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

using ZelCore::Event;
using Edge = EventFeature::EventEdge;
using Send = Platform::Send<EventFeature::Action>;

namespace {

// 0.25 × 3600 = 900 seconds.
constexpr double minimumSeconds = EventFeature::minimumHours * 3600.0;

Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

float eventLength(const Event& event) { return EventUtils::durationInHours(event.startDate, event.endDate); }

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.

// The local calendars' copy of the card's occurrence is moved: the new time is measured from the
// event as the store holds it. A failure is logged and shown; the card's own event never changed.
Platform::Async<void> saveLocal(Send, Platform::Logger logger, std::string eventID,
                                std::optional<Platform::Date> occurrence, float hoursToAdd, Edge edge) {
  const auto control = Platform::Dependency<AppleCalendarControlKey>{}();
  auto finding = control->findEvent(eventID, occurrence);
  const std::optional<Event> found = co_await std::move(finding);
  if (!found) co_return;  // logged by the control
  const Platform::Date moved = EventFeature::movedEdge(edge, found->startDate, found->endDate, hoursToAdd, now());
  std::vector<EKEventField> fields;
  if (edge == Edge::top) {
    fields.push_back({EKEventField::StartDate{moved}});
  } else {
    fields.push_back({EKEventField::EndDate{moved}});
  }
  // The store's own original start names the occurrence first; the card's value serves when the
  // store gives none. With the span thisEvent, the other occurrences keep their times.
  const std::optional<Platform::Date> which = found->originalStartTime ? found->originalStartTime : occurrence;
  std::exception_ptr failure;
  try {
    auto updating = control->updateEvent(found->eventID, std::move(fields), which, Platform::CalendarSpan::thisEvent);
    co_await std::move(updating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logger.error("Error saving new event length: {}", Platform::priv(Platform::describeException(failure)));
    WarningHelper::showError(failure, EventFeature::saveFailedTitle);
  }
}

// Google's copy takes both bounds of the changed event, telling nobody. A failure is logged and
// shown, and the card gets the dates it had before the drag back.
Platform::Async<void> saveGoogle(Send send, Platform::Logger logger, std::string email, Event previous, Event changed) {
  const auto control = Platform::Dependency<GoogleCalendarControlKey>{}();
  std::exception_ptr failure;
  try {
    std::vector<GoogleCalendarEventField> fields{{GoogleCalendarEventField::StartDate{changed.startDate}},
                                                 {GoogleCalendarEventField::EndDate{changed.endDate}}};
    auto updating = control->updateEvent(email, changed.calendarID, changed.id, std::move(fields), "none");
    // A refusal is turned into an exception, so that it takes the same path as a failed call.
    if (!co_await std::move(updating)) throw std::runtime_error("Google did not apply the change");
  } catch (...) {
    // C++ does not allow co_await inside a catch handler, so the exception is kept and the
    // restoring send is awaited after the block.
    failure = std::current_exception();
  }
  if (!failure) co_return;
  logger.error("Error updating event length: {}", Platform::priv(Platform::describeException(failure)));
  WarningHelper::showError(failure, EventFeature::saveFailedTitle);
  auto restoring = send(EventFeature::UpdateEventInfo{std::move(previous)});
  co_await std::move(restoring);
}

// The local calendars' copy of the card's occurrence, when they know it.
Platform::Async<void> reload(Send send, std::string eventID, std::optional<Platform::Date> occurrence) {
  const auto control = Platform::Dependency<AppleCalendarControlKey>{}();
  auto finding = control->findEvent(eventID, occurrence);
  std::optional<Event> found = co_await std::move(finding);
  // An event the local calendars do not know leaves the card as it is.
  if (!found) co_return;
  auto sending = send(EventFeature::UpdateEventInfo{std::move(*found)});
  co_await std::move(sending);
}

// The first change of a resize remembers where the card stood.
void capture(EventFeature::State& state) {
  // Filled only when empty. OnBottomDrag changes eventHeight itself while its translation counts
  // from the start of the drag, so taking the base again at each change would add the earlier
  // changes twice.
  if (!state.yPositionBeforeResize) state.yPositionBeforeResize = state.yPosition;
  if (!state.verticalSizeBeforeResize) state.verticalSizeBeforeResize = state.eventHeight;
}

}  // namespace

float EventFeature::quarterHours(float yTranslation, double hourHeight) {
  // At 60 points an hour a quarter is 15 points. A translation of 40 is 2.67 quarters, cut to 2,
  // which gives 0.5 hours; -40 gives -0.5, and anything between -15 and 15 gives 0.
  const auto quarter = static_cast<float>(hourHeight) * 0.25F;
  // Written as a negated comparison so that NaN is turned away too; it also prevents a division by
  // zero.
  if (!(quarter > 0) || !std::isfinite(quarter) || !std::isfinite(yTranslation)) return 0;
  const float steps = std::trunc(yTranslation / quarter);
  // A translation far beyond any screen would not fit the step count.
  if (std::abs(steps) > 1.0e6F) return 0;
  return 0.25F * steps;
}

float EventFeature::shortestChange(float hours) {
  if (!(hours > minimumHours) || !std::isfinite(hours)) return 0;
  // Rounding down keeps the remainder at a quarter hour or more. One hour gives -0.75; 1.1 hours
  // holds 3.4 spare quarters, cut to 3, so it also gives -0.75 and leaves 0.35.
  return -0.25F * std::floor((hours - minimumHours) / 0.25F);
}

Platform::Date EventFeature::movedEdge(EventEdge edge, Platform::Date start, Platform::Date end, float hoursToAdd,
                                       Platform::Date fallback) {
  const Platform::Calendar calendar = Platform::Calendar::current();
  // A positive change lengthens the event at either edge, so the top edge moves to an earlier
  // time: 0.5 gives -30 minutes there and +30 at the bottom.
  const double minutes = std::trunc(static_cast<double>(hoursToAdd) * (edge == EventEdge::top ? -60.0 : 60.0));
  const Platform::Date base = edge == EventEdge::top ? start : end;
  // The range test comes before the cast because converting a non-finite or too large double to
  // int is undefined. The fallback passes through the limits below like any computed date.
  const Platform::Date computed =
      std::isfinite(minutes) && std::abs(minutes) < 1.0e8
          ? calendar.dateByAdding(Platform::Calendar::Component::minute, static_cast<int>(minutes), base).value_or(fallback)
          : fallback;
  if (edge == EventEdge::top) {
    // From 9:00 to 10:00 the start may go no later than 9:45. From 9:00 to 9:10 that limit would
    // be 8:55, so the current start, 9:00, takes its place and the event is not lengthened by
    // force.
    return std::min(computed, std::max(end.addingTimeInterval(-minimumSeconds), start));
  }
  // The mirror case: an event from 9:00 to 9:10 has its end limited at 9:10, not pushed to 9:15.
  return std::max(computed, std::min(start.addingTimeInterval(minimumSeconds), end));
}

EventFeature::Effect EventFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [](const Binding&) -> Effect { return {}; },
          [&](const OnBottomDrag& drag) -> Effect {
            // Has to run first, since the height below reads the captured value without a test.
            capture(state);
            // For a one-hour event at 60 points an hour, dragging up by 70 gives -1 hour, which
            // the limit raises to -0.75. A card 60 high then becomes 15 high.
            state.hoursToAdd =
                std::max(quarterHours(drag.yTranslation, state.hourHeight), shortestChange(eventLength(state.event)));
            state.eventHeight = *state.verticalSizeBeforeResize + static_cast<double>(state.hoursToAdd) * state.hourHeight;
            // yPosition is the card's centre, so it is worked out after the new height is known.
            state.yPosition = EventUtils::gridOffset(state.effectiveStartDate, state.eventHeight, state.hourHeight);
            return {};
          },
          [&](const OnTopDrag& drag) -> Effect {
            // Upwards is negative in the translation, hence the sign change below: -30 at 60
            // points an hour becomes +0.5 hours.
            capture(state);
            // Dragging the top edge up lengthens the event; the card keeps its frame meanwhile.
            state.hoursToAdd =
                std::max(-quarterHours(drag.yTranslation, state.hourHeight), shortestChange(eventLength(state.event)));
            return {};
          },
          [&](const PerformLengthUpdate& update) -> Effect {
            const ZelCore::CalendarSource& source = state.event.source;
            // The state's event is left alone here, because saveLocal() measures the new time from
            // the event the store holds.
            if (!source.isGoogle()) {
              return Effect::run(saveLocal, logger, state.eventID, state.event.originalStartTime, state.hoursToAdd,
                                 update.edge);
            }
            // Copied before either bound changes, as this is what saveGoogle() sends back after a
            // failure.
            Event previous = state.event;
            const Platform::Date moved = movedEdge(update.edge, state.event.startDate, state.event.endDate,
                                                   state.hoursToAdd, now());
            if (update.edge == EventEdge::top) {
              state.event.startDate = moved;
            } else {
              state.event.endDate = moved;
            }
            // The effect gets the event with its new bound already set; a source without an email
            // passes an empty one.
            return Effect::run(saveGoogle, logger, source.email().value_or(""), std::move(previous), state.event);
          },
          [&](const UpdateEventInfo& update) -> Effect {
            state.event = update.event;
            return {};
          },
          [&](const EventTapped&) -> Effect {
            // Selecting an event clears the selected task, and the list below is replaced, not
            // extended, so one event remains selected.
            state.selectedTask.withLock([](std::optional<std::string>& task) { task.reset(); });
            state.selectedEvents.withLock([&](std::vector<std::string>& ids) { ids = {state.id}; });
            return {};
          },
          [&](const OnDrag&) -> Effect {
            state.isDragging = true;
            // Google events are marked by the item's id, others by the id under which the local
            // calendars find them.
            const std::string dragged = state.event.source.isGoogle() ? state.id : state.eventID;
            state.draggedEvents.withLock([&](std::vector<std::string>& ids) { ids = {dragged}; });
            return {};
          },
          [&](const UpdateEventPlannerFeature&) -> Effect {
            // The result comes back as UpdateEventInfo, so the state is not touched here.
            return Effect::run(reload, state.eventID, state.event.originalStartTime);
          },
          [](const UpdateWeekDays&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
