// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/HttpTestServer/AwaitBlocking.hpp"
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/PlaceSearch/PlaceSearch.hpp"

namespace Platform {
namespace {

using Testing::awaitBlocking;

// The first place repeats its name at the start of display_name, so that part is dropped from the
// subtitle. The second has an empty name, so its title is the text before the first comma, "14".
constexpr const char* twoPlaces = R"([
  {"place_id": 1, "name": "Café Central", "display_name": "Café Central, Herrengasse 14, Wien, Österreich"},
  {"place_id": 2, "name": "", "display_name": "14, Herrengasse, Wien"}
])";

// GoogleTest builds a new fixture for each test, so routes and request counts do not carry over.
// Members are destroyed in reverse order, so the client goes before the server it talks to.
class PlaceSearchTest : public ::testing::Test {
 protected:
  HttpTestServer server;
  HttpClient client;
};

TEST_F(PlaceSearchTest, AsksTheNamedServerInTheGeocodersSearchFormAndReadsItsPlaces) {
  server.route("GET", "/geo/search", TestResponse::json(twoPlaces));
  // The endpoint ends in a slash and the route is /geo/search, so joining the two must not double
  // the slash.
  const PlaceSearch search(client, server.url("/geo/"));
  ASSERT_TRUE(search.isConfigured());
  const auto places = awaitBlocking(search.suggestions("  Café & Co/2 "));
  EXPECT_EQ(places, (std::vector<PlaceSuggestion>{{"Café Central", "Herrengasse 14, Wien, Österreich"},
                                                  {"14", "Herrengasse, Wien"}}));
  const auto request = server.lastRequest();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->queryItem("q"), "Café & Co/2");  // one value, trimmed, whatever it holds
  EXPECT_EQ(request->queryItem("format"), "jsonv2");
  EXPECT_EQ(request->queryItem("limit"), "8");
  // An unescaped & would have cut the query short and started a fourth item.
  EXPECT_EQ(request->query.size(), 3U);
}

TEST_F(PlaceSearchTest, NoServerOrABlankQueryAsksNothing) {
  server.route("GET", "/search", TestResponse::json(twoPlaces));
  // In turn: empty, no URL, a scheme other than HTTP, plain http to a remote host, and an endpoint
  // that already carries a query. Plain http is still accepted for localhost further down.
  for (const std::string& endpoint : {std::string(), std::string("not a url"), std::string("ftp://127.0.0.1/"),
                                     std::string("http://example.org"), server.url("/") + "?x=1"}) {
    SCOPED_TRACE(endpoint);
    const PlaceSearch search(client, endpoint);
    EXPECT_FALSE(search.isConfigured());
    EXPECT_TRUE(awaitBlocking(search.suggestions("Wien")).empty());
  }
  // The server is usable here, so it is the query, blank once trimmed, that stops the request.
  EXPECT_TRUE(awaitBlocking(PlaceSearch(client, server.url("/")).suggestions(" \n ")).empty());
  EXPECT_EQ(server.requestCount("/search"), 0U);
  EXPECT_TRUE(PlaceSearch::isUsableEndpoint("https://places.example.org/nominatim"));
  EXPECT_TRUE(PlaceSearch::isUsableEndpoint("http://localhost:8080"));
  EXPECT_FALSE(PlaceSearch::isUsableEndpoint("https://user:pw@places.example.org"));
}

TEST_F(PlaceSearchTest, AFailedOrOddReplyIsAnError) {
  const PlaceSearch search(client, server.url("/"));
  struct Row {
    const char* name;
    TestResponse response;
  };
  const Row rows[] = {
      {"server error", TestResponse::withStatus(500, "down")},
      {"not JSON", TestResponse::malformedJson()},
      {"an object, not a list", TestResponse::json(R"({"error": "Unable to geocode"})")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each pass registers the same path again, which has to replace the previous reply or later
    // rows would repeat the first.
    server.route("GET", "/search", row.response);
    EXPECT_THROW(awaitBlocking(search.suggestions("Wien")), HttpError);
  }
}

TEST(PlaceSearchReply, KeepsOnlyEntriesWithATitle) {
  struct Row {
    const char* name;
    const char* body;
    // No value means the body was not a JSON list; an empty vector means it was a list that held
    // no usable place.
    std::optional<std::vector<PlaceSuggestion>> expected;
  };
  // In the odd entries, " , b" gives no title because the part before its comma is blank, and a
  // name of 5 is ignored as it is not text. " Dom " is trimmed to "Dom", which uses up the whole
  // display name and leaves the subtitle empty.
  const Row rows[] = {
      {"empty list", "[]", std::vector<PlaceSuggestion>{}},
      {"odd entries skipped", R"([1, null, "x", {}, {"name": 5, "display_name": ["a"]}, {"display_name": " , b"},
                                  {"name": " Dom ", "display_name": "Dom"}])",
       std::vector<PlaceSuggestion>{{"Dom", ""}}},
      {"name without display name", R"([{"name": "Hof"}])", std::vector<PlaceSuggestion>{{"Hof", ""}}},
      {"not a list", R"("Wien")", std::nullopt},
      {"broken", "[{", std::nullopt},
      {"empty body", "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PlaceSearch::readReply(row.body), row.expected);
  }
}

}  // namespace
}  // namespace Platform
