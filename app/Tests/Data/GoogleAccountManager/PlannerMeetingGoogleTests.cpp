/*
 * Takes the planner's meeting work from picked people to the toolbar overlay and on to search
 * suggestions, using the program's own Google controls against the fake service. The fixture
 * installs the manager and both controls as process-wide dependencies, signs Ada in and seeds the
 * calendars, shares and contacts. The test then calls the feature's steps by hand in the order
 * show, reconcile, mark as probing, fetch and apply, with one state object carrying the results
 * along. Shared keys hold the displayed dates and receive the overlay.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleTestServer/GoogleTestPeopleService.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::GoogleAccountTesting {
namespace {

// The planner's meeting work against the fake Google service: Ada is signed in; Carol shares a
// busy calendar with her, Dan an empty one, Eve none.
class PlannerMeetingGoogleTest : public GoogleCalendarTest {
 protected:
  PlannerMeetingGoogleTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<GoogleAccountManagerKey>(manager);
    values.set<GoogleCalendarControlKey>(std::make_shared<GoogleCalendarControl>());
    values.set<GooglePeopleControlProvider>(std::make_shared<GooglePeopleControl>());
    Platform::DependencyValues::setProcessDefault(values);
    signIn(ada);
    for (const char* email : {carol, dan, eve}) {
      fake.addAccount({.email = email, .sub = email, .grants = {}, .domainAccount = false});
      fake.calendar().addCalendar(email, {.id = "", .summary = email}, true);
      fake.people().addContact(ada, {std::string("Person ") + email, email, ""});
    }
    fake.calendar().shareCalendar(carol, ada, "freeBusyReader");
    fake.calendar().shareCalendar(dan, ada, "reader");
    // Carol is busy from two to three hours after the clock's time, which lies inside the six
    // displayed days set below.
    const Platform::Date start = Platform::Date(seconds->load()).addingTimeInterval(2 * 3600);
    using Platform::GoogleApi::DateTimeText;
    fake.calendar().addEvent(carol, {{"summary", "Busy"},
                                     {"start", {{"dateTime", DateTimeText::write(start)}, {"timeZone", "Europe/Berlin"}}},
                                     {"end", {{"dateTime", DateTimeText::write(start.addingTimeInterval(3600))},
                                              {"timeZone", "Europe/Berlin"}}}});
    Platform::Shared(SharedKeys::displayStartDate).set(Platform::Date(seconds->load()));
    Platform::Shared(SharedKeys::displayEndDate).set(Platform::Date(seconds->load()).addingTimeInterval(6 * 86400));
  }
  static constexpr const char* carol = "carol@example.com";
  static constexpr const char* dan = "dan@example.com";
  static constexpr const char* eve = "eve@example.com";
};

// Dan and Eve are both left out of the toolbar, but for different reasons: his calendar can be
// read and has no events, hers cannot be read. The entries keep that difference, the overlay does
// not.
TEST_F(PlannerMeetingGoogleTest, ThreePickedPeopleAreReadAndOnlyTheBusyOneIsDrawn) {
  using F = PlannerFeature;
  F::State state(std::nullopt, 60);
  state.plannerMeetingContext.set({.selectedPeople = {{"Carol", carol, std::nullopt}, {"Dan", dan, std::nullopt},
                                                      {"Eve", eve, std::nullopt}},
                                   .preferredGoogleAccountEmail = ada});
  for (const char* email : {carol, dan, eve}) F::showParticipantAvailability(state, email);
  F::reconcileParticipantAvailability(state);
  // Taken once and passed to both the marking and the fetches, so they cover the same time span.
  const auto window = state.availabilityFetchWindow();
  std::vector<ParticipantCalendarFetchOutcome> outcomes;
  // Marking returns the addresses that need a fetch, so the loop asks for those and not simply for
  // everyone picked.
  for (const std::string& email : F::markParticipantsProbing(state, window)) {
    outcomes.push_back(run(F::fetchParticipantOutcome(email, {ada}, window)));
  }
  // All outcomes are applied in one go, after the last fetch has finished.
  F::applyAvailabilityResponse(state, outcomes);

  const auto& entries = state.plannerParticipantAvailabilityByEmail;
  EXPECT_EQ(entries.at(carol).accessStatus, ParticipantCalendarAccessStatus::available);
  EXPECT_EQ(entries.at(carol).busyEvents.size(), 1U);
  EXPECT_EQ(entries.at(dan).accessStatus, ParticipantCalendarAccessStatus::available);
  EXPECT_TRUE(entries.at(dan).busyEvents.empty());
  EXPECT_EQ(entries.at(eve).accessStatus, ParticipantCalendarAccessStatus::unavailable);
  const auto toolbar = Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value().plannerToolbar;
  // Stops the test here if there is no toolbar, since the lines below dereference it.
  ASSERT_TRUE(toolbar);
  ASSERT_EQ(toolbar->participants.size(), 1U);
  EXPECT_EQ(toolbar->participants[0].email, carol);
  // The colour is worked out from the address, so the participant and the events drawn for them
  // match.
  EXPECT_EQ(toolbar->participants[0].colorHex, PlannerAvailabilityOverlayParticipant::colorHexFor(carol));
  EXPECT_EQ(toolbar->participants[0].events.at(0).color, PlannerAvailabilityOverlayParticipant::colorHexFor(carol));

  // A people search's answer, minus the people already picked, fills the list.
  state.plannerMeetingContext.withLock([](PlannerMeetingContextState& c) { c.selectedPeople.pop_back(); });
  // Eve was last in the list and has just been removed, so Carol and Dan are the ones still
  // picked.
  state.plannerMeetingSearchText = "person";
  // Each contact's name begins with "Person", so the query fits all three. Taking away the two
  // still picked leaves Eve as the one suggestion.
  auto found = run(Platform::Dependency<GooglePeopleControlProvider>{}()->searchPeople(ada, "person", 8));
  (void)F{}.reduce(state, F::PlannerMeetingSearchResponse{std::move(found)});
  ASSERT_EQ(state.plannerMeetingSuggestions.size(), 1U);
  EXPECT_EQ(state.plannerMeetingSuggestions[0].email, eve);
}

}  // namespace
}  // namespace Vorna::GoogleAccountTesting
