/*
 * Checks the rules of a value that holds the grid's selection: selected events, one selected task,
 * separate highlights for both kinds, and a date. Clicks change the value, then actions and the
 * canvas read ids from it, the actions from the highlight first. The tests start from one fully
 * filled value, so a field that is cleared or kept by mistake shows up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekSelection.hpp"

namespace Vorna {
namespace weekselection_test {

using Platform::Date;
using Strings = std::vector<std::string>;

// Every field checked here is filled, since a rule that clears something could not be seen on an
// empty field.
WeekSelection busy() {
  WeekSelection s;
  s.selectedEventIDs = {"e1", "e2"};
  s.selectedTaskID = "t1";
  s.highlightedEventIDs = {"e3"};
  s.highlightedTaskIDs = {"t2"};
  s.selectedDate = Date(100);
  return s;
}

TEST(WeekSelection, ClickRules) {
  struct Case {
    const char* name;
    std::function<void(WeekSelection&)> click;
    // Lists only the differences from the starting value; what it leaves alone must come out of
    // the click unchanged.
    std::function<void(WeekSelection&)> expect;  // applied to the starting value
  };
  // Selection and highlight are separate: a plain click on e9 drops e1, e2 and t1, but e3 and t2
  // stay highlighted. Only a day click without modifier clears both.
  const Case cases[] = {
      {"plain click on an event selects only it and clears the task", [](auto& s) { s.selectEvent("e9", false); },
       [](auto& s) {
         s.selectedEventIDs = {"e9"};
         s.selectedTaskID.reset();
       }},
      {"command-click toggles a selected event off", [](auto& s) { s.selectEvent("e1", true); },
       [](auto& s) { s.selectedEventIDs = {"e2"}; }},
      {"plain click on a task selects it and empties the events", [](auto& s) { s.selectTask("t9", false); },
       [](auto& s) {
         s.selectedTaskID = "t9";
         s.selectedEventIDs.clear();
       }},
      {"command-click on the selected task clears it", [](auto& s) { s.selectTask("t1", true); },
       [](auto& s) { s.selectedTaskID.reset(); }},
      {"command-click on an unknown task changes nothing", [](auto& s) { s.selectTask(std::nullopt, true); },
       [](auto&) {}},
      {"command-click on a highlighted event removes it, tasks stay", [](auto& s) { s.highlightEvent("e3", true); },
       [](auto& s) { s.highlightedEventIDs.clear(); }},
      {"command-click appends an event to the highlight", [](auto& s) { s.highlightEvent("e4", true); },
       [](auto& s) { s.highlightedEventIDs = {"e3", "e4"}; }},
      {"replacing highlight of an event empties the task highlight", [](auto& s) { s.highlightEvent("e4", false); },
       [](auto& s) {
         s.highlightedEventIDs = {"e4"};
         s.highlightedTaskIDs.clear();
       }},
      {"replacing highlight of an unknown task empties both", [](auto& s) { s.highlightTask(std::nullopt, false); },
       [](auto& s) {
         s.highlightedTaskIDs.clear();
         s.highlightedEventIDs.clear();
       }},
      {"day without modifier clears all four", [](auto& s) { s.selectDay(Date(500), false); },
       [](auto& s) {
         s.selectedDate = Date(500);
         s.selectedEventIDs.clear();
         s.selectedTaskID.reset();
         s.highlightedEventIDs.clear();
         s.highlightedTaskIDs.clear();
       }},
      {"day with shift only sets the date", [](auto& s) { s.selectDay(Date(500), true); },
       [](auto& s) { s.selectedDate = Date(500); }},
  };
  for (const Case& c : cases) {
    // Click and expectation work on two fresh copies, so no case sees the effects of another.
    WeekSelection actual = busy();
    c.click(actual);
    WeekSelection expected = busy();
    c.expect(expected);
    // Compares the whole value, which also catches side effects on fields the case does not
    // mention.
    EXPECT_EQ(actual, expected) << c.name;
  }
}

// While the highlight holds ids, the selection is passed over: e3 is returned, not e1 and e2. With
// the highlight empty the selection counts, and with neither the list is empty.
TEST(WeekSelection, ActionIdsPreferTheHighlight) {
  WeekSelection s = busy();
  EXPECT_EQ(s.actionEventIDs(), Strings{"e3"});
  EXPECT_EQ(s.actionTaskIDs(), Strings{"t2"});
  s.highlightedEventIDs.clear();
  s.highlightedTaskIDs.clear();
  EXPECT_EQ(s.actionEventIDs(), (Strings{"e1", "e2"}));
  EXPECT_EQ(s.actionTaskIDs(), Strings{"t1"});
  s.selectedTaskID.reset();
  EXPECT_TRUE(s.actionTaskIDs().empty());
}

// Events need an entry in the map to get a canvas id, so e2 is left out. A task's id is computed
// from its own string, so tasks appear even with an empty map.
TEST(WeekSelection, CanvasIdsSkipEventsWithoutARecordAndDeriveTaskIds) {
  const WeekSelection s = busy();
  const Platform::UUID e1 = CalendarEvent::uuidOfHash(1);
  const Platform::UUID e3 = CalendarEvent::uuidOfHash(3);
  const std::unordered_map<std::string, Platform::UUID> records{{"e1", e1}, {"e3", e3}};
  EXPECT_EQ(s.selectedCanvasIds(records), (std::set{e1, CalendarEvent::taskUUID("t1")}));
  EXPECT_EQ(s.highlightedCanvasIds(records), (std::set{e3, CalendarEvent::taskUUID("t2")}));
  EXPECT_EQ(s.selectedCanvasIds({}), (std::set{CalendarEvent::taskUUID("t1")}));
}

}  // namespace weekselection_test
}  // namespace Vorna
