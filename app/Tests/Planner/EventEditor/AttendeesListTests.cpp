/*
 * Checks the rules of the attendees list on plain values, without building a widget. A test sets
 * the public fields of an AttendeesList, such as the query, the attendees and the permissions, and
 * reads back what the list derives from them; names, e-mails and time texts come from static
 * functions that need no list. Most cases sit in tables whose first column or expected text goes
 * to SCOPED_TRACE, so a failure names its row. The small builders at the top fill in the fields a
 * case does not care about.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"
#include "app/Tests/Planner/Meeting/MeetingTestSupport.hpp"

namespace Vorna {
namespace {

using ZelCore::Participant;
using ZelCore::ResponseStatus;

// The note, the accepted reply and the false self flag are fixed values; the normalising test
// compares them before and after to show that only the name and picture may change.
Participant person(std::string name, std::string email, std::optional<std::string> avatar = std::nullopt) {
  return Participant(std::move(avatar), "a note", std::move(name), std::move(email), false, ResponseStatus::accepted);
}

TEST(AttendeesList, NamesAndPicturesComeFromTheProfilesOnlyWhereTheParticipantLacksThem) {
  // The keys are lower-case e-mails. One profile has a padded name, which must come out trimmed,
  // and the other a blank one, which must count as no name at all.
  const AttendeesList::Profiles profiles{
      {"ada@x.org", CachedPersonProfile("  Ada Lovelace ", "ada@x.org", "https://x.org/ada.png", Platform::Date(0))},
      {"nameless@x.org", CachedPersonProfile("  ", "nameless@x.org", std::nullopt, Platform::Date(0))}};
  struct Row {
    const char* name;
    Participant in;
    std::string displayName;
    std::optional<std::string> avatar;
  };
  const std::vector<Row> rows{
      {"blank e-mail comes back unchanged", person("", "  "), "", std::nullopt},
      {"no profile, blank name: the e-mail as stored", person("  ", "Bob@X.org"), "Bob@X.org", std::nullopt},
      {"no profile, a padded name stays padded", person("  Bob  ", "bob@x.org"), "  Bob  ", std::nullopt},
      {"profile, name repeating the e-mail", person("ADA@X.ORG", "Ada@x.org"), "Ada Lovelace", "https://x.org/ada.png"},
      {"profile, own short name wins", person(" Ada ", "ada@x.org"), "Ada", "https://x.org/ada.png"},
      {"profile, own picture wins", person("", "ada@x.org", "https://me/pic"), "Ada Lovelace", "https://me/pic"},
      {"profile without a name, no name", person("", "Nameless@x.org"), "Nameless@x.org", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Participant out = AttendeesList::normalizedParticipant(row.in, profiles);
    EXPECT_EQ(out.displayName(), row.displayName);
    EXPECT_EQ(out.avatarURL(), row.avatar);
    EXPECT_EQ(out.email(), row.in.email());
    EXPECT_EQ(out.comment, row.in.comment);
    EXPECT_EQ(out.status, row.in.status);
    EXPECT_EQ(out.isSelf(), row.in.isSelf());
  }

  // The same person is listed twice, first and last, to show that the result keeps the length and
  // order of the input.
  const std::vector<Participant> list{person("", "ada@x.org"), person("Bob", "bob@x.org"), person("", "ada@x.org")};
  const auto normalized = AttendeesList::normalizedParticipants(list, profiles);
  ASSERT_EQ(normalized.size(), 3U);
  EXPECT_EQ(normalized[0].displayName(), "Ada Lovelace");
  EXPECT_EQ(normalized[1].displayName(), "Bob");
  EXPECT_EQ(normalized[2], normalized[0]);  // duplicates stay, each normalised
  EXPECT_TRUE(AttendeesList::normalizedParticipants({}, profiles).empty());
  // Without profiles the blank name falls back to the e-mail, so the call works before any profile
  // is known.
  EXPECT_EQ(AttendeesList::normalizedParticipants(list, {})[0].displayName(), "ada@x.org");
}

GooglePersonSuggestion found(std::string name, std::string email) { return {std::move(name), std::move(email), {}}; }

// Sets just the two fields the row marks depend on; the busy events keep their default.
ParticipantCalendarAvailabilityState availability(ParticipantCalendarAccessStatus access,
                                                  ParticipantCalendarVisibility visibility) {
  ParticipantCalendarAvailabilityState state;
  state.accessStatus = access;
  state.visibility = visibility;
  return state;
}

TEST(AttendeesList, TheAreaAboveTheSearchFieldFollowsTheQueryTheAttendeesAndRemoval) {
  using Content = AttendeesList::Content;
  struct Row {
    const char* name;
    bool adding;
    bool removing;
    const char* query;
    bool hasAttendees;
    Content content;
    bool clearButton;
  };
  // A search needs both permission to add and a query with something other than blanks, and it
  // then outranks the removable rows. The clear button looks at the query alone: "ad" without
  // permission to add still shows plain rows together with the button, while "  \n" shows none.
  const Row rows[] = {
      {"a query while adding", true, true, "ad", true, Content::searchResults, true},
      {"blanks only keep the list", true, true, "  \n", true, Content::removableRows, false},
      {"no attendees", true, false, "", false, Content::empty, false},
      {"a query without adding is no search", false, false, "ad", true, Content::plainRows, true},
      {"removable rows", false, true, "", true, Content::removableRows, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AttendeesList list;
    list.allowsAddingAttendees = row.adding;
    list.allowsRemovingAttendees = row.removing;
    list.searchText = row.query;
    // Rows without attendees leave the vector empty, which is what leads to Content::empty.
    if (row.hasAttendees) list.attendees = {person("Ann", "ann@x.org")};
    EXPECT_EQ(list.content(), row.content);
    EXPECT_EQ(list.showsClearButton(), row.clearButton);
  }
  // The text for an empty list depends on whether adding is allowed, since the search hint makes
  // sense only to someone who can add people.
  AttendeesList readOnly;
  EXPECT_STREQ(readOnly.emptyStateKey(), "No participants yet");
  readOnly.allowsAddingAttendees = true;
  EXPECT_STREQ(readOnly.emptyStateKey(), "Search for participants to add");
}

TEST(AttendeesList, SearchResultsHideAttendeesAndPreferTheErrorBoxes) {
  using Results = AttendeesList::Results;
  AttendeesList list;
  list.allowsAddingAttendees = true;
  list.attendees = {person("Ann", " ANN@x.org ")};
  list.searchText = " an ";
  list.suggestions = {found("Ann", "ann@x.org"), found("Anna", "anna@x.org"), found("Bob", "bob@x.org")};
  // The attendee (matched trimmed and in any case) and the non-matching person are left out.
  ASSERT_EQ(list.filteredSuggestions().size(), 1U);
  EXPECT_EQ(list.filteredSuggestions()[0].email, "anna@x.org");
  EXPECT_EQ(list.results(), Results::suggestions);

  struct Row {
    const char* name;
    std::optional<AttendeeSearchError> error;
    bool anyMatch;
    bool searching;
    Results results;
  };
  // An error is looked at before anything else: the second row has matches and a running search
  // and still gives the error box. Without an error or a match, the running search decides between
  // an empty area and the hint, so the hint does not appear while results may still arrive.
  const Row rows[] = {
      {"reconnect wins over suggestions", AttendeeSearchError::needsReconnect, true, false, Results::reconnect},
      {"error wins over suggestions", AttendeeSearchError::generic, true, true, Results::error},
      {"nothing yet while searching", std::nullopt, false, true, Results::nothing},
      {"the hint once the search ended", std::nullopt, false, false, Results::hint},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AttendeesList copy = list;
    copy.searchError = row.error;
    copy.isSearching = row.searching;
    // No suggestion matches "zed", so the filtered list is empty although the suggestions
    // themselves are still there.
    if (!row.anyMatch) copy.searchText = "zed";
    EXPECT_EQ(copy.results(), row.results);
  }

  // Adding an attendee shows progress even with no search running, and it disables the suggestions
  // so that a second one cannot be chosen meanwhile.
  AttendeesList busy = list;
  EXPECT_FALSE(busy.showsProgress());
  EXPECT_TRUE(busy.suggestionsEnabled());
  busy.isAddingAttendee = true;
  EXPECT_TRUE(busy.showsProgress());
  EXPECT_FALSE(busy.suggestionsEnabled());
}

TEST(AttendeesList, SuggestedTimesShowWhileNoQueryIsTyped) {
  AttendeesList list;
  list.searchText = "ann";
  EXPECT_FALSE(list.showsAvailabilitySuggestions());  // none to show
  // Only the presence of a slot matters here; the dates are arbitrary.
  list.availabilitySuggestions = {ParticipantAvailabilitySuggestion{Platform::Date(0), Platform::Date(1800), {}}};
  EXPECT_TRUE(list.showsAvailabilitySuggestions());  // adding not allowed: whatever the query
  list.allowsAddingAttendees = true;
  EXPECT_FALSE(list.showsAvailabilitySuggestions());
  // A query of blanks counts as no query, so the times come back without the field being emptied.
  list.searchText = " \t";
  EXPECT_TRUE(list.showsAvailabilitySuggestions());
}

TEST(AttendeesList, EachRowShowsItsAvailabilityByTheNormalisedEmail) {
  using Control = AttendeesList::AvailabilityControl;
  using Access = ParticipantCalendarAccessStatus;
  using Visibility = ParticipantCalendarVisibility;
  struct Row {
    const char* name;
    std::optional<ParticipantCalendarAvailabilityState> state;
    bool isSelf;
    std::optional<double> dot;
    std::optional<std::string> statusKey;
    Control control;
  };
  // The dot needs an available calendar: full opacity when its events are shown, 0.35 when they
  // are hidden. The status line belongs to probing and unavailable calendars. The user's own row
  // follows the same rules for dot and line but never gets a control, neither the eye nor the
  // spinner.
  const Row rows[] = {
      {"no entry", std::nullopt, false, std::nullopt, std::nullopt, Control::none},
      {"unknown", availability(Access::unknown, Visibility::shown), false, std::nullopt, std::nullopt, Control::none},
      {"probing", availability(Access::probing, Visibility::hidden), false, std::nullopt,
       "event_editor.participant_availability.loading", Control::progress},
      {"available, shown", availability(Access::available, Visibility::shown), false, 1.0, std::nullopt,
       Control::eyeShown},
      {"available, hidden", availability(Access::available, Visibility::hidden), false, 0.35, std::nullopt,
       Control::eyeHidden},
      {"unavailable", availability(Access::unavailable, Visibility::hidden), false, std::nullopt,
       "event_editor.participant_availability.unavailable", Control::none},
      {"the user, available: a dot, no eye", availability(Access::available, Visibility::shown), true, 1.0,
       std::nullopt, Control::none},
      {"the user, probing: the line, no spinner", availability(Access::probing, Visibility::hidden), true,
       std::nullopt, "event_editor.participant_availability.loading", Control::none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AttendeesList list;
    const Participant attendee(std::nullopt, std::nullopt, "Ann", " Ann@X.org ", row.isSelf,
                               ResponseStatus::accepted);
    // The entry is written only when the row has a state, because operator[] would otherwise
    // create one and the case without an entry would go untested.
    if (row.state) list.availabilityStatesByEmail["ann@x.org"] = *row.state;
    EXPECT_EQ(list.availabilityDotOpacity(attendee), row.dot);
    EXPECT_EQ(list.availabilityStatusKey(attendee), row.statusKey);
    EXPECT_EQ(list.availabilityControl(attendee), row.control);
  }
}

TEST(AttendeesList, NamesFallBackToTheEmailWhichShowsOnlyWhenItSaysSomethingElse) {
  struct Row {
    const char* name;
    const char* email;
    const char* shown;
    bool showsEmail;
  };
  const Row rows[] = {
      {"   ", "ann@x.org", "ann@x.org", false},
      {" ANN@x.org ", "ann@x.org", "ANN@x.org", false},
      {"Ann", "ann@x.org", "Ann", true},
      {"Ann", "", "Ann", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AttendeesList::shownName(row.name, row.email), row.shown);
    EXPECT_EQ(AttendeesList::showsEmail(row.name, row.email), row.showsEmail);
  }
}

TEST(AttendeesList, ASuggestedTimeReadsItsDayAndBothTimes) {
  using MeetingTesting::at;
  const auto calendar = MeetingTesting::berlin();
  // The current time is passed in and the calendar is fixed to Berlin, so the expected texts do
  // not depend on the machine's clock or time zone.
  const Platform::Date now = at(2024, 3, 13, 8);  // a Wednesday
  struct Row {
    Platform::Date start;
    Platform::Date end;
    const char* text;
  };
  // The day is read from the start and never repeated for the end, so a slot from 23:30 to 00:30
  // still says "Today". The next day shows as a weekday, while one ten days ahead needs its date,
  // because a bare weekday would be ambiguous.
  const Row rows[] = {
      {at(2024, 3, 13, 14), at(2024, 3, 13, 15), "Today 14:00-15:00"},
      {at(2024, 3, 14, 9), at(2024, 3, 14, 9, 30), "Thu 09:00-09:30"},
      {at(2024, 3, 23, 9), at(2024, 3, 23, 10), "23/03 09:00-10:00"},
      {at(2024, 3, 13, 23, 30), at(2024, 3, 14, 0, 30), "Today 23:30-00:30"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const ParticipantAvailabilitySuggestion suggestion{row.start, row.end, {}};
    EXPECT_EQ(AttendeesList::suggestionTimeText(suggestion, now, calendar), row.text);
  }
}

}  // namespace
}  // namespace Vorna
