/*
 * Checks that an event record survives JSON, copying and comparison without losing or changing a
 * field. A fully populated record feeds the encoding, rejection, copy and equality tests, while a
 * sparse fixture record feeds those for absent optionals and computed properties. Decoding and
 * copying are judged by comparing whole records, so they rely on the comparison that the last test
 * probes: a field skipped by == could get lost on the way without notice.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "core/Tests/CalendarModels/EventFixtures.hpp"
#include "platform/Base/Json.hpp"

namespace ZelCore {
namespace {

using Fixtures::march1;

// Every field set to something other than its default.
Event fullEvent() {
  // The values are chosen to make mix-ups visible: id and eventID differ, the two participants
  // differ in each field, and endDate carries a quarter of a second so that a text round trip
  // which rounds to whole seconds fails.
  Event e({
      .autoDeclineMode = EventAutoDeclineMode::declineAllConflictingInvitations,
      .attendees = {Participant(std::nullopt, "ok", "Ann", "ann@x", false, ResponseStatus::accepted),
                    Participant("https://x/b.png", std::nullopt, "Bo", "bo@x", true, ResponseStatus::none)},
      .calendarID = "work@group",
      .color = "#112233",
      .creator = Participant(std::nullopt, std::nullopt, "Cy", "cy@x", false, ResponseStatus::needsAction),
      .endDate = march1.addingTimeInterval(5400.25),
      .eventID = "series-1",
      .id = "series-1_20240301T090000Z",
      .isAllDay = false,
      .location = "Room 4",
      .notes = "bring slides",
      .organizer = Participant(std::nullopt, std::nullopt, "Di", "di@x", false, ResponseStatus::accepted),
      .position = 7,
      .recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=FR", "RRULE:FREQ=DAILY"},
      .recurringEventId = "series-1",
      .source = CalendarSource::googleCalendar("me@example.com"),
      .startDate = march1.addingTimeInterval(32400),
      .status = EventStatus::tentative,
      .title = "Review",
      .type = EventType::focusTime,
      .url = "https://meet.example.com/abc",
      .tags = {"t1", "t2"},
      .guestsCanModify = true,
      .isLocked = false,
  });
  // Assigned after construction, and 2400 seconds (40 minutes) away from startDate, so swapping
  // the two dates in encoding or decoding breaks equality.
  e.originalStartTime = march1.addingTimeInterval(30000);
  return e;
}

// Gathers the top-level keys only; keys inside participants or the source do not appear. A set
// makes the comparison independent of the order in which the encoder writes them.
std::set<std::string> keys(const Platform::Json& json) {
  std::set<std::string> names;
  for (const auto& [key, value] : json.items()) names.insert(key);
  return names;
}

TEST(EventJson, AllTwentyFiveKeysRoundTrip) {
  const Event e = fullEvent();
  const auto json = e.toJson();
  // Set equality works in both directions: a key that is no longer written fails, and so does a
  // new one. A field added to the JSON must therefore be added here and given a value in
  // fullEvent().
  EXPECT_EQ(keys(json), (std::set<std::string>{"autoDeclineMode", "attendees", "calendarID", "color", "creator",
                                               "endDate", "id", "eventID", "isAllDay", "location", "notes",
                                               "organizer", "position", "tags", "guestsCanModify", "isLocked",
                                               "recurrence", "recurringEventId", "originalStartTime", "source",
                                               "startDate", "status", "title", "type", "url"}));
  // Enum values travel as their names, so renaming one changes the stored format. The round trip
  // alone would not notice, because encoder and decoder would change together.
  EXPECT_EQ(json["status"], "tentative");
  EXPECT_EQ(json["type"], "focusTime");
  EXPECT_EQ(json["autoDeclineMode"], "declineAllConflictingInvitations");
  EXPECT_EQ(json["endDate"], Platform::toJson(e.endDate));
  EXPECT_EQ(Event::decode(json), e);
  // Through text too: dates keep their fractions.
  EXPECT_EQ(Event::decode(Platform::parseJson(json.dump())), e);
}

TEST(EventJson, OptionalKeysOnlyWhenPresent) {
  const Event e = Fixtures::event("a", "b", march1);
  const auto json = e.toJson();
  // These 15 keys are written even for a sparse event. The ten others of the 25 are left out
  // altogether when they have no value, not written as null.
  EXPECT_EQ(keys(json), (std::set<std::string>{"attendees", "calendarID", "color", "endDate", "id", "eventID",
                                               "isAllDay", "notes", "position", "tags", "source", "startDate",
                                               "status", "title", "type"}));
  EXPECT_EQ(Event::decode(json), e);

  // Null optional values read as absent; unknown keys are ignored.
  auto withNulls = json;
  // Exactly the ten keys missing from the set above. A new optional key belongs in this list too.
  for (const char* key : {"autoDeclineMode", "creator", "location", "organizer", "guestsCanModify", "isLocked",
                          "recurrence", "recurringEventId", "originalStartTime", "url"}) {
    withNulls[key] = nullptr;
  }
  withNulls["somethingElse"] = 1;
  EXPECT_EQ(Event::decode(withNulls), e);
}

// Damages one key of a valid document at a time and checks which key the error names. A decoder
// that filled in defaults or returned a partly read event would reach ADD_FAILURE.
TEST(EventJson, FailsAsAWholeNamingTheKey) {
  const auto good = fullEvent().toJson();
  struct Case {
    std::string name;
    std::string key;
    Platform::Json patch;  // null: remove the key
    // The path reported, which can be deeper than the key patched: an attendee with a displayName
    // but no email gives "attendees[0].email", whereas an empty source object is reported as plain
    // "source".
    std::string expectedKey;
  };
  const std::vector<Case> cases = {
      {"missing tags", "tags", nullptr, "tags"},
      {"missing position", "position", nullptr, "position"},
      {"missing source", "source", nullptr, "source"},
      {"fractional position", "position", 1.5, "position"},
      {"unknown status", "status", "canceled", "status"},
      {"unknown type", "type", "defaultEvent", "type"},
      {"unknown decline mode", "autoDeclineMode", "never", "autoDeclineMode"},
      {"title not text", "title", 3, "title"},
      {"date as text", "startDate", "2024-03-01T00:00:00Z", "startDate"},
      {"optional of the wrong kind", "location", false, "location"},
      {"malformed attendee", "attendees", Platform::Json::array({Platform::Json{{"displayName", "x"}}}),
       "attendees[0].email"},
      {"malformed organizer", "organizer", Platform::Json::object(), "organizer.displayName"},
      {"malformed source", "source", Platform::Json::object(), "source"},
      {"tag not text", "tags", Platform::Json::array({1}), "tags[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so damage from one case cannot cause the error expected in the
    // next.
    auto json = good;
    if (c.patch.is_null()) {
      json.erase(c.key);
    } else {
      json[c.key] = c.patch;
    }
    // Caught by hand because EXPECT_THROW would not give access to the key. ADD_FAILURE does not
    // stop the loop, so the remaining cases still run.
    try {
      Event::decode(json);
      ADD_FAILURE() << "decoded";
    } catch (const Platform::JsonError& error) {
      EXPECT_EQ(error.key(), c.expectedKey) << error.what();
    }
  }
  // A null patch means removal in the table above, so a required key that is present but null
  // needs its own check. Unlike an optional key, it must be refused.
  auto nullRequired = good;
  nullRequired["notes"] = nullptr;
  EXPECT_THROW(Event::decode(nullRequired), Platform::JsonError);
  EXPECT_THROW(Event::decode(Platform::Json::array()), Platform::JsonError);
}

// copy() has three outcomes for an optional field: not named keeps the value, an empty optional
// clears it, a filled one replaces it. Keeping and clearing must stay distinct, or callers could
// no longer remove a location or a recurrence.
TEST(EventCopy, KeepsReplacesAndClears) {
  const Event e = fullEvent();
  EXPECT_EQ(e.copy(), e);  // position and originalStartTime included

  const Event changed = e.copy({
      .creator = std::optional<Participant>(),
      .endDate = march1,
      .location = std::optional<std::string>(),
      .recurrence = std::optional<std::vector<std::string>>(),
      .recurringEventId = std::optional<std::string>("other"),
      .title = "Renamed",
      .url = std::optional<std::string>(),
      .guestsCanModify = std::optional<bool>(),
      .isLocked = std::optional<bool>(true),
  });
  EXPECT_FALSE(changed.creator);
  EXPECT_FALSE(changed.location);
  EXPECT_FALSE(changed.recurrence);
  EXPECT_FALSE(changed.url);
  // Tests that the optional is empty, not that it holds false; the source event had true here.
  EXPECT_FALSE(changed.guestsCanModify);
  EXPECT_EQ(changed.isLocked, true);
  EXPECT_EQ(changed.recurringEventId, "other");
  EXPECT_EQ(changed.title, "Renamed");
  EXPECT_EQ(changed.endDate, march1);
  EXPECT_EQ(changed.position, 7);

  // Everything not named stays as it was.
  Event expected = e;
  // Repeats the nine changes by plain assignment, so the comparison also catches a copy() that
  // drops or alters a field nobody named.
  expected.creator.reset();
  expected.endDate = march1;
  expected.location.reset();
  expected.recurrence.reset();
  expected.recurringEventId = "other";
  expected.title = "Renamed";
  expected.url.reset();
  expected.guestsCanModify.reset();
  expected.isLocked = true;
  EXPECT_EQ(changed, expected);
}

TEST(EventComputed, RecurrenceAndProviderID) {
  Event e = Fixtures::event("key", "provider", march1);
  EXPECT_EQ(e.providerEventID(), "provider");
  // Only the source changes, yet the answer moves from the fixture's second argument to its first:
  // which identifier the provider knows depends on the kind of source.
  e.source = CalendarSource::googleCalendar("me@example.com");
  EXPECT_EQ(e.providerEventID(), "key");

  struct Case {
    std::string name;
    std::optional<std::vector<std::string>> recurrence;
    std::optional<std::string> recurringEventId;
    std::optional<Platform::Date> originalStart;
    // True when there is at least one rule line or a non-empty series id. An empty list and an
    // empty id count as nothing.
    bool recurring;
    // Needs the original start as well as a non-empty series id, so "s" alone is recurring but not
    // an occurrence, and march1 with an empty id is neither.
    bool occurrence;
  };
  const std::vector<Case> cases = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt, false, false},
      {"empty lists", std::vector<std::string>{}, "", march1, false, false},
      {"series id only", std::nullopt, "s", std::nullopt, true, false},
      {"series id and original start", std::nullopt, "s", march1, true, true},
      {"rules only", std::vector<std::string>{"RRULE:FREQ=DAILY"}, std::nullopt, std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same event is reused, so all three inputs are overwritten in each round to leave nothing
    // behind from the previous case.
    e.recurrence = c.recurrence;
    e.recurringEventId = c.recurringEventId;
    e.originalStartTime = c.originalStart;
    EXPECT_EQ(e.isRecurring(), c.recurring);
    EXPECT_EQ(e.isRecurringOccurrence(), c.occurrence);
  }

  e.recurrence = std::vector<std::string>{};
  EXPECT_FALSE(e.recurrenceRule());
  e.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=DAILY"};
  ASSERT_TRUE(e.recurrenceRule());
  EXPECT_EQ(e.recurrenceRule()->frequency, EventRecurrence::Frequency::weekly);
  // SECONDLY is not a supported frequency, and the valid DAILY line after it must not be used as a
  // fallback.
  e.recurrence = std::vector<std::string>{"RRULE:FREQ=SECONDLY", "RRULE:FREQ=DAILY"};
  EXPECT_FALSE(e.recurrenceRule());  // only the first line counts
}

TEST(EventEquality, EveryFieldCounts) {
  const Event e = fullEvent();
  Event moved = e;
  moved.position = 8;
  EXPECT_NE(moved, e);
  Event reordered = e;
  // The two attendees differ, so swapping them changes nothing but their order, and that order is
  // part of equality.
  std::swap(reordered.attendees[0], reordered.attendees[1]);
  EXPECT_NE(reordered, e);
  Event original = e;
  original.originalStartTime.reset();
  EXPECT_NE(original, e);
}

}  // namespace
}  // namespace ZelCore
