/*
 * Runs the real CalendarClient against a local HTTP server and checks both directions: the request
 * that went out and what became of the reply. A test first calls answer to set one canned response
 * for the Calendar path prefix, then executes a Query with a fixed bearer token, and last looks at
 * the decoded reply, the thrown error or the request the server recorded. The looping tests share
 * one server across their cases, so each turn sets its own answer before it executes.
 */
#include <gmock/gmock.h>

#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/CalendarClient.hpp"
#include "platform/GoogleApi/EventsPage.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"

namespace Platform::GoogleApi {
namespace {

using Testing::awaitBlocking;

struct ClientTest : ::testing::Test {
  // The order of the members matters: client is initialised from http and from the server's URL,
  // so both have to be declared, and so constructed, before it.
  HttpTestServer server;
  HttpClient http;
  CalendarClient client{http, server.url("/calendar/v3")};
  OAuthAuthorizer authorizer{"token-1"};

  // The response is captured by value, so the handler can go on answering after the argument is
  // gone. Whatever path follows the prefix, the reply is the same.
  void answer(TestResponse response) {
    server.routePrefix("/calendar/v3", [response](const RecordedRequest&) { return response; });
  }
  // Turns the expected exception into a value that can be compared. An exception of another type
  // passes through and fails the test. When nothing is thrown, the test is marked as failed and a
  // placeholder with code 0 comes back, so that the caller's comparisons can still run.
  ApiError failure(const Query& query) {
    try {
      (void)awaitBlocking(client.execute(query, authorizer));
    } catch (const ApiError& error) {
      return error;
    }
    ADD_FAILURE() << "no ApiError";
    return ApiError(ApiError::Kind::status, 0, {}, {});
  }
};

// Message and reason are spliced in without JSON escaping, so neither may hold a quote or a
// backslash. That is also what lets a test send a raw byte such as \xfc to the client. The message
// appears twice, at the top and inside the errors entry.
std::string googleError(int code, const std::string& message, const std::string& reason) {
  return R"({"error": {"code": )" + std::to_string(code) + R"(, "message": ")" + message +
         R"(", "errors": [{"domain": "global", "reason": ")" + reason + R"(", "message": ")" +
         message + R"("}]}})";
}

// Left unescaped in the URL, the slash would split the event id in two, the question mark would
// begin the query and the hash would cut off the rest.
TEST_F(ClientTest, SendsEachIdAsOneSegmentWithTheCallersToken) {
  answer(TestResponse::json(R"({"kind": "calendar#event", "id": "a/b?c@d#e"})"));
  const Json reply = awaitBlocking(
      client.execute(Query::eventsGet("team#holidays@group.example", "a/b?c@d#e"), authorizer));
  EXPECT_EQ(Event::decode(reply).id(), "a/b?c@d#e");
  const auto request = server.lastRequest();
  // Ends the test when nothing was recorded, since the lines below dereference the request.
  ASSERT_TRUE(request);
  EXPECT_EQ(request->segments, (std::vector<std::string>{"calendars", "team#holidays@group.example",
                                                         "events", "a/b?c@d#e"}));
  EXPECT_EQ(request->header("Authorization"), "Bearer token-1");
  EXPECT_EQ(request->header("Accept"), "application/json");
}

TEST_F(ClientTest, SendsBodiesAndQueryItems) {
  answer(TestResponse::json(R"({"kind": "calendar#event", "id": "e"})"));
  (void)awaitBlocking(client.execute(
      Query::eventsPatch("primary", "e", parseJson(R"({"summary":"x"})"), "all"), authorizer));
  const auto request = server.lastRequest();
  EXPECT_EQ(request->method, "PATCH");
  EXPECT_EQ(request->body, R"({"summary":"x"})");
  EXPECT_EQ(request->header("Content-Type"), "application/json");
  EXPECT_EQ(request->target, "/calendar/v3/calendars/primary/events/e?sendUpdates=all");
}

TEST_F(ClientTest, ChecksTheReplysKind) {
  struct Case {
    const char* name;
    TestResponse reply;
    Query query;
    bool accepted;
  };
  // A query that reads needs a JSON object whose kind matches it, and a missing kind is refused
  // just as a wrong one is. A deletion expects no content, so an empty 204 and a 200 with an
  // unrelated kind both pass.
  const Case cases[] = {
      {"the kind asked for", TestResponse::json(R"({"kind": "calendar#events", "items": []})"),
       Query::eventsList("primary", {}), true},
      {"another kind", TestResponse::json(R"({"kind": "calendar#event"})"),
       Query::eventsList("primary", {}), false},
      {"no kind", TestResponse::json(R"({"items": []})"), Query::eventsList("primary", {}), false},
      {"not an object", TestResponse::json("[]"), Query::colorsGet(), false},
      {"not JSON", TestResponse::malformedJson(), Query::calendarListList(), false},
      {"a deletion takes any 2xx", TestResponse::withStatus(204),
       Query::eventsDelete("primary", "e", "none"), true},
      {"a deletion with a body", TestResponse::json(R"({"kind": "other"})", 200),
       Query::eventsDelete("primary", "e", ""), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.reply);
    if (c.accepted) {
      EXPECT_NO_THROW((void)awaitBlocking(client.execute(c.query, authorizer)));
    } else {
      EXPECT_EQ(failure(c.query).kind(), ApiError::Kind::unexpectedReply);
    }
  }
}

// A reply whose texts hold bytes that are not UTF-8 (a title written by some other program) reads
// with U+FFFD in their place, rather than failing the page; Google's error bodies too. What reads
// serialises again, as the event cache must.
TEST_F(ClientTest, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
  struct Case {
    const char* name;
    std::string summary;   // as sent
    std::string expected;  // as read
  };
  // One U+FFFD stands for each bad byte here: the cut-off pair e2 82 becomes two of them, and so
  // does c0 af. The text "a\x80" "b" is written in two parts because a hex escape takes in all hex
  // digits that follow it, and b is one.
  const Case cases[] = {
      {"a Latin-1 byte", "Caf\xe9", "Caf\uFFFD"},
      {"a stray continuation byte", "a\x80" "b", "a\uFFFD" "b"},
      {"a sequence cut short at the end", "ok\xe2\x82", "ok\uFFFD\uFFFD"},
      {"an overlong form", "\xc0\xafx", "\uFFFD\uFFFDx"},
      {"well formed stays as sent", "Caf\u00e9 \U0001F600", "Caf\u00e9 \U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(TestResponse::json(R"({"kind": "calendar#events", "items": [{"id": "e1", "summary": ")" + c.summary +
                              R"("}]})"));
    const Json reply = awaitBlocking(client.execute(Query::eventsList("primary", {}), authorizer));
    const auto page = EventsPage::decode(reply);
    ASSERT_EQ(page.items().size(), 1U);
    EXPECT_EQ(page.items()[0].summary(), c.expected);
    EXPECT_NO_THROW((void)reply.dump());
  }
  answer(TestResponse::json(googleError(403, "Zugriff verweigert \xfc", "forbidden"), 403));
  EXPECT_STREQ(failure(Query::eventsList("primary", {})).what(), "Zugriff verweigert \uFFFD");
}

TEST_F(ClientTest, FailuresCarryStatusReasonAndGooglesMessageAndAreNotRetried) {
  struct Case {
    const char* name;
    TestResponse reply;
    int code;
    const char* reason;
    const char* description;
  };
  // Without a body there is no reason, and the description falls back to the status, as in "HTTP
  // 500". The last case has no errors list, so its reason has to come from the entry in details.
  const Case cases[] = {
      {"not found", TestResponse::json(googleError(404, "Not Found", "notFound"), 404), 404,
       "notFound", "Not Found"},
      {"deleted", TestResponse::json(googleError(410, "Resource has been deleted", "deleted"), 410),
       410, "deleted", "Resource has been deleted"},
      {"rate limited",
       TestResponse::json(googleError(429, "Rate Limit Exceeded", "rateLimitExceeded"), 429), 429,
       "rateLimitExceeded", "Rate Limit Exceeded"},
      {"server error without a body", TestResponse::withStatus(500), 500, "", "HTTP 500"},
      {"a reason only in the details",
       TestResponse::json(
           R"({"error": {"code": 403, "message": "Request had insufficient authentication scopes.",
         "details": [{"@type": "type.googleapis.com/google.rpc.ErrorInfo", "reason": "ACCESS_TOKEN_SCOPE_INSUFFICIENT"}]}})",
           403),
       403, "ACCESS_TOKEN_SCOPE_INSUFFICIENT", "Request had insufficient authentication scopes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases left their requests in the log; without emptying it, the count of one below
    // would fail from the second case on.
    server.clearRequests();
    answer(c.reply);
    const ApiError error = failure(Query::eventsGet("primary", "e"));
    EXPECT_EQ(error.kind(), ApiError::Kind::status);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.reason(), c.reason);
    EXPECT_STREQ(error.what(), c.description);
    EXPECT_EQ(server.requests().size(), 1U);
  }
}

// With the server stopped there is no status to report, so the failure must come through as
// HttpError and not as an ApiError.
TEST_F(ClientTest, TransportFailuresStayHttpErrors) {
  server.stop();
  EXPECT_THROW((void)awaitBlocking(client.execute(Query::colorsGet(), authorizer)), HttpError);
}

}  // namespace
}  // namespace Platform::GoogleApi
