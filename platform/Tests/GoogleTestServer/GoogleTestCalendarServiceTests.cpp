/*
 * Checks that the fake Calendar service behaves like the real one where the program depends on it:
 * expansion of series, sync tokens, paging, access rights and writes. Tests seed the service
 * directly with addCalendar and addEvent, which bypass HTTP and access checks, and then query it
 * through the real client as one of several signed-in callers. Because the replies pass through
 * the client and the page decoders, their format is tested along the way. The account ada has a
 * primary calendar from the start, reached as "primary" or by the account's address.
 */
#include "platform/Tests/GoogleTestServer/FakeGoogleFixture.hpp"

namespace Platform::Testing {
namespace {

using GoogleApi::ApiError;
using GoogleApi::Event;
using GoogleApi::EventsListParameters;
using GoogleApi::EventsPage;
using GoogleApi::Query;
using Ids = std::vector<std::string>;

constexpr const char* bob = "bob@example.com";

struct FakeCalendar : FakeGoogleFixture {
  // The sign-in can run in this initialiser because the base class, with its token map, is
  // complete by then.
  OAuthAuthorizer adaToken = signIn(ada);

  FakeCalendar() {
    calendar.addCalendar(ada, {.id = "", .summary = "Ada", .timeZone = "Europe/Berlin"}, true);
  }

  // A weekly series at 09:00 Berlin over the change to summer time, one instance moved, one
  // cancelled.
  void seedSeries() {
    // 08:00Z is 09:00 in Berlin on 15 March. The four instances fall on 15, 22 and 29 March and 5
    // April; summer time begins on 28 March, so the last two start at 07:00Z. The zone on the
    // bounds is what makes this shift possible.
    Json series = timedEvent("weekly", "2027-03-15T08:00:00Z", "2027-03-15T08:30:00Z", "Weekly");
    series["start"]["timeZone"] = "Europe/Berlin";
    series["end"]["timeZone"] = "Europe/Berlin";
    series["recurrence"] = Json::array({"RRULE:FREQ=WEEKLY;COUNT=4"});
    calendar.addEvent(ada, series);
    // An exception is named after the instance's original start, not its new one: this one moved
    // to 09:00Z but keeps 080000Z in its id. The recurringEventId and originalStartTime members
    // tie it to the series.
    Json moved = timedEvent("weekly_20270322T080000Z", "2027-03-22T09:00:00Z",
                            "2027-03-22T09:30:00Z", "Weekly, later");
    moved["recurringEventId"] = "weekly";
    moved["originalStartTime"] =
        Json{{"dateTime", "2027-03-22T08:00:00Z"}, {"timeZone", "Europe/Berlin"}};
    calendar.addEvent(ada, moved);
    // The fourth instance lies in summer time, hence 070000Z in its id. A cancelled exception
    // needs no bounds or summary of its own.
    Json cancelled = Json{{"id", "weekly_20270405T070000Z"},
                          {"status", "cancelled"},
                          {"recurringEventId", "weekly"},
                          {"originalStartTime", Json{{"dateTime", "2027-04-05T07:00:00Z"}}}};
    calendar.addEvent(ada, cancelled);
  }

  // The reader returns an optional that is assigned as it is, so a mistyped bound would leave that
  // side of the window open and not fail.
  static EventsListParameters window(const char* from, const char* to, bool single = true) {
    EventsListParameters parameters;
    parameters.timeMin = GoogleApi::DateTimeText::readDateTime(from);
    parameters.timeMax = GoogleApi::DateTimeText::readDateTime(to);
    parameters.singleEvents = single;
    return parameters;
  }
};

TEST_F(FakeCalendar, ExpandsSeriesIntoInstancesWithTheirExceptions) {
  seedSeries();
  Json birthday = Json{{"id", "ada-birthday"},
                       {"summary", "Birthday"},
                       {"eventType", "birthday"},
                       {"start", Json{{"date", "2027-03-20"}}},
                       {"end", Json{{"date", "2027-03-21"}}},
                       {"recurrence", Json::array({"RRULE:FREQ=YEARLY"})}};
  calendar.addEvent(ada, birthday);
  struct Case {
    const char* name;
    EventsListParameters parameters;
    Ids ids;
  };
  EventsListParameters withDeleted = window("2027-03-01T00:00:00Z", "2027-04-30T00:00:00Z");
  withDeleted.showDeleted = true;
  EventsListParameters birthdays = window("2027-03-01T00:00:00Z", "2029-04-30T00:00:00Z");
  birthdays.eventTypes = {"birthday"};
  // Instances are listed by start, which puts the all-day birthday between two weekly ones; its id
  // takes a bare date as suffix. The window that opens at 09:15 still finds the moved meeting,
  // which runs until 09:30, but not the instance that starts exactly at the window's end. Without
  // expansion the series, the birthday rule and the moved exception come back as stored, and the
  // cancelled one is left out.
  const Case cases[] = {
      {"instances, summer time kept local",
       window("2027-03-01T00:00:00Z", "2027-04-30T00:00:00Z"),
       {"weekly_20270315T080000Z", "ada-birthday_20270320", "weekly_20270322T080000Z",
        "weekly_20270329T070000Z"}},
      {"cancelled instances when asked for",
       withDeleted,
       {"weekly_20270315T080000Z", "ada-birthday_20270320", "weekly_20270322T080000Z",
        "weekly_20270329T070000Z", "weekly_20270405T070000Z cancelled"}},
      {"by overlap",
       window("2027-03-22T09:15:00Z", "2027-03-29T07:00:00Z"),
       {"weekly_20270322T080000Z"}},
      {"by type",
       birthdays,
       {"ada-birthday_20270320", "ada-birthday_20280320", "ada-birthday_20290320"}},
      {"series as they are stored",
       window("2027-03-01T00:00:00Z", "2027-04-30T00:00:00Z", false),
       {"weekly", "ada-birthday", "weekly_20270322T080000Z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listedIds("primary", c.parameters, adaToken), c.ids);
  }

  // A window of one day leaves just the moved instance, so the first item can be checked alone.
  const EventsPage page =
      pages(ada, window("2027-03-22T00:00:00Z", "2027-03-23T00:00:00Z"), adaToken).front();
  ASSERT_EQ(page.items().size(), 1U);
  const Event& moved = page.items().front();
  EXPECT_EQ(moved.summary(), "Weekly, later");
  EXPECT_EQ(moved.recurringEventId(), "weekly");
  // The original start still tells which instance was replaced, though the event itself now begins
  // an hour later.
  EXPECT_EQ(moved.originalStartTime()->dateTime(),
            GoogleApi::DateTimeText::readDateTime("2027-03-22T08:00:00Z"));
  // Copied and not bound by reference into the list, since the pages are temporaries that end with
  // this statement.
  const Event generated =
      pages(ada, window("2027-03-29T00:00:00Z", "2027-03-30T00:00:00Z"), adaToken)
          .front()
          .items()
          .front();
  // A generated instance takes its length from the series: 30 minutes after 07:00Z gives 07:30Z.
  EXPECT_EQ(generated.end()->dateTime(),
            GoogleApi::DateTimeText::readDateTime("2027-03-29T07:30:00Z"));
  EXPECT_EQ(generated.start()->timeZone(), "Europe/Berlin");
  // An instance must not carry the rule itself, or a reader could expand it a second time.
  EXPECT_FALSE(generated.recurrence());
}

TEST_F(FakeCalendar, SeriesLeaveOutExcludedDatesAndAddExtraOnes) {
  Json series = timedEvent("daily", "2027-05-03T07:00:00Z", "2027-05-03T07:15:00Z", "Daily");
  series["start"]["timeZone"] = "Europe/Berlin";
  // COUNT=3 yields 3, 4 and 5 May at 09:00 Berlin time. The excluded 4 May still counts towards
  // the three, so no instance on 6 May takes its place. The EXDATE is given in local time and
  // matches 07:00Z; the RDATE adds an instance at an hour of its own.
  series["recurrence"] = Json::array({"RRULE:FREQ=DAILY;COUNT=3", "EXDATE;TZID=Europe/Berlin:20270504T090000",
                                      "RDATE:20270510T120000Z"});
  calendar.addEvent(ada, series);
  EXPECT_EQ(listedIds(ada, window("2027-05-01T00:00:00Z", "2027-06-01T00:00:00Z"), adaToken),
            (Ids{"daily_20270503T070000Z", "daily_20270505T070000Z", "daily_20270510T120000Z"}));
}

TEST_F(FakeCalendar, SyncTokensReturnWhatChangedSince) {
  seedSeries();
  // One event for each fate: "keep" is left alone and must not appear among the changes, "edit" is
  // patched and "drop" is deleted.
  calendar.addEvent(ada, timedEvent("keep", "2027-03-16T10:00:00Z", "2027-03-16T11:00:00Z"));
  calendar.addEvent(ada, timedEvent("edit", "2027-03-17T10:00:00Z", "2027-03-17T11:00:00Z"));
  calendar.addEvent(ada, timedEvent("drop", "2027-03-18T10:00:00Z", "2027-03-18T11:00:00Z"));
  EventsListParameters full = window("2027-01-01T00:00:00Z", "2028-01-01T00:00:00Z");
  auto fullPages = pages(ada, full, adaToken);
  // The token stands for the state after this full listing, so what is written from here on counts
  // as a change. It comes with the last page, hence back().
  const auto token = fullPages.back().nextSyncToken();
  ASSERT_TRUE(token);

  // The id is taken from the reply, because the event is sent without a chosen one and the service
  // assigns it.
  const auto inserted =
      Event::decode(
          run(Query::eventsInsert(ada,
                                  Event::decode(timedEvent("", "2027-03-19T10:00:00Z",
                                                           "2027-03-19T11:00:00Z", "New")),
                                  "none"),
              adaToken))
          .id();
  ASSERT_TRUE(inserted);
  run(Query::eventsPatch(ada, "edit", Json{{"summary", "Edited"}}, "none"), adaToken);
  run(Query::eventsDelete(ada, "drop", "none"), adaToken);
  // Cut the series before its third instance: it and the fourth (already cancelled) go.
  run(Query::eventsPatch(
          ada, "weekly",
          Json{{"recurrence", Json::array({"RRULE:FREQ=WEEKLY;UNTIL=20270329T065959Z"})}}, "none"),
      adaToken);

  // The window of the full listing is not repeated, because a sync token may not be joined with
  // time bounds. The request for single events is, so changes to a series arrive as instances.
  EventsListParameters incremental;
  incremental.singleEvents = true;
  incremental.syncToken = token;
  const auto changes = pages(ada, incremental, adaToken);
  Ids ids;
  for (const auto& event : changes.front().items()) {
    ids.push_back(event.id().value_or("") + (event.status() == "cancelled" ? " cancelled" : ""));
  }
  // Changing the rule reports the series' instances anew. UNTIL lies one second before the third
  // instance at 07:00:00Z, so the first two come back live and the last two as cancelled. The
  // order of changes is not part of the check.
  EXPECT_THAT(ids, ::testing::UnorderedElementsAre(
                       *inserted, "edit", "drop cancelled", "weekly_20270315T080000Z",
                       "weekly_20270322T080000Z", "weekly_20270329T070000Z cancelled",
                       "weekly_20270405T070000Z cancelled"));

  // Each incremental listing hands out a new token; with nothing written since, the next one has
  // to be empty.
  incremental.syncToken = changes.back().nextSyncToken();
  EXPECT_TRUE(pages(ada, incremental, adaToken).front().items().empty());

  calendar.invalidateSyncTokens();
  // A token the service no longer accepts gives 410, the sign for a caller to drop it and start
  // again with a full listing.
  const ApiError expired = failure(Query::eventsList(ada, incremental), adaToken);
  EXPECT_EQ(expired.code(), 410);
  EXPECT_EQ(expired.reason(), "fullSyncRequired");

  // The client refuses a sync token beside a time bound itself; the fake does too.
  HttpRequest both = HttpRequest::get(
      server.url("/calendar/v3/calendars/primary/events?syncToken=x&timeMin=2027-01-01T00:00:00Z"));
  // The request is built by hand and so needs the bare token, which the authorizer from signIn is
  // not asked for.
  both.bearer(tokenFor(ada));
  EXPECT_EQ(awaitBlocking(http.send(std::move(both))).status, 400);
}

TEST_F(FakeCalendar, PagesListingsAndGivesTheSyncTokenOnTheLastPageOnly) {
  for (int i = 0; i < 260; ++i) {
    // Event i starts i minutes after midnight, with hour and minute padded to two digits: e75 is
    // at 01:15 and e259, the last, at 04:19. The distinct starts give the listing a definite
    // order.
    const std::string at = "2027-01-01T" + std::string(i / 60 < 10 ? "0" : "") +
                           std::to_string(i / 60) + ":" + (i % 60 < 10 ? "0" : "") +
                           std::to_string(i % 60) + ":00Z";
    calendar.addEvent(ada, timedEvent("e" + std::to_string(i), at, at));
  }
  struct Case {
    const char* name;
    std::optional<int> maxResults;
    std::vector<std::size_t> sizes;
  };
  // The 260 events are just more than one default page holds, so the first case gives 250 and 10.
  // A request for 5000 is accepted and cut to 2500, which still takes them all in one page.
  const Case cases[] = {
      {"250 by default", std::nullopt, {250, 10}},
      {"as asked", 100, {100, 100, 60}},
      {"more than 2500 taken as 2500", 5000, {260}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventsListParameters parameters;
    parameters.maxResults = c.maxResults;
    const auto listed = pages(ada, parameters, adaToken);
    std::vector<std::size_t> sizes;
    for (const auto& page : listed)
      sizes.push_back(page.items().size());
    EXPECT_EQ(sizes, c.sizes);
    // A sync token on an earlier page would let a caller stop before it had seen the rest.
    for (std::size_t i = 0; i + 1 < listed.size(); ++i)
      EXPECT_FALSE(listed[i].nextSyncToken());
    EXPECT_TRUE(listed.back().nextSyncToken());
    EXPECT_EQ(listed.back().items().back().id(), "e259");
  }
}

TEST_F(FakeCalendar, AnswersByScopeTokenAndAccess) {
  calendar.addEvent(
      ada, timedEvent("shared", "2027-01-04T09:00:00Z", "2027-01-04T10:00:00Z", "Private title"));
  calendar.addCalendar(bob, {.id = "", .summary = "Bob"}, true);
  // Put on ada's list as her own and then on bob's as reader, so that one calendar can be tried
  // with two kinds of access.
  calendar.addCalendar(ada, {.id = "team#holidays@group.v.calendar.example", .summary = "Team"});
  calendar.listCalendar(bob, "team#holidays@group.v.calendar.example", "reader");
  const auto readOnly = signIn("carol@example.com", {"calendar.readonly"});
  // A second token for the same account, with a People scope alone: it is the token and not the
  // account that decides what is allowed.
  const auto contactsOnly = signIn(ada, {"contacts.readonly"});
  const auto bobToken = signIn(bob);
  const auto event = Event::decode(timedEvent("", "2027-01-05T09:00:00Z", "2027-01-05T10:00:00Z"));
  struct Case {
    const char* name;
    Query query;
    OAuthAuthorizer authorizer;
    int code;
    const char* message;
  };
  // The scope is judged before the calendar: carol has no calendar at all, yet her insert gets the
  // 403 about scopes and not a 404. A calendar that bob has no share in answers 404, as if it did
  // not exist, while one he may read but not write answers 403. A null message means that the text
  // is not compared.
  const Case cases[] = {
      {"no calendar scope", Query::eventsGet(ada, "shared"), contactsOnly, 403,
       "Request had insufficient authentication scopes."},
      {"a read-only scope writing", Query::eventsInsert("primary", event, ""), readOnly, 403,
       "Request had insufficient authentication scopes."},
      {"an unknown token", Query::colorsGet(), OAuthAuthorizer("forged"), 401, nullptr},
      {"an unseen calendar", Query::eventsList(ada, {}), bobToken, 404, "Not Found"},
      {"an unknown event", Query::eventsGet(ada, "nothing"), adaToken, 404, "Not Found"},
      {"a reader writing", Query::eventsInsert("team#holidays@group.v.calendar.example", event, ""),
       bobToken, 403, "You need to have writer access to this calendar."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ApiError error = failure(c.query, c.authorizer);
    EXPECT_EQ(error.code(), c.code);
    if (c.message)
      EXPECT_STREQ(error.what(), c.message);
  }
  // The same token that was refused for writing can read the calendar, so the 403 above came from
  // the role and not from the scope.
  EXPECT_NO_THROW(run(Query::eventsList("team#holidays@group.v.calendar.example", {}), bobToken));
}

TEST_F(FakeCalendar, ParticipantCalendarsShowWhatTheirSharingAllows) {
  calendar.addEvent(
      ada, timedEvent("talk", "2027-01-04T09:00:00Z", "2027-01-04T10:00:00Z", "Private title"));
  struct Case {
    const char* name;
    std::optional<std::string> role;
    std::optional<int> failure;
    bool titled;
  };
  // An empty role means that the calendar is not shared at all, and an empty failure that the
  // listing must succeed.
  const Case cases[] = {
      {"shared as reader", "reader", std::nullopt, true},
      {"shared as free/busy", "freeBusyReader", std::nullopt, false},
      {"not shared", std::nullopt, 404, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string viewer =
        std::string("viewer-") + (c.role ? *c.role : "none") + "@example.com";
    if (c.role)
      calendar.shareCalendar(ada, viewer, *c.role);
    const auto token = signIn(viewer);
    if (c.failure) {
      EXPECT_EQ(failure(Query::eventsList(ada, {}), token).code(), *c.failure);
      continue;
    }
    const auto page = pages(ada, {}, token).front();
    ASSERT_EQ(page.items().size(), 1U);
    const Json& item = page.items().front().json();
    // Checked on the raw JSON, because a free/busy reader must not receive the title at all; a
    // typed accessor would not tell a missing member from one left out by the decoder.
    EXPECT_EQ(item.contains("summary"), c.titled);
    if (!c.titled)
      EXPECT_EQ(item.size(), 4U) << item.dump();  // id, status, start, end
    // Both roles that can see the calendar are refused a deletion with 403 and not 404, since the
    // event's existence is no secret to them.
    EXPECT_EQ(failure(Query::eventsDelete(ada, "talk", ""), token).code(), 403);
  }
}

TEST_F(FakeCalendar, WritesAnswerAsGoogleDoes) {
  calendar.addCalendar(ada, {.id = "readonly@group.v.calendar.example", .summary = "Holidays"});
  calendar.addCalendar(bob, {.id = "", .summary = "Bob"}, true);
  // Gives ada a calendar that she can see but not write to, which the failing move below needs.
  calendar.listCalendar(ada, bob, "reader");
  calendar.addCalendar(ada, {.id = "work@group.v.calendar.example", .summary = "Work"});
  Json created = run(
      Query::eventsInsert(ada,
                          Event::decode(Json{{"summary", "Plan"},
                                             {"location", "Room"},
                                             {"start", Json{{"dateTime", "2027-01-05T09:00:00Z"}}},
                                             {"end", Json{{"dateTime", "2027-01-05T10:00:00Z"}}},
                                             {"reminders", Json{{"useDefault", false},
                                                                {"overrides", Json::array()}}}}),
                          "none"),
      adaToken);
  const std::string id = Event::decode(created).id().value();
  EXPECT_EQ(created["kind"], "calendar#event");
  // Asks by "primary" for what was inserted under the account's address. The whole JSON must be
  // equal, so the insert's reply is already the stored event.
  EXPECT_EQ(run(Query::eventsGet("primary", id), adaToken), created);

  // A null takes location away, while the nested object is merged: useDefault changes and the
  // overrides from the insert remain. Members that the patch does not name, such as summary, stay
  // as they were.
  const Json patched =
      run(Query::eventsPatch(
              ada, id, parseJson(R"({"location": null, "reminders": {"useDefault": true}})"), ""),
          adaToken);
  EXPECT_FALSE(patched.contains("location"));
  EXPECT_EQ(patched["reminders"],
            parseJson(R"({"useDefault": true, "overrides": []})"));  // nested objects merge
  EXPECT_EQ(patched["summary"], "Plan");

  Event withMeeting = Event::decode(patched);
  // The body merely asks for a conference. Without conferenceDataVersion the service ignores the
  // request and still accepts the update; with version 1 it creates a meeting whose link appears
  // both as hangoutLink and as the first entry point.
  withMeeting.setConferenceData(parseJson(
      R"({"createRequest": {"requestId": "R1", "conferenceSolutionKey": {"type": "hangoutsMeet"}}})"));
  EXPECT_FALSE(
      run(Query::eventsUpdate(ada, id, withMeeting, "none"), adaToken).contains("hangoutLink"));
  const Event meeting =
      Event::decode(run(Query::eventsUpdate(ada, id, withMeeting, "none", 1), adaToken));
  ASSERT_TRUE(meeting.hangoutLink());
  EXPECT_EQ((*meeting.conferenceData())["entryPoints"][0]["uri"], *meeting.hangoutLink());

  struct Case {
    const char* name;
    Query query;
    int code;
  };
  // The refused moves come before the one that succeeds, while the event is still in ada's
  // calendar. The target's access is judged as well: missing gives 404, visible but read-only
  // gives 403.
  const Case moves[] = {
      {"to an unknown calendar", Query::eventsMove(ada, id, "nowhere@example.com", ""), 404},
      {"to a read-only calendar", Query::eventsMove(ada, id, bob, ""), 403},
      {"an unknown event", Query::eventsMove(ada, "nothing", "work@group.v.calendar.example", ""),
       404},
  };
  for (const auto& c : moves) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure(c.query, adaToken).code(), c.code);
  }
  // Taken right before the move, so that the listing since then holds the move and none of the
  // edits above.
  const auto before = pages(ada, {}, adaToken).back().nextSyncToken();
  EXPECT_EQ(
      Event::decode(run(Query::eventsMove(ada, id, "work@group.v.calendar.example", ""), adaToken))
          .id(),
      id);
  EventsListParameters since;
  since.syncToken = before;
  // Seen from the old calendar a move is a deletion, while the new one lists the event live under
  // the same id. A caller that syncs both has to expect the id twice.
  EXPECT_EQ(listedIds(ada, since, adaToken), Ids{id + " cancelled"});
  EXPECT_EQ(listedIds("work@group.v.calendar.example", {}, adaToken), Ids{id});

  const std::string work = "work@group.v.calendar.example";
  // A deletion answers without content, which the client hands on as a null Json.
  EXPECT_TRUE(run(Query::eventsDelete(work, id, "none"), adaToken).is_null());
  const ApiError again = failure(Query::eventsDelete(work, id, "none"), adaToken);
  // A deleted event is remembered: deleting it again gives 410, whereas an id the calendar has not
  // known gives 404.
  EXPECT_EQ(again.code(), 410);
  EXPECT_STREQ(again.what(), "Resource has been deleted");
  EXPECT_EQ(failure(Query::eventsDelete(work, "never", "none"), adaToken).code(), 404);
}

TEST_F(FakeCalendar, ListsCalendarsInPagesOfAHundredAndTheColours) {
  // Together with the primary calendar from the fixture these make 121, so the pages hold 100 and
  // 21.
  for (int i = 0; i < 120; ++i)
    calendar.addCalendar(ada, {.id = "c" + std::to_string(i) + "@group.v.calendar.example"});
  auto first = GoogleApi::CalendarListPage::decode(run(Query::calendarListList(), adaToken));
  ASSERT_EQ(first.items().size(), 100U);
  // The primary calendar comes first in the list.
  EXPECT_EQ(first.items().front().primary(), true);
  EXPECT_EQ(first.items().front().accessRole(), "owner");
  // The token of the first page asks for the second, and its absence there marks the end of the
  // list.
  auto second = GoogleApi::CalendarListPage::decode(
      run(Query::calendarListList(first.nextPageToken()), adaToken));
  EXPECT_EQ(second.items().size(), 21U);
  EXPECT_FALSE(second.nextPageToken());
  EXPECT_FALSE(GoogleApi::Colors::decode(run(Query::colorsGet(), adaToken)).event().empty());
}

}  // namespace
}  // namespace Platform::Testing
