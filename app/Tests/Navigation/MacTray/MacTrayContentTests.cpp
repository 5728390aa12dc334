/*
 * Checks two pure decisions of the tray: which card it shows for a given selection and page, and
 * what the collapsed event bar says. The first test starts from inputs with one known task,
 * project and area, changes a few of them per row and compares the chosen kind and id. The second
 * builds a summary from an event, an optional calendar, the editor's stage and a fixed time.
 */
#include <gmock/gmock.h>

#include <string>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Navigation/MacTray/CollapsedEventEditorView.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayContent.hpp"
#include "app/Tests/Navigation/MacTray/TrayFakes.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"

namespace Vorna::Testing {
namespace {

using Kind = MacTrayContent::Kind;
using Inputs = MacTrayContent::Inputs;

// One task, one project and one area are known, so a row can name an existing id ("T1", "P1",
// "A1") or a missing one ("gone"). Nothing is selected, which by itself leads to the new-task
// button.
Inputs base() {
  Inputs in;
  in.allTasks = Platform::IdentifiedArray<ZelCore::TaskDo>{task("T1")};
  in.allProjects = Platform::IdentifiedArray<ZelCore::Project>{
      ZelCore::Project("", false, "", std::nullopt, "", "", "P1", 0, false, false, "", {}, "P1")};
  in.allAreas = Platform::IdentifiedArray<ZelCore::Area>{ZelCore::Area("", "", "", "A1", 0, true, false, "A1")};
  return in;
}

TEST(MacTrayContent, TheFirstCaseThatAppliesShows) {
  struct Row {
    const char* name;
    std::function<void(Inputs&)> set;
    MacTrayContent expected;
  };
  const Row rows[] = {
      {"nothing on Today", [](Inputs&) {}, {Kind::newTask, ""}},
      {"a task", [](Inputs& in) { in.selection.selectedTaskID = "T1"; }, {Kind::task, "T1"}},
      {"a task wins over an event",
       [](Inputs& in) {
         // The event is complete with its editor and could be shown by itself, so this row is
         // decided by order alone.
         in.selection.selectedTaskID = "T1";
         in.trayEventID = "E1";
         in.trayEventHasEditor = true;
       },
       {Kind::task, "T1"}},
      {"an unknown task lets the project through",
       [](Inputs& in) {
         // A selected id counts only if its item is known. "gone" is not in allTasks, so the
         // choice moves on and finds P1.
         in.selection.selectedTaskID = "gone";
         in.selection.selectedProjectID = "P1";
       },
       {Kind::project, "P1"}},
      {"an event with its editor",
       [](Inputs& in) {
         // An event needs both its id and an editor that belongs to it; the later row without the
         // editor falls through.
         in.trayEventID = "E1";
         in.trayEventHasEditor = true;
       },
       {Kind::event, "E1"}},
      {"a collapsed event",
       [](Inputs& in) {
         // The same event and editor as in the row before: the collapsed flag alone changes the
         // kind, and the id stays E1.
         in.trayEventID = "E1";
         in.trayEventHasEditor = true;
         in.isShowingCollapsedEventEditor = true;
       },
       {Kind::collapsedEvent, "E1"}},
      {"an event whose editor is for another shows nothing of it",
       [](Inputs& in) {
         // trayEventHasEditor keeps its default, so the event is passed over and the selected area
         // is shown in its place.
         in.trayEventID = "E1";
         in.selection.selectedAreaID = "A1";
       },
       {Kind::area, "A1"}},
      {"an unknown area", [](Inputs& in) { in.selection.selectedAreaID = "gone"; }, {Kind::newTask, ""}},
      {"the assistant", [](Inputs& in) { in.selection.isShowingAIChat = true; }, {Kind::assistant, ""}},
      {"highlighted tasks", [](Inputs& in) { in.selection.highlightedTaskIDs = {"T1", "T2"}; }, {Kind::highlight, ""}},
      {"highlighted tasks beside a highlighted event",
       [](Inputs& in) {
         // The task editor is not offered for a mixed highlight, and a highlighted event has no
         // card of its own, so the choice ends at the new-task button.
         in.selection.highlightedTaskIDs = {"T1"};
         in.hasHighlightedEvents = true;
       },
       {Kind::newTask, ""}},
      {"a project page", [](Inputs& in) { in.selectedPage = Panel::project("P1"); }, {Kind::projectTray, "P1"}},
      {"the inbox page", [](Inputs& in) { in.selectedPage = Panel::project("inbox"); }, {Kind::projectTray, "inbox"}},
      {"completed", [](Inputs& in) { in.selectedPage = Panel::project("completed"); }, {Kind::newTask, ""}},
      {"deleted", [](Inputs& in) { in.selectedPage = Panel::project("deleted"); }, {Kind::newTask, ""}},
      {"the planner", [](Inputs& in) { in.selectedPage = Panel(Panel::Kind::planner); }, {Kind::newTask, ""}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh inputs per row, so that what one row selects cannot decide the next.
    Inputs in = base();
    row.set(in);
    EXPECT_EQ(MacTrayContent::choose(in), row.expected);
  }
}

TEST(MacTrayContent, TheCardSaysWhatItShows) {
  // The extra parentheses keep the comma inside the braces from being read as a separator of macro
  // arguments.
  EXPECT_EQ((MacTrayContent{Kind::task, "T1"}.accessibleName()), "Task");
  EXPECT_EQ((MacTrayContent{Kind::collapsedEvent, "E1"}.accessibleName()), "Event");
  EXPECT_EQ((MacTrayContent{Kind::highlight, ""}.accessibleName()), "Highlighted tasks");
  EXPECT_EQ((MacTrayContent{Kind::assistant, ""}.accessibleName()), "Assistant");
}

TEST(CollapsedEventEditorSummary, TitleSubtitleAndDotFollowTheEventAndStage) {
  // The time zone is fixed, so "Today" and "14:30" do not depend on the machine the test runs on.
  const auto cal = berlin();
  // Today is Monday 14 April 2025 in Berlin; the event starts at 14:30.
  const Platform::Date now = berlinTime(2025, 4, 14, 9);
  // The spaces and the line break around the title must be gone in the summary: the rows expect
  // "Review".
  ZelCore::Event timed = event("E1", "  Review \n", "C1");
  timed.startDate = berlinTime(2025, 4, 14, 14, 30);
  ZelCore::Event allDay = timed;
  // Keeps the 14:30 start, so the row for it shows that the time is left out because of the flag
  // and not because it is missing.
  allDay.isAllDay = true;
  ZelCore::Event blank = timed;
  // Whitespace alone counts as no title and gives the placeholder "Event Title".
  blank.title = " \n\t ";
  // Its colour differs from the red expected without a calendar, so the rows can tell which source
  // the dot was taken from.
  const ZelCore::UserCalendar work(ZelCore::AccessRole::owner, "00FF00", "C1", "Work",
                                   ZelCore::CalendarSource::appleCalendar());
  struct Row {
    const char* name;
    ZelCore::Event event;
    std::optional<ZelCore::UserCalendar> calendar;
    EventEditorState stage;
    CollapsedEventEditorSummary expected;
  };
  // The label is looked up by its key, so the expected subtitles follow the wording of the
  // strings.
  const std::string target =
      LocalizedStringKey("event_editor.participant_availability.target_date").localizedText().value_or("");
  // The stage decides the subtitle: the attendee list shows the target date, while the other
  // stages used here show the calendar's name, or "Calendar" when there is none.
  const Row rows[] = {
      {"details with a calendar", timed, work, EventEditorState::eventDetails, {"Review", "Work", ZelCore::Color::fromHex("00FF00")}},
      {"no calendar", timed, std::nullopt, EventEditorState::datePicker,
       {"Review", "Calendar", ZelCore::Color::fromHex("FF0000")}},
      {"a blank title", blank, work, EventEditorState::eventDetails,
       {"Event Title", "Work", ZelCore::Color::fromHex("00FF00")}},
      {"attendees of a timed event", timed, work, EventEditorState::attendeeList,
       {"Review", target + ": Today 14:30", ZelCore::Color::fromHex("00FF00")}},
      {"attendees of an all-day event", allDay, work, EventEditorState::attendeeList,
       {"Review", target + ": Today", ZelCore::Color::fromHex("00FF00")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CollapsedEventEditorSummary::of(row.event, row.calendar, row.stage, now, cal), row.expected);
  }
}

}  // namespace
}  // namespace Vorna::Testing
