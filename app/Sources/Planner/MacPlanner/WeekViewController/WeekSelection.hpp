#pragma once

// The planner's selection and highlight as the week grid reads and writes them: the five shared
// values in one value, the click rules that change them, and the record ids the canvas and the
// strip draw them with. A plain click replaces (and clears the other kind); Shift or Command
// toggles. Pure: the controller writes back only the keys whose value changed.

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

struct WeekSelection {
  std::vector<std::string> selectedEventIDs;
  std::optional<std::string> selectedTaskID;
  std::vector<std::string> highlightedEventIDs;
  std::vector<std::string> highlightedTaskIDs;
  Platform::Date selectedDate;

  void highlightEvent(const std::string& eventID, bool additive);
  // A task the grid could not find (none) toggles nothing and replaces with an empty list.
  void highlightTask(const std::optional<std::string>& taskID, bool additive);
  void selectEvent(const std::string& eventID, bool additive);
  void selectTask(const std::optional<std::string>& taskID, bool additive);
  // Sets the day; without `additive` also empties the selection and the highlight.
  void selectDay(Platform::Date dayStart, bool additive);

  // What copy and delete act on: the highlighted events, else the selected ones.
  std::vector<std::string> actionEventIDs() const;
  // The highlighted tasks, else the selected task.
  std::vector<std::string> actionTaskIDs() const;

  // The record ids of the selection: the selected events that have a record, and the selected task.
  std::set<Platform::UUID> selectedCanvasIds(const std::unordered_map<std::string, Platform::UUID>& records) const;
  std::set<Platform::UUID> highlightedCanvasIds(const std::unordered_map<std::string, Platform::UUID>& records) const;

  // Removes the first occurrence of the id, or appends it.
  static void toggle(std::vector<std::string>& list, const std::string& id);

  bool operator==(const WeekSelection&) const = default;
};

}  // namespace Vorna
