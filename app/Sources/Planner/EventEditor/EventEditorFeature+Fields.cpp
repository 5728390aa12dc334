// The field edits: stage and focus, title, notes, repeat rule and location, the dates, the all-day
// switch, the calendar, the event type and automatic declining, the editor's appearance and the
// refresh chain. None of them talks to a provider: they change the working copy.

#include <algorithm>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/CivilDate.hpp"
#include "platform/Dependencies/DependencyKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Animation.hpp"

namespace Vorna {

using ZelCore::Event;
using ZelCore::EventAutoDeclineMode;
using ZelCore::EventType;
using Platform::Date;
using TimedDateRange = EventEditorFeature::State::TimedDateRange;

namespace {

using Effect = EventEditorFeature::Effect;
using Component = Platform::Calendar::Component;

// The shortest length toggledDateRange gives when it builds a timed range itself, and its step
// when the calendar cannot place 13:00 on the last day.
constexpr double secondsPerHour = 3600;
// Used only where the calendar fails to add a day. Elsewhere days go through the calendar, because
// a day with a clock change lasts 23 or 25 hours.
constexpr double secondsPerDay = 86400;

// The location text follows the event with the editor's spring.
constexpr Platform::Animation locationSpring = Platform::Animation::spring(0.15, 0.85, 0.25);

// Starts the refresh chain: UpdateEventFields refreshes the availability presentation, then sends
// the location and 15-minute steps. A handler that returns this effect needs no refresh call of
// its own.
Effect sendUpdateEventFields() { return Effect::send(EventEditorFeature::UpdateEventFields{}); }

// `picked`'s day at `source`'s time of day; the source itself when the day has no such time.
Date atTimeOfDay(Date picked, Date source, const Platform::Calendar& calendar) {
  // The parts are read in the calendar's time zone, and anything below a second is dropped. With a
  // source of 3 May 14:30 and 12 May picked, the result is 12 May 14:30.
  const auto time = calendar.dateComponents({Component::hour, Component::minute, Component::second}, source);
  // Starting from the beginning of the picked day removes whatever time of day the picker's value
  // carries.
  return calendar.dateBySettingHour(time.hour.value_or(0), time.minute.value_or(0), time.second.value_or(0),
                                    calendar.startOfDay(picked))
      .value_or(source);
}

// Turns a date into a day number, so lengths and shifts of Google all-day events are integer sums
// that no clock change or time zone can disturb.
long long civilDays(const Platform::CivilDate& date) { return Platform::daysFromCivil(date.year, date.month, date.day); }

// A Google all-day event's days are the dates of its bounds, written as Google's noon anchors.
TimedDateRange pickedGoogleAllDayRange(const Event& event, Date picked, bool isStart,
                                       const Platform::TimeZone& zone) {
  // Both bounds become day numbers, and end - start is the length the branches below preserve. An
  // event from 10 to 12 May has a length of 2 and covers the 10th and 11th.
  const long long start = civilDays(EventUtils::allDayDate(event.startDate, zone));
  const long long end = civilDays(EventUtils::allDayDate(event.endDate, zone));
  // The picker gives a local day, which east of UTC+12 may fall on an anchor's instant.
  const long long chosen = civilDays(EventUtils::localDate(picked, zone));
  // The way back from a day number to the stored form. Bounds computed here must pass through it,
  // or they would no longer be anchors.
  const auto anchor = [](long long days) { return EventUtils::allDayAnchor(Platform::civilFromDays(days)); };
  // A new start carries the end along: 10 to 12 May with the 20th picked becomes 20 to 22 May.
  if (isStart) return {anchor(chosen), anchor(chosen + (end - start))};
  // The start is handed back as stored, without a round trip through day numbers, since this pick
  // does not touch it.
  if (chosen > start) return {event.startDate, anchor(chosen)};
  // A day on or before the start slides the whole event back: 10 to 12 May with the 8th picked
  // becomes 6 to 8 May. The comparison above is strict, so a pick equal to the start lands here
  // instead of giving an empty range.
  return {anchor(chosen - (end - start)), anchor(chosen)};
}

// An all-day event moving between a local calendar (local midnights) and a Google one (anchors)
// keeps its dates.
void carryAllDayDates(Event& event, bool toGoogle) {
  // Timed events are real instants and need no conversion, and neither does a move between two
  // calendars of the same kind. The old kind is read from event.source, so this must run before
  // the caller replaces the source.
  if (!event.isAllDay || event.source.isGoogle() == toGoogle) return;
  const Platform::Calendar calendar = Platform::Calendar::current();
  if (toGoogle) {
    // A local end is the next midnight or the last second of the last day; Google's end is the
    // day after the last.
    const Platform::CivilDate first = EventUtils::localDate(event.startDate, calendar.timeZone());
    // Taking one second off makes both local forms agree: midnight of 5 May becomes 4 May
    // 23:59:59, and 4 May 23:59:59 becomes 23:59:58, so the last day is 4 May either way.
    const Platform::CivilDate last = EventUtils::localDate(event.endDate.addingTimeInterval(-1), calendar.timeZone());
    // The maximum covers an end equal to the start. With both at midnight of 3 May, the last day
    // comes out as 2 May, is raised to 3 May, and the end becomes 4 May, a one-day event.
    const long long after = std::max(civilDays(last), civilDays(first)) + 1;
    event.startDate = EventUtils::allDayAnchor(first);
    event.endDate = EventUtils::allDayAnchor(Platform::civilFromDays(after));
  } else {
    // No day is added or removed in this direction: Google's end is already the day after the
    // last, and its local midnight is a valid local end.
    event.startDate = EventUtils::localStartOfAnchorDay(event.startDate, calendar);
    event.endDate = EventUtils::localStartOfAnchorDay(event.endDate, calendar);
  }
}

}  // namespace

// Start: the picked day at the start's time of day, the end moved by the event's length (whole
// days for an all-day event, so a clock change does not shift it off midnight). End: the picked
// day at the end's time of day; an end at or before the start moves the start back by the length.
TimedDateRange EventEditorFeature::pickedDayRange(const Event& event, Date picked, bool isStart) {
  const Platform::Calendar calendar = Platform::Calendar::current();
  // Anchors are instants that stand for dates, so the time-of-day arithmetic below would misread
  // them. They take the path that works on day numbers.
  if (event.isAllDay && event.source.isGoogle()) {
    return pickedGoogleAllDayRange(event, picked, isStart, calendar.timeZone());
  }
  // The length in elapsed seconds, right for timed events. An all-day event uses it only as a
  // fallback when the calendar cannot add days.
  const double length = event.endDate.timeIntervalSince(event.startDate);
  if (isStart) {
    const Date start = atTimeOfDay(picked, event.startDate, calendar);
    if (event.isAllDay) {
      // Counted in calendar days: an all-day event of three days that spans a spring clock change
      // lasts 71 hours, yet must still end at a midnight.
      const int days = calendar.dateComponents({Component::day}, event.startDate, event.endDate).day.value_or(0);
      return {start, calendar.dateByAdding(Component::day, days, start).value_or(start.addingTimeInterval(length))};
    }
    // A timed event keeps its duration: 14:00 to 15:30 moved to another day still lasts 90
    // minutes.
    return {start, start.addingTimeInterval(length)};
  }
  const Date end = atTimeOfDay(picked, event.endDate, calendar);
  // The strict comparison sends an end equal to the start to the line below, so this branch cannot
  // return an empty event.
  if (end > event.startDate) return {event.startDate, end};
  // For an event on 10 May from 9:00 to 10:00, picking 8 May as the end day gives an end of 8 May
  // 10:00 and a start of 8 May 9:00.
  return {end.addingTimeInterval(-length), end};
}

// Switching on widens the event to whole days, with an end at the midnight after the last one.
// Switching off restores the remembered timed range, or builds one from 12:00 on the first day to
// 13:00 on the last. It changes nothing itself: the caller writes the result together with the
// flag.
TimedDateRange EventEditorFeature::toggledDateRange(const Event& event, bool allDay,
                                                    const std::optional<TimedDateRange>& previous) {
  const Platform::Calendar calendar = Platform::Calendar::current();
  // A Google all-day event carries its dates as anchors: both ways the editor goes through the
  // local days with those dates, never through the anchors' instants.
  const bool google = event.source.isGoogle();
  if (allDay) {
    const Date startDay = calendar.startOfDay(event.startDate);
    // The last second inside the event, so an end at midnight does not claim the following day:
    // 22:00 to 00:00 on 10 May gives 23:59:59 of the 10th. An event shorter than a second falls
    // back on its start.
    const Date last = event.endDate.addingTimeInterval(-1) >= event.startDate ? event.endDate.addingTimeInterval(-1)
                                                                              : event.startDate;
    const Date lastDay = calendar.startOfDay(last);
    // The end bound is exclusive. A timed event from 10 May 22:00 to 11 May 02:00 has the 11th as
    // its last day and ends at midnight of the 12th.
    const Date dayAfterEnd = calendar.dateByAdding(Component::day, 1, lastDay).value_or(lastDay.addingTimeInterval(secondsPerDay));
    const Date minimumEnd = calendar.dateByAdding(Component::day, 1, startDay).value_or(dayAfterEnd);
    // Whichever bound is later wins, so the all-day event covers at least its start day.
    const Date endDay = std::max(minimumEnd, dayAfterEnd);
    if (google) {
      // Conversion to anchors comes last, after the days were worked out on local midnights.
      return {EventUtils::anchorOfLocalDay(startDay, calendar.timeZone()),
              EventUtils::anchorOfLocalDay(endDay, calendar.timeZone())};
    }
    return {startDay, endDay};
  }
  // A remembered range comes back exactly as it was, times included. The code below serves an
  // event that has none.
  if (previous) return *previous;
  const bool anchored = google && event.isAllDay;
  // Reading an anchor with startOfDay could give a neighbouring day in zones far from UTC, so an
  // anchored start is first translated to the local day with the same date.
  const Date startDay =
      anchored ? EventUtils::localStartOfAnchorDay(event.startDate, calendar) : calendar.startOfDay(event.startDate);
  const Date endBound = anchored ? EventUtils::localStartOfAnchorDay(event.endDate, calendar) : event.endDate;
  const Date start = calendar.dateBySettingHour(12, 0, 0, startDay).value_or(startDay);
  const auto days = calendar.dateComponents({Component::day}, startDay, endBound).day;
  // The end is the day after the last, so one day comes off the count. From 3 to 5 May the
  // calendar counts 2 days, the offset is 1, and the result runs from 3 May 12:00 to 4 May 13:00.
  // A one-day event has offset 0 and gets 12:00 to 13:00.
  const int offset = days && *days >= 2 ? *days - 1 : 0;
  const Date lastDay = calendar.dateByAdding(Component::day, offset, startDay).value_or(startDay);
  const Date end = calendar.dateBySettingHour(13, 0, 0, lastDay).value_or(start.addingTimeInterval(secondsPerHour));
  // The end is held to at least one hour after the start, whatever the calendar returned for
  // 13:00.
  return {start, std::max(start.addingTimeInterval(secondsPerHour), end)};
}

void EventEditorFeature::resetUnsupportedEventType(State& state) {
  // Leaving early for a default event matters beyond speed: updateEditedEvent would otherwise open
  // a pending edit on a stored event that needs no change.
  if (state.supportsGoogleStatusEvents() || state.editedEvent().type == EventType::defaultEvent) return;
  updateEditedEvent(state, &resetEventType);
}

namespace {

// The type change itself, once allowed (and confirmed when it had to be).
Effect applyType(EventEditorFeature::State& state, EventType type) {
  // The event rules live in applyEventType, and the routing decides which working copy receives
  // them. The state around the event is adjusted afterwards.
  EventEditorFeature::updateEditedEvent(state, [type](Event& event) { EventEditorFeature::applyEventType(event, type); });
  // A queued Meet conference is dropped on each type change, including a change back to the
  // default type.
  state.pendingAddGoogleMeetOnSave = false;
  EventEditorFeature::refreshAvailabilityPresentation(state);
  return sendUpdateEventFields();
}

// Both bounds go in as one change, so the working copy is not left with a new start beside an old
// end. On a stored event this opens the pending edit if there is none yet.
void setDates(EventEditorFeature::State& state, Date start, Date end) {
  EventEditorFeature::updateEditedEvent(state, [&](Event& event) {
    event.startDate = start;
    event.endDate = end;
  });
}

}  // namespace

// Each handler changes the state at once and returns the follow-up work as an effect. An action
// with no handler of its own reaches the generic overload at the end, which leaves the state alone
// and returns an empty effect, so other action kinds can pass through here.
EventEditorFeature::Effect EventEditorFeature::reduceFields(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          // --- stage and focus
          [&](const SetEditorStage& set) -> Effect {
            state.editorStage = set.stage;
            // The availability entries are matched to the attendees before the presentation is
            // refreshed, the same order OnAppear uses.
            syncParticipantAvailabilityStates(state, state.editedEvent().attendees);
            refreshAvailabilityPresentation(state);
            // Only the attendee list asks for fresh availability. Entering another stage cancels a
            // refresh still under way.
            if (set.stage == EventEditorState::attendeeList) return Effect::send(RefreshParticipantAvailability{});
            return Effect::cancel(CancelID::participantAvailabilityRefresh);
          },
          [&](const SetFocusedField& set) -> Effect {
            state.focusedField = set.field;
            return {};
          },
          [&](const CalendarFieldTapped&) -> Effect {
            state.focusedField = FieldType::calendarSelection;
            return {};
          },
          [&](const CloseSelectors&) -> Effect {
            state.focusedField.reset();
            return {};
          },
          [&](const StartDateButtonTapped&) -> Effect {
            // The picker starts from the working copy, so it shows a date the user has already
            // changed and not the stored one.
            state.datePickerSelectedDate = state.editedEvent().startDate;
            state.focusedField = FieldType::startDate;
            return {};
          },
          [&](const StartTimeButtonTapped&) -> Effect {
            state.datePickerSelectedDate = state.editedEvent().startDate;
            state.showTimePicker = true;
            state.focusedField = FieldType::startTime;
            return {};
          },
          [&](const EndDateButtonTapped&) -> Effect {
            const Event edited = state.editedEvent();
            // An all-day event ends at the midnight after its last day: the picker shows that day.
            state.datePickerSelectedDate =
                edited.isAllDay ? Platform::Calendar::current().dateByAdding(Component::day, -1, edited.endDate).value_or(edited.endDate)
                                : edited.endDate;
            state.focusedField = FieldType::endDate;
            return {};
          },
          [&](const EndTimeButtonTapped&) -> Effect {
            state.datePickerSelectedDate = state.editedEvent().endDate;
            // TimeSelected lowers this flag again, and relies on the focused field set below to
            // know which bound the chosen time belongs to.
            state.showTimePicker = true;
            state.focusedField = FieldType::endTime;
            return {};
          },
          // --- texts
          [&](const UpdateEventTitle& update) -> Effect {
            setEditedTitle(state, update.newTitle);
            return {};
          },
          [&](const UpdateEventNotes& update) -> Effect {
            setEditedNotes(state, update.newNotes);
            return {};
          },
          [&](const UpdateEventRecurrence& update) -> Effect {
            setEditedRecurrence(state, update.rrules);
            return {};
          },
          [&](const LocationSelected& selected) -> Effect {
            // A suggestion without a title is ignored and cannot wipe the location. Clearing has
            // its own action.
            if (selected.location.title.empty()) return {};
            setEditedLocation(state, selected.location.title);
            // The shown text is not set here: the follow-up action copies it from the event, so
            // the event stays its source.
            return Effect::send(UpdateLocationString{});
          },
          [&](const ClearLocationButtonTapped&) -> Effect {
            state.locationString.clear();
            // The location becomes absent, not an empty string. pendingEditDiffers compares the
            // optionals, so an event that had no location counts as unchanged again.
            setEditedLocation(state, std::nullopt);
            return {};
          },
          [&](const UpdateLocationString&) -> Effect {
            state.locationString = state.editedEvent().location.value_or("");
            return {};
          },
          [](const ClearReminderButtonTapped&) -> Effect { return {}; },
          // --- dates
          [&](const DateSelected& selected) -> Effect {
            state.datePickerSelectedDate = selected.date;
            // For other fields the chosen date only moves the picker, and the event keeps its
            // dates.
            if (selected.field != FieldType::startDate && selected.field != FieldType::endDate) {
              refreshAvailabilityPresentation(state);
              return {};
            }
            const bool isStart = selected.field == FieldType::startDate;
            // A series copy or the draft takes a new start without renewing the availability.
            const bool quiet = isStart && (state.hasPendingRecurringEdit() || state.isEditingDraft());
            // The range is computed from the working copy before anything is written, because the
            // length to preserve comes from the old bounds.
            const TimedDateRange range = pickedDayRange(state.editedEvent(), selected.date, isStart);
            setDates(state, range.startDate, range.endDate);
            if (!quiet) refreshAvailabilityPresentation(state);
            return {};
          },
          [&](const TimeSelected& selected) -> Effect {
            state.showTimePicker = false;
            const Event edited = state.editedEvent();
            Date start = edited.startDate;
            Date end = edited.endDate;
            // The focused field tells which bound the time is for, so it may be cleared only after
            // this test. A new start keeps the length: 9:00 to 10:00 with 11:00 chosen becomes
            // 11:00 to 12:00.
            if (state.focusedField == FieldType::startTime) {
              const double length = end.timeIntervalSince(start);
              start = selected.time;
              end = selected.time.addingTimeInterval(length);
            } else if (state.focusedField == FieldType::endTime) {
              end = selected.time;
            }
            state.focusedField.reset();
            setDates(state, start, end);
            return sendUpdateEventFields();
          },
          [&](const UpdateEventTimes& update) -> Effect {
            setDates(state, update.startDate, update.endDate);
            refreshAvailabilityPresentation(state);
            return {};
          },
          [&](const UpdateEventAllDay& update) -> Effect {
            const Event edited = state.editedEvent();
            // A repeated switch must stop here. A Google event that is already all-day would
            // otherwise have its anchors treated as ordinary instants by toggledDateRange.
            if (edited.isAllDay == update.allDay) return {};
            // Past the check above, an event that is not all-day is about to become so. Its times
            // are remembered now, because the change below overwrites them.
            if (!edited.isAllDay) state.previousTimedDateRange = TimedDateRange{edited.startDate, edited.endDate};
            const TimedDateRange range = toggledDateRange(edited, update.allDay, state.previousTimedDateRange);
            // The flag and the bounds change together: how the bounds are read depends on the
            // flag, and for a Google event they switch between instants and anchors.
            updateEditedEvent(state, [&](Event& event) {
              event.isAllDay = update.allDay;
              event.startDate = range.startDate;
              event.endDate = range.endDate;
            });
            return sendUpdateEventFields();
          },
          // --- calendar
          [&](const CalendarSelected& selected) -> Effect {
            if (state.editedEvent().calendarID == selected.calendarID) return {};
            // The list is held in a local because the pointer from find refers into it and is used
            // until the move is finished.
            const auto calendars = state.allCalendars.value();
            const ZelCore::UserCalendar* calendar = calendars.find(selected.calendarID);
            if (calendar == nullptr) return {};
            // A calendar counts as Google only when its source also names an account, since the
            // new source is built from that address. Otherwise the event takes the local source.
            const bool google = calendar->calendarSource.isGoogle() && calendar->calendarSource.email();
            const ZelCore::CalendarSource source = google
                                                       ? ZelCore::CalendarSource::googleCalendar(*calendar->calendarSource.email())
                                                       : ZelCore::CalendarSource::appleCalendar();
            if (state.isEditingDraft()) {
              const Change move = [&](Event& event) {
                // The dates go first: carryAllDayDates compares the old source with the target,
                // and would see no move once the source below is replaced.
                carryAllDayDates(event, google);
                event.calendarID = calendar->id;
                event.color = calendar->color;
                event.source = source;
              };
              state.draftEvent.withLock([&](std::optional<Event>& draft) { updateDraftIfEdited(draft, state, move); });
              if (!google) {
                // A local calendar takes no Meet conference: the queued one and its link go.
                state.pendingAddGoogleMeetOnSave = false;
                const Change dropLink = [](Event& event) { event.url.reset(); };
                state.draftEvent.withLock([&](std::optional<Event>& draft) { updateDraftIfEdited(draft, state, dropLink); });
              }
            } else {
              // Same order as for the draft: the dates are converted while the event still has its
              // old source, then the calendar is replaced.
              updateEditedEvent(state, [google](Event& event) { carryAllDayDates(event, google); });
              setEditedCalendar(state, calendar->id, calendar->color, source);
            }
            // This comes after the new source is in place, so the type is judged with the event
            // already in its new calendar.
            resetUnsupportedEventType(state);
            refreshAvailabilityPresentation(state);
            return {};
          },
          // --- event type and declining
          [&](const EventTypeSelectionRequested& requested) -> Effect {
            if (state.editedEvent().type == requested.type) return {};
            if (!state.canSelectEventType(requested.type)) return {};
            // The event is not touched yet. The wanted type waits in the warning until
            // ConfirmEventTypeChange applies it or CancelEventTypeChange discards it.
            if (state.eventTypeChangeNeedsConfirmation(requested.type)) {
              state.pendingEventTypeChangeWarning =
                  State::PendingEventTypeChangeWarning{.targetType = requested.type, .appliesImmediately = state.isEditingDraft()};
              return {};
            }
            return applyType(state, requested.type);
          },
          [&](const ConfirmEventTypeChange&) -> Effect {
            if (!state.pendingEventTypeChangeWarning) return {};
            // The type is copied out before the warning is reset, which destroys the value it is
            // read from.
            const EventType type = state.pendingEventTypeChangeWarning->targetType;
            state.pendingEventTypeChangeWarning.reset();
            return applyType(state, type);
          },
          [&](const CancelEventTypeChange&) -> Effect {
            state.pendingEventTypeChangeWarning.reset();
            return {};
          },
          [&](const UpdateSelectedEventType& update) -> Effect { return applyType(state, update.type); },
          [&](const SetAutoDeclineEnabled& set) -> Effect {
            const Event edited = state.editedEvent();
            EventAutoDeclineMode mode = EventAutoDeclineMode::declineNone;
            if (set.enabled) {
              const auto current = edited.autoDeclineMode.value_or(EventAutoDeclineMode::declineNone);
              // Out of office takes the new-conflicts mode whatever was set. Another type keeps a
              // mode it already has, and gets the new-conflicts mode when it has none. Switching
              // off stores declineNone, so off and on again does not bring an earlier mode back.
              mode = edited.type == EventType::outOfOffice || current == EventAutoDeclineMode::declineNone
                         ? EventAutoDeclineMode::declineOnlyNewConflictingInvitations
                         : current;
            }
            updateEditedEvent(state, [mode](Event& event) { event.autoDeclineMode = mode; });
            return sendUpdateEventFields();
          },
          [&](const UpdateSelectedEventTypeAutoDeclineMode& update) -> Effect {
            updateEditedEvent(state, [&](Event& event) { event.autoDeclineMode = update.mode; });
            return sendUpdateEventFields();
          },
          // --- appearance and the refresh chain
          [&](const OnAppear&) -> Effect {
            Platform::Dependency<AppTrackerKey>{}()->trackScreen(AppTracker::View::eventEditor);
            syncParticipantAvailabilityStates(state, state.editedEvent().attendees);
            refreshAvailabilityPresentation(state);
            std::vector<Effect> effects;
            if (const auto stored = state.storedEvent();
                stored && stored->recurringEventId && !state.isEditingDraft() && !state.hasPendingRecurringEdit()) {
              // An occurrence of a series is edited as a series edit from the start.
              state.pendingRecurringEdit = *stored;
            }
            // Built after the series edit may have been set, so it sees the state the editor will
            // work with.
            effects.push_back(seriesRecurrenceFetch(state));
            if (state.editorStage == EventEditorState::attendeeList) {
              effects.push_back(Effect::send(RefreshParticipantAvailability{}));
            }
            // Merged effects have no order between them, so neither may depend on the other having
            // finished.
            return Effect::merge(std::move(effects));
          },
          [&](const UpdateEditor&) -> Effect { return sendUpdateEventFields(); },
          [&](const UpdateEventFields&) -> Effect {
            refreshAvailabilityPresentation(state);
            // Concatenation runs the location update before the 15-minute check, and only the
            // former carries the animation.
            return Effect::concatenate(Effect::send(UpdateLocationString{}, locationSpring),
                                       Effect::send(CheckEventWithin15minutes{}));
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
