// The week controller's answers to the all-day strip. Edits go to the coordinator's callbacks
// only: without one, the request does nothing (an edit that stayed in memory would come back
// wrong at the next sync).

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "core/Sources/Models/AccessRole.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// Answers the all-day strip by turning its record ids into event ids through toEvent_, the map
// that the last applied store sync put in place; an id missing from it ends the request. Selection
// and highlight start from the current selection and go out through writeSelection, while moves,
// resizes, edits and deletes hand the event id to a callback and leave the records as they are.
// Inspection mode stops these requests before the lookup. A click on a day is passed to
// canvasDidSelectDay, the same path the canvas takes.
bool WeekViewController::canModifyEvent(const Platform::UUID& eventId) {
  if (inspection_) return false;
  const auto found = toEvent_.find(eventId);
  if (found == toEvent_.end()) return false;
  const auto events = Platform::Shared(SharedKeys::allEvents).value();
  const ZelCore::Event* event = events.find(found->second);
  // toEvent_ dates from the last sync while the events are read live, so an event removed since
  // then is found in the map but not here. An unset isLocked counts as unlocked.
  if (event == nullptr || event->type == ZelCore::EventType::birthday || event->isLocked.value_or(false)) return false;
  // Tested before the calendar's role: a Google event whose guests may modify it can be edited
  // even where the calendar itself grants no write access.
  if (event->source.isGoogle() && event->guestsCanModify.value_or(false)) return true;
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  const ZelCore::UserCalendar* calendar = calendars.find(event->calendarID);
  // An event whose calendar is not in the shared list cannot be modified, since no role vouches
  // for it.
  return calendar != nullptr &&
         (calendar->accessRole == ZelCore::AccessRole::owner || calendar->accessRole == ZelCore::AccessRole::writer);
}

void WeekViewController::allDayStripDidSelect(const Platform::UUID& eventId, bool additive) {
  if (inspection_) return;
  const auto found = toEvent_.find(eventId);
  if (found == toEvent_.end()) return;
  const WeekSelection before = currentSelection();
  // The change is made on a copy, so writeSelection gets the state before it as well as the state
  // after.
  WeekSelection after = before;
  after.selectEvent(found->second, additive);
  writeSelection(before, after);
}

void WeekViewController::allDayStripDidHighlight(const Platform::UUID& eventId, bool additive) {
  if (inspection_) return;
  const auto found = toEvent_.find(eventId);
  if (found == toEvent_.end()) return;
  const WeekSelection before = currentSelection();
  WeekSelection after = before;
  after.highlightEvent(found->second, additive);
  writeSelection(before, after);
}

void WeekViewController::allDayStripDidSelectDay(std::int64_t dayIndex, bool additive) { canvasDidSelectDay(dayIndex, additive); }

void WeekViewController::allDayStripDidMove(const Platform::UUID& eventId, std::int64_t byDays) {
  if (inspection_ || !onAllDayMove) return;
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) onAllDayMove(found->second, byDays);
}

void WeekViewController::allDayStripDidResizeLeft(const Platform::UUID& eventId, std::int64_t byDays) {
  if (inspection_ || !onAllDayResizeLeft) return;
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) onAllDayResizeLeft(found->second, byDays);
}

void WeekViewController::allDayStripDidResizeRight(const Platform::UUID& eventId, std::int64_t byDays) {
  if (inspection_ || !onAllDayResizeRight) return;
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) onAllDayResizeRight(found->second, byDays);
}

void WeekViewController::allDayStripDidRequestNewEvent(std::int64_t dayIndex) {
  if (inspection_ || !onAllDayNewAtDayIndex) return;
  onAllDayNewAtDayIndex(dayIndex);
}

void WeekViewController::allDayStripDidRequestEdit(const Platform::UUID& eventId) {
  if (inspection_ || !onAllDayEdit) return;
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) onAllDayEdit(found->second);
}

void WeekViewController::allDayStripDidRequestDelete(const Platform::UUID& eventId) {
  if (inspection_ || !onAllDayDelete) return;
  if (const auto found = toEvent_.find(eventId); found != toEvent_.end()) onAllDayDelete(found->second);
}

}  // namespace Vorna
