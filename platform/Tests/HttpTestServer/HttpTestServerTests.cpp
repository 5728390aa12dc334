/*
 * Sends real requests from an HttpClient to a local HttpTestServer and checks which route answers
 * and how the path is cut into segments. The handlers' bodies tell the routes apart, and
 * lastRequest() shows what the server recorded.
 */
#include <gmock/gmock.h>

#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {
namespace {

TEST(HttpTestServer, PrefixRoutesDecodeEachSegmentOnItsOwn) {
  HttpTestServer server;
  server.routePrefix("/api/", [](const RecordedRequest& request) { return TestResponse::text("api " + request.method); });
  server.routePrefix("/api/v2", [](const RecordedRequest&) { return TestResponse::text("v2"); });
  // This path also lies under "/api/", so the exact route has to win over the prefix.
  server.route("GET", "/api/exact", TestResponse::text("exact"));
  HttpClient client;
  const auto fetch = [&](std::string method, std::string path) {
    HttpRequest request = HttpRequest::get(server.url(path));
    request.method = std::move(method);
    return Testing::awaitBlocking(client.send(std::move(request)));
  };
  struct Case {
    const char* method;
    const char* path;
    const char* body;
    std::vector<std::string> segments;
  };
  // Segments are split first and decoded after: "a%2Fb" stays one segment, "a/b". The query adds
  // none, and a slash at the end gives an empty last one.
  const Case cases[] = {
      {"GET", "/api", "api GET", {}},
      {"DELETE", "/api/calendars/a%2Fb%40c%23d/events?x=%2F", "api DELETE", {"calendars", "a/b@c#d", "events"}},
      {"PATCH", "/api/a%3Fb/", "api PATCH", {"a?b", ""}},
      {"GET", "/api/v2/x", "v2", {"x"}},
      {"GET", "/api/exact", "exact", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpResponse response = fetch(c.method, c.path);
    EXPECT_EQ(response.body, c.body);
    // The fetch above has been awaited, so the last request is the one of this case.
    EXPECT_EQ(server.lastRequest()->segments, c.segments);
  }
  EXPECT_EQ(fetch("GET", "/apix").status, 404);  // a prefix is a whole segment
}

}  // namespace
}  // namespace Platform
