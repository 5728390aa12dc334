/*
 * Checks the requests that the Query builders describe, without sending them. A Query holds the
 * method, the path as separate segments, the query items, an optional body and the kind of reply
 * to expect; CalendarClient later turns it into an HTTP exchange. The tests compare these parts
 * directly, and the order of the items counts.
 */
#include <gmock/gmock.h>

#include "platform/GoogleApi/Query.hpp"

namespace Platform::GoogleApi {
namespace {

using Items = std::vector<HttpURL::QueryItem>;

TEST(Query, BuildersNameMethodPathItemsAndReply) {
  // Both ids hold characters with a meaning in URLs. The expected paths contain them unchanged,
  // one id to a segment, so escaping is left to the step that builds the URL.
  const std::string calendar = "team#holidays@group.v.calendar.example";
  const std::string event = "a/b?c@d#e";
  Event body;
  body.setSummary("Plan");
  struct Case {
    const char* name;
    Query query;
    std::string method;
    std::vector<std::string> path;
    Items items;
    bool hasBody;
    ReplyKind expects;
  };
  const std::vector<std::string> eventPath = {"calendars", calendar, "events", event};
  // An empty sendUpdates leaves the item out altogether, as the patch case shows. The
  // conferenceDataVersion item appears just where a version is passed. A move sends its target
  // calendar as a query item and has no body, although it is a POST.
  const Case cases[] = {
      {"insert",
       Query::eventsInsert(calendar, body, "none"),
       "POST",
       {"calendars", calendar, "events"},
       {{"sendUpdates", "none"}},
       true,
       ReplyKind::event},
      {"get", Query::eventsGet(calendar, event), "GET", eventPath, {}, false, ReplyKind::event},
      {"patch without sendUpdates",
       Query::eventsPatch(calendar, event, Json::object(), ""),
       "PATCH",
       eventPath,
       {},
       true,
       ReplyKind::event},
      {"update with a conference",
       Query::eventsUpdate(calendar, event, body, "all", 1),
       "PUT",
       eventPath,
       {{"sendUpdates", "all"}, {"conferenceDataVersion", "1"}},
       true,
       ReplyKind::event},
      {"delete",
       Query::eventsDelete(calendar, event, "none"),
       "DELETE",
       eventPath,
       {{"sendUpdates", "none"}},
       false,
       ReplyKind::none},
      {"move",
       Query::eventsMove(calendar, event, "other@example.com", "none"),
       "POST",
       {"calendars", calendar, "events", event, "move"},
       {{"destination", "other@example.com"}, {"sendUpdates", "none"}},
       false,
       ReplyKind::event},
      {"calendar list",
       Query::calendarListList("p2"),
       "GET",
       {"users", "me", "calendarList"},
       {{"pageToken", "p2"}},
       false,
       ReplyKind::calendarList},
      {"colors", Query::colorsGet(), "GET", {"colors"}, {}, false, ReplyKind::colors},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.query.method, c.method);
    EXPECT_EQ(c.query.path, c.path);
    EXPECT_EQ(c.query.items, c.items);
    // The builder tells "no body" from an empty one: the patch with an empty object still has a
    // body.
    EXPECT_EQ(c.query.body.has_value(), c.hasBody);
    EXPECT_EQ(c.query.expects, c.expects);
  }
  EXPECT_EQ(Query::eventsInsert(calendar, body, "none").body->dump(), R"({"summary":"Plan"})");
}

TEST(Query, ListSendsItsParametersInOrder) {
  // The items follow the builder's order, whatever the order of the assignments. Each event type
  // becomes an item of its own under the same name, and half a second past 08:30:00 is written as
  // .500Z.
  EventsListParameters full;
  full.timeMin = Date(819016200.0);
  full.timeMax = Date(819016200.5);
  full.singleEvents = true;
  full.showHiddenInvitations = true;
  full.eventTypes = {"default", "focusTime"};
  full.pageToken = "p";
  full.maxResults = 2500;
  EXPECT_EQ(Query::eventsList("primary", full).items,
            (Items{{"timeMin", "2026-12-15T08:30:00Z"},
                   {"timeMax", "2026-12-15T08:30:00.500Z"},
                   {"singleEvents", "true"},
                   {"showHiddenInvitations", "true"},
                   {"eventTypes", "default"},
                   {"eventTypes", "focusTime"},
                   {"pageToken", "p"},
                   {"maxResults", "2500"}}));

  // Flags left unset are not sent as "false"; they do not appear.
  EventsListParameters incremental;
  incremental.singleEvents = true;
  incremental.showDeleted = true;
  incremental.syncToken = "s";
  EXPECT_EQ(Query::eventsList("primary", incremental).items,
            (Items{{"singleEvents", "true"}, {"showDeleted", "true"}, {"syncToken", "s"}}));

  // A sync token cannot be combined with a time bound, so the builder throws before a request
  // exists.
  incremental.timeMax = Date(0);
  EXPECT_THROW(Query::eventsList("primary", incremental), std::invalid_argument);
}

}  // namespace
}  // namespace Platform::GoogleApi
