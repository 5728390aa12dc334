/*
 * Exercises the planner's meeting side: picking, removing and clearing people, reading their
 * calendars, drawing them in the shared overlay and searching the directory. The fixture swaps the
 * account, calendar and people services for fakes that answer from maps a test fills and write
 * their calls to one shared log. A test seeds those maps and the shared meeting context, sends
 * actions to a TestStore, advances its clock past a debounce where there is one, and receives the
 * follow-up actions. Each step spells out the state change it expects; a step without a closure
 * expects none. Taking the log empties it, so a later check covers just the calls made since.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using F = PlannerFeature;
using State = F::State;
using Access = ParticipantCalendarAccessStatus;
using Visibility = ParticipantCalendarVisibility;

// The end is 3600 seconds after the start, so an event at 10:00 ends at 11:00. The type matters to
// the expectations: a default event belongs in an outcome's first list, a working location in its
// second.
ZelCore::Event busy(std::string id, Platform::Date start, ZelCore::EventType type = ZelCore::EventType::defaultEvent) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.startDate = start;
  e.endDate = start.addingTimeInterval(3600);
  e.type = type;
  return e;
}

// Name and address are kept exactly as passed, so a test can hand in padding or mixed case and see
// what the feature makes of it.
GooglePersonSuggestion somebody(std::string name, std::string email) {
  return {.displayName = std::move(name), .email = std::move(email), .photoURL = std::nullopt};
}

// The stored accounts, and a sign-in that fails as a cancelled browser sign-in would.
struct FakeAccounts final : GoogleAccountManager {
  // Must be set before an account is removed or a sign-in is tried, since both dereference it. The
  // fixture's constructor points it at its own log.
  std::shared_ptr<CallLog> log;
  std::vector<std::string> emails;
  // Accounts come back in the order of `emails`, with only the address filled in. Loading is not
  // logged, so expected call lists contain no entry for it.
  Platform::Async<std::vector<GoogleAccount>> loadAccounts() override {
    std::vector<GoogleAccount> accounts;
    for (const auto& email : emails) accounts.push_back({.email = email, .accessToken = "", .refreshToken = "",
                                                          .expiresAt = {}, .authState = std::nullopt, .label = ""});
    co_return accounts;
  }
  Platform::Async<void> removeAccount(std::string email, bool) override {
    log->add("remove " + email);
    co_return;
  }
  // Logs before throwing, so a test can tell that a sign-in was attempted even though it yields no
  // account.
  Platform::Async<GoogleAccount> authenticateNewAccount() override {
    log->add("sign in");
    throw GoogleAccountError(GoogleAccountError::Case::authenticationFailed);
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself instead of surfacing when the result is awaited.
    co_return GoogleAccount{};
  }
};

// The installed handlers and clock capture `this`, so the fixture has to outlive the stores. It
// does as long as a store stays a local of the test body.
struct PlannerMeetingTest : Platform::FeatureTest {
  // Lies inside the displayed range set in the constructor. The clock closure reads this field on
  // each call, so changing it would move the time for stores already built.
  Platform::Date now = berlinTime(2025, 3, 12, 15, 30);
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
  // account -> participant -> events; a missing participant throws.
  std::map<std::string, std::map<std::string, std::vector<ZelCore::Event>>> calendars;
  // A query with an empty list is a successful search without hits; a query that is absent throws
  // instead.
  std::map<std::string, std::vector<GooglePersonSuggestion>> directory;  // query -> people

  // The fakes go into the process defaults as well as into each store, so a State built outside a
  // store, as `window()` does, meets the same ones if it looks up a dependency. `values` is a
  // local copy and has to be written back.
  PlannerMeetingTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    accounts->log = log;
    auto values = Platform::DependencyValues::processDefault();
    install(values);
    Platform::DependencyValues::setProcessDefault(values);
    // The range runs from 9 to 15 March, which takes in the events on 13 March that the tests use.
    Platform::Shared(SharedKeys::displayStartDate).set(berlinTime(2025, 3, 9, 0));
    Platform::Shared(SharedKeys::displayEndDate).set(berlinTime(2025, 3, 15, 0));
  }
  // Drops the overrides so that later tests in the same process do not inherit Berlin time or US
  // English.
  ~PlannerMeetingTest() override {
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }
  // Runs for the process defaults and again for each store. The control objects are new each time,
  // but their handlers use this fixture's maps and log, so calls from all of them end up together.
  void install(Platform::DependencyValues& values) {
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    values.set<GoogleAccountManagerKey>(accounts);
    GoogleCalendarControl::Handlers handlers;
    // The strings are taken by value so that they live in the coroutine's own frame. The captured
    // `this` lives in the lambda, which must therefore outlast a running call.
    handlers.fetchParticipantAvailability = [this](std::string account, std::string participant,
                                                   Platform::DateInterval) -> Platform::Async<GoogleParticipantCalendarAvailability> {
      // Logged before the lookup, so a read that is refused counts as a call too.
      log->add("fetch " + participant + " via " + account);
      // Indexing creates an empty map for an unknown account, which then fails in the lookup below
      // just like a missing participant.
      const auto& seen = calendars[account];
      const auto found = seen.find(participant);
      if (found == seen.end()) throw GoogleAccountError(GoogleAccountError::Case::calendarAccessDenied);
      co_return GoogleParticipantCalendarAvailability{participant, found->second};
    };
    values.set<GoogleCalendarControlKey>(std::make_shared<GoogleCalendarControl>(handlers));
    GooglePeopleControl::Handlers people;
    people.searchPeople = [this](std::string account, std::string query,
                                 int limit) -> Platform::Async<std::vector<GooglePersonSuggestion>> {
      // The limit is part of the entry, so a test comparing the log also pins how many results
      // were asked for.
      log->add("search " + query + " via " + account + " limit " + std::to_string(limit));
      const auto found = directory.find(query);
      if (found == directory.end()) throw GooglePeopleError(GooglePeopleError::Code::missingScope);
      co_return found->second;
    };
    values.set<GooglePeopleControlProvider>(std::make_shared<GooglePeopleControl>(people));
  }
  Platform::TestStore<F> planner(State initial) {
    return testStore<F>(std::move(initial), [this](Platform::DependencyValues& deps) { install(deps); });
  }
  Platform::TestStore<F> planner() { return planner(State(std::nullopt, 60)); }
  // Asks a fresh State instead of spelling out dates. Expectations thus follow the feature's own
  // calculation and do not check its bounds.
  ParticipantAvailabilityFetchWindow window() const { return State(std::nullopt, 60).availabilityFetchWindow(); }
};

TEST_F(PlannerMeetingTest, RangeChangesAreDebouncedIntoOneFetchThroughTheAccountsInOrder) {
  accounts->emails = {"me@example.com", "work@example.com"};
  const auto meeting = busy("m1", berlinTime(2025, 3, 13, 10));
  const auto office = busy("w1", berlinTime(2025, 3, 13, 8), ZelCore::EventType::workingLocation);
  calendars["me@example.com"]["ann@example.com"] = {};  // shared, but nothing in the window
  calendars["work@example.com"]["ann@example.com"] = {meeting, office};
  calendars["me@example.com"]["bo@example.com"] = {};
  // Selected out of order and with Ann in mixed case, while the expected entries and outcomes use
  // lower-case addresses in sorted order.
  Platform::Shared(SharedKeys::plannerMeetingContext)
      .set({.selectedPeople = {somebody("Cy", "cy@example.com"), somebody("Ann", "Ann@Example.com"), somebody("Bo", "bo@example.com")},
            .preferredGoogleAccountEmail = "me@example.com"});
  auto store = planner();
  const auto shownWindow = window();
  // The entries appear as soon as the range changes, before any calendar is read.
  store.send(F::PlannerDisplayRangeChanged{}, [](State& s) {
    for (const char* address : {"ann@example.com", "bo@example.com", "cy@example.com"}) {
      s.plannerParticipantAvailabilityByEmail[address] = {};
    }
  });
  store.advance(200ms);
  // Restarts the wait 200 ms after the first change. Nothing has happened 349 ms later, at 549 ms,
  // and the refresh comes at 550 ms, so the delay is 350 ms from the last change.
  store.send(F::PlannerDisplayRangeChanged{});
  store.advance(349ms);
  EXPECT_TRUE(log->take().empty());
  store.advance(1ms);
  store.receive(F::RefreshPlannerMeetingAvailability{}, [](State& s) {
    for (auto& [address, entry] : s.plannerParticipantAvailabilityByEmail) entry.accessStatus = Access::probing;
    s.plannerAvailabilityOverlay.withLock([](PlannerAvailabilityOverlayState& o) {
      // The toolbar gets its slot when the refresh starts, but with nobody in it yet.
      o.plannerToolbar = PlannerAvailabilityOverlayEntry{};
    });
  });
  // Sorted by address whatever order the reads finish in.
  store.receive(F::PlannerAvailabilityResponse{{
                    ParticipantCalendarFetchOutcome::success({"ann@example.com", shownWindow, {meeting}, {office}}),
                    ParticipantCalendarFetchOutcome::success({"bo@example.com", shownWindow, {}, {}}),
                    ParticipantCalendarFetchOutcome::failure("cy@example.com")}},
                [&](State& s) {
                  auto& ann = s.plannerParticipantAvailabilityByEmail["ann@example.com"];
                  // The first account answers for Ann with an empty list, yet the events seen
                  // through the second are kept, so an empty answer does not settle the matter.
                  // She stays hidden, which is why no overlay change is expected here.
                  ann = {Access::available, Visibility::hidden, {meeting}, {office}, shownWindow};
                  // Bo is readable through one account, with no events, and refused by the other.
                  // One readable answer is enough to count as available.
                  s.plannerParticipantAvailabilityByEmail["bo@example.com"] = {Access::available, Visibility::hidden, {}, {}, shownWindow};
                  // Both accounts refuse Cy. No window is recorded, since nothing was read.
                  s.plannerParticipantAvailabilityByEmail["cy@example.com"] = {Access::unavailable, Visibility::hidden, {}, {}, std::nullopt};
                });
  auto calls = log->take();
  // Sorting discards the order in which the reads ran. What is compared is that each of the three
  // people was asked for once through each of the two accounts.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"fetch ann@example.com via me@example.com", "fetch ann@example.com via work@example.com",
                                             "fetch bo@example.com via me@example.com", "fetch bo@example.com via work@example.com",
                                             "fetch cy@example.com via me@example.com", "fetch cy@example.com via work@example.com"}));
  // Everybody is known for this range now: no further refresh, and the unreadable one is not asked again.
  store.send(F::PlannerDisplayRangeChanged{});
  store.send(F::RefreshPlannerMeetingAvailability{});
  store.finish();
  // Checked after the store has finished, so a fetch started by either action above would show up.
  EXPECT_TRUE(log->take().empty());
}

// Three colleagues whose addresses all hash to the same colour are drawn in three colours, and
// the grid's colours are the ones the people list shows beside the names.
TEST_F(PlannerMeetingTest, PeopleDrawnTogetherNeverShareAColour) {
  const std::vector<GooglePersonSuggestion> people{somebody("Reader", "reader.colleague@example.com"),
                                                   somebody("Busy", "busy.colleague@example.com"),
                                                   somebody("Private", "private.colleague@example.com")};
  // Matched to `people` by index: the first keeps the red and the later two have to move on to
  // other colours.
  const std::vector<std::string> colours{"#DB4437", "#F4B400", "#6F42C1"};  // each alone would be red
  Platform::Shared(SharedKeys::plannerMeetingContext).set({.selectedPeople = people, .preferredGoogleAccountEmail = "me@example.com"});
  State initial(std::nullopt, 60);
  std::vector<ParticipantCalendarFetchOutcome> outcomes;
  std::vector<PlannerAvailabilityOverlayParticipant> drawn;
  for (std::size_t i = 0; i < people.size(); ++i) {
    const std::string& address = people[i].email;
    const auto event = busy("b" + std::to_string(i), berlinTime(2025, 3, 13, 9 + static_cast<int>(i)));
    // Already probing and shown, so the response can be sent directly, with no fetch or stored
    // account involved.
    initial.plannerParticipantAvailabilityByEmail[address] = {Access::probing, Visibility::shown, {}, {}, std::nullopt};
    outcomes.push_back(ParticipantCalendarFetchOutcome::success({address, window(), {event}, {}}));
    drawn.push_back({.email = address, .displayName = people[i].displayName, .colorHex = colours[i], .events = {event}});
  }
  auto store = planner(std::move(initial));
  // All three outcomes arrive in one response, so the colours are settled for the group together,
  // in the order of selection.
  store.send(F::PlannerAvailabilityResponse{outcomes}, [&](State& s) {
    for (std::size_t i = 0; i < people.size(); ++i) {
      auto& entry = s.plannerParticipantAvailabilityByEmail[people[i].email];
      entry.accessStatus = Access::available;
      entry.busyEvents = drawn[i].events;
      entry.lastFetchedWindow = window();
    }
    s.plannerAvailabilityOverlay.withLock([&](PlannerAvailabilityOverlayState& o) {
      o.plannerToolbar = PlannerAvailabilityOverlayEntry{.ownerEventID = std::nullopt,
                                                         .interactionMode = PlannerOverlayInteractionMode::normal,
                                                         .participants = drawn};
    });
  });
  store.finish();
}

TEST_F(PlannerMeetingTest, APickedPersonIsShownFetchedAndDrawnInTheirColourUntilRemoved) {
  accounts->emails = {"me@example.com"};
  const auto meeting = busy("m1", berlinTime(2025, 3, 13, 10));
  calendars["me@example.com"]["ann@example.com"] = {meeting};
  Platform::Shared(SharedKeys::plannerMeetingContext).set({.selectedPeople = {}, .preferredGoogleAccountEmail = "me@example.com"});
  auto store = planner();
  // Padded and in mixed case on purpose. The context keeps the person as picked, while the entry's
  // key and the drawn participant use the trimmed name and the trimmed, lower-case address.
  const GooglePersonSuggestion ann = somebody(" Ann ", "Ann@Example.com");
  // Drawn alone, Ann keeps the colour derived from her own address, as there is nobody to clash
  // with.
  const PlannerAvailabilityOverlayParticipant drawnAnn{.email = "ann@example.com", .displayName = "Ann",
                                                       .colorHex = PlannerAvailabilityOverlayParticipant::colorHexFor("ann@example.com"),
                                                       .events = {meeting}};
  // Picking makes the person visible at once and opens the toolbar's slot. The refresh follows
  // without the clock being advanced, unlike the debounced one after a range change.
  store.send(F::PlannerMeetingPersonSelected{ann}, [&](State& s) {
    s.plannerMeetingContext.withLock([&](PlannerMeetingContextState& c) { c.selectedPeople = {ann}; });
    s.plannerParticipantAvailabilityByEmail["ann@example.com"].visibility = Visibility::shown;
    s.plannerAvailabilityOverlay.withLock([](PlannerAvailabilityOverlayState& o) { o.plannerToolbar = PlannerAvailabilityOverlayEntry{}; });
  });
  store.receive(F::RefreshPlannerMeetingAvailability{},
                [](State& s) { s.plannerParticipantAvailabilityByEmail["ann@example.com"].accessStatus = Access::probing; });
  store.receive<F::PlannerAvailabilityResponse>([&](State& s) {
    auto& entry = s.plannerParticipantAvailabilityByEmail["ann@example.com"];
    entry.accessStatus = Access::available;
    entry.busyEvents = {meeting};
    entry.lastFetchedWindow = window();
    // Dereferences the optional slot, which is present because picking Ann created it.
    s.plannerAvailabilityOverlay.withLock([&](PlannerAvailabilityOverlayState& o) { o.plannerToolbar->participants = {drawnAnn}; });
  });
  // The same person again, in another spelling, is not added twice.
  store.send(F::PlannerMeetingPersonSelected{somebody("Ann", " ann@example.com ")});
  store.send(F::PlannerMeetingPersonRemoved{"nobody@example.com"});
  // A second person whose calendar cannot be read is not drawn; removing them and then clearing
  // drops the entries and the toolbar's slot.
  const GooglePersonSuggestion bo = somebody("Bo", "bo@example.com");
  store.send(F::PlannerMeetingPersonSelected{bo}, [&](State& s) {
    s.plannerMeetingContext.withLock([&](PlannerMeetingContextState& c) { c.selectedPeople.push_back(bo); });
    s.plannerParticipantAvailabilityByEmail["bo@example.com"].visibility = Visibility::shown;
  });
  // Ann's window is already fetched, so just Bo goes to probing and the response below carries him
  // alone.
  store.receive(F::RefreshPlannerMeetingAvailability{},
                [](State& s) { s.plannerParticipantAvailabilityByEmail["bo@example.com"].accessStatus = Access::probing; });
  // A failed read also turns visibility back to hidden. Ann's drawing in the overlay is left as it
  // was.
  store.receive(F::PlannerAvailabilityResponse{{ParticipantCalendarFetchOutcome::failure("bo@example.com")}},
                [](State& s) { s.plannerParticipantAvailabilityByEmail["bo@example.com"] = {Access::unavailable, Visibility::hidden, {}, {}, std::nullopt}; });
  store.send(F::PlannerMeetingPersonRemoved{"bo@example.com"}, [&](State& s) {
    s.plannerMeetingContext.withLock([&](PlannerMeetingContextState& c) { c.selectedPeople = {ann}; });
    s.plannerParticipantAvailabilityByEmail.erase("bo@example.com");
  });
  store.send(F::PlannerMeetingPeopleCleared{}, [](State& s) {
    s.plannerMeetingContext.withLock([](PlannerMeetingContextState& c) { c.selectedPeople.clear(); });
    s.plannerParticipantAvailabilityByEmail.clear();
    s.plannerAvailabilityOverlay.set(PlannerAvailabilityOverlayState::empty());
  });
  // Clearing when nobody is selected changes nothing.
  store.send(F::PlannerMeetingPeopleCleared{});
  store.finish();
}

TEST_F(PlannerMeetingTest, TypingSearchesOnceAfterAPauseAndOffersWhoIsNotSelected) {
  Platform::Shared(SharedKeys::plannerMeetingContext)
      .set({.selectedPeople = {somebody("Bo", "bo@example.com")}, .preferredGoogleAccountEmail = "me@example.com"});
  const auto ann = somebody("Ann", "ann@example.com");
  // Bo is spelled differently from the selected Bo and must still be left out of the suggestions,
  // so addresses are compared without regard to case.
  directory["ann"] = {ann, somebody("Bo", "BO@example.com")};
  directory["bo@example.com"] = {somebody("Bo", "bo@example.com")};
  // The key shows what reaches the service: the typed text loses its leading space but keeps its
  // capitals.
  directory["New@Example.com"] = {};
  auto store = planner();
  store.send(F::PlannerMeetingSearchTextChanged{"an"}, [](State& s) { s.plannerMeetingSearchText = "an"; });
  store.advance(100ms);
  // Typed at 100 ms, this replaces the wait for "an", which would have ended at 120 ms. The search
  // runs at 220 ms, 120 ms after the last change.
  store.send(F::PlannerMeetingSearchTextChanged{"ann"}, [](State& s) { s.plannerMeetingSearchText = "ann"; });
  store.advance(119ms);
  EXPECT_TRUE(log->take().empty());
  store.advance(1ms);
  store.receive(F::PerformPlannerMeetingSearch{}, [](State& s) { s.isSearchingPlannerPeople = true; });
  store.receive<F::PlannerMeetingSearchResponse>([&](State& s) {
    s.isSearchingPlannerPeople = false;
    s.plannerMeetingSuggestions = {ann};
  });
  EXPECT_EQ(log->take(), std::vector<std::string>{"search ann via me@example.com limit 8"});

  struct Row {
    const char* text;
    std::vector<GooglePersonSuggestion> expected;
    std::optional<AttendeeSearchError> error;
  };
  // The second row finds nobody, but the text is an address, so it is offered as a person with the
  // lower-cased address as name too. The third is missing from the directory, so the fake throws
  // the missing scope error, which asks for a reconnect.
  for (const Row& row : std::vector<Row>{
           {"bo@example.com", {}, std::nullopt},  // only the selected person: the typed address is selected too
           {" New@Example.com", {somebody("new@example.com", "new@example.com")}, std::nullopt},
           {"refused", {}, AttendeeSearchError::needsReconnect}}) {
    SCOPED_TRACE(row.text);
    store.send(F::PlannerMeetingSearchTextChanged{row.text}, [&](State& s) { s.plannerMeetingSearchText = row.text; });
    store.advance(120ms);
    store.receive(F::PerformPlannerMeetingSearch{}, [](State& s) { s.isSearchingPlannerPeople = true; });
    store.receive<F::PlannerMeetingSearchResponse>([&](State& s) {
      s.isSearchingPlannerPeople = false;
      s.plannerMeetingSuggestions = row.expected;
      s.plannerMeetingSearchError = row.error;
    });
  }
  // Blanks clear the list and cancel the search still waiting.
  store.send(F::PlannerMeetingSearchTextChanged{"ann"}, [](State& s) {
    s.plannerMeetingSearchText = "ann";
    // The "refused" row left its error behind; typing again removes it before any new search has
    // run.
    s.plannerMeetingSearchError.reset();
  });
  store.advance(60ms);
  store.send(F::PlannerMeetingSearchTextChanged{"  "}, [](State& s) {
    s.plannerMeetingSearchText = "  ";
    s.plannerMeetingSuggestions.clear();
  });
  // The search for "ann" would have come due 60 ms into this step. No action is received, which
  // shows that it was cancelled.
  store.advance(200ms);
  store.finish();
}

TEST_F(PlannerMeetingTest, AFailedSearchKeepsTheListUnlessReconnectingIsNeeded) {
  auto store = planner();
  const std::vector<GooglePersonSuggestion> shown{somebody("Ann", "ann@example.com")};
  // Responses are sent straight to the feature here, so no search, account or debounce is needed
  // to reach each outcome.
  store.send(F::PlannerMeetingSearchResponse{shown}, [&](State& s) { s.plannerMeetingSuggestions = shown; });
  // A failed request is reported as a generic error and the earlier suggestions stay.
  store.send(F::PlannerMeetingSearchResponse{std::unexpected(Platform::Failure::of(GooglePeopleError::requestFailed(500)))},
             [](State& s) { s.plannerMeetingSearchError = AttendeeSearchError::generic; });
  // An unauthorized reply calls for a reconnect, and here the list is emptied as well.
  store.send(F::PlannerMeetingSearchResponse{std::unexpected(Platform::Failure::of(GooglePeopleError(GooglePeopleError::Code::unauthorized)))},
             [](State& s) {
               s.plannerMeetingSearchError = AttendeeSearchError::needsReconnect;
               s.plannerMeetingSuggestions.clear();
             });
  store.finish();
}

TEST_F(PlannerMeetingTest, SearchingFirstFindsTheAccountThenSearchesAndRefreshes) {
  // No preferred account is set below, so one must be found among these. The expected choice is
  // the second, not simply the first stored.
  accounts->emails = {"broken", "me@example.com"};
  directory["ann"] = {};
  // Bo's calendar could not be read before: the refresh asks nobody.
  Platform::Shared(SharedKeys::plannerMeetingContext).set({.selectedPeople = {somebody("Bo", "bo@example.com")}});
  State initial(std::nullopt, 60);
  initial.plannerParticipantAvailabilityByEmail["bo@example.com"] = {Access::unavailable, Visibility::hidden, {}, {}, std::nullopt};
  auto store = planner(std::move(initial));
  store.send(F::PlannerMeetingSearchTextChanged{"ann"}, [](State& s) { s.plannerMeetingSearchText = "ann"; });
  store.advance(120ms);
  // Without an account the first attempt changes no state and leads to resolving one. Once that is
  // stored, the search is performed again and a refresh follows.
  store.receive(F::PerformPlannerMeetingSearch{});
  store.receive(F::ResolvePreferredPlannerGoogleAccount{});
  store.receive(F::PreferredPlannerGoogleAccountResponse{std::string("me@example.com")}, [](State& s) {
    s.plannerMeetingContext.withLock([](PlannerMeetingContextState& c) { c.preferredGoogleAccountEmail = "me@example.com"; });
  });
  store.receive(F::PerformPlannerMeetingSearch{}, [](State& s) { s.isSearchingPlannerPeople = true; });
  store.receive(F::RefreshPlannerMeetingAvailability{});
  // The list stays empty: nobody was found, and "ann" is not an address that could be offered
  // itself.
  store.receive<F::PlannerMeetingSearchResponse>([](State& s) { s.isSearchingPlannerPeople = false; });
  store.finish();
  EXPECT_EQ(log->take(), std::vector<std::string>{"search ann via me@example.com limit 8"});
}

TEST_F(PlannerMeetingTest, ACancelledReconnectKeepsTheAccountAndWarns) {
  Platform::Shared(SharedKeys::plannerMeetingContext).set({.selectedPeople = {}, .preferredGoogleAccountEmail = "me@example.com"});
  auto store = planner();
  // Puts an error in place first, so that the tap below can be seen to clear it.
  store.send(F::PlannerMeetingSearchResponse{std::unexpected(Platform::Failure::of(GooglePeopleError(GooglePeopleError::Code::missingScope)))},
             [](State& s) { s.plannerMeetingSearchError = AttendeeSearchError::needsReconnect; });
  store.send(F::ReconnectPlannerGoogleForPeopleTapped{}, [](State& s) {
    s.isReauthenticatingPlannerGoogle = true;
    s.plannerMeetingSearchError.reset();
  });
  // The fake sign-in throws, so the flag is lowered again and a generic error takes the place of
  // the request to reconnect. The preferred account in the shared context is expected to stay
  // unchanged.
  store.receive<F::ReconnectPlannerGoogleForPeopleResponse>([](State& s) {
    s.isReauthenticatingPlannerGoogle = false;
    s.plannerMeetingSearchError = AttendeeSearchError::generic;
  });
  EXPECT_EQ(log->take(), std::vector<std::string>{"sign in"});  // never "remove me@example.com"
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  // Stops the test when no warning was set, since the next line dereferences the optional.
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, "Error reconnecting Google account.");
  store.finish();
}

}  // namespace
}  // namespace Vorna::Testing
