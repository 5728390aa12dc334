// The week controller's selection: the shared selection and highlight shown on the canvas and the
// strip, the delegate told, and a newly selected date brought into view.

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna {

// Reads the five shared values one by one into a plain copy. Callers change a second copy and pass
// both to writeSelection, so the shared keys stay as they are until the click rules have finished.
WeekSelection WeekViewController::currentSelection() const {
  WeekSelection selection;
  selection.selectedEventIDs = Platform::Shared(SharedKeys::selectedEvents).value();
  selection.selectedTaskID = Platform::Shared(SharedKeys::selectedTask).value();
  selection.highlightedEventIDs = Platform::Shared(SharedKeys::highlightedEvents).value();
  selection.highlightedTaskIDs = Platform::Shared(SharedKeys::highlightedTasks).value();
  selection.selectedDate = Platform::Shared(SharedKeys::selectedDate).value();
  return selection;
}

// Sets only the keys whose values differ between the two snapshots. If a click changes the
// selected event from A to B and nothing else, the single write is to selectedEvents, and the
// other four keys get no set call.
void WeekViewController::writeSelection(const WeekSelection& before, const WeekSelection& after) {
  // In the order the click rules change them: the date, the selection, then the highlight.
  if (after.selectedDate != before.selectedDate) Platform::Shared(SharedKeys::selectedDate).set(after.selectedDate);
  if (after.selectedEventIDs != before.selectedEventIDs) Platform::Shared(SharedKeys::selectedEvents).set(after.selectedEventIDs);
  if (after.selectedTaskID != before.selectedTaskID) Platform::Shared(SharedKeys::selectedTask).set(after.selectedTaskID);
  if (after.highlightedEventIDs != before.highlightedEventIDs) {
    Platform::Shared(SharedKeys::highlightedEvents).set(after.highlightedEventIDs);
  }
  if (after.highlightedTaskIDs != before.highlightedTaskIDs) {
    Platform::Shared(SharedKeys::highlightedTasks).set(after.highlightedTaskIDs);
  }
}

void WeekViewController::applySelectionToViews() {
  // canvas_ is null before loadView and again after detachViews. In both cases the delegate is not
  // told either.
  if (!canvas_) return;
  const std::set<Platform::UUID> ids = currentSelection().selectedCanvasIds(toRecord_);
  canvas_->setSelectedEventIds(ids);
  strip_->setSelectedEventIds(ids);
  // The delegate is held weakly and may be gone. Its list follows the order of timedEvents_, and
  // it is called with an empty list when nothing in timedEvents_ is selected.
  if (const auto target = delegate.lock()) {
    std::vector<CalendarEvent> selected;
    for (const auto& event : *timedEvents_) {
      if (ids.contains(event.id)) selected.push_back(event);
    }
    target->didChangeSelectedEvents(*this, selected);
  }
  canvas_->update();
  strip_->update();
}

void WeekViewController::applyHighlightToViews() {
  if (!canvas_) return;
  const std::set<Platform::UUID> ids = currentSelection().highlightedCanvasIds(toRecord_);
  canvas_->setHighlightedEventIds(ids);
  strip_->setHighlightedEventIds(ids);
  canvas_->update();
  strip_->update();
}

void WeekViewController::handleSelectedDateChange(Platform::Date date) {
  // This comes before the checks below, so the views' selection is refreshed even when no scroll
  // follows. It goes through a zero delay on clock_ instead of a direct call.
  Platform::UI::after(Platform::Duration::zero(), *this, [this] { applySelectionToViews(); }, clock_);
  // No scroll while the view is hidden, while a navigation is under way, or before loadView has
  // made the scroll model.
  if (!isViewVisible_ || navigationDepth_ > 0 || !scroll_) return;
  Platform::Calendar zoned = config_.calendar;
  zoned.setTimeZone(config_.timeZone);
  const Platform::Date target = dateForDayIndex(weekStartDayIndex(
      CalendarGeometry::dayIndex(zoned.startOfDay(date), config_.baseDate, config_.calendar)));
  const Platform::Date shown =
      dateForDayIndex(weekStartDayIndex(WeekScrollMath::currentColumn(scroll_->origin().x(), constants_.dayWidth)));
  // Both sides are week starts. Picking another day in the week that holds the leading column
  // therefore leaves the scroll position alone, even if that column is midweek.
  if (config_.calendar.isDateInSameDayAs(shown, target)) return;
  scrollToDate(target, ScrollAlignment::leading, true);
}

}  // namespace Vorna
