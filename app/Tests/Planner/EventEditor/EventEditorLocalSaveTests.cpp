#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/Data/Calendar/AppleCalendarControlTestSupport.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorFakes.hpp"

namespace Vorna::Testing {
namespace {

using F = EventEditorFeature;

// A local event edited in the editor and saved through the real calendar store, on a calendar
// folder of the test's own.
class EventEditorLocalSaveTest : public AppleCalendarControlTest {};

TEST_F(EventEditorLocalSaveTest, ASavedEditIsWrittenToTheEventsFile) {
  const auto file = put("personal", "review.ics", vcalendar(vevent("review-uid", start, 1, "", "Review")));
  (void)run(control().fetchCalendars());  // the calendars are published before the editor opens
  const auto found = run(control().eventsOnDay(start));
  ASSERT_EQ(found.size(), 1u);
  const ZelCore::Event stored = found[0];
  setAllEvents({stored});

  auto nudges = std::make_shared<EditorTesting::RecordingNudges>(std::make_shared<EditorTesting::CallLog>());
  F::State state(stored.id);
  ZelCore::Event edited = stored;
  edited.title = "Retro";
  edited.location = "Hall 2";
  state.pendingEventEdit = edited;
  state.pendingEventEditBaseline = stored;
  auto store = testStore<F>(state, [control = shared(), nudges](Platform::DependencyValues& deps) {
    deps.set<AppleCalendarControlKey>(control);
    deps.set<EventNudgeSchedulerKey>(nudges);
  });
  store.send(F::SavePendingEventEdit{}, [](F::State& s) { s.isSavingPendingEventEdit = true; });
  store.receive(F::SavePendingEventEditResponse{F::PendingEventSaveOutcome::updated()}, [](F::State& s) {
    s.isSavingPendingEventEdit = false;
    s.allEvents.set(Platform::Shared(SharedKeys::allEvents).value());
    s.pendingEventEdit.reset();
    s.pendingEventEditBaseline.reset();
    F::refreshAvailabilityPresentation(s);
  });
  store.receive(F::UpdateEventFields{}, [](F::State& s) { F::refreshAvailabilityPresentation(s); });
  store.receive(F::UpdateLocationString{}, [](F::State& s) { s.locationString = "Hall 2"; });
  store.receive(F::CheckEventWithin15minutes{});
  store.finish();

  const std::string text = Platform::Testing::readAll(file);
  EXPECT_NE(text.find("SUMMARY:Retro"), std::string::npos) << text;
  EXPECT_NE(text.find("LOCATION:Hall 2"), std::string::npos) << text;
  const auto shown = Platform::Shared(SharedKeys::allEvents).value().find(stored.id);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "Retro");
  EXPECT_EQ(nudges->log->lines, std::vector<std::string>{"nudges.cancel " + stored.eventID});
}

}  // namespace
}  // namespace Vorna::Testing
