// Attendees: the people search and its pause, adding and removing guests, the user's own entry
// and reply, reconnecting the account, the profile cache, and the attendees the editor shows.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using F = EditorFeature;
using State = EditorState;
using ZelCore::Event;
using ZelCore::Participant;
using ZelCore::ResponseStatus;

// The warning lives in a shared value outside the editor's state, so the expected state changes do
// not cover it and tests have to read it here. Empty means that nothing is being reported.
std::optional<std::string> warningTitle() {
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  return warning ? std::optional(warning->title) : std::nullopt;
}

// --- search

TEST_F(EventEditorTest, KeystrokesWithinThePauseLeadToOneSearchAfterTheLast) {
  // Ann is already invited under a lower-case address, while the directory gives hers in capitals;
  // the two must be seen as the same person.
  keep(googleEvent("E1", {person("ann@example.com", "Ann")}));
  directory["bo"] = {suggestion("Ann", "ANN@example.com"), suggestion("Bo", "bo@example.com")};
  auto store = editor(State("E1"));
  store.send(F::AttendeeSearchTextChanged{"b"}, [](State& s) { s.attendeeSearchText = "b"; });
  store.advance(100ms);
  store.send(F::AttendeeSearchTextChanged{" bo"}, [](State& s) { s.attendeeSearchText = " bo"; });
  store.advance(100ms);
  store.send(F::AttendeeSearchTextChanged{" bo "}, [](State& s) { s.attendeeSearchText = " bo "; });
  // Each keystroke starts the pause again. The last one comes at 200 ms, so nothing may be asked
  // up to 319 ms, and the search starts at 320 ms, which is 120 ms after it.
  store.advance(119ms);
  EXPECT_TRUE(log->take().empty());
  store.advance(1ms);
  store.receive(F::PerformAttendeeSearch{}, [](State& s) { s.isSearchingAttendees = true; });
  // The invited Ann is left out, whatever her address's letter case.
  store.receive<F::AttendeeSearchResponse>([](State& s) {
    s.isSearchingAttendees = false;
    s.attendeeSuggestions = {suggestion("Bo", "bo@example.com")};
  });
  // One request for three keystrokes. The text is trimmed for the query, while the state keeps it
  // as typed, blanks included.
  EXPECT_EQ(log->take(), std::vector<std::string>{"search bo via me@example.com limit 8"});
  // Blank text stops everything without asking anybody.
  store.send(F::AttendeeSearchTextChanged{"x"}, [](State& s) { s.attendeeSearchText = "x"; });
  // The search for "x" is still waiting in its pause; blank text has to cancel it and also drop
  // the suggestions already shown.
  store.send(F::AttendeeSearchTextChanged{"   "}, [](State& s) {
    s.attendeeSearchText = "   ";
    s.attendeeSuggestions.clear();
  });
  // Far longer than the pause, so a search that had not been cancelled would show up in the log.
  store.advance(1s);
  EXPECT_TRUE(log->take().empty());
  store.finish();
}

// Only the typed text may change the state. The other actions are sent directly to show that each
// of them refuses a local event by itself, and the empty log shows that no service was asked.
TEST_F(EventEditorTest, ALocalEventKeepsTheTextButSearchesNobody) {
  keep(localEvent("E1"));
  auto store = editor(State("E1"));
  store.send(F::AttendeeSearchTextChanged{"ann"}, [](State& s) { s.attendeeSearchText = "ann"; });
  store.send(F::PerformAttendeeSearch{});
  store.advance(1s);
  store.send(F::AttendeeSelected{suggestion("Ann", "ann@example.com")});
  store.send(F::ReconnectGoogleForPeopleTapped{});
  store.send(F::LoadAttendeeAvatars{});
  EXPECT_TRUE(log->take().empty());
  store.finish();
}

TEST_F(EventEditorTest, SearchFailuresAskToReconnectOrKeepWhatWasFound) {
  struct Row {
    const char* name;
    Platform::Failure failure;
    AttendeeSearchError kind;
    bool keepsSuggestions;
  };
  // Both failures end the search and set an error. Missing permission also clears the suggestions,
  // while a server error leaves the earlier ones in place.
  const Row rows[] = {
      {"missing permission", Platform::Failure::of(GooglePeopleError(GooglePeopleError::Code::unauthorized)),
       AttendeeSearchError::needsReconnect, false},
      {"a server error", Platform::Failure::of(GooglePeopleError::requestFailed(500)), AttendeeSearchError::generic, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    keep(googleEvent("E1"));
    State initial("E1");
    initial.attendeeSuggestions = {suggestion("Bo", "bo@example.com")};
    // Starts in the middle of a search, so that the answer has a running flag to take down.
    initial.isSearchingAttendees = true;
    auto store = editor(initial);
    // The answer is sent by hand, so neither the pause nor the directory plays a part in this
    // test.
    store.send(F::AttendeeSearchResponse{std::unexpected(row.failure)}, [&](State& s) {
      s.isSearchingAttendees = false;
      s.attendeeSearchError = row.kind;
      if (!row.keepsSuggestions) s.attendeeSuggestions.clear();
    });
    // A failed search is reported in the editor's own state and must not raise the shared warning.
    EXPECT_FALSE(warningTitle());
    store.finish();
  }
}

TEST_F(EventEditorTest, AnEmptyAnswerOffersTheTypedAddress) {
  keep(googleEvent("E1"));
  State initial("E1");
  initial.attendeeSearchText = "cy@example.com";
  auto store = editor(initial);
  store.send(F::AttendeeSearchResponse{std::vector<GooglePersonSuggestion>{}}, [](State& s) {
    s.attendeeSuggestions = GooglePersonSuggestion::withTypedEmailFallback({}, "cy@example.com", {});
  });
  // The expected list above comes from the same helper as the real one, so both could be empty and
  // still agree. This makes sure that one suggestion is really offered.
  EXPECT_EQ(store.state().attendeeSuggestions.size(), 1U);
  store.send(F::ClearAttendeeSearch{}, [](State& s) {
    s.attendeeSearchText.clear();
    s.attendeeSuggestions.clear();
  });
  store.finish();
}

// --- guests

TEST_F(EventEditorTest, AGuestIsAddedOnceAndTheUsersOwnEntryIsKept) {
  // Another person organises; the user declined under their own name.
  Event event = googleEvent("E1", {person("org@example.com", "Olga"),
                                   person("Me@Example.com", "Maria M.", false, ResponseStatus::declined)});
  // Neither attendee carries the self mark, so the user has to be recognised by comparing the
  // account's address without regard to letter case.
  event.organizer = person("org@example.com", "Olga");
  keep(event);
  auto store = editor(State("E1"));
  store.send(F::AttendeeSelected{suggestion("Olga", " ORG@example.com")});  // already invited
  store.send(F::AttendeeSelected{suggestion("Bo", "bo@example.com")}, [&](State& s) {
    // The first change keeps the untouched event as the baseline, which is what the edit is later
    // compared with.
    s.pendingEventEditBaseline = event;
    s.pendingEventEdit = event;
    // The user's entry gains the self mark and nothing else: its name, its address as written and
    // its declined reply all stay. The new guest goes to the end.
    s.pendingEventEdit->attendees = {person("org@example.com", "Olga"),
                                     person("Me@Example.com", "Maria M.", true, ResponseStatus::declined),
                                     person("bo@example.com", "Bo")};
    // Only the guest just added is switched to shown. The others get default entries, and the keys
    // are addresses in lower case.
    s.participantAvailabilityByEmail["bo@example.com"].visibility = ParticipantCalendarVisibility::shown;
    s.participantAvailabilityByEmail["org@example.com"] = {};
    s.participantAvailabilityByEmail["me@example.com"] = {};
  });
  store.receive(F::RefreshParticipantAvailability{});  // not on the list: nothing to read
  store.finish();
}

// The counterpart of the test above: with no entry under the account's address, adding a guest
// also puts the user at the front of the list, named "You" and already accepted.
TEST_F(EventEditorTest, WithoutAnOwnEntryTheUserIsAddedAccepted) {
  Event event = googleEvent("E1", {person("ann@example.com", "Ann")});
  keep(event);
  auto store = editor(State("E1"));
  store.send(F::AttendeeSelected{suggestion("Bo", "bo@example.com")}, [&](State& s) {
    s.pendingEventEditBaseline = event;
    s.pendingEventEdit = event;
    s.pendingEventEdit->attendees = {person(account, "You", true, ResponseStatus::accepted),
                                     person("ann@example.com", "Ann"), person("bo@example.com", "Bo")};
    for (const char* email : {"ann@example.com", account}) s.participantAvailabilityByEmail[email] = {};
    s.participantAvailabilityByEmail["bo@example.com"].visibility = ParticipantCalendarVisibility::shown;
  });
  store.receive(F::RefreshParticipantAvailability{});
  store.finish();
}

TEST_F(EventEditorTest, RemovingTakesEveryEntryOfTheAddressButNeverTheUser) {
  Event event = googleEvent("E1", {person(account, "Me", true, ResponseStatus::accepted), person("ann@example.com", "Ann"),
                                   person(" ANN@example.com", "Ann again"), person("bo@example.com", "Bo")});
  keep(event);
  State initial("E1");
  // Only Ann has an availability entry at the start, so the test can tell the one that is erased
  // from those that are added for the people who remain.
  initial.participantAvailabilityByEmail["ann@example.com"] = {};
  auto store = editor(initial);
  // Neither the user's own entry nor an unknown address may change anything, not even by starting
  // a pending edit.
  store.send(F::AttendeeRemoved{person(account, "Me", true)});
  store.send(F::AttendeeRemoved{person("nobody@example.com")});
  // Both of Ann's entries match once blanks and letter case are ignored, so a single removal takes
  // the list from four people to two. Her availability goes with them.
  store.send(F::AttendeeRemoved{person("Ann@example.com", "Ann")}, [&](State& s) {
    s.pendingEventEditBaseline = event;
    s.pendingEventEdit = event;
    s.pendingEventEdit->attendees = {person(account, "Me", true, ResponseStatus::accepted), person("bo@example.com", "Bo")};
    s.participantAvailabilityByEmail.erase("ann@example.com");
    s.participantAvailabilityByEmail[account] = {};
    s.participantAvailabilityByEmail["bo@example.com"] = {};
  });
  store.finish();
}

TEST_F(EventEditorTest, TheOwnReplyChangesOnlyOnGoogleAndWarnsWithoutAnOwnEntry) {
  Event google = googleEvent("E1", {person(account, "Me", true), person("ann@example.com", "Ann")});
  keep(google);
  auto store = editor(State("E1"));
  // Only the status of the own entry changes; the other guest and the baseline stay as they were.
  store.send(F::UpdateResponseStatus{ResponseStatus::tentative}, [&](State& s) {
    s.pendingEventEditBaseline = google;
    s.pendingEventEdit = google;
    s.pendingEventEdit->attendees[0].status = ResponseStatus::tentative;
  });
  store.finish();

  // A Google event in which the user has no entry: there is nothing to carry the reply, so the
  // state stays as it is and the shared warning is raised.
  keep(googleEvent("E2", {person("ann@example.com", "Ann")}));
  auto without = editor(State("E2"));
  without.send(F::UpdateResponseStatus{ResponseStatus::accepted});
  EXPECT_EQ(warningTitle(), "Error updating response status.");
  without.finish();

  // The local store keeps no replies: nothing changes and nothing is reported.
  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  Event local = localEvent("E3");
  // The user does have an own entry here, so it is the local source, and not a missing entry, that
  // stops the reply.
  local.attendees = {person("me@example.com", "Me", true), person("ann@example.com", "Ann")};
  keep(local);
  auto onLocal = editor(State("E3"));
  onLocal.send(F::UpdateResponseStatus{ResponseStatus::declined});
  EXPECT_FALSE(onLocal.state().hasPendingEventEditChanges());
  // The warning was reset before this case, so a title found here could only come from the local
  // event.
  EXPECT_FALSE(warningTitle());
  onLocal.finish();
}

// --- reconnecting

TEST_F(EventEditorTest, ACancelledReconnectKeepsTheAccountAndSaysSo) {
  // No signed-in account is prepared, and that is how the sign-in ends as cancelled in this test.
  keep(googleEvent("E1"));
  auto store = editor(State("E1"));
  store.send(F::ReconnectGoogleForPeopleTapped{}, [](State& s) { s.isReauthenticatingGoogle = true; });
  // The running flag has to come down on failure as well, and the error is set so that the search
  // shows its trouble.
  store.receive<F::ReconnectGoogleForPeopleResponse>([](State& s) {
    s.isReauthenticatingGoogle = false;
    s.attendeeSearchError = AttendeeSearchError::generic;
  });
  EXPECT_EQ(log->take(), std::vector<std::string>{"sign in"});  // never "remove"
  EXPECT_EQ(warningTitle(), "Error reconnecting Google account.");
  store.finish();
}

TEST_F(EventEditorTest, AReconnectThatWorksSearchesAgainAtOnce) {
  keep(googleEvent("E1"));
  // Setting the account makes the sign-in succeed with the same address that the event belongs to.
  accounts->signedIn = account;
  directory["ann"] = {suggestion("Ann", "ann@example.com")};
  State initial("E1");
  initial.attendeeSearchText = "ann";
  initial.attendeeSearchError = AttendeeSearchError::needsReconnect;
  auto store = editor(initial);
  // The old error goes as soon as the user taps, before the outcome is known; a failed attempt
  // sets a new one.
  store.send(F::ReconnectGoogleForPeopleTapped{}, [](State& s) {
    s.isReauthenticatingGoogle = true;
    s.attendeeSearchError.reset();
  });
  store.receive<F::ReconnectGoogleForPeopleResponse>([](State& s) { s.isReauthenticatingGoogle = false; });
  // The clock is not advanced, so the search follows the answer directly instead of waiting for
  // the typing pause.
  store.receive(F::PerformAttendeeSearch{}, [](State& s) { s.isSearchingAttendees = true; });
  store.receive<F::AttendeeSearchResponse>([](State& s) {
    s.isSearchingAttendees = false;
    s.attendeeSuggestions = {suggestion("Ann", "ann@example.com")};
  });
  EXPECT_EQ(log->take(), (std::vector<std::string>{"sign in", "search ann via me@example.com limit 8"}));
  store.finish();
}

// --- names and pictures

TEST_F(EventEditorTest, FillingInNamesFakesNoChangeOfAnOccurrence) {
  // One guest has a blank name that a profile can fill in, and the user has a name but no profile.
  Event occurrence = googleEvent("E1", {person("ann@example.com", "  "), person(account, "Me", true)});
  occurrence.recurringEventId = "S1";
  occurrence.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
  keep(occurrence);
  profiles["ann@example.com"] = {.displayName = "Ann Smith", .email = "ann@example.com",
                                 .photoURL = "https://example.com/ann.png"};
  auto store = editor(State("E1"));
  store.send(F::OnAppear{}, [&](State& s) {
    // The occurrence is stored as it stands when the editor appears. Names filled in later must
    // not alter this copy or the event, or they would pass for an edit by the user.
    s.pendingRecurringEdit = occurrence;
    s.participantAvailabilityByEmail["ann@example.com"] = {};
    s.participantAvailabilityByEmail[account] = {};
  });
  // Throws away what appearing has logged, so that the later check sees the profile lookup alone.
  log->take();
  store.send(F::LoadAttendeeAvatars{});
  store.receive<F::AttendeeAvatarsResponse>([&](State& s) {
    // The answer goes into the shared profile cache and nowhere else; the event's attendees are
    // left untouched.
    s.cachedPersonProfiles.withLock([&](F::Profiles& cache) {
      cache.insert_or_assign("ann@example.com", CachedPersonProfile("Ann Smith", "ann@example.com",
                                                                    "https://example.com/ann.png", now));
      // No profile was found for the user, so the name from the event is cached without a picture.
      cache.insert_or_assign(account, CachedPersonProfile("Me", account, std::nullopt, now));
    });
  });
  EXPECT_EQ(log->take(), (std::vector<std::string>{"profiles via me@example.com: ann@example.com me@example.com"}));
  EXPECT_FALSE(store.state().hasPendingRecurringEditChanges());
  // The names are shown all the same.
  const auto shown = State::editorAttendees(store.state().editedEvent(), store.state().cachedPersonProfiles.value());
  // The cached name replaces the blank one only while the list is built for display, so showing it
  // leaves the event unchanged.
  EXPECT_EQ(shown.at(0).displayName(), "Ann Smith");
  store.finish();
}

// The lookup at the end follows from the merges: p5 then has both a name and a picture and is not
// asked for again, while p6 still lacks a picture. The blank address is dropped and the repeated
// new one is asked for once, in lower case.
TEST(EventEditorProfiles, TheCacheKeepsTheNewestThousandAndCompleteProfilesAreNotAskedAgain) {
  F::Profiles cache;
  std::vector<CachedPersonProfile> many;
  // One more than the cache holds, with dates rising from 1000, so p0 is the oldest and the only
  // one that has to go.
  for (int i = 0; i < 1001; ++i) {
    many.emplace_back("P" + std::to_string(i), "p" + std::to_string(i) + "@example.com", std::nullopt,
                      Platform::Date(1000.0 + i));
  }
  F::mergeCachedPersonProfiles(cache, many);
  EXPECT_EQ(cache.size(), 1000U);
  EXPECT_FALSE(cache.contains("p0@example.com"));  // the oldest went
  EXPECT_TRUE(cache.contains("p1000@example.com"));

  // A merge keeps what the newcomer lacks and the later date.
  F::mergeCachedPersonProfiles(cache, {CachedPersonProfile("", " P5@Example.com", "https://example.com/5.png", Platform::Date(1.0))});
  // The newcomer's address is normalised and so lands on the existing p5. Its blank name does not
  // overwrite "P5", its picture fills the gap, and the date stays at 1000 + 5 because 1.0 is
  // earlier.
  const CachedPersonProfile& merged = cache.at("p5@example.com");
  EXPECT_EQ(merged.displayName, "P5");
  EXPECT_EQ(merged.remoteAvatarURL, "https://example.com/5.png");
  EXPECT_EQ(merged.lastUpdated, Platform::Date(1005.0));

  // Complete profiles, however old, are not looked up; blank and repeated addresses neither.
  EXPECT_EQ(F::emailsNeedingProfileLookup({"P5@example.com", "p6@example.com", " ", "new@example.com", "NEW@example.com"},
                                          cache),
            (std::vector<std::string>{"p6@example.com", "new@example.com"}));
}

// --- the attendees shown

TEST(EventEditorAttendeesShown, TheUserIsShownFirstOnGoogleAndOnlyAloneHidesEverybody) {
  Event google = EventEditorTest::googleEvent("E1", {person("ann@example.com", "Ann"), person("", "No address")});
  google.organizer = person("org@example.com", "Olga");
  const F::Profiles none;
  auto shown = State::editorAttendees(google, none);
  // Ann, the guest without an address and the user, who is added in front because no entry has the
  // account's address.
  ASSERT_EQ(shown.size(), 3U);
  EXPECT_EQ(shown[0].email(), EventEditorTest::account);
  EXPECT_TRUE(shown[0].isSelf());
  EXPECT_EQ(shown[0].status, ResponseStatus::accepted);
  EXPECT_EQ(shown[0].displayName(), "Olga");
  EXPECT_EQ(State::otherAttendees(google, none).size(), 2U);  // the address-less one stays

  // The same people with an Apple source: the list comes back as it is, without the user added.
  Event local = google;
  local.source = ZelCore::CalendarSource::appleCalendar();
  EXPECT_EQ(State::editorAttendees(local, none), local.attendees);

  // With nobody but the user there is no one to show, even though the event has an entry. The
  // blanks and capitals in the address do not hide the match.
  Event alone = EventEditorTest::googleEvent("E2", {person(" ME@example.com ", "unknown")});
  EXPECT_TRUE(State::editorAttendees(alone, none).empty());

  Event named = EventEditorTest::googleEvent("E3", {person("ann@example.com", "Ann"), person("me@example.com", " UNKNOWN ")});
  shown = State::editorAttendees(named, none);
  // An entry that already exists keeps its place, here the second; only a missing one is put in
  // front. "unknown" in whatever letter case, blanks aside, counts as no name.
  EXPECT_EQ(shown[1].displayName(), "You");
  EXPECT_TRUE(shown[1].isSelf());
  EXPECT_EQ(State::selfDisplayName(std::nullopt), "You");
  // A blank name is treated like a missing one, while a real name is only trimmed.
  EXPECT_EQ(State::selfDisplayName("   "), "You");
  EXPECT_EQ(State::selfDisplayName(" Maria "), "Maria");
}

}  // namespace
}  // namespace Vorna::Testing
