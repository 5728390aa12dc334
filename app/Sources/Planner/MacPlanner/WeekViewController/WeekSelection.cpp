/*
 * Applies click rules to two separate layers, the selection and the highlight, and derives from
 * them what an action works on and what is drawn. Highlight calls leave the selection alone and
 * the reverse; `selectDay` alone changes both. Additive calls touch one kind, while plain ones
 * also empty the other kind in the same layer. Lists keep click order, and the canvas ids come out
 * as sets.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekSelection.hpp"

#include <algorithm>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"

namespace Vorna {

void WeekSelection::toggle(std::vector<std::string>& list, const std::string& id) {
  if (const auto found = std::ranges::find(list, id); found != list.end()) {
    list.erase(found);
  } else {
    list.push_back(id);
  }
}

void WeekSelection::highlightEvent(const std::string& eventID, bool additive) {
  if (additive) {
    toggle(highlightedEventIDs, eventID);
    return;
  }
  highlightedEventIDs = {eventID};
  highlightedTaskIDs.clear();
}

void WeekSelection::highlightTask(const std::optional<std::string>& taskID, bool additive) {
  if (additive) {
    if (taskID) toggle(highlightedTaskIDs, *taskID);
    return;
  }
  highlightedTaskIDs.clear();
  if (taskID) highlightedTaskIDs.push_back(*taskID);
  highlightedEventIDs.clear();
}

void WeekSelection::selectEvent(const std::string& eventID, bool additive) {
  if (additive) {
    toggle(selectedEventIDs, eventID);
    return;
  }
  selectedEventIDs = {eventID};
  selectedTaskID.reset();
}

void WeekSelection::selectTask(const std::optional<std::string>& taskID, bool additive) {
  if (additive) {
    // There is one task slot, so an additive click on the selected task clears it and one on
    // another task replaces it.
    if (taskID) selectedTaskID = selectedTaskID == taskID ? std::nullopt : taskID;
    return;
  }
  selectedTaskID = taskID;
  selectedEventIDs.clear();
}

void WeekSelection::selectDay(Platform::Date dayStart, bool additive) {
  // The day moves even when additive; just the clearing is skipped.
  selectedDate = dayStart;
  if (additive) return;
  selectedEventIDs.clear();
  selectedTaskID.reset();
  highlightedEventIDs.clear();
  highlightedTaskIDs.clear();
}

// Events and tasks fall back separately: with a task highlighted and no event highlighted, the
// selected events are still acted on.
std::vector<std::string> WeekSelection::actionEventIDs() const {
  return highlightedEventIDs.empty() ? selectedEventIDs : highlightedEventIDs;
}

std::vector<std::string> WeekSelection::actionTaskIDs() const {
  if (!highlightedTaskIDs.empty()) return highlightedTaskIDs;
  if (selectedTaskID) return {*selectedTaskID};
  return {};
}

namespace {
void addEvents(std::set<Platform::UUID>& ids, const std::vector<std::string>& eventIDs,
               const std::unordered_map<std::string, Platform::UUID>& records) {
  for (const auto& id : eventIDs) {
    // An event without a record is passed over, so the result can be smaller than the list.
    if (const auto found = records.find(id); found != records.end()) ids.insert(found->second);
  }
}
}  // namespace

std::set<Platform::UUID> WeekSelection::selectedCanvasIds(const std::unordered_map<std::string, Platform::UUID>& records) const {
  std::set<Platform::UUID> ids;
  addEvents(ids, selectedEventIDs, records);
  // A task's record id is computed from its own id, so it needs no lookup and is added even if no
  // such record is drawn.
  if (selectedTaskID) ids.insert(CalendarEvent::taskUUID(*selectedTaskID));
  return ids;
}

std::set<Platform::UUID> WeekSelection::highlightedCanvasIds(
    const std::unordered_map<std::string, Platform::UUID>& records) const {
  std::set<Platform::UUID> ids;
  addEvents(ids, highlightedEventIDs, records);
  for (const auto& id : highlightedTaskIDs) ids.insert(CalendarEvent::taskUUID(id));
  return ids;
}

}  // namespace Vorna
