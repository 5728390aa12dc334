/*
 * Plays one round of the attendee list's availability check by hand. The reducer is called
 * directly on a local state, the fetch is run on the test loop as its own step, and its outcomes
 * go back into the reducer as a response. The fetch is given only addresses, a time window and an
 * event id, so the account manager and the two controls have to be registered as process defaults
 * before it runs. The result is then read in three places: the state, the shared planner overlay
 * and the calls the fake service recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::GoogleAccountTesting {
namespace {

// The event editor's attendee list against the fake Google service: Ada edits a meeting with
// Carol (who shares a busy calendar with her), Dan (an empty one) and Eve (none).
class EventEditorGoogleTest : public GoogleCalendarTest {
 protected:
  // Starts from the current process defaults and writes the extended set back, so what the base
  // fixtures registered before stays in force.
  EventEditorGoogleTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<GoogleAccountManagerKey>(manager);
    values.set<GoogleCalendarControlKey>(std::make_shared<GoogleCalendarControl>());
    values.set<GooglePeopleControlProvider>(std::make_shared<GooglePeopleControl>());
    Platform::DependencyValues::setProcessDefault(values);
    signIn(ada);
    // These three never sign in here and get no grants; they only own calendars. Ada can reach
    // those calendars only through the shares made below.
    for (const char* email : {carol, dan, eve}) {
      fake.addAccount({.email = email, .sub = email, .grants = {}, .domainAccount = false});
      fake.calendar().addCalendar(email, {.id = "", .summary = email}, true);
    }
    // Two different roles that must both end as available in the test. Eve's calendar gets no
    // share at all, which is why hers ends as unavailable.
    fake.calendar().shareCalendar(carol, ada, "freeBusyReader");
    fake.calendar().shareCalendar(dan, ada, "reader");
    using Platform::GoogleApi::DateTimeText;
    fake.calendar().addEvent(carol, {{"summary", "Busy"},
                                     {"start", {{"dateTime", DateTimeText::write(busyStart)}, {"timeZone", "Europe/Berlin"}}},
                                     {"end", {{"dateTime", DateTimeText::write(busyStart.addingTimeInterval(3600))},
                                              {"timeZone", "Europe/Berlin"}}}});
    // The shown range runs from now to six days ahead, so Carol's busy hour, 26 to 27 hours from
    // now, lies inside it.
    Platform::Shared(SharedKeys::displayStartDate).set(Platform::Date(seconds->load()));
    Platform::Shared(SharedKeys::displayEndDate).set(Platform::Date(seconds->load()).addingTimeInterval(6 * 86400));
  }
  static constexpr const char* carol = "carol@example.com";
  static constexpr const char* dan = "dan@example.com";
  static constexpr const char* eve = "eve@example.com";
  // Set before the constructor body runs, which already writes it into Carol's event. With the
  // fixture's clock at 08:30 UTC, 26 hours later is 10:30 UTC on the next day.
  Platform::Date busyStart = Platform::Date(seconds->load()).addingTimeInterval(26 * 3600);
};

TEST_F(EventEditorGoogleTest, TheAttendeeListReadsTheThreeCalendarsAndFillsSuggestionsAndTheSlot) {
  using F = EventEditorFeature;
  ZelCore::Event meeting;
  // The local id and Google's id differ on purpose of the checks below: the state and the
  // overlay's owner use "E1", while the fetch is handed "g-meeting".
  meeting.id = "E1";
  meeting.eventID = "g-meeting";
  meeting.title = "Planning";
  meeting.calendarID = ada;
  meeting.source = ZelCore::CalendarSource::googleCalendar(ada);
  meeting.startDate = busyStart;  // on top of Carol's meeting: the suggestions move it off
  meeting.endDate = busyStart.addingTimeInterval(3600);
  for (const char* email : {carol, dan, eve}) {
    meeting.attendees.emplace_back(std::nullopt, std::nullopt, email, email, false, ZelCore::ResponseStatus::needsAction);
  }
  // The state is built from the id alone, so the meeting and its attendees can reach it only
  // through this shared list. It has to be there first.
  Platform::Shared(SharedKeys::allEvents).upsert(meeting);

  F::State state("E1");
  state.editorStage = EventEditorState::attendeeList;
  (void)F{}.reduce(state, F::RefreshParticipantAvailability{});  // marks everybody probing
  const auto window = F::participantFetchWindow(state);
  // The same window decides who still needs a fetch and what is fetched. The comparison below is
  // exact, so the three must come back in attendee order.
  const std::vector<std::string> needed = F::participantsNeedingAvailability(state, window);
  ASSERT_EQ(needed, (std::vector<std::string>{carol, dan, eve}));
  // What the reducer returned was dropped above, so the fetch runs only here. run() rethrows
  // errors, so Eve's missing access has to arrive as an outcome among the others and must not end
  // the whole batch.
  auto outcomes = run(F::fetchParticipantAvailabilityBatch(needed, ada, window, meeting.eventID));
  (void)F{}.reduce(state, F::ParticipantAvailabilityBatchResponse{std::move(outcomes)});
  (void)F{}.reduce(state, F::ToggleParticipantCalendarVisibility{meeting.attendees[0]});

  const auto& entries = state.participantAvailabilityByEmail;
  EXPECT_EQ(entries.at(carol).accessStatus, ParticipantCalendarAccessStatus::available);
  ASSERT_EQ(entries.at(carol).busyEvents.size(), 1U);
  EXPECT_EQ(entries.at(carol).busyEvents[0].startDate, busyStart);
  EXPECT_EQ(entries.at(dan).accessStatus, ParticipantCalendarAccessStatus::available);
  EXPECT_EQ(entries.at(eve).accessStatus, ParticipantCalendarAccessStatus::unavailable);
  // Each calendar was read once, through Ada's account.
  for (const char* email : {carol, dan, eve}) {
    const auto calls = calendarCalls();
    // For Carol this is "carol". The path may carry the address with "@" or with its escaped form
    // "%40", so both spellings count as a call for her calendar.
    const std::string local = std::string(email).substr(0, std::string(email).find('@'));
    // Exactly one call is expected for Eve too: a refused read is not tried again within the
    // batch.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [&](const std::string& call) {
                              return call.find("/calendars/" + local + "%40") != std::string::npos ||
                                     call.find("/calendars/" + local + "@") != std::string::npos;
                            }),
              1)
        << email;
  }
  ASSERT_FALSE(state.participantAvailabilitySuggestions.empty());
  for (const auto& slot : state.participantAvailabilitySuggestions) {
    // Touching the busy hour is allowed. With Carol busy from 10:30 to 11:30 UTC, a slot that ends
    // at 10:30 or starts at 11:30 passes, while one from 11:00 to 12:00 fails.
    EXPECT_TRUE(slot.endDate <= busyStart || slot.startDate >= busyStart.addingTimeInterval(3600));
  }
  const auto editorSlot = Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value().eventEditor;
  ASSERT_TRUE(editorSlot);
  EXPECT_EQ(editorSlot->ownerEventID, "E1");
  EXPECT_EQ(editorSlot->interactionMode, PlannerOverlayInteractionMode::inspection);
  // Three calendars were fetched, but only the first attendee was toggled, so Carol alone may
  // appear in the overlay.
  ASSERT_EQ(editorSlot->participants.size(), 1U);
  EXPECT_EQ(editorSlot->participants[0].email, carol);
  EXPECT_EQ(editorSlot->participants[0].colorHex, PlannerAvailabilityOverlayParticipant::colorHexFor(carol));
}

}  // namespace
}  // namespace Vorna::GoogleAccountTesting
